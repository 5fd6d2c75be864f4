// The Windows side of the protected-folder check: collects the machine's
// system areas and tells whether a folder read from the registry is one of
// them (or holds one).
#ifndef ZEMTAR_REMOVER_SYSTEM_FOLDERS_H_
#define ZEMTAR_REMOVER_SYSTEM_FOLDERS_H_

#include <windows.h>

#include "remover/protected_paths.h"

// Full, long form of |path| into |out| (MAX_PATH bytes). Short (8.3) names
// and "." or ".." parts would otherwise hide a system folder. False when the
// path has no usable full form.
bool FullLongPath(const char* path, char* out);

// Adds the machine's system areas to |folders|: the Windows tree, the system
// folders, the Program Files folders, the shell's special folders (per user
// and common), every profile the machine lists with the folders directly
// inside each, the profiles root, and the recycle bins of every drive.
// |owner| is the window for the shell's special-folder lookups; |windows_key|
// (HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion, may be null) supplies the
// Program Files folders recorded there.
void CollectSystemFolders(HWND owner, HKEY windows_key, ProtectedFolders* folders);

// True when, by its text, emptying |folder| would delete a drive root or one
// of the areas above (or a folder inside a protected tree or directly inside
// a profile).
bool IsSystemFolder(HWND owner, HKEY windows_key, const char* folder);

#endif  // ZEMTAR_REMOVER_SYSTEM_FOLDERS_H_
