// The finished installer as a user meets it: the real zmtsetup.exe started as
// its own process, its windows read and clicked, its questions answered; then
// the machine is checked: folders and files, registry, shortcuts and the
// stand-in client's command line. These tests use the machine's real
// registry and folders and clean up what they install.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <stdio.h>

#include <algorithm>

#include "resources/resource_ids.h"
#include "tests/win/e2e/installer_session.h"
#include "tests/win/support/test_support.h"

namespace {

namespace wd = window_driver;
using e2e::IniSection;
using e2e::IniText;
using e2e::IniValue;
using e2e::InstallerSession;
using e2e::kClientKey;
using e2e::kLanguageCodes;
using e2e::kLanguageNames;
using testing_support::FileExists;
using testing_support::FolderExists;
using testing_support::ReadRegValue;
using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

// A folder outside Program Files for the tests that choose their own.
constexpr char kOwnRoot[] = "C:\\Zemtar E2E";

std::string Format(const std::string& format, const std::string& value) {
  char text[2048];
  snprintf(text, sizeof text, format.c_str(), value.c_str());
  return text;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return static_cast<char>(tolower(static_cast<unsigned char>(c))); });
  return text;
}

std::string ClientExe() {
  std::string exe = IniValue("Setup", "Exe");
  return exe.empty() ? "zemtar.exe" : exe;
}

std::string AppName() {
  std::string app = IniValue("Setup", "App");
  return app.empty() ? "Zemtar" : app;
}

// The default data and temp folders the wizard proposes for |folder|.
std::string DefaultDataFolder(const std::string& folder) {
  std::string ini = IniValue("Setup", "DataDir");
  return ini.size() >= 3 ? ini : folder + "\\data";
}
std::string DefaultTempFolder() {
  std::string ini = IniValue("Setup", "TempDir");
  return ini.size() >= 3 ? ini : e2e::TempFolder() + "\\zemtar";
}

std::string ExpandedFolder(const std::string& folder) {
  char expanded[MAX_PATH] = {0};
  ExpandEnvironmentStringsA(folder.c_str(), expanded, sizeof expanded);
  return expanded;
}

// Every file that the payload's setup.ini puts into |folder|.
void ExpectInstalledLayout(const std::string& folder) {
  std::vector<std::string> files = {ClientExe(),          "zmtremov.exe",
                                    "lang\\country.txt",  "lang\\language.txt",
                                    "skins\\about.bmp",   "bin\\zmttpl.dll",
                                    "bin\\zmtpost.exe",   "bin\\zlib.dll"};
  for (const auto& language : IniSection("Languages")) {
    files.push_back("lang\\" + language.first + "\\setup.txt");
    files.push_back("lang\\" + language.first + "\\table.txt");
  }
  for (const auto& bicho : IniSection("Bichos")) {
    files.push_back("skins\\bicho_" + bicho.first + ".bmp");
    files.push_back("skins\\bicho_" + bicho.first + ".seq");
  }
  for (const auto& skin : IniSection("Skins")) {
    std::string skin_folder = skin.second[0] == '*' ? skin.first : skin.second;
    for (const auto& file : IniSection("Skin." + skin.first)) {
      files.push_back("skins\\" + skin_folder + "\\" + file.first);
    }
  }
  for (const auto& sound : IniSection("Sounds")) files.push_back("sounds\\" + sound.first);
  for (const auto& app : IniSection("Apps")) files.push_back("apps\\" + app.first);
  EXPECT_GT(files.size(), 30u) << "the payload's setup.ini lists its groups";
  for (const std::string& file : files) {
    EXPECT_TRUE(FileExists(folder + "\\" + file)) << file;
  }
  // The compression library travels along as bin\zlib.dll.
  std::string library = ReadWholeFile(e2e::WorkFolder() + "\\zlibc.dll");
  EXPECT_FALSE(library.empty());
  EXPECT_TRUE(library == ReadWholeFile(folder + "\\bin\\zlib.dll"));
}

struct WantedSettings {
  std::string folder;
  std::string data;
  std::string temp;
  std::string language;
  DWORD auto_run;
  DWORD allow_public;
  DWORD no_ini_select;
  std::string ini_file;  // empty: no IniFile value
};

void ExpectRegistry(const WantedSettings& want) {
  auto text = [](const char* name) { return ReadRegValue(HKEY_LOCAL_MACHINE, kClientKey, name); };
  EXPECT_EQ(want.folder, text("RootDir").text());
  EXPECT_EQ(want.data, text("DataDir").text());
  EXPECT_EQ(want.temp, text("TempDir").text());
  EXPECT_EQ(want.language, text("Lang").text());
  EXPECT_EQ(static_cast<DWORD>(REG_BINARY), text("Date").type);
  EXPECT_EQ(8u, text("Date").data.size());
  EXPECT_EQ(0x1750u, text("Version").dword());
  EXPECT_EQ(want.auto_run, text("AutoRun").dword());
  EXPECT_EQ(want.allow_public, text("AllowPublic").dword());
  EXPECT_EQ(want.no_ini_select, text("NoIniSelect").dword());
  EXPECT_EQ(!want.ini_file.empty(), text("IniFile").found);
  EXPECT_EQ(want.ini_file, text("IniFile").text());
  std::string client = want.folder + "\\" + ClientExe();
  EXPECT_EQ("\"" + client + "\" -auto",
            ReadRegValue(HKEY_LOCAL_MACHINE, e2e::kRunKey, "Zemtar").text());
  EXPECT_EQ("Zemtar Messenger",
            ReadRegValue(HKEY_LOCAL_MACHINE, e2e::kUninstallKey, "DisplayName").text());
  EXPECT_EQ("\"" + want.folder + "\\zmtremov.exe\"",
            ReadRegValue(HKEY_LOCAL_MACHINE, e2e::kUninstallKey, "UninstallString").text());
  // Referrer values from setup.ini.
  EXPECT_EQ(static_cast<DWORD>(atoi(IniValue("Referrer", "ID").c_str())),
            ReadRegValue(HKEY_LOCAL_MACHINE, e2e::kReferrerKey, "Id").dword());
  EXPECT_EQ(IniValue("Referrer", "Name"),
            ReadRegValue(HKEY_LOCAL_MACHINE, e2e::kReferrerKey, "Name").text());
}

std::string LinkTarget(const std::string& link) {
  std::string target;
  IShellLinkA* shell_link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&shell_link)))) {
    return target;
  }
  IPersistFile* file = nullptr;
  if (SUCCEEDED(shell_link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    wchar_t wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
    if (SUCCEEDED(file->Load(wide, STGM_READ))) {
      char path[MAX_PATH] = {0};
      if (SUCCEEDED(shell_link->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH))) target = path;
    }
    file->Release();
  }
  shell_link->Release();
  return target;
}

void ExpectShortcuts(const std::string& folder, bool desktop) {
  std::string client = Lower(folder + "\\" + ClientExe());
  std::string user_group = e2e::SpecialFolder(CSIDL_PROGRAMS) + "\\" + e2e::kGroupName +
                           "\\Zemtar Client.lnk";
  std::string common_group = e2e::SpecialFolder(CSIDL_COMMON_PROGRAMS) + "\\" +
                             e2e::kGroupName + "\\Zemtar Client.lnk";
  ASSERT_TRUE(FileExists(user_group) != FileExists(common_group))
      << "one program-group entry, in " << user_group << " or " << common_group;
  EXPECT_EQ(client, Lower(LinkTarget(FileExists(user_group) ? user_group : common_group)));
  std::string desktop_link = e2e::SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\Zemtar.lnk";
  EXPECT_EQ(desktop, FileExists(desktop_link));
  if (desktop) {
    EXPECT_EQ(client, Lower(LinkTarget(desktop_link)));
  }
}

// The client started by the run; waits for its record.
std::string WaitForClientCommandLine(const std::string& folder) {
  std::string line;
  wd::WaitUntil([&] { return !(line = e2e::ClientCommandLine(folder)).empty(); }, 15000);
  return line;
}

bool NothingInstalled(const std::string& folder) {
  return !FolderExists(folder) && !ReadRegValue(HKEY_LOCAL_MACHINE, kClientKey, "RootDir").found &&
         !ReadRegValue(HKEY_LOCAL_MACHINE, e2e::kRunKey, "Zemtar").found &&
         !testing_support::RegKeyExists(HKEY_LOCAL_MACHINE, e2e::kUninstallKey);
}

// The texts of the wizard on |page| in language |code|, from setup.ini.
void ExpectWizardTexts(HWND wizard, int page, const std::string& code) {
  static const char* const kGroup[] = {"InstallDir", "NetTypes", "Options"};
  static const char* const kHelp[] = {"Page1Help", "Page2Help", "Page3Help"};
  static const char* const kBack[] = {"Exit", "Prev", "Prev"};
  static const char* const kNext[] = {"Next", "Next", "Install"};
  EXPECT_EQ(IniText(code, kGroup[page]), wd::ItemText(wizard, IDC_WIZ_GROUP));
  EXPECT_EQ(IniText(code, kHelp[page]), wd::ItemText(wizard, IDC_WIZ_HELP));
  EXPECT_EQ(IniText(code, kBack[page]), wd::ItemText(wizard, IDCANCEL));
  EXPECT_EQ(IniText(code, kNext[page]), wd::ItemText(wizard, IDOK));
  EXPECT_EQ(IniText(code, "Intra"), wd::ItemText(wizard, IDC_WIZ_INTRANET));
  EXPECT_EQ(IniText(code, "Advanced"), wd::ItemText(wizard, IDC_WIZ_ADVANCED));
  EXPECT_EQ(IniText(code, "DeskIcon"), wd::ItemText(wizard, IDC_WIZ_DESKTOP));
  EXPECT_EQ(IniText(code, "AutoStart"), wd::ItemText(wizard, IDC_WIZ_AUTOSTART));
}

// Presses Install, answers "DirCreateAsk" for |folder| with Yes and waits for
// the installer to end.
void InstallAnsweringYes(InstallerSession& session, const std::string& folder,
                         const std::string& code) {
  ASSERT_EQ(2, session.Page());
  wd::Click(session.wizard(), IDOK);
  wd::MessageBoxSeen box;
  ASSERT_TRUE(session.WaitForMessageBox(&box));
  EXPECT_EQ(Format(IniText(code, "DirCreateAsk"), folder), box.text);
  EXPECT_EQ(AppName(), box.caption);
  EXPECT_TRUE(box.has_yes_no);
  wd::Answer(box, IDYES);
  EXPECT_EQ(0, session.WaitForExit());
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    ASSERT_TRUE(FileExists(e2e::InstallerPath()))
        << "installer not found: " << e2e::InstallerPath();
    e2e::CleanMachine({kOwnRoot});
  }
  void TearDown() override {
    e2e::CleanMachine({kOwnRoot});
    CoUninitialize();
  }
  testing_support::ScopedTempDir scratch_;  // the installer's current folder
};

TEST_F(EndToEnd, FirstInstallationInEnglishWithDefaultAnswers) {
  InstallerSession session;
  ASSERT_TRUE(session.Start("", scratch_.path()));
  HWND wizard = session.WaitForWizard();
  ASSERT_NE(nullptr, wizard);
  std::string folder = e2e::DefaultInstallFolder();
  EXPECT_EQ(AppName(), wd::Text(wizard));
  EXPECT_EQ(folder, wd::ItemText(wizard, IDC_WIZ_INSTALL_DIR));
  std::vector<std::string> items = wd::ListItems(wizard, IDC_WIZ_LANGUAGES);
  ASSERT_EQ(6u, items.size());
  EXPECT_EQ("English", items[wd::ListSelection(wizard, IDC_WIZ_LANGUAGES)]);
  ExpectWizardTexts(wizard, 0, "en");
  session.Press(IDOK);
  ASSERT_EQ(1, session.Page());
  EXPECT_FALSE(wd::IsItemChecked(wizard, IDC_WIZ_INTRANET));
  EXPECT_FALSE(wd::IsEnabled(wizard, IDC_WIZ_CONFIG_FILE));
  session.Press(IDOK);
  ASSERT_EQ(2, session.Page());
  EXPECT_TRUE(wd::IsItemChecked(wizard, IDC_WIZ_DESKTOP));
  EXPECT_TRUE(wd::IsItemChecked(wizard, IDC_WIZ_AUTOSTART));
  InstallAnsweringYes(session, folder, "en");

  ExpectInstalledLayout(folder);
  EXPECT_TRUE(FolderExists(ExpandedFolder(DefaultDataFolder(folder))));
  EXPECT_TRUE(FolderExists(ExpandedFolder(DefaultTempFolder())));
  ExpectRegistry({folder, DefaultDataFolder(folder), DefaultTempFolder(), "English", 1, 1, 0, ""});
  ExpectShortcuts(folder, true);
  // Elevated (Wine gives every process a full token), the installer has the
  // desktop's shell start the client, and the shell quotes the path.
  EXPECT_EQ("\"" + folder + "\\" + ClientExe() + "\" -SetupInit", WaitForClientCommandLine(folder));
  // Started in the installation folder.
  EXPECT_EQ(Lower(folder), Lower(ReadWholeFile(folder + "\\zemtar-cwd.txt")));
}

TEST_F(EndToEnd, SecondInstallationTakesFolderAndLanguageWithoutAsking) {
  std::string folder = std::string(kOwnRoot) + "\\Client";
  {
    InstallerSession first;
    ASSERT_TRUE(first.Start("", scratch_.path()));
    HWND wizard = first.WaitForWizard();
    ASSERT_NE(nullptr, wizard);
    ASSERT_TRUE(wd::SelectListItem(wizard, IDC_WIZ_LANGUAGES, "Deutsch"));
    wd::SetItemText(wizard, IDC_WIZ_INSTALL_DIR, folder + "\\");
    ASSERT_TRUE(first.GoToPage(2));
    wd::SetItemChecked(wizard, IDC_WIZ_DESKTOP, false);
    InstallAnsweringYes(first, folder, "de");
  }
  ASSERT_FALSE(WaitForClientCommandLine(folder).empty());
  DeleteFileA(e2e::ClientRecordPath(folder).c_str());
  ExpectShortcuts(folder, false);

  // The first client is still running: the second installer asks it to close.
  InstallerSession second;
  ASSERT_TRUE(second.Start("", scratch_.path()));
  HWND wizard = second.WaitForWizard();
  ASSERT_NE(nullptr, wizard);
  EXPECT_EQ(folder, wd::ItemText(wizard, IDC_WIZ_INSTALL_DIR));
  std::vector<std::string> items = wd::ListItems(wizard, IDC_WIZ_LANGUAGES);
  ASSERT_EQ(6u, items.size());
  EXPECT_EQ("Deutsch", items[wd::ListSelection(wizard, IDC_WIZ_LANGUAGES)]);
  ExpectWizardTexts(wizard, 0, "de");
  ASSERT_TRUE(second.GoToPage(2));
  wd::Click(wizard, IDOK);
  // No question about the folder: the run goes straight through.
  int exit_code = -1;
  wd::WaitUntil(
      [&] {
        wd::MessageBoxSeen box;
        if (second.WaitForMessageBox(&box, 0)) {
          ADD_FAILURE() << "unexpected question: " << box.text;
          wd::Answer(box, IDNO);
        }
        exit_code = second.WaitForExit(0);
        return exit_code != -1;
      },
      60000);
  EXPECT_EQ(0, exit_code);
  ExpectInstalledLayout(folder);
  // The data folder was proposed from the folder in place when the first
  // wizard opened, not from the one typed on its first page.
  ExpectRegistry({folder, DefaultDataFolder(e2e::DefaultInstallFolder()), DefaultTempFolder(),
                  "Deutsch", 1, 1, 0, ""});
  ExpectShortcuts(folder, true);
  EXPECT_EQ("\"" + folder + "\\" + ClientExe() + "\" -SetupInit", WaitForClientCommandLine(folder));
}

TEST_F(EndToEnd, EveryLanguageSwitchesTheTextsAndTheAdvancedDialog) {
  InstallerSession session;
  ASSERT_TRUE(session.Start("", scratch_.path()));
  HWND wizard = session.WaitForWizard();
  ASSERT_NE(nullptr, wizard);
  for (int i : {1, 2, 3, 4, 5, 0}) {
    SCOPED_TRACE(kLanguageNames[i]);
    std::string code = kLanguageCodes[i];
    ASSERT_NE(IniText(code, "Next"), "??");
    ASSERT_TRUE(wd::SelectListItem(wizard, IDC_WIZ_LANGUAGES, kLanguageNames[i]));
    ExpectWizardTexts(wizard, 0, code);
    EXPECT_EQ(AppName(), wd::Text(wizard));
    ASSERT_TRUE(session.GoToPage(2));
    ExpectWizardTexts(wizard, 2, code);
    HWND advanced = session.OpenAdvanced(IniText(code, "Advanced"));
    ASSERT_NE(nullptr, advanced);
    const std::pair<int, const char*> texts[] = {
        {IDC_ADV_DATA_LABEL, "DataDir"},       {IDC_ADV_TEMP_LABEL, "TempDir"},
        {IDC_ADV_NO_INI_SELECT, "NoIniSelect"}, {IDC_ADV_NO_EXTRANET, "NoExtranet"},
        {IDC_ADV_GL_AUTOSTART, "GLAutoStart"}, {IDC_ADV_SKIP_SHARED, "SkipSharedFiles"},
        {IDC_ADV_SKIP_HELP, "SkipSharedHelp"}, {IDC_ADV_RESET, "Reset"},
    };
    for (const auto& t : texts) EXPECT_EQ(IniText(code, t.second), wd::ItemText(advanced, t.first));
    EXPECT_EQ("OK", wd::ItemText(advanced, IDOK));
    EXPECT_EQ("Cancel", wd::ItemText(advanced, IDCANCEL));
    wd::Click(advanced, IDCANCEL);
    ASSERT_TRUE(wd::WaitGone(advanced));
    session.Press(IDCANCEL);
    session.Press(IDCANCEL);
    ASSERT_EQ(0, session.Page());
  }
  session.Press(IDCANCEL);  // Exit
  EXPECT_EQ(0, session.WaitForExit());
  EXPECT_TRUE(NothingInstalled(e2e::DefaultInstallFolder()));
}

TEST_F(EndToEnd, IntranetFileFromTheCommandLine) {
  std::string server_folder = scratch_.Join("server files");
  CreateDirectoryA(server_folder.c_str(), nullptr);
  std::string server_file = server_folder + "\\zemtar client.ini";
  ASSERT_TRUE(WriteWholeFile(server_file,
                             "[Setup]\r\nVersion=1703\r\n[Server.Default]\r\n"
                             "Host=intranet.example\r\nTcpPort=2504\r\nUdpPort=2503\r\n"
                             "Protocol=TCP\r\nSocks=5\r\nSocksHost=proxy.example\r\n"
                             "SocksPort=1080\r\n"));
  std::string invalid_file = server_folder + "\\old.ini";
  ASSERT_TRUE(WriteWholeFile(invalid_file, "[Setup]\r\nVersion=1507\r\n"));
  std::string folder = e2e::DefaultInstallFolder();

  InstallerSession session;
  ASSERT_TRUE(session.Start("-Ini\"" + server_file + "\"", scratch_.path()));
  HWND wizard = session.WaitForWizard();
  ASSERT_NE(nullptr, wizard);
  session.Press(IDOK);
  ASSERT_EQ(1, session.Page());
  EXPECT_TRUE(wd::IsItemChecked(wizard, IDC_WIZ_INTRANET));
  EXPECT_TRUE(wd::IsEnabled(wizard, IDC_WIZ_CONFIG_FILE));
  EXPECT_EQ(server_file, wd::ItemText(wizard, IDC_WIZ_CONFIG_FILE));

  // An invalid file keeps the page.
  wd::SetItemText(wizard, IDC_WIZ_CONFIG_FILE, invalid_file);
  wd::Click(wizard, IDOK);
  wd::MessageBoxSeen box;
  ASSERT_TRUE(session.WaitForMessageBox(&box));
  EXPECT_EQ(IniText("en", "BadIniFile"), box.text);
  EXPECT_EQ(AppName(), box.caption);
  EXPECT_TRUE(box.ok_only);
  EXPECT_EQ(wizard, box.owner);
  wd::Answer(box, IDOK);
  wd::Settle(wizard);
  EXPECT_EQ(1, session.Page());

  // Unticked, Next passes whatever the file field holds.
  wd::SetItemChecked(wizard, IDC_WIZ_INTRANET, false);
  EXPECT_FALSE(wd::IsEnabled(wizard, IDC_WIZ_CONFIG_FILE));
  session.Press(IDOK);
  ASSERT_EQ(2, session.Page());

  // Back, ticked with the good file: an Intranet installation.
  session.Press(IDCANCEL);
  wd::SetItemChecked(wizard, IDC_WIZ_INTRANET, true);
  wd::SetItemText(wizard, IDC_WIZ_CONFIG_FILE, server_file);
  session.Press(IDOK);
  ASSERT_EQ(2, session.Page());
  InstallAnsweringYes(session, folder, "en");

  ExpectRegistry({folder, DefaultDataFolder(folder), DefaultTempFolder(), "English", 1, 1, 0,
                  server_file});
  auto server = [](const char* name) {
    return ReadRegValue(HKEY_LOCAL_MACHINE, e2e::kServerKey, name);
  };
  EXPECT_EQ("intranet.example", server("Host").text());
  EXPECT_EQ(2504u, server("TcpPort").dword());
  EXPECT_EQ(2503u, server("UdpPort").dword());
  EXPECT_EQ("tcp", server("Protocol").text());
  EXPECT_EQ("proxy.example", server("SocksHost").text());
  EXPECT_EQ(1080u, server("SocksPort").dword());
  EXPECT_EQ(1u, server("SocksEnabled").dword());
  EXPECT_EQ(5u, server("SocksVersion").dword());
  EXPECT_EQ("\"" + folder + "\\" + ClientExe() + "\" -SetupInit -Intranet",
            WaitForClientCommandLine(folder));
}

TEST_F(EndToEnd, AdvancedOptionsAsTyped) {
  std::string server_file = scratch_.Join("zemtar.ini");  // found in the current folder
  ASSERT_TRUE(WriteWholeFile(server_file,
                             "[Setup]\r\nVersion=1703\r\n[Server.Default]\r\nHost=lan\r\n"
                             "TcpPort=1\r\nUdpPort=2\r\n"));
  std::string folder = e2e::DefaultInstallFolder();
  std::string data_default = DefaultDataFolder(folder);
  std::string temp_default = DefaultTempFolder();
  std::string own_data = std::string(kOwnRoot) + "\\Data";

  InstallerSession session;
  ASSERT_TRUE(session.Start("", scratch_.path()));
  HWND wizard = session.WaitForWizard();
  ASSERT_NE(nullptr, wizard);
  session.Press(IDOK);
  ASSERT_TRUE(wd::IsItemChecked(wizard, IDC_WIZ_INTRANET));
  EXPECT_EQ(server_file, wd::ItemText(wizard, IDC_WIZ_CONFIG_FILE));
  ASSERT_TRUE(session.GoToPage(2));
  const std::string caption = IniText("en", "Advanced");

  // First visit: folders typed, Intranet options ticked.
  HWND advanced = session.OpenAdvanced(caption);
  ASSERT_NE(nullptr, advanced);
  EXPECT_EQ(data_default, wd::ItemText(advanced, IDC_ADV_DATA_DIR));
  EXPECT_EQ(temp_default, wd::ItemText(advanced, IDC_ADV_TEMP_DIR));
  EXPECT_TRUE(wd::IsEnabled(advanced, IDC_ADV_NO_EXTRANET));
  wd::SetItemText(advanced, IDC_ADV_DATA_DIR, own_data + "\\");
  std::string temp_upper = temp_default;
  CharUpperBuffA(&temp_upper[0], static_cast<DWORD>(temp_upper.size()));
  ASSERT_NE(temp_upper, temp_default);
  wd::SetItemText(advanced, IDC_ADV_TEMP_DIR, temp_upper);
  for (int id : {IDC_ADV_NO_EXTRANET, IDC_ADV_NO_INI_SELECT, IDC_ADV_GL_AUTOSTART}) {
    wd::SetItemChecked(advanced, id, true);
  }
  wd::Click(advanced, IDOK);
  ASSERT_TRUE(wd::WaitGone(advanced));

  // Second visit: trailing backslash gone, case-only change not taken; Reset
  // then Cancel.
  advanced = session.OpenAdvanced(caption);
  ASSERT_NE(nullptr, advanced);
  EXPECT_EQ(own_data, wd::ItemText(advanced, IDC_ADV_DATA_DIR));
  EXPECT_EQ(temp_default, wd::ItemText(advanced, IDC_ADV_TEMP_DIR));
  for (int id : {IDC_ADV_NO_EXTRANET, IDC_ADV_NO_INI_SELECT, IDC_ADV_GL_AUTOSTART}) {
    EXPECT_TRUE(wd::IsItemChecked(advanced, id)) << id;
  }
  wd::Click(advanced, IDC_ADV_RESET);
  wd::Settle(advanced);
  EXPECT_EQ(data_default, wd::ItemText(advanced, IDC_ADV_DATA_DIR));
  wd::Click(advanced, IDCANCEL);
  ASSERT_TRUE(wd::WaitGone(advanced));

  // Third visit: the defaults are in force; the own data folder again.
  advanced = session.OpenAdvanced(caption);
  ASSERT_NE(nullptr, advanced);
  EXPECT_EQ(data_default, wd::ItemText(advanced, IDC_ADV_DATA_DIR));
  wd::SetItemText(advanced, IDC_ADV_DATA_DIR, own_data + "\\");
  wd::Click(advanced, IDOK);
  ASSERT_TRUE(wd::WaitGone(advanced));

  // Intranet off: the two Intranet options are forced off on the next visit.
  session.Press(IDCANCEL);
  wd::SetItemChecked(wizard, IDC_WIZ_INTRANET, false);
  session.Press(IDOK);
  advanced = session.OpenAdvanced(caption);
  ASSERT_NE(nullptr, advanced);
  EXPECT_FALSE(wd::IsEnabled(advanced, IDC_ADV_NO_EXTRANET));
  EXPECT_FALSE(wd::IsEnabled(advanced, IDC_ADV_NO_INI_SELECT));
  EXPECT_FALSE(wd::IsItemChecked(advanced, IDC_ADV_NO_EXTRANET));
  EXPECT_FALSE(wd::IsItemChecked(advanced, IDC_ADV_NO_INI_SELECT));
  EXPECT_TRUE(wd::IsItemChecked(advanced, IDC_ADV_GL_AUTOSTART));
  wd::Click(advanced, IDCANCEL);
  ASSERT_TRUE(wd::WaitGone(advanced));

  InstallAnsweringYes(session, folder, "en");
  EXPECT_TRUE(FolderExists(own_data));
  ExpectRegistry({folder, own_data, temp_default, "English", 3, 1, 0, ""});
  EXPECT_EQ("\"" + folder + "\\" + ClientExe() + "\" -SetupInit", WaitForClientCommandLine(folder));
}

TEST_F(EndToEnd, LeavingInstallsNothingButTheReferrer) {
  enum How { kExitButton, kCloseBoxPage1, kCloseBoxPage3, kEscapeBack };
  for (How how : {kExitButton, kCloseBoxPage1, kCloseBoxPage3, kEscapeBack}) {
    SCOPED_TRACE(how);
    e2e::CleanMachine({kOwnRoot});
    InstallerSession session;
    ASSERT_TRUE(session.Start("", scratch_.path()));
    HWND wizard = session.WaitForWizard();
    ASSERT_NE(nullptr, wizard);
    switch (how) {
      case kExitButton:
        session.Press(IDCANCEL);
        break;
      case kCloseBoxPage1:
        PostMessageA(wizard, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      case kCloseBoxPage3:
        ASSERT_TRUE(session.GoToPage(2));
        PostMessageA(wizard, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      case kEscapeBack:
        ASSERT_TRUE(session.GoToPage(2));
        wd::PressKey(wizard, VK_ESCAPE);
        EXPECT_EQ(1, session.Page());
        wd::PressKey(wizard, VK_ESCAPE);
        EXPECT_EQ(0, session.Page());
        wd::PressKey(wizard, VK_ESCAPE);
        break;
    }
    EXPECT_EQ(0, session.WaitForExit(15000));
    EXPECT_TRUE(NothingInstalled(e2e::DefaultInstallFolder()));
    EXPECT_EQ(static_cast<DWORD>(atoi(IniValue("Referrer", "ID").c_str())),
              ReadRegValue(HKEY_LOCAL_MACHINE, e2e::kReferrerKey, "Id").dword());
    EXPECT_EQ(IniValue("Referrer", "Name"),
              ReadRegValue(HKEY_LOCAL_MACHINE, e2e::kReferrerKey, "Name").text());
    EXPECT_EQ(IniValue("Referrer", "URL"),
              ReadRegValue(HKEY_LOCAL_MACHINE, e2e::kReferrerKey, "Url").text());
  }
}

}  // namespace
