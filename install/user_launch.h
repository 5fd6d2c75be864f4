// Starting a program as the signed-in user from an installer that runs
// elevated under User Account Control.
#ifndef ZEMTAR_INSTALL_USER_LAUNCH_H_
#define ZEMTAR_INSTALL_USER_LAUNCH_H_

#include <windows.h>

// True when this process holds the full token of an elevation under User
// Account Control (Windows Vista and later). False on Windows 9x, on earlier
// NT versions, without UAC, and for a token that was never split (an
// administrator with UAC off, or a standard user's own token).
bool RunsElevatedUnderUac(const OSVERSIONINFOA& version);

// Asks the desktop's shell (the signed-in user's explorer, found through
// IShellWindows) to start |file| with |parameters| in |folder|, so that the
// program runs with the shell's token rather than this process's. False when
// there is no such shell or it refuses; the program was then not started.
bool StartThroughDesktopShell(const char* file, const char* parameters, const char* folder);

#endif  // ZEMTAR_INSTALL_USER_LAUNCH_H_
