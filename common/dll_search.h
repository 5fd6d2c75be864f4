// Keeps DLLs planted beside a downloaded program from being loaded.
#ifndef ZEMTAR_COMMON_DLL_SEARCH_H_
#define ZEMTAR_COMMON_DLL_SEARCH_H_

#include <windows.h>

// Restricts the DLL search of this process to the system folder: through
// SetDefaultDllDirectories where the system has it (looked up at run time,
// older Windows lack it), and on every system by taking the current folder
// out of the search (SetDllDirectoryA("")). Call first thing at entry.
void RestrictDllSearch();

// Loads a system DLL by its full path in the system folder, never from the
// program's or the current folder. Returns null on failure.
HMODULE LoadSystemLibrary(const char* name);

// Loads a DLL named by its full path; the DLLs it depends on are looked for in
// its own folder first, then in the system folder. Used for a library of
// another product that may bring its own dependencies beside it.
HMODULE LoadLibraryFromFolder(const char* full_path);

#endif  // ZEMTAR_COMMON_DLL_SEARCH_H_
