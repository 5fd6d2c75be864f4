// zmtremov: the uninstaller's program entry. The command line is ignored and
// the exit code is always 0.
#include "common/dll_search.h"
#include "remover/remover_app.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // Before anything else loads: no DLL from the folder the program runs in.
  RestrictDllSearch();
  CoInitialize(nullptr);
  {
    RemoverApp app(instance);
    // Without the shell objects the dialog still works; shortcuts stay.
    app.AcquireShellObjects();
    app.ShowDialog();
    app.ReleaseShellObjects();
    // Leaving the scope unloads the service library if it is still loaded.
  }
  CoUninitialize();
  return 0;
}
