/*
 * Performs a /S installation on the same SetupApp the wizard uses and turns each failure into an
 * exit code. It first marks the run unattended, so AskUser answers by itself and the option
 * queries return stored choices. Then it checks /LANG, initialises, asks a running client to close
 * and takes the values the wizard would propose. The command line's values are laid over those,
 * the registry keys are checked, and the three check-box choices are recorded. Finally it runs the
 * shared engine steps with no owner window and no progress display.
 */
#include "setup/unattended_run.h"

#include <string.h>

#include "common/run_log.h"
#include "common/text.h"

namespace {

// The row of the built-in language table named |name| (any case), or -1.
int LanguageByName(const char* name) {
  // The whole display name must match, in any case, across every row from 0, so "english" gives
  // row 0.
  for (int i = 0; i < kLanguageCount; ++i) {
    if (zt::CompareNoCase(LanguageName(i), name) == 0) return i;
  }
  return -1;
}

}  // namespace

int RunUnattended(SetupApp& app, const UnattendedOptions& options) {
  // Set before anything else, so that even an initialisation failure below is logged and answered
  // without a window.
  app.unattended.active = true;
  int language = 0;
  if (options.lang[0] != '\0') {
    // An unknown language stops the run before Initialise, so nothing has been extracted or
    // changed yet.
    language = LanguageByName(options.lang);
    if (language < 0) {
      zt::LogLine("bad command line: unknown language /LANG=%s", options.lang);
      return kExitCommandLine;
    }
  }

  const char* failure = nullptr;
  if (!app.Initialise(&failure)) {
    app.AskUser(nullptr, failure, MB_ICONERROR);
    return kExitInitialisation;
  }
  AskClientToClose();

  // What the wizard starts from, then the options on top of it.
  int stored_language = app.OpenKeysAndProposeFolder();
  // The language stored by an earlier installation is used only when /LANG is absent.
  if (options.lang[0] == '\0') language = stored_language;
  if (language != app.language_index) app.SelectLanguage(language);
  if (options.ini[0] != '\0') {
    // Stored before ProposeInitialValues, whose resulting wizard.config_path is then compared with
    // the /INI text to see whether the file was taken.
    zt::CopyText(app.explicit_config_path, options.ini);
    app.explicit_config_given = 1;
  }
  bool found = app.ProposeInitialValues(options.dir[0] != '\0' ? options.dir : nullptr);
  if (options.ini[0] != '\0' && strcmp(app.wizard.config_path, options.ini) != 0) {
    // The file named is no valid server description (the wizard would have
    // refused it on its network page).
    app.AskUser(nullptr, app.Text("BadIniFile"), MB_ICONERROR);
    zt::LogLine("configuration file refused: %s", options.ini);
    return kExitServerConfig;
  }
  // Copied after the proposal so that these values replace the proposed data and temporary
  // folders.
  if (options.data_dir[0] != '\0') zt::CopyText(app.wizard.data_folder, options.data_dir);
  if (options.temp_dir[0] != '\0') zt::CopyText(app.wizard.temp_folder, options.temp_dir);

  // The wizard's first page lets nobody on without both keys writable.
  if (!app.windows_key.is_open() || !app.client_key.is_open() || app.client_key_read_only) {
    app.AskUser(nullptr, app.Text("RegOpenFail"), MB_ICONERROR);
    return kExitRegistry;
  }

  // Intranet is chosen exactly when a private-server file was found, as the wizard's box would
  // then read.
  app.unattended.intranet = found;
  app.unattended.start_with_windows = !options.no_autorun;
  app.unattended.desktop_shortcut = !options.no_desktop;
  app.unattended.launch_client = !options.no_launch;
  zt::LogLine("language: %s", LanguageName(app.language_index));
  zt::LogLine("private-server configuration: %s", found ? app.wizard.config_path : "none");
  zt::LogLine("start with Windows: %s, desktop shortcut: %s, start the client: %s",
              app.unattended.start_with_windows ? "yes" : "no",
              app.unattended.desktop_shortcut ? "yes" : "no",
              app.unattended.launch_client ? "yes" : "no");

  app.PrepareRunPaths();
  if (!app.MakeRunFolders(nullptr)) return kExitFolder;
  // Any stage after the folders maps to its own exit code; kSettings is reported as a registry
  // failure.
  switch (app.RunInstallSteps(nullptr, false)) {
    case RunStage::kDone:
      return kExitInstalled;
    case RunStage::kFolders:
      return kExitFolder;
    case RunStage::kFileGroups:
      return kExitFileGroup;
    case RunStage::kSettings:
      return kExitRegistry;
  }
  // A RunStage value outside the four named ones is also reported as a registry failure.
  return kExitRegistry;
}
