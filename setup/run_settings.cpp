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
// An unattended run answers from its choices instead.
bool SetupApp::IntranetChosen() const {
  return unattended.active ? unattended.intranet : IsChecked(owner_window, IDC_WIZ_INTRANET);
}
bool SetupApp::StartWithWindows() const {
  return unattended.active ? unattended.start_with_windows
                           : IsChecked(owner_window, IDC_WIZ_AUTOSTART);
}
bool SetupApp::DesktopShortcutWanted() const {
  return unattended.active ? unattended.desktop_shortcut
                           : IsChecked(owner_window, IDC_WIZ_DESKTOP);
}
