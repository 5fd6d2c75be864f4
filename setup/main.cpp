// Program entry of zmtsetup: the wait dialog prepares the run, then the
// wizard shows; the central object is destroyed before returning 0.
#include <windows.h>
#include <commctrl.h>

#include "common/dll_search.h"
#include "resources/resource_ids.h"
#include "setup/setup_app.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int) {
  // Before anything else loads: no DLL from the download folder.
  RestrictDllSearch();
  // The manifest asks for common controls 6: without comctl32 loaded and
  // initialised, Windows XP cannot create the dialogs' controls and the
  // program would end without a word. InitCommonControls exists in every
  // comctl32 version, unlike InitCommonControlsEx.
  InitCommonControls();
  SetupApp app(instance, command_line);
  g_app = &app;
  if (DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_PROGRESS), nullptr,
                      InitDialogProc, 0) == 1) {
    DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_WIZARD), nullptr,
                    WizardDialogProc, 0);
  }
  g_app = nullptr;
  return 0;
}
