// The installation run: final paths, the progress dialog with its folders and
// nine steps, and the start of the installed client.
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

// WM_APP + 1: the installation, data and temp folders. Only a fresh
// installation is asked about the installation folder; a folder recorded by
// an earlier installation is taken silently. With shared files skipped the
// installation folder is not looked at.
void MakeFolders(HWND dialog) {
  UpdateWindow(dialog);
  SetupApp& app = *g_app;
  if ((app.option_flags & kOptionSkipSharedFiles) == 0 &&
      !app.EnsureFolder(dialog, app.install_folder, app.installed_before == 0)) {
    EndDialog(dialog, 2);
    return;
  }
  if (!app.EnsureFolder(dialog, app.paths.data_folder, false) ||
      !app.EnsureFolder(dialog, app.paths.temp_folder, false)) {
    EndDialog(dialog, 2);
    return;
  }
  PostMessageA(dialog, kMsgContinue, 0, 0);
}

// WM_APP + 2: the steps, one after the other, inside this one message. The
// first failing file group or settings write ends the dialog with 2.
void RunSteps(HWND dialog) {
  SetupApp& app = *g_app;
  if ((app.option_flags & kOptionSkipSharedFiles) == 0) {
    for (const GroupStep& step : kGroupSteps) {
      ShowStep(dialog, step.key, true, kStepPauseMs);
      if (!(app.*step.install)(dialog)) {
        EndDialog(dialog, 2);
        return;
      }
    }
  }
  ShowStep(dialog, "iConfig", true, 0);
  if (!app.WriteClientSettings()) {
    EndDialog(dialog, 2);
    return;
  }
  ShowStep(dialog, "iIcons", false, 0);
  app.CreateShortcuts(dialog);
  SetDlgItemTextA(dialog, IDC_PROGRESS_HEADLINE, app.Text("InstallOk"));
  ShowStep(dialog, "iStart", true, kStartPauseMs);
  app.LaunchClient();
  if (SetTimer(dialog, kCloseTimer, kClosePauseMs, nullptr) == 0) {
    PostMessageA(dialog, WM_TIMER, kCloseTimer, 0);
  }
}

}  // namespace

// True exactly when the progress dialog ended with 1.
bool SetupApp::RunInstallation() {
  zt::StripTrailingBackslash(install_folder);
  zt::FormatText(paths.client_path, "%s\\%s", install_folder, client_exe);
  zt::StripTrailingBackslash(wizard.data_folder);
  zt::StripTrailingBackslash(wizard.temp_folder);
  ExpandFolder(paths.data_folder, wizard.data_folder);
  ExpandFolder(paths.temp_folder, wizard.temp_folder);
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
    if (StartThroughDesktopShell(paths.client_path, switches, install_folder)) return;
  }
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_FORCEONFEEDBACK;
  PROCESS_INFORMATION process = {};
  if (CreateProcessA(paths.client_path, scratch_path, nullptr, nullptr, FALSE,
                     NORMAL_PRIORITY_CLASS, nullptr, install_folder, &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}
