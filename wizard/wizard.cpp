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

// Sets the texts of the check boxes and the Advanced button, which do not
// depend on the page.
void ApplyOptionTexts(HWND dialog) {
  SetTextFromKey(dialog, IDC_WIZ_INTRANET, "Intra");
  SetTextFromKey(dialog, IDC_WIZ_ADVANCED, "Advanced");
  SetTextFromKey(dialog, IDC_WIZ_DESKTOP, "DeskIcon");
  SetTextFromKey(dialog, IDC_WIZ_AUTOSTART, "AutoStart");
}

// Sets the texts of the current page's group box, buttons and help; with
// |all| also those of the check boxes and the Advanced button.
void ApplyTexts(HWND dialog, bool all) {
  if (all) ApplyOptionTexts(dialog);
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

// Dialog initialisation: registry keys, referrer values, the proposed
// installation folder, the language, page 1.
void OpenWizard(HWND dialog) {
  SetupApp& app = *g_app;
  SendMessageA(dialog, WM_SETICON, ICON_BIG,
               reinterpret_cast<LPARAM>(LoadIconA(app.instance, MAKEINTRESOURCEA(IDI_APP))));
  app.owner_window = dialog;
  int language = app.OpenKeysAndProposeFolder();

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

// The initial values, once the window exists (posted WM_APP + 1).
void PutInitialValues(HWND dialog) {
  SetupApp& app = *g_app;
  bool found = app.ProposeInitialValues(nullptr);
  // The window is already shown: with drawing on, the list box would redraw
  // itself and its scroll bar at every name added (several milliseconds each
  // under Wine). It is drawn once, with its selection, when drawing resumes.
  HWND list = GetDlgItem(dialog, IDC_WIZ_LANGUAGES);
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  for (int i = 0; i < kLanguageCount; ++i) {
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LanguageName(i)));
  }
  SendMessageA(list, LB_SELECTSTRING, static_cast<WPARAM>(-1),
               reinterpret_cast<LPARAM>(LanguageName(app.language_index)));
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);

  SetChecked(dialog, IDC_WIZ_INTRANET, found ? 1 : 0);
  SetChecked(dialog, IDC_WIZ_DESKTOP, 1);
  SetChecked(dialog, IDC_WIZ_AUTOSTART, 1);
  EnableConfigFileControls(dialog);
  // The page's own texts were set by ShowPage when the window opened, in the
  // language still in force (a choice in the list is taken only from here
  // on); only the page-independent ones are missing.
  ApplyOptionTexts(dialog);
  SetDlgItemTextA(dialog, IDC_WIZ_INSTALL_DIR, app.install_folder);
  SetDlgItemTextA(dialog, IDC_WIZ_CONFIG_FILE, app.wizard.config_path);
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
