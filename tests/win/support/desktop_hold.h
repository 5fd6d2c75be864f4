// Keeps a test program's Wine desktop, and with it the desktop's shell
// (explorer.exe and the list of shell windows it registers), open for the
// program's whole run, as the shell of a Windows session stays.
//
// Wine 8's server closes a desktop one second after a thread of the process
// that owns the desktop window (explorer) ends, if at that moment exactly one
// thread of any other process is still on the desktop: it compares the
// desktop's users, from which the ending thread has already gone, with
// explorer's running threads, among which it still counts. A test program
// that runs on its main thread alone meets this some seconds after every
// start through the shell, when the shell's worker thread for that call ends;
// every later start through the shell then finds no shell (a direct start,
// and a failed test). A second thread of the program's own, which only waits,
// keeps the count from ever matching.
#ifndef ZEMTAR_TESTS_WIN_SUPPORT_DESKTOP_HOLD_H_
#define ZEMTAR_TESTS_WIN_SUPPORT_DESKTOP_HOLD_H_

namespace testing_support {

// Starts that waiting thread on the calling thread's desktop, once per
// process; it ends with the process. Returns false when the thread could not
// be made.
bool HoldDesktop();

}  // namespace testing_support

#endif  // ZEMTAR_TESTS_WIN_SUPPORT_DESKTOP_HOLD_H_
