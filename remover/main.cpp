// zmtremov: the uninstaller's program entry. The command line is ignored and
// the exit code is always 0.
#include "remover/remover_app.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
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
