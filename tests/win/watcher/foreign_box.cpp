// Another program's message box for the watcher test: shows one box and
// ends with the answer it got as its exit code (IDOK 1, IDCANCEL 2).
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return MessageBoxA(nullptr, "A box of another program", "Foreign", MB_OKCANCEL);
}
