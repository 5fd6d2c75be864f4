/* Entry point of zlibc.dll. The library uses only msvcrt.dll, which
   initialises itself, so the DLL needs no C runtime start-up code of its own;
   leaving it out keeps the embedded block small. */
#include <windows.h>

BOOL WINAPI ZlibcEntry(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}
