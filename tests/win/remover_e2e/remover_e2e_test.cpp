// The uninstaller as a user meets it: installed by the finished installer,
// started from the uninstall entry's UninstallString as its own process, its
// dialog read and clicked, its message box answered; then the machine is
// checked. The servers' part of the machine (settings key, folder with a
// stand-in zmtsvc.dll, autostart values, uninstall entry, shortcuts) is laid
// down the way the server product's setup leaves it.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>

#include "resources/resource_ids.h"
#include "tests/win/e2e/installer_session.h"
#include "tests/win/support/test_support.h"

namespace {

namespace wd = window_driver;
using testing_support::FileExists;
using testing_support::FolderExists;
using testing_support::ReadRegValue;
using testing_support::ReadWholeFile;
using testing_support::RegKeyExists;

constexpr char kServerRoot[] = "C:\\Zemtar Server E2E";
constexpr char kServerKey[] = "SOFTWARE\\ZEMTAR\\Server\\CurrentVersion";
constexpr char kServerUninstall[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zemtar Server";
constexpr char kMainService[] = "Zemtar Main Server (default)";
constexpr char kDataService[] = "Zemtar Data Server (default)";
constexpr char kMarker[] = "This folder may be deleted.gid";
const char* const kServerLinks[] = {"Zemtar Messaging Server.lnk", "Zemtar Data Server.lnk",
                                    "Server Configuration Utility.lnk", "Zemtar Admin.lnk"};

// The uninstaller built beside the installer (second program argument).
std::string RemoverPath() {
  std::string path = __argc > 2 ? __argv[2] : "";
  if (!path.empty() && path[0] == '/') {
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    path = "Z:" + path;
  }
  return path;
}

std::string ProgramFolder() { return testing_support::ProgramFolder(); }

std::vector<std::string> Tree(const std::string& folder, const std::string& relative = "") {
  std::vector<std::string> out;
  WIN32_FIND_DATAA found;
  std::string base = relative.empty() ? folder : folder + "\\" + relative;
  HANDLE h = FindFirstFileA((base + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    std::string path = relative.empty() ? name : relative + "\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      out.push_back(path + "\\");
      for (const std::string& inner : Tree(folder, path)) out.push_back(inner);
    } else {
      out.push_back(path);
    }
  } while (FindNextFileA(h, &found));
  FindClose(h);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::string data = ReadWholeFile(path), line;
  for (char c : data) {
    if (c == '\n') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void SetValue(const char* key, const char* name, const std::string& value) {
  testing_support::WriteRegString(HKEY_LOCAL_MACHINE, key, name, value.c_str());
}

// The texts of the dialog that a language row sets, title first.
std::vector<std::string> DialogTexts(HWND dialog) {
  std::vector<std::string> texts = {wd::Text(dialog)};
  for (int id : {IDCANCEL, IDOK, IDC_REM_GROUP, IDC_REM_CLIENT, IDC_REM_SERVERS, IDC_REM_WARNING}) {
    texts.push_back(wd::ItemText(dialog, id));
  }
  return texts;
}

// One run of an uninstaller program as its own process.
class RemoverSession {
 public:
  ~RemoverSession() {
    if (process_.hProcess == nullptr) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 1);
      WaitForSingleObject(process_.hProcess, testing_support::ScaledMs(5000));
    }
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
  }
  // |command| is a full command line (the UninstallString as stored).
  bool Start(const std::string& command, const std::string& folder) {
    std::string line = command;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process_)) {
      return false;
    }
    dialog_ = wd::WaitForDialogWith(process_.dwProcessId, IDC_REM_LANGUAGES, 30000);
    if (dialog_ != nullptr) wd::Settle(dialog_);
    return dialog_ != nullptr;
  }
  HWND dialog() const { return dialog_; }
  DWORD pid() const { return process_.dwProcessId; }
  int WaitForExit(DWORD limit_ms = 60000) {
    if (WaitForSingleObject(process_.hProcess, testing_support::ScaledMs(limit_ms)) !=
        WAIT_OBJECT_0) {
      return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<int>(code);
  }

 private:
  PROCESS_INFORMATION process_ = {};
  HWND dialog_ = nullptr;
};

class RemoverEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    Clean();
    log_ = scratch_.Join("zmtsvc-calls.log");
    table_ = scratch_.Join("zmtsvc-services.txt");
    // The uninstaller started from here inherits the stand-in's settings.
    SetEnvironmentVariableA("ZMTSVC_LOG", log_.c_str());
    SetEnvironmentVariableA("ZMTSVC_TABLE", table_.c_str());
    SetEnvironmentVariableA("ZMTSVC_SENTINEL", (std::string(kServerRoot) + "\\zmtserver.exe").c_str());
    testing_support::WriteWholeFile(table_, std::string(kMainService) + "\r\n" + kDataService +
                                                "\r\n");
  }
  void TearDown() override {
    Clean();
    SetEnvironmentVariableA("ZMTSVC_LOG", nullptr);
    SetEnvironmentVariableA("ZMTSVC_TABLE", nullptr);
    SetEnvironmentVariableA("ZMTSVC_SENTINEL", nullptr);
    CoUninitialize();
  }

  void Clean() {
    e2e::CleanMachine({kServerRoot});
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kServerUninstall);
    HKEY run;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, e2e::kRunKey, 0, KEY_ALL_ACCESS, &run) == 0) {
      RegDeleteValueA(run, kMainService);
      RegDeleteValueA(run, kDataService);
      RegCloseKey(run);
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\zmtremov.exe");
  }

  // What the server product's setup leaves on the machine.
  void SeedServers() {
    CreateDirectoryA(kServerRoot, nullptr);
    CreateDirectoryA((std::string(kServerRoot) + "\\db").c_str(), nullptr);
    testing_support::WriteWholeFile(std::string(kServerRoot) + "\\zmtserver.exe", "server");
    testing_support::WriteWholeFile(std::string(kServerRoot) + "\\db\\users.db", "db");
    ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\standins\\zmtsvc\\zmtsvc.dll").c_str(),
                          (std::string(kServerRoot) + "\\zmtsvc.dll").c_str(), FALSE));
    SetValue(kServerKey, "RootDir", kServerRoot);
    SetValue((std::string(kServerKey) + "\\Ports").c_str(), "Tcp", "4000");
    SetValue(e2e::kRunKey, kMainService, "\"C:\\Zemtar Server E2E\\zmtserver.exe\" -main");
    SetValue(e2e::kRunKey, kDataService, "\"C:\\Zemtar Server E2E\\zmtserver.exe\" -data");
    SetValue(kServerUninstall, "DisplayName", "Zemtar Server");
    std::string group =
        e2e::SpecialFolder(CSIDL_COMMON_PROGRAMS) + "\\" + e2e::kGroupName;
    CreateDirectoryA(group.c_str(), nullptr);
    for (const char* link : kServerLinks) {
      testing_support::WriteWholeFile(group + "\\" + link, "lnk");
    }
  }

  // Installs the sample payload with the wizard's defaults (English,
  // desktop shortcut, start with Windows) into the proposed folder.
  std::string Install() {
    e2e::InstallerSession session;
    EXPECT_TRUE(session.Start("", scratch_.path()));
    HWND wizard = session.WaitForWizard();
    EXPECT_NE(nullptr, wizard);
    if (wizard == nullptr) return "";
    std::string folder = e2e::DefaultInstallFolder();
    EXPECT_TRUE(session.GoToPage(2));
    wd::Click(wizard, IDOK);
    wd::MessageBoxSeen box;
    EXPECT_TRUE(session.WaitForMessageBox(&box));  // create the folder?
    wd::Answer(box, IDYES);
    EXPECT_EQ(0, session.WaitForExit());
    e2e::CloseClients();
    return folder;
  }

  testing_support::ScopedTempDir scratch_;
  std::string log_;
  std::string table_;
};

TEST_F(RemoverEndToEnd, UninstallsWhatTheInstallerAndTheServerSetupLeft) {
  ASSERT_TRUE(FileExists(e2e::InstallerPath())) << e2e::InstallerPath();
  SeedServers();
  std::string folder = Install();
  ASSERT_FALSE(folder.empty());
  std::string data_value = ReadRegValue(HKEY_LOCAL_MACHINE, e2e::kClientKey, "DataDir").text();
  char data[MAX_PATH] = {0};
  ExpandEnvironmentStringsA(data_value.c_str(), data, sizeof data);
  std::string temp_value = ReadRegValue(HKEY_LOCAL_MACHINE, e2e::kClientKey, "TempDir").text();
  char temp[MAX_PATH] = {0};
  ExpandEnvironmentStringsA(temp_value.c_str(), temp, sizeof temp);
  std::string common_group = e2e::SpecialFolder(CSIDL_COMMON_PROGRAMS) + "\\" + e2e::kGroupName;
  std::string user_group = e2e::SpecialFolder(CSIDL_PROGRAMS) + "\\" + e2e::kGroupName;
  std::string desktop = e2e::SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\Zemtar.lnk";
  ASSERT_TRUE(FileExists(folder + "\\zmtremov.exe"));
  ASSERT_TRUE(FileExists(common_group + "\\Zemtar Client.lnk") ||
              FileExists(user_group + "\\Zemtar Client.lnk"));
  ASSERT_TRUE(FileExists(desktop));

  // Started as the system starts it: the uninstall entry's command.
  std::string command =
      ReadRegValue(HKEY_LOCAL_MACHINE, e2e::kUninstallKey, "UninstallString").text();
  ASSERT_EQ("\"" + folder + "\\zmtremov.exe\"", command);
  RemoverSession remover;
  ASSERT_TRUE(remover.Start(command, scratch_.path()));
  HWND dialog = remover.dialog();

  EXPECT_TRUE(wd::IsEnabled(dialog, IDC_REM_CLIENT));
  EXPECT_TRUE(wd::IsItemChecked(dialog, IDC_REM_CLIENT));
  EXPECT_TRUE(wd::IsEnabled(dialog, IDC_REM_SERVERS));
  EXPECT_TRUE(wd::IsItemChecked(dialog, IDC_REM_SERVERS));
  EXPECT_EQ((std::vector<std::string>{"English", "Espa\xF1ol", "Portugues", "Deutsch",
                                      "Fran\xE7" "ais"}),
            wd::ListItems(dialog, IDC_REM_LANGUAGES));
  EXPECT_EQ(0, wd::ListSelection(dialog, IDC_REM_LANGUAGES));
  EXPECT_EQ((std::vector<std::string>{
                "Uninstall Zemtar", "C&ancel", "&Uninstal", "What do you wish to uninstall?",
                "&Client/Messenger", "&Servers",
                "IMPORTANT: Please make sure no Zemtar applications are running before "
                "attempting to uninstall"}),
            DialogTexts(dialog));
  ASSERT_TRUE(wd::SelectListItem(dialog, IDC_REM_LANGUAGES, "Deutsch"));
  EXPECT_EQ((std::vector<std::string>{
                "Zemtar deinstallieren", "&Abbrechen", "&Deinstallieren",
                "Was m\xF6" "chten Sie deinstallieren?", "&Client/Messenger", "&Servers",
                "WICHTIG: Bitte schliessen Sie alle Zemtar Anwendungen bevor siedie "
                "Deinstallation fortsetzen!"}),
            DialogTexts(dialog));
  ASSERT_TRUE(wd::SelectListItem(dialog, IDC_REM_LANGUAGES, "Fran\xE7" "ais"));
  EXPECT_EQ((std::vector<std::string>{
                "Remover Zemtar", "Cancelar", "Uninstall", "What do you wish to uninstall?",
                "Messenger/Client", "Server",
                "IMPORTANT: Please make sure no Zemtar applications are running before "
                "attempting to uninstall"}),
            DialogTexts(dialog));

  wd::Click(dialog, IDOK);
  wd::MessageBoxSeen box;
  ASSERT_TRUE(wd::WaitForMessageBox(remover.pid(), &box, 60000));
  EXPECT_EQ("Remover Zemtar", box.caption);
  EXPECT_EQ(
      "Zemtar has been uninstalled,\nempty installation folders may now be removed.\n\nThank you "
      "for testing Zemtar.",
      box.text);
  EXPECT_TRUE(box.ok_only);
  EXPECT_EQ(box.window != nullptr, true);
  wd::Answer(box, IDOK);
  EXPECT_EQ(0, remover.WaitForExit());

  // The installation folder keeps the marker, and the running uninstaller's
  // own file where the system would not let it go.
  std::vector<std::string> left = Tree(folder);
  left.erase(std::remove(left.begin(), left.end(), "zmtremov.exe"), left.end());
  EXPECT_EQ(std::vector<std::string>{kMarker}, left);
  if (std::string(data).rfind(folder + "\\", 0) != 0) {
    EXPECT_TRUE(Tree(data).empty()) << data;
  }
  EXPECT_EQ(std::vector<std::string>{kMarker}, Tree(kServerRoot));
  // The services went through the library, which was unloaded before its
  // folder was emptied.
  std::vector<std::string> calls = Lines(log_);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ("unload sentinel=present", calls.back());
  EXPECT_TRUE(Lines(table_).empty()) << "both services deleted";
  // Registry: only the product keys stay.
  EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR"));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR\\Client"));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR\\Server"));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, e2e::kUninstallKey));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kServerUninstall));
  EXPECT_FALSE(ReadRegValue(HKEY_LOCAL_MACHINE, e2e::kRunKey, "Zemtar").found);
  EXPECT_FALSE(ReadRegValue(HKEY_LOCAL_MACHINE, e2e::kRunKey, kMainService).found);
  EXPECT_FALSE(ReadRegValue(HKEY_LOCAL_MACHINE, e2e::kRunKey, kDataService).found);
  // Shortcuts and the program group.
  EXPECT_FALSE(FolderExists(common_group));
  EXPECT_FALSE(FolderExists(user_group));
  EXPECT_FALSE(FileExists(desktop));
  // The client's temp folder is not the uninstaller's to remove.
  if (!temp_value.empty()) EXPECT_TRUE(FolderExists(temp)) << temp;
}

TEST_F(RemoverEndToEnd, WithoutTheProductKeyTheRegistryFailureShowsAndTheDialogStays) {
  ASSERT_TRUE(FileExists(RemoverPath())) << RemoverPath();
  RemoverSession remover;
  ASSERT_TRUE(remover.Start("\"" + RemoverPath() + "\"", scratch_.path()));
  HWND dialog = remover.dialog();
  EXPECT_FALSE(wd::IsEnabled(dialog, IDC_REM_CLIENT));
  EXPECT_FALSE(wd::IsItemChecked(dialog, IDC_REM_CLIENT));
  EXPECT_FALSE(wd::IsEnabled(dialog, IDC_REM_SERVERS));
  EXPECT_FALSE(wd::IsItemChecked(dialog, IDC_REM_SERVERS));
  ASSERT_TRUE(wd::SelectListItem(dialog, IDC_REM_LANGUAGES, "Deutsch"));
  wd::Click(dialog, IDOK);
  wd::MessageBoxSeen box;
  ASSERT_TRUE(wd::WaitForMessageBox(remover.pid(), &box, 30000));
  EXPECT_EQ("Zemtar deinstallieren", box.caption);
  EXPECT_EQ(
      "Probleme beim Schreiben ins Windows Registry. Sie sindwahrscheinlich nicht mit den Rechten "
      "dazu ausgestattet worden.\nBitte meldenn Sie sich unter einem anderen Anwender neu an "
      "undversuchen Sie es erneut.",
      box.text);
  EXPECT_FALSE(wd::IsEnabled(dialog, IDOK)) << "buttons disabled while the message is up";
  wd::Answer(box, IDOK);
  wd::Settle(dialog);
  EXPECT_TRUE(IsWindowVisible(dialog)) << "the dialog stays";
  EXPECT_TRUE(wd::IsEnabled(dialog, IDOK));
  wd::Click(dialog, IDCANCEL);
  EXPECT_EQ(0, remover.WaitForExit());
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR"));
}

// Windows 98 mode (Wine's per-program Version setting for zmtremov.exe): the
// service library is never loaded; the rest of the servers goes.
TEST_F(RemoverEndToEnd, Windows98ModeLoadsNoServiceLibrary) {
  ASSERT_TRUE(FileExists(RemoverPath())) << RemoverPath();
  testing_support::WriteRegString(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\zmtremov.exe",
                                  "Version", "win98");
  SeedServers();
  RemoverSession remover;
  ASSERT_TRUE(remover.Start("\"" + RemoverPath() + "\"", scratch_.path()));
  HWND dialog = remover.dialog();
  EXPECT_FALSE(wd::IsEnabled(dialog, IDC_REM_CLIENT));
  EXPECT_TRUE(wd::IsItemChecked(dialog, IDC_REM_SERVERS));
  wd::Click(dialog, IDOK);
  wd::MessageBoxSeen box;
  ASSERT_TRUE(wd::WaitForMessageBox(remover.pid(), &box, 60000));
  EXPECT_EQ("Uninstall Zemtar", box.caption);
  wd::Answer(box, IDOK);
  EXPECT_EQ(0, remover.WaitForExit());
  EXPECT_TRUE(Lines(log_).empty()) << "the library must not be loaded";
  EXPECT_EQ((std::vector<std::string>{kMainService, kDataService}), Lines(table_));
  EXPECT_EQ(std::vector<std::string>{kMarker}, Tree(kServerRoot));
  EXPECT_FALSE(ReadRegValue(HKEY_LOCAL_MACHINE, e2e::kRunKey, kMainService).found);
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kServerUninstall));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR\\Server"));
  // Only the servers were installed: their group goes once empty.
  EXPECT_FALSE(FolderExists(e2e::SpecialFolder(CSIDL_COMMON_PROGRAMS) + "\\" + e2e::kGroupName));
}

}  // namespace
