// The wizard: the installer's main window, three pages on one modal dialog
// (resource 1). Page 1 takes the language and the installation folder, page 2
// the network type and the private server's configuration file, page 3 the
// options; Install on page 3 starts the installation run.
//
// The left column holds the painted banner panel and the language list; the
// right column the help frame, the page's group box with its controls and the
// two navigation buttons (1 = Next/Install, 2 = Exit/Prev, which are also the
// dialog's Enter and Esc).
#include <string.h>

#include "common/text.h"
#include "resources/resource_ids.h"
#include "setup/setup_app.h"

namespace {

constexpr char kWindowsKeyPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr char kClientKeyPath[] = "SOFTWARE\\ZEMTAR\\Client\\CurrentVersion";
constexpr int kPageCount = 3;
// The language list's items are the built-in display names; the longest is
// far below this, which is also the size of the registry's Lang value.
constexpr int kLanguageNameSize = 48;

// Controls shown only on one page; each list ends with 0.
const int kPageControls[kPageCount][4] = {
    {IDC_WIZ_INSTALL_DIR, IDC_WIZ_BROWSE_DIR, 0, 0},
    {IDC_WIZ_INTRANET, IDC_WIZ_CONFIG_FILE, IDC_WIZ_BROWSE_CONFIG, 0},
    {IDC_WIZ_DESKTOP, IDC_WIZ_AUTOSTART, IDC_WIZ_ADVANCED, 0},
};

// Text keys of the page-dependent controls.
struct PageTexts {
  const char* group;  // group box 105
  const char* help;   // help text 104
  const char* back;   // button 2
  const char* next;   // button 1
};
const PageTexts kPageTexts[kPageCount] = {
    {"InstallDir", "Page1Help", "Exit", "Next"},
    {"NetTypes", "Page2Help", "Prev", "Next"},
    {"Options", "Page3Help", "Prev", "Install"},
};

void SetTextFromKey(HWND dialog, int control_id, const char* key) {
  // Text() returns the shared buffer; it is used here before the next lookup.
  SetDlgItemTextA(dialog, control_id, g_app->Text(key));
}

// Sets the texts of the current page's group box, buttons and help; with
// |all| also those of the check boxes and the Advanced button.
void ApplyTexts(HWND dialog, bool all) {
  if (all) {
    SetTextFromKey(dialog, IDC_WIZ_INTRANET, "Intra");
    SetTextFromKey(dialog, IDC_WIZ_ADVANCED, "Advanced");
    SetTextFromKey(dialog, IDC_WIZ_DESKTOP, "DeskIcon");
    SetTextFromKey(dialog, IDC_WIZ_AUTOSTART, "AutoStart");
  }
  const PageTexts& texts = kPageTexts[g_app->wizard.page];
  SetTextFromKey(dialog, IDC_WIZ_GROUP, texts.group);
  SetTextFromKey(dialog, IDCANCEL, texts.back);
  SetTextFromKey(dialog, IDOK, texts.next);
  SetTextFromKey(dialog, IDC_WIZ_HELP, texts.help);
}

// Makes |page| (0, 1 or 2) the current page: its controls shown, the other
// pages' controls hidden, the page texts set.
void ShowPage(HWND dialog, int page) {
  g_app->wizard.page = page;
  for (int p = 0; p < kPageCount; ++p) {
    for (const int* id = kPageControls[p]; *id != 0; ++id) {
      ShowWindow(GetDlgItem(dialog, *id), p == page ? SW_SHOW : SW_HIDE);
    }
  }
  ApplyTexts(dialog, false);
}

// The configuration-file edit and its chooser button are usable only while
// the Intranet box is ticked.
void EnableConfigFileControls(HWND dialog) {
  BOOL on = IsChecked(dialog, IDC_WIZ_INTRANET) ? TRUE : FALSE;
  EnableWindow(GetDlgItem(dialog, IDC_WIZ_CONFIG_FILE), on);
  EnableWindow(GetDlgItem(dialog, IDC_WIZ_BROWSE_CONFIG), on);
}

// Reads a text value of an open key into |buffer| (|size| bytes). Returns
// whether the value exists. The buffer always holds a terminated text, also
// when the stored value is not a text or carries no terminator: it is
// cleared first and its last byte is kept 0, so such a value gives its first
// |size| - 1 bytes up to any zero among them.
bool ReadKeyText(RegKey& key, const char* name, char* buffer, DWORD size) {
  memset(buffer, 0, size);
  bool found = key.QueryValue(name, buffer, size, nullptr) == ERROR_SUCCESS;
  buffer[size - 1] = '\0';
  return found;
}

// Dialog initialisation: registry keys, referrer values, the proposed
// installation folder, the language, page 1.
void OpenWizard(HWND dialog) {
  SetupApp& app = *g_app;
  int language = app.language_index;
  app.installed_before = 0;
  app.client_key_read_only = 0;

  SendMessageA(dialog, WM_SETICON, ICON_BIG,
               reinterpret_cast<LPARAM>(LoadIconA(app.instance, MAKEINTRESOURCEA(IDI_APP))));
  app.owner_window = dialog;

  app.windows_key.Open(HKEY_LOCAL_MACHINE, kWindowsKeyPath, true, KEY_ALL_ACCESS);
  if (app.client_key.Open(HKEY_LOCAL_MACHINE, kClientKeyPath, true, KEY_ALL_ACCESS) ==
      ERROR_SUCCESS) {
    app.WriteReferrer();
  } else {
    app.client_key_read_only = 1;
    app.client_key.Open(HKEY_LOCAL_MACHINE, kClientKeyPath, false, KEY_READ);
  }

  if (app.client_key.is_open()) {
    if (ReadKeyText(app.client_key, "RootDir", app.install_folder,
                    sizeof app.install_folder)) {
      app.installed_before = 1;
    } else {
      app.install_folder[0] = '\0';
    }
    char stored_language[kLanguageNameSize];
    if (ReadKeyText(app.client_key, "Lang", stored_language, sizeof stored_language)) {
      language = LanguageIndexFromName(stored_language);
    }
  }
  if (app.windows_key.is_open() && app.install_folder[0] == '\0') {
    if (ReadKeyText(app.windows_key, "ProgramFilesDir", app.install_folder,
                    sizeof app.install_folder)) {
      zt::StripTrailingBackslash(app.install_folder);
      zt::AppendText(app.install_folder, g_default_folder_suffix);
    }
  }
  if (app.install_folder[0] == '\0') {
    zt::FormatText(app.install_folder, "C:%s", g_default_folder_suffix);
  }

  app.banner.LayOut(dialog, IDC_WIZ_BANNER);
  if (language != app.language_index) app.SelectLanguage(language);
  ShowPage(dialog, 0);
  PostMessageA(dialog, kMsgStart, 0, 0);

  const int bold_controls[] = {IDC_WIZ_GROUP, IDCANCEL, IDOK};
  for (int id : bold_controls) {
    SendDlgItemMessageA(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(app.bold_font),
                        FALSE);
  }
  SetWindowTextA(dialog, app.caption);
}

// Puts |path| into the configuration-file path and asks whether it names a
// usable private-server description.
bool TryServerConfig(const char* path, bool require_default) {
  if (!zt::CopyText(g_app->wizard.config_path, path)) return false;
  return g_app->ReadServerConfig(require_default);
}

// The first of the three candidates that describes a usable private server
// becomes the configuration-file path; none leaves it empty.
bool FindServerConfig() {
  SetupApp& app = *g_app;
  if (app.explicit_config_given && TryServerConfig(app.explicit_config_path, false)) {
    return true;
  }
  if (TryServerConfig(app.config_path, true)) return true;
  char current[kPathSize];
  DWORD length = GetCurrentDirectoryA(sizeof current, current);
  if (length > 0 && length < sizeof current) {
    zt::StripTrailingBackslash(current);
    char candidate[kPathSize];
    // A path that does not fit is not tried: a cut name would be another file.
    if (zt::FormatText(candidate, "%s\\zemtar.ini", current) &&
        TryServerConfig(candidate, false)) {
      return true;
    }
  }
  app.wizard.config_path[0] = '\0';
  return false;
}

// A default folder: the registry value when longer than 3 characters, else
// the setup.ini value when at least 3 characters, else |base| + |suffix|.
void ProposeFolder(char (&folder)[kPathSize], const char* ini_key, const char* base,
                   const char* suffix) {
  if (zt::TextLength(folder) > 3) return;
  GetPrivateProfileStringA("Setup", ini_key, "", folder, sizeof folder, g_app->config_path);
  if (zt::TextLength(folder) < 3) zt::FormatText(folder, "%s%s", base, suffix);
}

// The initial values, once the window exists (posted WM_APP + 1).
void PutInitialValues(HWND dialog) {
  SetupApp& app = *g_app;
  WizardSettings& wizard = app.wizard;

  wizard.data_folder_default[0] = '\0';
  wizard.temp_folder_default[0] = '\0';
  if (app.client_key.is_open()) {
    ReadKeyText(app.client_key, "TempDir", wizard.temp_folder_default,
                sizeof wizard.temp_folder_default);
    ReadKeyText(app.client_key, "DataDir", wizard.data_folder_default,
                sizeof wizard.data_folder_default);
  }
  if (!app.installed_before) {
    char root[kPathSize];
    GetPrivateProfileStringA("Setup", "RootDir", "", root, sizeof root, app.config_path);
    if (zt::TextLength(root) > 3) zt::CopyText(app.install_folder, root);
  }
  ProposeFolder(wizard.data_folder_default, "DataDir", app.install_folder, "\\data");
  ProposeFolder(wizard.temp_folder_default, "TempDir", app.temp_folder, "\\zemtar");
  zt::CopyText(wizard.data_folder, wizard.data_folder_default);
  zt::CopyText(wizard.temp_folder, wizard.temp_folder_default);

  for (int i = 0; i < kLanguageCount; ++i) {
    SendDlgItemMessageA(dialog, IDC_WIZ_LANGUAGES, LB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(LanguageName(i)));
  }
  bool found = FindServerConfig();
  SendDlgItemMessageA(dialog, IDC_WIZ_LANGUAGES, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                      reinterpret_cast<LPARAM>(LanguageName(app.language_index)));

  SetChecked(dialog, IDC_WIZ_INTRANET, found ? 1 : 0);
  SetChecked(dialog, IDC_WIZ_DESKTOP, 1);
  SetChecked(dialog, IDC_WIZ_AUTOSTART, 1);
  EnableConfigFileControls(dialog);
  ApplyTexts(dialog, true);
  SetDlgItemTextA(dialog, IDC_WIZ_INSTALL_DIR, app.install_folder);
  SetDlgItemTextA(dialog, IDC_WIZ_CONFIG_FILE, wizard.config_path);
  app.option_flags |= kOptionWizardFilled;
}

// Button 1: Next on pages 1 and 2, Install on page 3.
void OnNext(HWND dialog) {
  SetupApp& app = *g_app;
  int page = app.wizard.page;
  if (page == 0) {
    GetDlgItemTextA(dialog, IDC_WIZ_INSTALL_DIR, app.install_folder,
                    sizeof app.install_folder);
    zt::StripTrailingBackslash(app.install_folder);
    if (!app.windows_key.is_open() || !app.client_key.is_open() ||
        app.client_key_read_only) {
      app.ShowMessage(app.Text("RegOpenFail"), MB_ICONERROR);
      return;
    }
  } else if (page == 1) {
    if (IsChecked(dialog, IDC_WIZ_INTRANET)) {
      GetDlgItemTextA(dialog, IDC_WIZ_CONFIG_FILE, app.wizard.config_path,
                      sizeof app.wizard.config_path);
      if (!app.ReadServerConfig(false)) {
        app.ShowMessage(app.Text("BadIniFile"), MB_ICONERROR);
        return;
      }
    }
  } else {
    if (app.RunInstallation()) EndDialog(dialog, 1);
    return;
  }
  ShowPage(dialog, page + 1);
}

// Button 2 (and Esc): back one page, or leave the wizard from page 1.
void OnBack(HWND dialog) {
  int page = g_app->wizard.page;
  if (page > 0) {
    ShowPage(dialog, page - 1);
  } else {
    EndDialog(dialog, 2);
  }
}

// A new selection in the language list switches every text at once.
void OnLanguageSelected(HWND dialog) {
  if ((g_app->option_flags & kOptionWizardFilled) == 0) return;
  LRESULT item = SendDlgItemMessageA(dialog, IDC_WIZ_LANGUAGES, LB_GETCURSEL, 0, 0);
  if (item == LB_ERR) return;
  LRESULT length = SendDlgItemMessageA(dialog, IDC_WIZ_LANGUAGES, LB_GETTEXTLEN, item, 0);
  if (length == LB_ERR || length >= kLanguageNameSize) return;
  char name[kLanguageNameSize];
  SendDlgItemMessageA(dialog, IDC_WIZ_LANGUAGES, LB_GETTEXT, item,
                      reinterpret_cast<LPARAM>(name));
  g_app->SelectLanguage(LanguageIndexFromName(name));
  ApplyTexts(dialog, true);
}

void OnCommand(HWND dialog, int id, int code) {
  if (id == IDC_WIZ_LANGUAGES) {
    if (code == LBN_SELCHANGE) OnLanguageSelected(dialog);
    return;
  }
  if (code != BN_CLICKED) return;
  switch (id) {
    case IDOK:
      OnNext(dialog);
      break;
    case IDCANCEL:
      OnBack(dialog);
      break;
    case IDC_WIZ_BROWSE_DIR:
      g_app->BrowseForFolder(dialog, IDC_WIZ_INSTALL_DIR, "InstallDir");
      break;
    case IDC_WIZ_BROWSE_CONFIG:
      g_app->ChooseConfigFile(dialog, IDC_WIZ_CONFIG_FILE, "*.ini");
      break;
    case IDC_WIZ_ADVANCED:
      // A dialog of its own, without owner: the wizard stays usable.
      DialogBoxParamA(g_app->instance, MAKEINTRESOURCEA(IDD_ADVANCED), nullptr,
                      AdvancedDialogProc, 0);
      break;
    case IDC_WIZ_INTRANET:
      EnableConfigFileControls(dialog);
      break;
    default:
      break;
  }
}

}  // namespace

INT_PTR CALLBACK WizardDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      OpenWizard(dialog);
      return TRUE;
    case kMsgStart:
      PutInitialValues(dialog);
      return TRUE;
    case WM_COMMAND:
      OnCommand(dialog, LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    case WM_DRAWITEM:
      if (wparam == IDC_WIZ_BANNER) {
        const DRAWITEMSTRUCT* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
        g_app->banner.Paint(item->hDC, item->rcItem);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      // The close box and Alt+F4 leave the wizard from any page; the default
      // handling would turn them into button 2, which only steps back.
      EndDialog(dialog, 2);
      return TRUE;
    default:
      return FALSE;
  }
}
