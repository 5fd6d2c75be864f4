// The installation run: final paths, the progress dialog with its folders and
// nine steps, and the start of the installed client.
#include "common/run_log.h"
#include "common/text.h"
#include "install/user_launch.h"
#include "resources/resource_ids.h"
#include "setup/setup_app.h"

#ifndef _WIN64
static_assert(sizeof(STARTUPINFOA) == 68, "STARTUPINFO is 68 bytes");
#endif

namespace {

constexpr UINT_PTR kCloseTimer = 10;
constexpr UINT kClosePauseMs = 2500;  // the dialog stays this long after the last step
constexpr DWORD kStepPauseMs = 10;    // after each file-group text
constexpr DWORD kStartPauseMs = 250;  // after "iStart"

// Expands environment references of |entered| into |expanded| (260 bytes).
// When the expansion fails or does not fit, the text is used as entered.
void ExpandFolder(char (&expanded)[kPathSize], const char* entered) {
  DWORD length = ExpandEnvironmentStringsA(entered, expanded, kPathSize);
  if (length == 0 || length > kPathSize) zt::CopyText(expanded, entered);
  zt::StripTrailingBackslash(expanded);
}

// Shows a step text on the step line; optionally repaints and pauses.
void ShowStep(HWND dialog, const char* key, bool repaint, DWORD pause_ms) {
  SetDlgItemTextA(dialog, IDC_PROGRESS_STEP, g_app->Text(key));
  if (repaint) UpdateWindow(dialog);
  if (pause_ms != 0) Sleep(pause_ms);
}

typedef bool (SetupApp::*FileGroup)(HWND owner);

struct GroupStep {
  const char* key;
  FileGroup install;
};

// The file groups in the order they run: languages before skins, support
// files after sounds.
const GroupStep kGroupSteps[] = {
    {"iCore", &SetupApp::InstallCoreFiles},     {"iLang", &SetupApp::InstallLanguageFiles},
    {"iSkin", &SetupApp::InstallSkinFiles},     {"iSound", &SetupApp::InstallSoundFiles},
    {"iBin", &SetupApp::InstallSupportFiles},   {"iExtApp", &SetupApp::InstallAppFiles},
};

// WM_APP + 1: the folders; WM_APP + 2 follows when they are all there.
void MakeFolders(HWND dialog) {
  UpdateWindow(dialog);
  if (!g_app->MakeRunFolders(dialog)) {
    EndDialog(dialog, 2);
    return;
  }
  PostMessageA(dialog, kMsgContinue, 0, 0);
}

// WM_APP + 2: the steps, then the closing pause.
void RunSteps(HWND dialog) {
  if (g_app->RunInstallSteps(dialog, true) != RunStage::kDone) {
    EndDialog(dialog, 2);
    return;
  }
  if (SetTimer(dialog, kCloseTimer, kClosePauseMs, nullptr) == 0) {
    PostMessageA(dialog, WM_TIMER, kCloseTimer, 0);
  }
}

}  // namespace

// The final paths of a run: the installation folder without a trailing
// backslash, the client path, the data and temp folders as entered (without
// a trailing backslash) and expanded.
void SetupApp::PrepareRunPaths() {
  zt::StripTrailingBackslash(install_folder);
  zt::FormatText(paths.client_path, "%s\\%s", install_folder, client_exe);
  zt::StripTrailingBackslash(wizard.data_folder);
  zt::StripTrailingBackslash(wizard.temp_folder);
  ExpandFolder(paths.data_folder, wizard.data_folder);
  ExpandFolder(paths.temp_folder, wizard.temp_folder);
  installed_bytes = 0;
  zt::LogLine("installation folder: %s", install_folder);
  zt::LogLine("data folder: %s (%s)", wizard.data_folder, paths.data_folder);
  zt::LogLine("temp folder: %s (%s)", wizard.temp_folder, paths.temp_folder);
}

// The installation, data and temp folders. Only a fresh installation is
// asked about the installation folder; a folder recorded by an earlier
// installation is taken silently. With shared files skipped the installation
// folder is not looked at.
bool SetupApp::MakeRunFolders(HWND owner) {
  if ((option_flags & kOptionSkipSharedFiles) == 0 &&
      !EnsureFolder(owner, install_folder, installed_before == 0)) {
    return false;
  }
  return EnsureFolder(owner, paths.data_folder, false) &&
         EnsureFolder(owner, paths.temp_folder, false);
}

// The nine steps, one after the other; the first failing file group or
// settings write ends the run. With |show_progress| each step's text goes to
// the progress dialog |owner| with its repaints and pauses; without, nothing
// is shown and nothing waits. The client is started unless an unattended run
// was told not to.
RunStage SetupApp::RunInstallSteps(HWND owner, bool show_progress) {
  if ((option_flags & kOptionSkipSharedFiles) == 0) {
    for (const GroupStep& step : kGroupSteps) {
      if (show_progress) ShowStep(owner, step.key, true, kStepPauseMs);
      if (!(this->*step.install)(owner)) {
        zt::LogLine("file group %s failed", step.key);
        return RunStage::kFileGroups;
      }
    }
  }
  if (show_progress) ShowStep(owner, "iConfig", true, 0);
  if (!WriteClientSettings()) return RunStage::kSettings;
  if (show_progress) ShowStep(owner, "iIcons", false, 0);
  CreateShortcuts(owner);
  if (show_progress) {
    SetDlgItemTextA(owner, IDC_PROGRESS_HEADLINE, Text("InstallOk"));
    ShowStep(owner, "iStart", true, kStartPauseMs);
  }
  if (!unattended.active || unattended.launch_client) {
    LaunchClient();
  } else {
    zt::LogLine("client not started (/NOLAUNCH)");
  }
  return RunStage::kDone;
}

// True exactly when the progress dialog ended with 1.
bool SetupApp::RunInstallation() {
  PrepareRunPaths();
  return DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_PROGRESS), owner_window,
                         InstallDialogProc, 0) == 1;
}

// The progress dialog. It has no buttons and no system menu, and ignores
// every command, so the user cannot end it.
INT_PTR CALLBACK InstallDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessageA(dialog, IDC_PROGRESS_HEADLINE, WM_SETFONT,
                          reinterpret_cast<WPARAM>(g_app->large_font), FALSE);
      SetWindowTextA(dialog, g_app->caption);
      SetDlgItemTextA(dialog, IDC_PROGRESS_HEADLINE, g_app->Text("Installing"));
      PostMessageA(dialog, kMsgStart, 0, 0);
      return TRUE;
    case kMsgStart:
      MakeFolders(dialog);
      return TRUE;
    case kMsgContinue:
      RunSteps(dialog);
      return TRUE;
    case WM_TIMER:
      KillTimer(dialog, kCloseTimer);
      EndDialog(dialog, 1);
      return TRUE;
    default:
      return FALSE;
  }
}

// Starts the installed client from the installation folder with
// "<client path> -SetupInit", plus " -Intranet" when the Intranet box is
// ticked now. The client handles input from the network: when the installer
// runs elevated under User Account Control, the desktop's shell starts it, so
// that it runs as the signed-in user, with that user's profile, rather than
// with the administrator's full rights. Otherwise (no UAC, Windows 9x, no
// shell to ask) it is started directly. The client path goes unquoted into
// the command line; the application name is passed separately, so blanks in
// it do no harm. The installer does not wait for the client, and a failure is
// not reported.
void SetupApp::LaunchClient() {
  if (!zt::FormatText(scratch_path, "%s -SetupInit%s", paths.client_path,
                      IntranetChosen() ? " -Intranet" : "")) {
    return;
  }
  if (RunsElevatedUnderUac(os_version)) {
    // The switches, after the client path and its blank.
    const char* switches = scratch_path + zt::TextLength(paths.client_path) + 1;
    if (StartThroughDesktopShell(paths.client_path, switches, install_folder)) {
      zt::LogLine("started client: %s (by the desktop's shell, as the signed-in user)",
                  scratch_path);
      return;
    }
    zt::LogLine("the desktop's shell could not start the client: starting it directly");
  }
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_FORCEONFEEDBACK;
  PROCESS_INFORMATION process = {};
  if (CreateProcessA(paths.client_path, scratch_path, nullptr, nullptr, FALSE,
                     NORMAL_PRIORITY_CLASS, nullptr, install_folder, &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    zt::LogLine("started client: %s", scratch_path);
  } else {
    zt::LogLine("could not start client: %s (error %u)", scratch_path,
                static_cast<unsigned>(GetLastError()));
  }
}
