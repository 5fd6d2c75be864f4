// Program entry of zmtsetup: the wait dialog prepares the run, then the
// wizard shows; the central object is destroyed before returning 0. With /S
// the unattended run takes their place and its exit code says how it ended.
#include <windows.h>
#include <commctrl.h>

#include "common/dll_search.h"
#include "common/run_log.h"
#include "common/text.h"
#include "resources/resource_ids.h"
#include "setup/setup_app.h"
#include "setup/unattended_options.h"
#include "setup/unattended_run.h"

namespace {

UnattendedOptions g_options;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int) {
  // Before anything else loads: no DLL from the download folder.
  RestrictDllSearch();
  // The manifest asks for common controls 6: without comctl32 loaded and
  // initialised, Windows XP cannot create the dialogs' controls and the
  // program would end without a word. InitCommonControls exists in every
  // comctl32 version, unlike InitCommonControlsEx.
  InitCommonControls();
  const char* line = command_line != nullptr ? command_line : "";
  bool line_ok = ParseUnattendedOptions(line, &g_options);
  // A log that cannot be opened is no failure of the installation.
  if (g_options.log[0] != '\0') zt::OpenRunLog(g_options.log);
  zt::LogLine("zmtsetup 1.7.5.0, command line: %s", line);
  int exit_code = 0;
  {
    SetupApp app(instance, line);
    g_app = &app;
    if (g_options.ini[0] != '\0') {
      // /INI names the private server's file as -Ini does.
      zt::CopyText(app.explicit_config_path, g_options.ini);
      app.explicit_config_given = 1;
    }
    if (!line_ok) {
      zt::LogLine("bad command line: %s", g_options.refused);
      if (g_options.silent) {
        exit_code = kExitCommandLine;
      } else {
        app.AskUser(nullptr, kUnattendedUsage, MB_ICONERROR);
      }
    } else if (g_options.silent) {
      exit_code = RunUnattended(app, g_options);
    } else if (DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_PROGRESS), nullptr,
                               InitDialogProc, 0) == 1) {
      DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_WIZARD), nullptr, WizardDialogProc, 0);
    }
    g_app = nullptr;
  }
  zt::LogLine("exit code %d", exit_code);
  zt::CloseRunLog();
  return exit_code;
}
