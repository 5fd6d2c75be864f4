// The folder browser, the configuration-file chooser and the installer's
// message box, each called on a small window with an edit, with the system
// dialogs answered from a second thread.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <gtest/gtest.h>

#include <thread>

#include "setup/setup_app.h"
#include "tests/win/wizard/wizard_harness.h"

namespace {

namespace wd = window_driver;
using testing_support::ScopedTempDir;
using testing_support::WriteWholeFile;
using wizard_test::Expected;
using wizard_test::WizardHarness;

constexpr int kEditId = 500;
constexpr int kFileNameEdit = 0x47C;  // cmb13, the file-name field of the file-open dialog
constexpr int kReadOnlyBox = 0x410;   // chx1
constexpr int kFilterCombo = 0x470;   // cmb1

// A top-level window holding one edit, the caller of the choosers.
class Host {
 public:
  explicit Host(const std::string& text) {
    window_ = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                              300, 100, nullptr, nullptr, nullptr, nullptr);
    CreateWindowExA(0, "EDIT", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER, 5, 5, 280,
                    20, window_, reinterpret_cast<HMENU>(kEditId), nullptr, nullptr);
  }
  ~Host() { DestroyWindow(window_); }
  HWND window() const { return window_; }
  std::string text() const {
    char buffer[300] = {0};
    GetDlgItemTextA(window_, kEditId, buffer, sizeof buffer);
    return buffer;
  }

 private:
  HWND window_ = nullptr;
};

// Runs |call| on this thread while |script| handles the dialog it opens;
// whatever the script leaves open is closed, so that |call| returns.
void WithDialog(HWND host, const std::function<void()>& call,
                const std::function<void()>& script) {
  std::thread driver([&] {
    script();
    wd::WaitUntil(
        [&] {
          for (HWND window : wd::TopLevelWindows(GetCurrentProcessId())) {
            if (window != host) return false;
          }
          return true;
        },
        5000);
    wizard_test::CloseOthers(host);
  });
  call();
  driver.join();
}

struct ChildSearch {
  const std::function<bool(HWND)>* match;
  bool* found;
};

// An EnumChildWindows callback: stdcall on 32-bit Windows, so a named
// function rather than a lambda (whose conversion would be cdecl there).
BOOL CALLBACK MatchChild(HWND child, LPARAM param) {
  ChildSearch* s = reinterpret_cast<ChildSearch*>(param);
  if ((*s->match)(child)) *s->found = true;
  return !*s->found;
}

// A dialog of this process other than |host| whose child |match|es.
HWND WaitForChooser(HWND host, const std::function<bool(HWND)>& match) {
  return wd::WaitForWindow(GetCurrentProcessId(), [&](HWND window) {
    if (window == host || wd::ClassName(window) != "#32770") return false;
    bool found = false;
    ChildSearch search{&match, &found};
    EnumChildWindows(window, MatchChild, reinterpret_cast<LPARAM>(&search));
    return found;
  });
}

// Text of the selected item of a tree view of this process.
std::string SelectedTreeText(HWND tree) {
  HTREEITEM item = reinterpret_cast<HTREEITEM>(
      SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  if (item == nullptr) return "";
  char text[MAX_PATH] = {0};
  TVITEMA info = {};
  info.mask = TVIF_TEXT;
  info.hItem = item;
  info.pszText = text;
  info.cchTextMax = sizeof text;
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&info));
  return text;
}

bool HasTextChild(HWND host, HWND* dialog, const std::string& text) {
  *dialog = WaitForChooser(host, [&](HWND child) { return wd::Text(child) == text; });
  return *dialog != nullptr;
}

TEST(Choosers, BrowseForFolderPutsTheChosenFolderIntoTheEdit) {
  WizardHarness harness;
  ScopedTempDir chosen;
  Host host("C:\\previous\\text");
  for (int language : {0, 2}) {
    harness.app().SelectLanguage(language);
    std::string title = Expected("DataDir", wizard_test::kCodes[language]);
    WithDialog(host.window(), [&] { harness.app().BrowseForFolder(host.window(), kEditId, "DataDir"); },
               [&] {
                 HWND browser = nullptr;
                 ASSERT_TRUE(HasTextChild(host.window(), &browser, title));
                 EXPECT_EQ(host.window(), GetWindow(browser, GW_OWNER));
                 // The browser fills its tree after it shows and may move
                 // the selection meanwhile: select until the tree shows it.
                 HWND tree = FindWindowExA(browser, nullptr, "SysTreeView32", nullptr);
                 ASSERT_NE(nullptr, tree);
                 std::string leaf = chosen.path().substr(chosen.path().rfind('\\') + 1);
                 EXPECT_TRUE(wd::WaitUntil([&] {
                   SendMessageA(browser, BFFM_SETSELECTIONA, TRUE,
                                reinterpret_cast<LPARAM>(chosen.path().c_str()));
                   wd::Settle(browser);
                   return SelectedTreeText(tree) == leaf;
                 }, 5000));
                 wd::Click(browser, IDOK);
               });
    EXPECT_EQ(chosen.path(), host.text());
    SetDlgItemTextA(host.window(), kEditId, "C:\\previous\\text");
  }
}

TEST(Choosers, CancelledBrowserLeavesTheEdit) {
  WizardHarness harness;
  Host host("C:\\previous\\text");
  WithDialog(host.window(), [&] { harness.app().BrowseForFolder(host.window(), kEditId, "TempDir"); },
             [&] {
               HWND browser = nullptr;
               ASSERT_TRUE(HasTextChild(host.window(), &browser, Expected("TempDir", "en")));
               wd::Click(browser, IDCANCEL);
             });
  EXPECT_EQ("C:\\previous\\text", host.text());
}

TEST(Choosers, BrowserWithoutShellAllocatorDoesNothing) {
  WizardHarness harness;
  Host host("C:\\previous\\text");
  IMalloc* allocator = harness.app().shell_malloc;
  harness.app().shell_malloc = nullptr;
  DWORD start = GetTickCount();
  harness.app().BrowseForFolder(host.window(), kEditId, "DataDir");
  EXPECT_LT(GetTickCount() - start, testing_support::ScaledMs(3000));  // returned without showing a browser
  EXPECT_EQ("C:\\previous\\text", host.text());
  harness.app().shell_malloc = allocator;
}

TEST(Choosers, ConfigFileChooserStartsInTheFileFolderAndTakesTheChoice) {
  WizardHarness harness;
  ScopedTempDir files;
  CreateDirectoryA(files.Join("server").c_str(), nullptr);
  std::string chosen = files.Join("server\\client.ini");
  WriteWholeFile(chosen, "x");
  Host host(files.Join("server\\old.ini"));
  char current_before[MAX_PATH];
  GetCurrentDirectoryA(sizeof current_before, current_before);
  harness.app().SelectLanguage(5);
  WithDialog(host.window(), [&] { harness.app().ChooseConfigFile(host.window(), kEditId, "*.ini"); },
             [&] {
               HWND chooser = wd::WaitForDialog(GetCurrentProcessId(), Expected("File", "nl"));
               ASSERT_NE(nullptr, chooser);
               wd::Settle(chooser);
               EXPECT_EQ(host.window(), GetWindow(chooser, GW_OWNER));
               char folder[MAX_PATH] = {0};
               SendMessageA(chooser, CDM_GETFOLDERPATH, sizeof folder,
                            reinterpret_cast<LPARAM>(folder));
               EXPECT_EQ(files.Join("server"), folder);
               HWND filter = GetDlgItem(chooser, kFilterCombo);
               char description[64] = {0};
               SendMessageA(filter, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(description));
               EXPECT_EQ(1, SendMessageA(filter, CB_GETCOUNT, 0, 0));
               EXPECT_EQ(0, strncmp(description, "Zemtar", 6)) << description;
               // OFN_READONLY: the read-only box starts ticked.
               EXPECT_TRUE(wd::IsItemChecked(chooser, kReadOnlyBox));

               // A file that does not exist is refused and the chooser stays.
               wd::SetItemText(chooser, kFileNameEdit, "missing.ini");
               wd::Click(chooser, IDOK);
               wd::MessageBoxSeen box;
               ASSERT_TRUE(wd::WaitForMessageBox(GetCurrentProcessId(), &box));
               wd::Answer(box, IDOK);
               wd::Settle(chooser);
               EXPECT_TRUE(IsWindowVisible(chooser));

               wd::SetItemText(chooser, kFileNameEdit, "client.ini");
               wd::Click(chooser, IDOK);
               wd::MessageBoxSeen unexpected;
               if (wd::WaitForMessageBox(GetCurrentProcessId(), &unexpected, 1000)) {
                 ADD_FAILURE() << unexpected.text;
               }
             });
  EXPECT_EQ(chosen, host.text());
  char current_after[MAX_PATH];
  GetCurrentDirectoryA(sizeof current_after, current_after);
  EXPECT_STREQ(current_before, current_after);
}

TEST(Choosers, CancelledConfigFileChooserLeavesTheEdit) {
  WizardHarness harness;
  Host host("server.ini");  // a bare file name
  WithDialog(host.window(), [&] { harness.app().ChooseConfigFile(host.window(), kEditId, "*.ini"); },
             [&] {
               HWND chooser = wd::WaitForDialog(GetCurrentProcessId(), Expected("File", "en"));
               ASSERT_NE(nullptr, chooser);
               wd::Settle(chooser);
               wd::Click(chooser, IDCANCEL);
             });
  EXPECT_EQ("server.ini", host.text());
}

TEST(Choosers, ShowMessageUsesOwnerCaptionAndType) {
  WizardHarness harness;
  Host host("");
  harness.app().owner_window = host.window();
  int answer = 0;
  WithDialog(host.window(), [&] { answer = harness.app().ShowMessage("Line one\nLine two", MB_YESNO | MB_ICONQUESTION); },
             [&] {
               wd::MessageBoxSeen box;
               ASSERT_TRUE(wd::WaitForMessageBox(GetCurrentProcessId(), &box));
               EXPECT_EQ("Zemtar", box.caption);
               EXPECT_EQ("Line one\nLine two", box.text);
               EXPECT_EQ(host.window(), box.owner);
               EXPECT_TRUE(box.has_yes_no);
               wd::Answer(box, IDNO);
             });
  EXPECT_EQ(IDNO, answer);
}

}  // namespace
