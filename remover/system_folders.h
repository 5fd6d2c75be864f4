// The Windows side of the protected-folder check: collects the machine's
// system areas and tells whether a folder read from the registry is one of
// them (or holds one).
#ifndef ZEMTAR_REMOVER_SYSTEM_FOLDERS_H_
#define ZEMTAR_REMOVER_SYSTEM_FOLDERS_H_

#include <windows.h>

// True when emptying |folder| would delete a drive root, the Windows or
// system folder, a Program Files folder, the profiles folder or a user
// profile, or one of the shell's special folders (per user or common).
// |owner| is the window for the shell's special-folder lookups; |windows_key|
// (HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion, may be null) supplies the
// Program Files folders recorded there.
bool IsSystemFolder(HWND owner, HKEY windows_key, const char* folder);

#endif  // ZEMTAR_REMOVER_SYSTEM_FOLDERS_H_
