// zmtremov: the uninstaller's program entry. The command line is ignored and
// the exit code is always 0.
#include <windows.h>
#include <commctrl.h>

#include "common/dll_search.h"
#include "remover/remover_app.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // Before anything else loads: no DLL from the folder the program runs in.
  RestrictDllSearch();
  // The manifest asks for common controls 6: without comctl32 loaded and
  // initialised, Windows XP cannot create the dialogs' controls and the
  // program would end without a word. InitCommonControls exists in every
  // comctl32 version, unlike InitCommonControlsEx.
  InitCommonControls();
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
