// The Advanced options dialog (resource 3), opened from the wizard's last
// page: the client's data and temp folders and four installation options.
// Nothing is validated here; the installation run reports a folder it cannot
// create.
#include <string.h>

#include "common/text.h"
#include "resources/resource_ids.h"
#include "setup/setup_app.h"

namespace {

// Option bit behind each check box of the dialog.
struct OptionBox {
  int control_id;
  DWORD bit;
};
const OptionBox kOptionBoxes[] = {
    {IDC_ADV_NO_EXTRANET, kOptionNoExtranet},
    {IDC_ADV_NO_INI_SELECT, kOptionNoIniSelect},
    {IDC_ADV_GL_AUTOSTART, kOptionGLAutoStart},
    {IDC_ADV_SKIP_SHARED, kOptionSkipSharedFiles},
};

// Control texts in the language in force when the dialog opens.
struct ControlText {
  int control_id;
  const char* key;
};
const ControlText kControlTexts[] = {
    {IDC_ADV_DATA_LABEL, "DataDir"},        {IDC_ADV_TEMP_LABEL, "TempDir"},
    {IDC_ADV_NO_INI_SELECT, "NoIniSelect"}, {IDC_ADV_GL_AUTOSTART, "GLAutoStart"},
    {IDC_ADV_NO_EXTRANET, "NoExtranet"},    {IDC_ADV_SKIP_SHARED, "SkipSharedFiles"},
    {IDC_ADV_SKIP_HELP, "SkipSharedHelp"},  {IDC_ADV_RESET, "Reset"},
};

// Compares two folder names as Windows compares file names: without regard
// to letter case (code page 1252 letters included). True when they differ.
bool FolderNamesDiffer(const char* a, const char* b) {
  char upper_a[kPathSize];
  char upper_b[kPathSize];
  zt::CopyText(upper_a, a);
  zt::CopyText(upper_b, b);
  CharUpperBuffA(upper_a, static_cast<DWORD>(zt::TextLength(upper_a)));
  CharUpperBuffA(upper_b, static_cast<DWORD>(zt::TextLength(upper_b)));
  return strcmp(upper_a, upper_b) != 0;
}

// Takes the edit's text (at most 259 characters, one trailing backslash
// removed) as |folder| unless it differs only in letter case.
void TakeFolder(HWND dialog, int edit_id, char (&folder)[kPathSize]) {
  char typed[kPathSize];
  GetDlgItemTextA(dialog, edit_id, typed, sizeof typed);
  zt::StripTrailingBackslash(typed);
  if (FolderNamesDiffer(typed, folder)) zt::CopyText(folder, typed);
}

void OpenAdvanced(HWND dialog) {
  SetupApp& app = *g_app;
  SetWindowTextA(dialog, app.Text("Advanced"));
  SendMessageA(dialog, WM_SETICON, ICON_BIG,
               reinterpret_cast<LPARAM>(LoadIconA(app.instance, MAKEINTRESOURCEA(IDI_APP))));
  for (const ControlText& text : kControlTexts) {
    SetDlgItemTextA(dialog, text.control_id, app.Text(text.key));
  }
  SetDlgItemTextA(dialog, IDC_ADV_DATA_DIR, app.wizard.data_folder);
  SetDlgItemTextA(dialog, IDC_ADV_TEMP_DIR, app.wizard.temp_folder);

  if (app.IntranetChosen()) {
    SetChecked(dialog, IDC_ADV_NO_EXTRANET, app.option_flags & kOptionNoExtranet);
    SetChecked(dialog, IDC_ADV_NO_INI_SELECT, app.option_flags & kOptionNoIniSelect);
  } else {
    // Both options belong to a private-server installation: without one they
    // are switched off at once, whatever the dialog ends with.
    app.option_flags &= ~(kOptionNoExtranet | kOptionNoIniSelect);
    EnableWindow(GetDlgItem(dialog, IDC_ADV_NO_EXTRANET), FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_ADV_NO_INI_SELECT), FALSE);
  }
  SetChecked(dialog, IDC_ADV_GL_AUTOSTART, app.option_flags & kOptionGLAutoStart);
  SetChecked(dialog, IDC_ADV_SKIP_SHARED, app.option_flags & kOptionSkipSharedFiles);
}

void AcceptAdvanced(HWND dialog) {
  SetupApp& app = *g_app;
  for (const OptionBox& box : kOptionBoxes) {
    if (IsChecked(dialog, box.control_id)) {
      app.option_flags |= box.bit;
    } else {
      app.option_flags &= ~box.bit;
    }
  }
  TakeFolder(dialog, IDC_ADV_DATA_DIR, app.wizard.data_folder);
  TakeFolder(dialog, IDC_ADV_TEMP_DIR, app.wizard.temp_folder);
  EndDialog(dialog, 1);
}

// Back to the folders worked out when the wizard opened; takes effect at
// once, a later Cancel keeps it.
void ResetFolders(HWND dialog) {
  WizardSettings& wizard = g_app->wizard;
  zt::CopyText(wizard.data_folder, wizard.data_folder_default);
  zt::CopyText(wizard.temp_folder, wizard.temp_folder_default);
  SetDlgItemTextA(dialog, IDC_ADV_DATA_DIR, wizard.data_folder);
  SetDlgItemTextA(dialog, IDC_ADV_TEMP_DIR, wizard.temp_folder);
}

}  // namespace

INT_PTR CALLBACK AdvancedDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      OpenAdvanced(dialog);
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wparam) != BN_CLICKED) return TRUE;
      switch (LOWORD(wparam)) {
        case IDOK:
          AcceptAdvanced(dialog);
          break;
        case IDCANCEL:
          EndDialog(dialog, 2);
          break;
        case IDC_ADV_RESET:
          ResetFolders(dialog);
          break;
        case IDC_ADV_BROWSE_DATA:
          g_app->BrowseForFolder(dialog, IDC_ADV_DATA_DIR, "DataDir");
          break;
        case IDC_ADV_BROWSE_TEMP:
          g_app->BrowseForFolder(dialog, IDC_ADV_TEMP_DIR, "TempDir");
          break;
        default:
          break;
      }
      return TRUE;
    case WM_CLOSE:
      EndDialog(dialog, 2);
      return TRUE;
    default:
      return FALSE;
  }
}
