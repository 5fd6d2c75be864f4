// The uninstaller's dialog: template, product detection, languages and the
// registry-failure message, driven the way a user drives it.
#include <gtest/gtest.h>

#include "tests/win/remover/removal_fixture.h"

namespace {

using namespace remover_test;
using testing_support::MessageBoxWatcher;

// One checkbox as the user sees it: whether it accepts clicks and whether it shows a tick.
struct BoxState {
  bool enabled;
  bool checked;
};

// Reads the live control. Only BST_CHECKED counts as checked, so an indeterminate box reads as
// unchecked.
BoxState StateOf(HWND dialog, int id) {
  HWND box = GetDlgItem(dialog, id);
  return {IsWindowEnabled(box) != FALSE,
          SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED};
}

// All texts the language row puts on the dialog, in slot order 1..7.
std::vector<std::string> DialogTexts(HWND dialog) {
  // The caption comes first, then the six controls in the order the expected rows below list them:
  // Cancel, OK, group, client box, servers box, warning.
  std::vector<std::string> texts = {WindowText(dialog)};
  for (int id : {IDCANCEL, IDOK, IDC_REM_GROUP, IDC_REM_CLIENT, IDC_REM_SERVERS, IDC_REM_WARNING}) {
    texts.push_back(WindowText(GetDlgItem(dialog, id)));
  }
  return texts;
}

// Expected texts in DialogTexts' slot order. They are compared byte for byte, ampersands and
// spelling included.
const std::vector<std::string> kEnglish = {
    "Uninstall Zemtar", "C&ancel", "&Uninstal", "What do you wish to uninstall?",
    "&Client/Messenger", "&Servers",
    "IMPORTANT: Please make sure no Zemtar applications are running before attempting to "
    "uninstall"};
// The escape is split into its own literal because the following 'c' is a hex digit and would
// otherwise be read as part of the escape.
const std::vector<std::string> kGerman = {
    "Zemtar deinstallieren", "&Abbrechen", "&Deinstallieren", "Was m\xF6" "chten Sie deinstallieren?",
    "&Client/Messenger", "&Servers",
    "WICHTIG: Bitte schliessen Sie alle Zemtar Anwendungen bevor siedie Deinstallation "
    "fortsetzen!"};
// The row shown after choosing the fifth list item. Its seventh slot is the same string as the
// English warning.
const std::vector<std::string> kListedAsFrench = {
    "Remover Zemtar", "Cancelar", "Uninstall", "What do you wish to uninstall?",
    "Messenger/Client", "Server", kEnglish[6]};

class Dialog : public RemovalTest {};

// One machine layout: which registry keys the test creates, and the enabled and checked state
// expected of each product's box.
struct Detection {
  const char* name;
  bool product, client, server, user_client;
  BoxState client_box, servers_box;
};

// Lets gtest print a parameter by its case name instead of by its raw bytes.
void PrintTo(const Detection& d, std::ostream* out) { *out << d.name; }

class ProductDetection : public RemovalTest, public ::testing::WithParamInterface<Detection> {};

// The dialog's states are read inside the callback because the dialog no longer exists once
// RunDialog returns.
TEST_P(ProductDetection, BoxesFollowTheMachineKeys) {
  const Detection& d = GetParam();
  if (d.product) MakeKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR");
  if (d.client) MakeKey(HKEY_LOCAL_MACHINE, kClientKey);
  if (d.server) MakeKey(HKEY_LOCAL_MACHINE, kServerKey);
  if (d.user_client) MakeKey(HKEY_CURRENT_USER, kClientKey);
  RemoverApp app(GetModuleHandleA(nullptr));
  // These are zero-initialised so that, if the callback never runs, every box compares as disabled
  // and unchecked.
  BoxState client = {}, servers = {};
  EXPECT_EQ(IDCANCEL, RunDialog(app, [&](HWND dialog) {
              client = StateOf(dialog, IDC_REM_CLIENT);
              servers = StateOf(dialog, IDC_REM_SERVERS);
              Click(dialog, IDCANCEL);
            }));
  EXPECT_EQ(d.client_box.enabled, client.enabled);
  EXPECT_EQ(d.client_box.checked, client.checked);
  EXPECT_EQ(d.servers_box.enabled, servers.enabled);
  EXPECT_EQ(d.servers_box.checked, servers.checked);
}

// The UserClientKeyOnly case puts the client key under HKEY_CURRENT_USER next to the product key
// and expects both boxes disabled. Only the machine-wide client and server keys turn the boxes on.
INSTANTIATE_TEST_SUITE_P(
    Machines, ProductDetection,
    ::testing::Values(
        Detection{"NothingInstalled", false, false, false, false, {false, false}, {false, false}},
        Detection{"ProductKeyOnly", true, false, false, false, {false, false}, {false, false}},
        Detection{"UserClientKeyOnly", true, false, false, true, {false, false}, {false, false}},
        Detection{"ClientOnly", true, true, false, false, {true, true}, {false, false}},
        Detection{"ServersOnly", true, false, true, false, {false, false}, {true, true}},
        Detection{"Both", true, true, true, false, {true, true}, {true, true}}),
    [](const ::testing::TestParamInfo<Detection>& info) { return std::string(info.param.name); });

TEST_F(Dialog, TemplateIsLaidOutAsDesigned) {
  struct Control {
    int id;
    const char* window_class;
    // In this RECT, right holds the width and bottom the height, not the far edges.
    RECT units;  // left, top, width, height in dialog units
    DWORD style;
    DWORD style_mask;
  };
  // style_mask picks the bits that are compared. 0xF covers a button's type field and 0x1F a
  // static's. The list's mask includes LBS_SORT while its style does not, so the list must stay
  // unsorted.
  const Control kControls[] = {
      {IDC_REM_GROUP, "Button", {9, 6, 184, 56}, BS_GROUPBOX | WS_GROUP, 0xF | WS_GROUP},
      {IDC_REM_CLIENT, "Button", {16, 23, 108, 12}, BS_AUTOCHECKBOX | WS_TABSTOP, 0xF | WS_TABSTOP},
      {IDC_REM_SERVERS, "Button", {16, 40, 108, 12}, BS_AUTOCHECKBOX | WS_TABSTOP, 0xF | WS_TABSTOP},
      {IDC_REM_LANGUAGES, "ListBox", {132, 15, 56, 44},
       WS_VSCROLL | LBS_DISABLENOSCROLL | LBS_NOTIFY | LBS_HASSTRINGS |
           LBS_NOINTEGRALHEIGHT | WS_TABSTOP,
       WS_VSCROLL | LBS_DISABLENOSCROLL | LBS_NOTIFY | LBS_HASSTRINGS |
           LBS_NOINTEGRALHEIGHT | WS_TABSTOP | LBS_SORT},
      {IDOK, "Button", {127, 92, 60, 18}, BS_PUSHBUTTON | BS_CENTER | WS_TABSTOP,
       0xF | BS_CENTER | WS_TABSTOP},
      {IDCANCEL, "Button", {15, 92, 60, 18}, BS_PUSHBUTTON | BS_CENTER | WS_TABSTOP,
       0xF | BS_CENTER | WS_TABSTOP},
      {IDC_REM_WARNING, "Static", {22, 64, 158, 24}, SS_CENTER | SS_NOPREFIX, 0x1F | SS_NOPREFIX},
  };
  RemoverApp app(GetModuleHandleA(nullptr));
  RunDialog(app, [&](HWND dialog) {
    DWORD style = GetWindowLongA(dialog, GWL_STYLE);
    EXPECT_EQ(static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME),
              style & (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME));
    // 202 by 113 dialog units, converted to pixels with the dialog's own font, must equal the
    // client area exactly.
    RECT client_units = {0, 0, 202, 113};
    MapDialogRect(dialog, &client_units);
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client_units.right, client.right);
    EXPECT_EQ(client_units.bottom, client.bottom);
    EXPECT_NE(0, SendMessageA(dialog, WM_GETICON, ICON_SMALL, 0)) << "small icon set";
    for (const Control& c : kControls) {
      HWND control = GetDlgItem(dialog, c.id);
      ASSERT_NE(nullptr, control) << c.id;
      // GetClassNameA truncates to the buffer. The names are compared without case, so "ListBox"
      // matches however the class was registered.
      char class_name[32];
      GetClassNameA(control, class_name, sizeof class_name);
      EXPECT_STRCASEEQ(c.window_class, class_name) << c.id;
      EXPECT_EQ(c.style, static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & c.style_mask)
          << c.id;
      // Position and size are converted from dialog units separately.
      RECT position = {c.units.left, c.units.top, 0, 0};
      // Converting the far edge left+width can round differently from converting the width alone,
      // which would make the size check miss by a pixel.
      RECT size = {0, 0, c.units.right, c.units.bottom};
      MapDialogRect(dialog, &position);
      MapDialogRect(dialog, &size);
      RECT actual;
      GetWindowRect(control, &actual);
      // Turns both corners from screen coordinates into the dialog's client coordinates, so they
      // compare with the converted template position.
      MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
      EXPECT_EQ(position.left, actual.left) << c.id;
      EXPECT_EQ(position.top, actual.top) << c.id;
      EXPECT_EQ(size.right, actual.right - actual.left) << c.id;
      EXPECT_EQ(size.bottom, actual.bottom - actual.top) << c.id;
    }
    // The list's border: WS_BORDER in the template, which a 3-D dialog may
    // turn into a sunken client edge.
    HWND list = GetDlgItem(dialog, IDC_REM_LANGUAGES);
    EXPECT_TRUE((GetWindowLongA(list, GWL_STYLE) & WS_BORDER) ||
                (GetWindowLongA(list, GWL_EXSTYLE) & WS_EX_CLIENTEDGE));
    // GetObjectA fills the LOGFONT from the font the dialog reports, and only its face name is
    // checked.
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    LOGFONTA face = {};
    GetObjectA(font, sizeof face, &face);
    EXPECT_STREQ("Arial", face.lfFaceName);
    // Cancelling ends the modal loop so that RunDialog returns.
    Click(dialog, IDCANCEL);
  });
}

TEST_F(Dialog, LanguageListSwitchesEveryText) {
  RemoverApp app(GetModuleHandleA(nullptr));
  std::vector<std::string> items;
  std::vector<std::string> english, german, french, unchanged;
  RunDialog(app, [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_REM_LANGUAGES);
    // The count is asked again on every pass. Each item is read into a zeroed 64-byte buffer.
    for (int i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
      char text[64] = {0};
      SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      items.push_back(text);
    }
    // The first entry, English, starts selected.
    EXPECT_EQ(0, SendMessageA(list, LB_GETCURSEL, 0, 0));
    english = DialogTexts(dialog);
    // The argument is a list position: 3 is "Deutsch" and 4 is "Français" in the order checked
    // below.
    ChooseLanguage(dialog, 3);
    german = DialogTexts(dialog);
    ChooseLanguage(dialog, 4);
    french = DialogTexts(dialog);
    // Choosing the current language again puts nothing on the dialog.
    SetWindowTextA(dialog, "changed");
    ChooseLanguage(dialog, 4);
    unchanged = DialogTexts(dialog);
    Click(dialog, IDCANCEL);
  });
  // The expected order is the list's own, not alphabetical. The Latin-1 escapes are split from the
  // following hex-digit letters.
  EXPECT_EQ((std::vector<std::string>{"English", "Espa\xF1ol", "Portugues", "Deutsch",
                                      "Fran\xE7" "ais"}),
            items);
  EXPECT_EQ(kEnglish, english);
  EXPECT_EQ(kGerman, german);
  EXPECT_EQ(kListedAsFrench, french);
  EXPECT_EQ("changed", unchanged[0]);
  // Choosing the current item again leaves the stored index at 4.
  EXPECT_EQ(4, app.language_index);
}

// Records, when a message box opens, whether the dialog's buttons are enabled.
// Only this thread's message boxes count (the hook also sees activations of
// other programs' windows and of no window), each once (marked by a property
// that goes with the window).
HHOOK g_hook = nullptr;
// These are globals because a hook procedure takes no context. A null g_button_states turns
// recording off.
std::vector<std::pair<bool, bool>>* g_button_states = nullptr;
HWND g_dialog = nullptr;
// For HCBT_ACTIVATE, wparam is the window being activated. The property on the box stops a box
// that is activated repeatedly from being recorded twice.
LRESULT CALLBACK RecordButtons(int code, WPARAM wparam, LPARAM lparam) {
  HWND box = reinterpret_cast<HWND>(wparam);
  if (code == HCBT_ACTIVATE && g_button_states != nullptr &&
      testing_support::IsOwnMessageBox(box) && GetPropA(box, "zemtar.buttons") == nullptr) {
    SetPropA(box, "zemtar.buttons", reinterpret_cast<HANDLE>(1));
    g_button_states->push_back({IsWindowEnabled(GetDlgItem(g_dialog, IDOK)) != FALSE,
                                IsWindowEnabled(GetDlgItem(g_dialog, IDCANCEL)) != FALSE});
  }
  // Every event is passed on, recorded or not, so other hooks and the activation itself proceed.
  return CallNextHookEx(g_hook, code, wparam, lparam);
}

TEST_F(Dialog, MissingProductKeyShowsTheRegistryFailureInTheCurrentLanguage) {
  MessageBoxWatcher boxes;
  std::vector<std::pair<bool, bool>> states;
  RemoverApp app(GetModuleHandleA(nullptr));
  bool enabled_after = false;
  INT_PTR result = RunDialog(app, [&](HWND dialog) {
    g_dialog = dialog;
    g_button_states = &states;
    // The hook is installed on this thread only, after the dialog exists, so only message boxes
    // raised by the clicks are seen.
    g_hook = SetWindowsHookExA(WH_CBT, RecordButtons, nullptr, GetCurrentThreadId());
    Click(dialog, IDOK);
    // Checked after the first message box has closed: both buttons must be usable again.
    enabled_after = IsWindowEnabled(GetDlgItem(dialog, IDOK)) &&
                    IsWindowEnabled(GetDlgItem(dialog, IDCANCEL));
    // The second attempt runs with German chosen, so its message box must come out in German.
    ChooseLanguage(dialog, 3);
    Click(dialog, IDOK);
    // Recording stops before Cancel, so nothing that happens while closing is added to the states.
    UnhookWindowsHookEx(g_hook);
    g_button_states = nullptr;
    // The dialog is still open after both failures.
    EXPECT_TRUE(IsWindowVisible(dialog));
    Click(dialog, IDCANCEL);
  });
  EXPECT_EQ(IDCANCEL, result);
  // Exactly one box for each OK click. Neither click closes the dialog.
  ASSERT_EQ(2u, boxes.seen().size());
  EXPECT_EQ("Uninstall Zemtar", boxes.seen()[0].caption);
  EXPECT_EQ(
      "I could not open the Windows Registry for writing:\nYou are probably logged on as a user "
      "without the privileges required\nto install/uninstall applications.\nPlease log on as "
      "another user and try again",
      boxes.seen()[0].text);
  EXPECT_EQ("Zemtar deinstallieren", boxes.seen()[1].caption);
  EXPECT_EQ(
      "Probleme beim Schreiben ins Windows Registry. Sie sindwahrscheinlich nicht mit den Rechten "
      "dazu ausgestattet worden.\nBitte meldenn Sie sich unter einem anderen Anwender neu an "
      "undversuchen Sie es erneut.",
      boxes.seen()[1].text);
  // One record per box, taken while that box was being activated.
  ASSERT_EQ(2u, states.size());
  for (const auto& s : states) {
    EXPECT_FALSE(s.first) << "Uninstall disabled while the message is up";
    EXPECT_FALSE(s.second) << "Cancel disabled while the message is up";
  }
  EXPECT_TRUE(enabled_after);
}

TEST_F(Dialog, CompletionMessageUsesTheChosenLanguage) {
  MakeKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR");
  SeedWindowsKeys();
  MessageBoxWatcher boxes;
  RemoverApp app(GetModuleHandleA(nullptr));
  // Item 1 is "Español". The completion box must carry that language's caption and text.
  EXPECT_EQ(IDOK, Uninstall(app, [](HWND dialog) { ChooseLanguage(dialog, 1); }));
  ASSERT_EQ(1u, boxes.seen().size());
  EXPECT_EQ("Desinstalar Zemtar", boxes.seen()[0].caption);
  EXPECT_EQ(
      "Zemtar ha sido desinstalado,\nlas carpetas vac\xED" "as de Zemtar pueden ahora ser "
      "eliminadas.\n\nGracias por probar Zemtar.",
      boxes.seen()[0].text);
  // The product key is still present after this run.
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR"));
}

TEST_F(Dialog, ClearedBoxesRemoveNothing) {
  SeedClient(root_, data_);
  SeedServer(server_);
  ServiceStandin standin(dir_.path(), {kMainService, kDataService}, "");
  MessageBoxWatcher boxes;
  RemoverApp app(GetModuleHandleA(nullptr));
  std::vector<std::string> root_before = TreeOf(root_);
  std::vector<std::string> server_before = TreeOf(server_);
  // Both products are detected, so both auto-checkboxes start ticked. One click each clears them.
  EXPECT_EQ(IDOK, Uninstall(app, [](HWND dialog) {
              Click(dialog, IDC_REM_CLIENT);
              Click(dialog, IDC_REM_SERVERS);
            }));
  // The only box shown is the completion message.
  EXPECT_EQ(1u, boxes.seen().size());
  EXPECT_EQ(root_before, TreeOf(root_));
  EXPECT_EQ(server_before, TreeOf(server_));
  EXPECT_TRUE(standin.Calls().empty());
  // The startup entries and the products' subkeys must all remain.
  EXPECT_TRUE(ValueExists(HKEY_LOCAL_MACHINE, kRunKey, "Zemtar"));
  EXPECT_TRUE(ValueExists(HKEY_LOCAL_MACHINE, kRunKey, kMainService));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kClientKey) + "\\Referrer"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kServerKey) + "\\Ports"));
}

}  // namespace
