// Keeps a test program's Wine desktop, and with it the desktop's shell
// (explorer.exe and the list of shell windows it registers), open for the
// program's whole run, as the shell of a Windows session stays.
//
// Wine 8's server closes a desktop one second after a thread of the process
// that owns the desktop window (explorer) ends, if at that moment exactly one
// thread of any other process is still on the desktop: it compares the
// desktop's users, from which the ending thread has already gone, with
// explorer's running threads, among which it still counts. A test program
// that runs on its main thread alone meets this after a start through the
// shell, when a thread of the shell ends (it keeps one more thread for some
// seconds after each call); every later start through the shell then finds
// no shell (a direct start, and a failed test). Under Wine on a fast machine
// a new thread within that second, from anywhere on the desktop, cancels the
// close, which is why it showed in the emulated machine only. A second
// thread of the program's own, which only waits, keeps the count from ever
// matching.
#ifndef ZEMTAR_TESTS_WIN_SUPPORT_DESKTOP_HOLD_H_
#define ZEMTAR_TESTS_WIN_SUPPORT_DESKTOP_HOLD_H_

namespace testing_support {

// Starts that waiting thread on the calling thread's desktop, once per
// process; it ends with the process. Returns false when the thread could not
// be made.
bool HoldDesktop();

}  // namespace testing_support

#endif  // ZEMTAR_TESTS_WIN_SUPPORT_DESKTOP_HOLD_H_
