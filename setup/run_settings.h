// The wizard's choices as entered and the final paths of one installation run,
// the option bits, and the small dialog helpers shared by wizard and engine.
#ifndef ZEMTAR_SETUP_RUN_SETTINGS_H_
#define ZEMTAR_SETUP_RUN_SETTINGS_H_

#include <windows.h>

// Paths are at most 259 characters in a 260-byte array.
constexpr unsigned kPathSize = 260;

// Bits of SetupApp::option_flags.
constexpr DWORD kOptionWizardFilled = 0x0001;     // language-list notifications acted on
constexpr DWORD kOptionNoExtranet = 0x1000;       // AllowPublic = 0
constexpr DWORD kOptionNoIniSelect = 0x2000;      // NoIniSelect = 1
constexpr DWORD kOptionSkipSharedFiles = 0x4000;  // no install folder check, no file groups
constexpr DWORD kOptionGLAutoStart = 0x8000;      // AutoRun += 2

struct WizardSettings {
  int page;                                  // 0, 1 or 2
  char data_folder[kPathSize];               // as entered, unexpanded
  char temp_folder[kPathSize];               // as entered, unexpanded
  char data_folder_default[kPathSize];       // value when the wizard opened
  char temp_folder_default[kPathSize];
  char config_path[kPathSize];               // private-server file; empty when none
};

struct InstallPaths {
  char data_folder[kPathSize];  // expanded, no trailing backslash
  char temp_folder[kPathSize];  // expanded, no trailing backslash
  char client_path[520];        // installation folder \ client program name
};

// The choices of an unattended run, which has no wizard window to ask them
// from: what the wizard's three check boxes would say, and whether the client
// is started at the end.
struct UnattendedChoices {
  bool active;  // an unattended run: no window, every question answered
  bool intranet;
  bool start_with_windows;
  bool desktop_shortcut;
  bool launch_client;
};

// How far an installation run got: done, or the stage that failed.
enum class RunStage { kDone, kFolders, kFileGroups, kSettings };

// True when the check box's state is BST_CHECKED.
bool IsChecked(HWND dialog, int control_id);
// Checks the box for any non-zero value, clears it for zero.
void SetChecked(HWND dialog, int control_id, int value);

#endif  // ZEMTAR_SETUP_RUN_SETTINGS_H_
