#include "setup/run_settings.h"

#include "resources/resource_ids.h"
#include "setup/setup_app.h"

bool IsChecked(HWND dialog, int control_id) {
  return SendDlgItemMessageA(dialog, control_id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetChecked(HWND dialog, int control_id, int value) {
  SendDlgItemMessageA(dialog, control_id, BM_SETCHECK,
                      value != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The engine asks the wizard window for these at the moment it needs them;
// there is no cached copy.
bool SetupApp::IntranetChosen() const { return IsChecked(owner_window, IDC_WIZ_INTRANET); }
bool SetupApp::StartWithWindows() const { return IsChecked(owner_window, IDC_WIZ_AUTOSTART); }
bool SetupApp::DesktopShortcutWanted() const { return IsChecked(owner_window, IDC_WIZ_DESKTOP); }
