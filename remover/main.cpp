// zmtremov: the uninstaller's program entry. Without /S the dialog runs and
// the exit code is always 0; with /S /CLIENT and/or /SERVER the removal runs
// without any window and the exit code says how it ended.
#include <windows.h>
#include <commctrl.h>

#include "common/dll_search.h"
#include "common/run_log.h"
#include "remover/removal_options.h"
#include "remover/remover_app.h"

namespace {

constexpr int kExitCommandLine = 7;
RemovalOptions g_options;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int) {
  // Before anything else loads: no DLL from the folder the program runs in.
  RestrictDllSearch();
  // The manifest asks for common controls 6: without comctl32 loaded and
  // initialised, Windows XP cannot create the dialogs' controls and the
  // program would end without a word. InitCommonControls exists in every
  // comctl32 version, unlike InitCommonControlsEx.
  InitCommonControls();
  const char* line = command_line != nullptr ? command_line : "";
  bool line_ok = ParseRemovalOptions(line, &g_options);
  // A log that cannot be opened is no failure of the removal.
  if (g_options.log[0] != '\0') zt::OpenRunLog(g_options.log);
  zt::LogLine("zmtremov 1.7.5.0, command line: %s", line);
  int exit_code = 0;
  CoInitialize(nullptr);
  {
    RemoverApp app(instance);
    // Without the shell objects the removal still works; shortcuts stay.
    app.AcquireShellObjects();
    if (!g_options.silent) {
      app.ShowDialog();
    } else if (!line_ok) {
      zt::LogLine("bad command line: /S needs /CLIENT, /SERVER or both, and only /LOG= beside");
      exit_code = kExitCommandLine;
    } else {
      exit_code = app.RemoveUnattended(g_options.client, g_options.servers);
    }
    app.ReleaseShellObjects();
    // Leaving the scope unloads the service library if it is still loaded.
  }
  CoUninitialize();
  zt::LogLine("exit code %d", exit_code);
  zt::CloseRunLog();
  return exit_code;
}
