// The wizard as a user meets it: the real dialog shown in this process,
// driven from a second thread by clicks, keys and typing; HKLM sandboxed.
#include <gtest/gtest.h>

#include <algorithm>

#include "resources/resource_ids.h"
#include "setup/setup_app.h"
#include "tests/win/wizard/wizard_harness.h"

namespace {

namespace wd = window_driver;
using testing_support::ReadRegValue;
using testing_support::WriteRegString;
using testing_support::WriteWholeFile;
using wizard_test::ClickAndSettle;
using wizard_test::Expected;
using wizard_test::kClientKey;
using wizard_test::kCodes;
using wizard_test::kReferrerKey;
using wizard_test::kWindowsKey;
using wizard_test::PageOf;
using wizard_test::TestIni;
using wizard_test::ValidServerIni;
using wizard_test::WizardHarness;

// The texts of every language-dependent control of the wizard on |page| in
// language |code|.
void ExpectWizardTexts(HWND wizard, int page, const std::string& code) {
  static const char* const kGroup[] = {"InstallDir", "NetTypes", "Options"};
  static const char* const kHelp[] = {"Page1Help", "Page2Help", "Page3Help"};
  static const char* const kBack[] = {"Exit", "Prev", "Prev"};
  static const char* const kNext[] = {"Next", "Next", "Install"};
  EXPECT_EQ(Expected(kGroup[page], code), wd::ItemText(wizard, IDC_WIZ_GROUP));
  EXPECT_EQ(Expected(kHelp[page], code), wd::ItemText(wizard, IDC_WIZ_HELP));
  EXPECT_EQ(Expected(kBack[page], code), wd::ItemText(wizard, IDCANCEL));
  EXPECT_EQ(Expected(kNext[page], code), wd::ItemText(wizard, IDOK));
  EXPECT_EQ(Expected("Intra", code), wd::ItemText(wizard, IDC_WIZ_INTRANET));
  EXPECT_EQ(Expected("Advanced", code), wd::ItemText(wizard, IDC_WIZ_ADVANCED));
  EXPECT_EQ(Expected("DeskIcon", code), wd::ItemText(wizard, IDC_WIZ_DESKTOP));
  EXPECT_EQ(Expected("AutoStart", code), wd::ItemText(wizard, IDC_WIZ_AUTOSTART));
}

TEST(Wizard, FirstInstallationProposesProgramFilesAndEnglish) {
  WizardHarness harness;
  SetupApp& app = harness.app();
  INT_PTR result = harness.Run([&](HWND wizard) {
    EXPECT_EQ(wizard, app.owner_window);
    EXPECT_EQ("Zemtar", wd::Text(wizard));
    EXPECT_EQ(0, PageOf(wizard));
    EXPECT_EQ("C:\\Program Files\\Zemtar", wd::ItemText(wizard, IDC_WIZ_INSTALL_DIR));
    ExpectWizardTexts(wizard, 0, "en");
    std::vector<std::string> sorted = {"Deutsch",   "English", "Espa\xF1ol", "Nederlands",
                                       "Portugues", "Svenska"};
    EXPECT_EQ(sorted, wd::ListItems(wizard, IDC_WIZ_LANGUAGES));
    EXPECT_EQ(1, wd::ListSelection(wizard, IDC_WIZ_LANGUAGES));
    EXPECT_FALSE(wd::IsItemChecked(wizard, IDC_WIZ_INTRANET));
    EXPECT_FALSE(wd::IsEnabled(wizard, IDC_WIZ_CONFIG_FILE));
    EXPECT_FALSE(wd::IsEnabled(wizard, IDC_WIZ_BROWSE_CONFIG));
    EXPECT_EQ("", wd::ItemText(wizard, IDC_WIZ_CONFIG_FILE));
    EXPECT_TRUE(wd::IsItemChecked(wizard, IDC_WIZ_DESKTOP));
    EXPECT_TRUE(wd::IsItemChecked(wizard, IDC_WIZ_AUTOSTART));
    for (int id : {IDC_WIZ_GROUP, IDOK, IDCANCEL}) {
      EXPECT_EQ(app.bold_font, wd::ItemFont(wizard, id)) << id;
    }
    EXPECT_NE(app.bold_font, wd::ItemFont(wizard, IDC_WIZ_HELP));
    EXPECT_NE(nullptr, reinterpret_cast<HICON>(SendMessageA(wizard, WM_GETICON, ICON_BIG, 0)));
    wd::Click(wizard, IDCANCEL);  // Exit
  });
  EXPECT_EQ(2, result);
  EXPECT_EQ(0, app.installed_before);
  EXPECT_EQ(0, app.client_key_read_only);
  EXPECT_STREQ("C:\\Program Files\\Zemtar\\data", app.wizard.data_folder_default);
  EXPECT_STREQ("C:\\Program Files\\Zemtar\\data", app.wizard.data_folder);
  EXPECT_EQ(std::string(app.temp_folder) + "\\zemtar", app.wizard.temp_folder_default);
  EXPECT_STREQ(app.wizard.temp_folder_default, app.wizard.temp_folder);
  EXPECT_STREQ("", app.wizard.config_path);
  // Leaving installs nothing, but the referrer values are written at once.
  EXPECT_FALSE(ReadRegValue(HKEY_LOCAL_MACHINE, kClientKey, "RootDir").found);
  EXPECT_EQ(7u, ReadRegValue(HKEY_LOCAL_MACHINE, kReferrerKey, "Id").dword());
  EXPECT_EQ("Test Referrer", ReadRegValue(HKEY_LOCAL_MACHINE, kReferrerKey, "Name").text());
  EXPECT_EQ("http://referrer.example/", ReadRegValue(HKEY_LOCAL_MACHINE, kReferrerKey, "Url").text());
}

TEST(Wizard, EarlierInstallationGivesFolderLanguageAndFolders) {
  WizardHarness harness(TestIni("RootDir=D:\\FromIni\\Zemtar\r\n"));
  WriteRegString(HKEY_LOCAL_MACHINE, kClientKey, "RootDir", "E:\\Apps\\Zemtar");
  WriteRegString(HKEY_LOCAL_MACHINE, kClientKey, "DataDir", "%APPDATA%\\Zemtar");
  WriteRegString(HKEY_LOCAL_MACHINE, kClientKey, "TempDir", "E:\\Temp\\Zemtar");
  WriteRegString(HKEY_LOCAL_MACHINE, kClientKey, "Lang", "DEUTSCH");
  SetupApp& app = harness.app();
  harness.Run([&](HWND wizard) {
    EXPECT_EQ("E:\\Apps\\Zemtar", wd::ItemText(wizard, IDC_WIZ_INSTALL_DIR));
    EXPECT_EQ(0, wd::ListSelection(wizard, IDC_WIZ_LANGUAGES));  // Deutsch
    ExpectWizardTexts(wizard, 0, "de");
  });
  EXPECT_EQ(1, app.installed_before);
  EXPECT_EQ(2, app.language_index);
  EXPECT_STREQ("Lang.de", app.language_section);
  EXPECT_STREQ("%APPDATA%\\Zemtar", app.wizard.data_folder);
  EXPECT_STREQ("E:\\Temp\\Zemtar", app.wizard.temp_folder);
  EXPECT_STREQ("%APPDATA%\\Zemtar", app.wizard.data_folder_default);
}

// How the installation, data and temp folders are proposed from the registry,
// setup.ini and the defaults.
struct FolderCase {
  const char* name;
  const char* program_files;  // nullptr: no ProgramFilesDir value
  const char* root_dir;       // registry RootDir; nullptr: none
  const char* data_dir;       // registry DataDir; nullptr: none
  const char* temp_dir;       // registry TempDir; nullptr: none
  const char* lang;           // registry Lang; nullptr: none
  const char* ini_setup;      // extra [Setup] lines of setup.ini
  const char* want_folder;
  const char* want_data;      // "{temp}" stands for the installer's temporary folder
  const char* want_temp;
  int want_installed_before;
  int want_language;
};

const FolderCase kFolderCases[] = {
    {"trailing backslash of ProgramFilesDir", "C:\\Programs\\", nullptr, nullptr, nullptr,
     nullptr, "", "C:\\Programs\\Zemtar", "C:\\Programs\\Zemtar\\data", "{temp}\\zemtar", 0, 0},
    {"no ProgramFilesDir gives the root of C:", nullptr, nullptr, nullptr, nullptr, nullptr, "",
     "C:\\Zemtar", "C:\\Zemtar\\data", "{temp}\\zemtar", 0, 0},
    {"setup.ini RootDir on a first installation", "C:\\Program Files", nullptr, nullptr,
     nullptr, nullptr, "RootDir=D:\\Zemtar\r\n", "D:\\Zemtar", "D:\\Zemtar\\data",
     "{temp}\\zemtar", 0, 0},
    {"setup.ini RootDir of 3 characters is not used", "C:\\Program Files", nullptr, nullptr,
     nullptr, nullptr, "RootDir=D:\\\r\n", "C:\\Program Files\\Zemtar",
     "C:\\Program Files\\Zemtar\\data", "{temp}\\zemtar", 0, 0},
    {"short registry folders fall back, setup.ini of 3 characters taken", "C:\\Program Files",
     nullptr, "C:\\", "D:", nullptr, "DataDir=F:\\\r\nTempDir=T:\r\n",
     "C:\\Program Files\\Zemtar", "F:\\", "{temp}\\zemtar", 0, 0},
    {"setup.ini folders of more characters", "C:\\Program Files", nullptr, nullptr, nullptr,
     nullptr, "DataDir=%APPDATA%\\Z\r\nTempDir=G:\\Tmp\r\n", "C:\\Program Files\\Zemtar",
     "%APPDATA%\\Z", "G:\\Tmp", 0, 0},
    {"empty RootDir still marks an earlier installation", "C:\\Program Files", "", nullptr,
     nullptr, nullptr, "RootDir=D:\\FromIni\r\n", "C:\\Program Files\\Zemtar",
     "C:\\Program Files\\Zemtar\\data", "{temp}\\zemtar", 1, 0},
    {"unknown Lang selects English", "C:\\Program Files", "C:\\Z", nullptr, nullptr,
     "Klingon", "", "C:\\Z", "C:\\Z\\data", "{temp}\\zemtar", 1, 0},
    {"Lang with a code page 1252 letter", "C:\\Program Files", "C:\\Z", nullptr, nullptr,
     "Espa\xF1ol", "", "C:\\Z", "C:\\Z\\data", "{temp}\\zemtar", 1, 1},
};

class WizardFolders : public ::testing::TestWithParam<FolderCase> {};

TEST_P(WizardFolders, ProposesTheFolders) {
  const FolderCase& c = GetParam();
  WizardHarness harness(TestIni(c.ini_setup));
  HKEY windows;
  RegCreateKeyExA(HKEY_LOCAL_MACHINE, kWindowsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                  &windows, nullptr);
  RegDeleteValueA(windows, "ProgramFilesDir");
  RegCloseKey(windows);
  if (c.program_files) WriteRegString(HKEY_LOCAL_MACHINE, kWindowsKey, "ProgramFilesDir", c.program_files);
  if (c.root_dir) WriteRegString(HKEY_LOCAL_MACHINE, kClientKey, "RootDir", c.root_dir);
  if (c.data_dir) WriteRegString(HKEY_LOCAL_MACHINE, kClientKey, "DataDir", c.data_dir);
  if (c.temp_dir) WriteRegString(HKEY_LOCAL_MACHINE, kClientKey, "TempDir", c.temp_dir);
  if (c.lang) WriteRegString(HKEY_LOCAL_MACHINE, kClientKey, "Lang", c.lang);
  SetupApp& app = harness.app();
  std::string shown;
  harness.Run([&](HWND wizard) {
    shown = wd::ItemText(wizard, IDC_WIZ_INSTALL_DIR);
    ExpectWizardTexts(wizard, 0, kCodes[c.want_language]);
  });
  auto expand = [&](std::string text) {
    size_t at = text.find("{temp}");
    if (at != std::string::npos) text.replace(at, 6, app.temp_folder);
    return text;
  };
  EXPECT_EQ(c.want_folder, shown);
  EXPECT_STREQ(c.want_folder, app.install_folder);
  EXPECT_EQ(expand(c.want_data), app.wizard.data_folder);
  EXPECT_EQ(expand(c.want_temp), app.wizard.temp_folder);
  EXPECT_EQ(c.want_installed_before, app.installed_before);
  EXPECT_EQ(c.want_language, app.language_index);
}

INSTANTIATE_TEST_SUITE_P(Cases, WizardFolders, ::testing::ValuesIn(kFolderCases),
                         [](const ::testing::TestParamInfo<FolderCase>& info) {
                           return "case" + std::to_string(info.index);
                         });

TEST(Wizard, RegistryValuesThatAreNotTextsStillGiveTerminatedTexts) {
  WizardHarness harness;
  // RootDir as 260 bytes without a terminator, Lang as a binary value
  // without one: the folder is cut to 259 characters, the language read.
  std::string root(260, 'A');
  root[0] = 'C';
  root[1] = ':';
  root[2] = '\\';
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kClientKey, 0, nullptr, 0,
                                           KEY_ALL_ACCESS, nullptr, &key, nullptr));
  RegSetValueExA(key, "RootDir", 0, REG_BINARY, reinterpret_cast<const BYTE*>(root.data()), 260);
  RegSetValueExA(key, "Lang", 0, REG_BINARY, reinterpret_cast<const BYTE*>("Deutsch"), 7);
  RegCloseKey(key);
  SetupApp& app = harness.app();
  harness.Run([&](HWND wizard) {
    EXPECT_EQ(root.substr(0, 259), wd::ItemText(wizard, IDC_WIZ_INSTALL_DIR));
    ExpectWizardTexts(wizard, 0, "de");
  });
  EXPECT_EQ(1, app.installed_before);
  EXPECT_EQ(259u, strlen(app.install_folder));
  EXPECT_EQ(2, app.language_index);
}

TEST(Wizard, CurrentFolderCandidateThatWouldBeCutIsNotTried) {
  // A current folder of 250 characters: its zemtar.ini would be named with
  // 261 characters. Cut to 259 it would name the valid file "zemtar.i"
  // beside it, which must not be taken for it.
  testing_support::ScopedTempDir base;
  std::string folder = base.path();
  while (folder.size() < 250) {
    std::string part = "\\" + std::string(std::min<size_t>(60, 250 - folder.size() - 1), 'd');
    folder += part;
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
  }
  ASSERT_EQ(250u, folder.size());
  ASSERT_TRUE(WriteWholeFile(folder + "\\zemtar.i", ValidServerIni()));
  char saved_dir[MAX_PATH];
  GetCurrentDirectoryA(sizeof saved_dir, saved_dir);
  ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
  WizardHarness harness;
  harness.Run([&](HWND wizard) {
    EXPECT_FALSE(wd::IsItemChecked(wizard, IDC_WIZ_INTRANET));
    EXPECT_EQ("", wd::ItemText(wizard, IDC_WIZ_CONFIG_FILE));
  });
  EXPECT_STREQ("", harness.app().wizard.config_path);
  SetCurrentDirectoryA(saved_dir);
  testing_support::DeleteTree(folder);
}

// Where the private-server configuration file is looked for.
TEST(Wizard, ConfigurationFileCandidates) {
  struct Case {
    const char* name;
    bool explicit_valid;     // -Ini names a valid file (else a missing one)
    int servers_default;     // [Servers] Default of setup.ini
    bool current_dir_file;   // a valid zemtar.ini in the current folder
    const char* want;        // "ini", "setup", "cwd" or ""
  };
  const Case cases[] = {
      {"-Ini valid wins", true, 1, true, "ini"},
      {"setup.ini with Default=1", false, 1, true, "setup"},
      {"zemtar.ini in the current folder", false, 0, true, "cwd"},
      {"nothing found", false, 0, false, ""},
  };
  char saved_dir[MAX_PATH];
  GetCurrentDirectoryA(sizeof saved_dir, saved_dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::ScopedTempDir files;
    std::string explicit_path = files.Join("server files\\zemtar server.ini");
    CreateDirectoryA(files.Join("server files").c_str(), nullptr);
    if (c.explicit_valid) WriteWholeFile(explicit_path, ValidServerIni());
    testing_support::ScopedTempDir current;
    if (c.current_dir_file) WriteWholeFile(current.Join("zemtar.ini"), ValidServerIni());
    SetCurrentDirectoryA((current.path() + "\\").c_str());
    WizardHarness harness(TestIni("", c.servers_default), "-Ini\"" + explicit_path + "\"");
    std::string want = std::string(c.want) == "ini"     ? explicit_path
                       : std::string(c.want) == "setup" ? harness.ini_path()
                       : std::string(c.want) == "cwd"   ? current.Join("zemtar.ini")
                                                        : "";
    harness.Run([&](HWND wizard) {
      EXPECT_EQ(!want.empty(), wd::IsItemChecked(wizard, IDC_WIZ_INTRANET));
      EXPECT_EQ(!want.empty(), wd::IsEnabled(wizard, IDC_WIZ_CONFIG_FILE));
      EXPECT_EQ(!want.empty(), wd::IsEnabled(wizard, IDC_WIZ_BROWSE_CONFIG));
      ClickAndSettle(wizard, IDOK);
      EXPECT_EQ(1, PageOf(wizard));
      EXPECT_EQ(want, wd::ItemText(wizard, IDC_WIZ_CONFIG_FILE));
    });
    EXPECT_EQ(want, harness.app().wizard.config_path);
    SetCurrentDirectoryA(saved_dir);
  }
}

// A configuration file named without a folder, on the command line or typed
// into the file field, is the one in the current folder: tested, read and kept
// as its absolute path. The private-profile functions alone would read a file
// of that name in the Windows folder (one is planted there).
TEST(Wizard, ConfigurationFileNamedWithoutAFolder) {
  char windows[MAX_PATH];
  ASSERT_NE(0u, GetWindowsDirectoryA(windows, sizeof windows));
  std::string name = "zt_server_" + std::to_string(GetCurrentProcessId()) + ".ini";
  std::string planted = std::string(windows) + "\\" + name;
  std::string other = "[Setup]\r\nVersion=1703\r\n[Server.Default]\r\nHost=windows.example\r\n"
                      "TcpPort=1\r\nUdpPort=2\r\n";
  ASSERT_TRUE(WriteWholeFile(planted, other));
  char saved_dir[MAX_PATH];
  GetCurrentDirectoryA(sizeof saved_dir, saved_dir);
  testing_support::ScopedTempDir current;
  ASSERT_TRUE(WriteWholeFile(current.Join(name), ValidServerIni()));
  ASSERT_TRUE(SetCurrentDirectoryA(current.path().c_str()));
  std::string full = current.Join(name);
  for (const std::string& command_line : {"-Ini" + name, "-Ini.\\" + name}) {
    SCOPED_TRACE(command_line);
    WizardHarness harness(TestIni(), command_line);
    harness.Run([&](HWND wizard) {
      EXPECT_TRUE(wd::IsItemChecked(wizard, IDC_WIZ_INTRANET));
      EXPECT_EQ(full, wd::ItemText(wizard, IDC_WIZ_CONFIG_FILE));
    });
    EXPECT_EQ(full, harness.app().wizard.config_path);
    EXPECT_STREQ("intranet.example", harness.app().server.host);
  }
  {
    SCOPED_TRACE("typed into the file field");
    WizardHarness harness;
    SetupApp& app = harness.app();
    harness.Run([&](HWND wizard) {
      ClickAndSettle(wizard, IDOK);
      ASSERT_EQ(1, PageOf(wizard));
      wd::SetItemChecked(wizard, IDC_WIZ_INTRANET, true);
      wd::SetItemText(wizard, IDC_WIZ_CONFIG_FILE, name);
      ClickAndSettle(wizard, IDOK);
      EXPECT_EQ(2, PageOf(wizard));
    });
    EXPECT_EQ(full, app.wizard.config_path);
    EXPECT_STREQ("intranet.example", app.server.host);
  }
  SetCurrentDirectoryA(saved_dir);
  DeleteFileA(planted.c_str());
}

TEST(Wizard, PagesStepForwardAndBackWithButtonsAndKeys) {
  WizardHarness harness;
  SetupApp& app = harness.app();
  INT_PTR result = harness.Run([&](HWND wizard) {
    // The focus starts in the folder edit, where Enter means Next.
    wd::SetItemText(wizard, IDC_WIZ_INSTALL_DIR, "C:\\Apps\\Zemtar\\");
    wd::PressKey(wizard, VK_RETURN);
    ASSERT_EQ(1, PageOf(wizard));
    EXPECT_EQ(1, app.wizard.page);
    EXPECT_STREQ("C:\\Apps\\Zemtar", app.install_folder);
    ExpectWizardTexts(wizard, 1, "en");
    ClickAndSettle(wizard, IDOK);
    ASSERT_EQ(2, PageOf(wizard));
    ExpectWizardTexts(wizard, 2, "en");
    wd::PressKey(wizard, VK_ESCAPE);  // Esc steps back
    EXPECT_EQ(1, PageOf(wizard));
    ClickAndSettle(wizard, IDCANCEL);  // Prev
    EXPECT_EQ(0, PageOf(wizard));
    ExpectWizardTexts(wizard, 0, "en");
    // The folder typed before is still there.
    EXPECT_EQ("C:\\Apps\\Zemtar\\", wd::ItemText(wizard, IDC_WIZ_INSTALL_DIR));
    wd::PressKey(wizard, VK_ESCAPE);  // Esc on page 1 leaves
    EXPECT_TRUE(wd::WaitGone(wizard, 5000));
  });
  EXPECT_EQ(2, result);
  EXPECT_FALSE(ReadRegValue(HKEY_LOCAL_MACHINE, kClientKey, "RootDir").found);
}

TEST(Wizard, CloseBoxLeavesFromTheLastPage) {
  WizardHarness harness;
  INT_PTR result = harness.Run([&](HWND wizard) {
    ClickAndSettle(wizard, IDOK);
    ClickAndSettle(wizard, IDOK);
    ASSERT_EQ(2, PageOf(wizard));
    PostMessageA(wizard, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(wd::WaitGone(wizard, 5000));
  });
  EXPECT_EQ(2, result);
}

TEST(Wizard, IntranetPageChecksTheFileOnlyWhenTicked) {
  WizardHarness harness;
  std::string valid = harness.dir().Join("valid.ini");
  std::string invalid = harness.dir().Join("invalid.ini");
  WriteWholeFile(valid, ValidServerIni());
  WriteWholeFile(invalid, "[Setup]\r\nVersion=1703\r\n[Server.Default]\r\nHost=x\r\nTcpPort=1\r\n");
  SetupApp& app = harness.app();
  harness.Run([&](HWND wizard) {
    ClickAndSettle(wizard, IDOK);
    ASSERT_EQ(1, PageOf(wizard));
    // Ticking the box enables the file edit and its button.
    wd::SetItemChecked(wizard, IDC_WIZ_INTRANET, true);
    EXPECT_TRUE(wd::IsEnabled(wizard, IDC_WIZ_CONFIG_FILE));
    EXPECT_TRUE(wd::IsEnabled(wizard, IDC_WIZ_BROWSE_CONFIG));
    wd::SetItemText(wizard, IDC_WIZ_CONFIG_FILE, invalid);
    wd::Click(wizard, IDOK);
    wd::MessageBoxSeen box;
    ASSERT_TRUE(wd::WaitForMessageBox(GetCurrentProcessId(), &box));
    EXPECT_EQ("Zemtar", box.caption);
    EXPECT_EQ(Expected("BadIniFile", "en"), box.text);
    EXPECT_EQ(wizard, box.owner);
    EXPECT_TRUE(box.ok_only);
    EXPECT_EQ(reinterpret_cast<LPARAM>(LoadIconA(nullptr, IDI_HAND)),
              SendMessageA(GetDlgItem(box.window, 1088), STM_GETICON, 0, 0));
    wd::Answer(box, IDOK);
    wd::Settle(wizard);
    EXPECT_EQ(1, PageOf(wizard));
    EXPECT_EQ(invalid, app.wizard.config_path);

    // Unticked, Next passes whatever the edit holds.
    wd::SetItemChecked(wizard, IDC_WIZ_INTRANET, false);
    EXPECT_FALSE(wd::IsEnabled(wizard, IDC_WIZ_CONFIG_FILE));
    wd::SetItemText(wizard, IDC_WIZ_CONFIG_FILE, "C:\\nowhere\\none.ini");
    ClickAndSettle(wizard, IDOK);
    EXPECT_EQ(2, PageOf(wizard));
    EXPECT_EQ(invalid, app.wizard.config_path);  // edit 111 not read

    ClickAndSettle(wizard, IDCANCEL);
    wd::SetItemChecked(wizard, IDC_WIZ_INTRANET, true);
    wd::SetItemText(wizard, IDC_WIZ_CONFIG_FILE, valid);
    ClickAndSettle(wizard, IDOK);
    EXPECT_EQ(2, PageOf(wizard));
    EXPECT_EQ(valid, app.wizard.config_path);
    EXPECT_STREQ("intranet.example", app.server.host);
    EXPECT_TRUE(app.IntranetChosen());
  });
}

TEST(Wizard, EveryLanguageSwitchesAllTextsAtOnce) {
  WizardHarness harness;
  SetupApp& app = harness.app();
  harness.Run([&](HWND wizard) {
    const char* names[6] = {"English", "Espa\xF1ol", "Deutsch", "Portugues", "Svenska",
                            "Nederlands"};
    for (int page = 0; page < 3; ++page) {
      for (int i : {2, 1, 3, 4, 5, 0}) {
        SCOPED_TRACE(names[i]);
        ASSERT_TRUE(wd::SelectListItem(wizard, IDC_WIZ_LANGUAGES, names[i]));
        ExpectWizardTexts(wizard, page, kCodes[i]);
        EXPECT_EQ(i, app.language_index);
        EXPECT_EQ("Zemtar", wd::Text(wizard));  // the caption stays
      }
      if (page < 2) ClickAndSettle(wizard, IDOK);
    }
  });
}

TEST(Wizard, RegistryNotWritableKeepsPageOne) {
  // A handle to a deleted key as HKLM: every open and create below it fails.
  HKEY gone = nullptr;
  RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\ZemtarTests\\gone", 0, nullptr, 0,
                  KEY_ALL_ACCESS, nullptr, &gone, nullptr);
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\ZemtarTests\\gone");
  WizardHarness harness;
  RegOverridePredefKey(HKEY_LOCAL_MACHINE, gone);
  SetupApp& app = harness.app();
  harness.Run([&](HWND wizard) {
    EXPECT_EQ("C:\\Zemtar", wd::ItemText(wizard, IDC_WIZ_INSTALL_DIR));
    for (int attempt = 0; attempt < 2; ++attempt) {
      wd::Click(wizard, IDOK);
      wd::MessageBoxSeen box;
      ASSERT_TRUE(wd::WaitForMessageBox(GetCurrentProcessId(), &box));
      EXPECT_EQ(Expected("RegOpenFail", "en"), box.text);
      EXPECT_EQ("Zemtar", box.caption);
      EXPECT_TRUE(box.ok_only);
      wd::Answer(box, IDOK);
      wd::Settle(wizard);
      EXPECT_EQ(0, PageOf(wizard));
    }
  });
  EXPECT_EQ(1, app.client_key_read_only);
  RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
  RegCloseKey(gone);
}

TEST(Wizard, FailedInstallationRunStaysOnTheLastPage) {
  WizardHarness harness;
  SetupApp& app = harness.app();
  // The data folder names an existing file: the run cannot create it.
  std::string blocker = harness.dir().Join("blocker");
  WriteWholeFile(blocker, "x");
  INT_PTR result = harness.Run([&](HWND wizard) {
    app.option_flags |= kOptionSkipSharedFiles;
    strcpy(app.wizard.data_folder, blocker.c_str());
    ClickAndSettle(wizard, IDOK);
    ClickAndSettle(wizard, IDOK);
    ASSERT_EQ(2, PageOf(wizard));
    wd::Click(wizard, IDOK);  // Install
    wd::MessageBoxSeen box;
    ASSERT_TRUE(wd::WaitForMessageBox(GetCurrentProcessId(), &box));
    EXPECT_NE(std::string::npos, box.text.find("DirCreateFail[en]")) << box.text;
    wd::Answer(box, IDOK);
    wd::Settle(wizard);
    ASSERT_TRUE(wd::WaitUntil([&] { return IsWindowEnabled(wizard) != FALSE; }));
    EXPECT_EQ(2, PageOf(wizard));
    EXPECT_TRUE(IsWindowVisible(wizard));
  });
  EXPECT_EQ(2, result);
}

TEST(Wizard, BannerIsPaintedWhite) {
  WizardHarness harness;
  harness.Run([&](HWND wizard) {
    HWND banner = GetDlgItem(wizard, IDC_WIZ_BANNER);
    RedrawWindow(banner, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    wd::Settle(wizard);
    RECT client;
    GetClientRect(banner, &client);
    HDC dc = GetDC(banner);
    const SetupApp& app = harness.app();
    // Panel background, then the red picture centred at the top.
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 2, client.bottom - 3));
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc, app.banner.bitmap_x + 1, app.banner.bitmap_y + 1));
    ReleaseDC(banner, dc);
  });
}

TEST(Wizard, LanguageListIsDrawnWithTheCurrentLanguageSelected) {
  // The list is filled while its drawing is held; it must be drawn again
  // afterwards, its selected name on the highlight colour.
  WizardHarness harness;
  harness.Run([&](HWND wizard) {
    HWND list = GetDlgItem(wizard, IDC_WIZ_LANGUAGES);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    wd::Settle(wizard);
    LRESULT selected = SendMessageA(list, LB_GETCURSEL, 0, 0);
    ASSERT_NE(LB_ERR, selected);
    RECT item;
    ASSERT_NE(LB_ERR, SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(selected),
                                   reinterpret_cast<LPARAM>(&item)));
    HDC dc = GetDC(list);
    const int y = (item.top + item.bottom) / 2;
    int highlighted = 0;
    for (int x = item.left; x < item.right; ++x) {
      if (GetPixel(dc, x, y) == GetSysColor(COLOR_HIGHLIGHT)) ++highlighted;
    }
    ReleaseDC(list, dc);
    // The name's letters cover a few of the pixels; a list box left undrawn
    // shows none of the highlight.
    EXPECT_GT(highlighted, (item.right - item.left) / 2);
  });
}

}  // namespace
