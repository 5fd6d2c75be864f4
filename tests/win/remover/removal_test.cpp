// The removal run as a user starts it: the uninstaller's dialog on a
// sandboxed registry with the client and the servers installed in scratch
// folders. The shell objects are not acquired here, so the shortcut phase
// (real shell folders) is left to the machine tests.
#include <gtest/gtest.h>

#include "tests/win/payload/payload_helpers.h"
#include "tests/win/remover/removal_fixture.h"

namespace {

using namespace remover_test;

std::vector<std::string> kBothServicesList() { return {kMainService, kDataService}; }
using testing_support::FileExists;
using testing_support::FolderExists;
using testing_support::MessageBoxWatcher;

class ClientRemoval : public RemovalTest {};

TEST_F(ClientRemoval, RemovesEverythingTheInstallerWrote) {
  SeedClient(root_, data_);
  MessageBoxWatcher boxes;
  RemoverApp app(GetModuleHandleA(nullptr));
  EXPECT_EQ(IDOK, Uninstall(app));

  ASSERT_EQ(1u, boxes.seen().size());
  EXPECT_EQ("Uninstall Zemtar", boxes.seen()[0].caption);
  EXPECT_EQ(
      "Zemtar has been uninstalled,\nempty installation folders may now be removed.\n\nThank you "
      "for testing Zemtar.",
      boxes.seen()[0].text);
  // Folders: the installation folder keeps only the marker, the data folder
  // is empty; both folders themselves stay.
  EXPECT_EQ(std::vector<std::string>{kMarker}, TreeOf(root_));
  EXPECT_EQ(0u, testing_support::ReadWholeFile(root_ + "\\" + kMarker).size());
  EXPECT_TRUE(TreeOf(data_).empty());
  EXPECT_TRUE(FolderExists(data_));
  // Registry: autostart values, settings keys and uninstall entry go; the
  // product keys and other programs' entries stay.
  EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, kRunKey, "Zemtar"));
  EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, kRunKey, "Zemtar"));
  EXPECT_TRUE(ValueExists(HKEY_LOCAL_MACHINE, kRunKey, "Other"));
  EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, kRunKey, "Other"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "\\Zemtar Client"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "\\Other App"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR\\Client"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "SOFTWARE\\ZEMTAR\\Client"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR"));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "SOFTWARE\\ZEMTAR"));
  EXPECT_EQ(nullptr, app.machine_client_key);
}

TEST_F(ClientRemoval, DataFolderInsideTheInstallationFolderGoesWithIt) {
  std::string data = root_ + "\\data";
  SeedClient(root_, data);
  MessageBoxWatcher boxes;
  RemoverApp app(GetModuleHandleA(nullptr));
  EXPECT_EQ(IDOK, Uninstall(app));
  EXPECT_EQ(std::vector<std::string>{kMarker}, TreeOf(root_));
}

// A link inside the installation folder pointing at a folder full of files
// (a host symbolic link, which Wine shows as a reparse point): the uninstall
// leaves the folder it points to and its files alone.
TEST_F(ClientRemoval, LinkInsideTheInstallationFolderIsNotFollowed) {
  SeedClient(root_, data_);
  std::string documents = dir_.Join("Documents");
  MakeFile(documents + "\\letter.txt", "dear");
  MakeFile(documents + "\\photos\\one.jpg", "jpg");
  ASSERT_TRUE(MakeHostSymlink("../Documents", root_ + "\\skins"));
  MessageBoxWatcher boxes;
  RemoverApp app(GetModuleHandleA(nullptr));
  EXPECT_EQ(IDOK, Uninstall(app));
  EXPECT_EQ((std::vector<std::string>{"letter.txt", "photos\\", "photos\\one.jpg"}),
            TreeOf(documents));
  EXPECT_EQ("dear", testing_support::ReadWholeFile(documents + "\\letter.txt"));
  EXPECT_FALSE(FileExists(root_ + "\\zemtar.exe"));
  EXPECT_TRUE(FileExists(root_ + "\\" + kMarker));
  RunHostShell("rm -f '" + UnixPath(root_) + "/skins'");
}

struct RefusedFolder {
  const char* name;
  std::string value;  // "@" stands for the seeded installation folder
  DWORD type;
};

class RefusedFolderValue : public RemovalTest,
                           public ::testing::WithParamInterface<RefusedFolder> {};

// A RootDir that names no usable folder leaves that folder alone and writes
// no marker; everything else of the client still goes.
TEST_P(RefusedFolderValue, LeavesTheFolderAndRemovesTheRest) {
  SeedClient(root_, data_);
  std::string value = GetParam().value;
  if (value == "@") value = root_;
  if (value.find("%") == 0) {
    // An expandable text naming the installation folder through a variable.
    SetEnvironmentVariableA("ZT_ROOT", root_.c_str());
  }
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS,
            RegOpenKeyExA(HKEY_LOCAL_MACHINE, kClientKey, 0, KEY_ALL_ACCESS, &key));
  if (GetParam().type == REG_DWORD) {
    DWORD number = 5;
    RegSetValueExA(key, "RootDir", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4);
  } else {
    RegSetValueExA(key, "RootDir", 0, GetParam().type,
                   reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
  }
  RegCloseKey(key);
  std::vector<std::string> before = TreeOf(root_);
  MessageBoxWatcher boxes;
  RemoverApp app(GetModuleHandleA(nullptr));
  EXPECT_EQ(IDOK, Uninstall(app));
  EXPECT_EQ(before, TreeOf(root_));
  EXPECT_FALSE(FileExists(root_ + "\\" + kMarker));
  EXPECT_FALSE(FileExists("C:\\" + std::string(kMarker)));
  EXPECT_TRUE(TreeOf(data_).empty()) << "the data folder is still emptied";
  EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, kRunKey, "Zemtar"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "\\Zemtar Client"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR\\Client"));
  SetEnvironmentVariableA("ZT_ROOT", nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Values, RefusedFolderValue,
    ::testing::Values(RefusedFolder{"MissingFolder", "C:\\No Such Zemtar Folder", REG_SZ},
                      RefusedFolder{"DriveRoot", "C:\\", REG_SZ},
                      RefusedFolder{"ExpandableText", "%ZT_ROOT%", REG_EXPAND_SZ},
                      RefusedFolder{"NotAString", "", REG_DWORD}),
    [](const ::testing::TestParamInfo<RefusedFolder>& info) {
      return std::string(info.param.name);
    });

// The folders come from registry values: one that names a system area is
// never emptied. Here the sandboxed registry records the scratch folders as
// the machine's Program Files and Common Files folders.
TEST_F(ClientRemoval, SystemFoldersNamedByTheValuesAreLeftUntouched) {
  SeedClient(root_, data_);
  SetString(HKEY_LOCAL_MACHINE, kWindowsKey, "ProgramFilesDir", root_);
  SetString(HKEY_LOCAL_MACHINE, kWindowsKey, "CommonFilesDir", data_ + "\\");
  std::vector<std::string> root_before = TreeOf(root_);
  std::vector<std::string> data_before = TreeOf(data_);
  MessageBoxWatcher boxes;
  RemoverApp app(GetModuleHandleA(nullptr));
  EXPECT_EQ(IDOK, Uninstall(app));
  EXPECT_EQ(root_before, TreeOf(root_));
  EXPECT_EQ(data_before, TreeOf(data_));
  EXPECT_FALSE(FileExists(root_ + "\\" + kMarker));
  EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, kRunKey, "Zemtar"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR\\Client"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "\\Zemtar Client"));
}

TEST_F(RemovalTest, ServerFolderThatIsASystemAreaIsLeftUntouched) {
  SeedServer(server_);
  ServiceStandin standin(dir_.path(), kBothServicesList(), "");
  SetString(HKEY_LOCAL_MACHINE, kWindowsKey, "ProgramFilesDir (x86)", server_);
  std::vector<std::string> before = TreeOf(server_);
  MessageBoxWatcher boxes;
  RemoverApp app(GetModuleHandleA(nullptr));
  EXPECT_EQ(IDOK, Uninstall(app));
  EXPECT_EQ(before, TreeOf(server_)) << "no file deleted, no marker";
  // Everything else of the servers goes on.
  EXPECT_TRUE(standin.Services().empty());
  EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, kRunKey, kMainService));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "\\Zemtar Server"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR\\Server"));
}

// ---------------------------------------------------------------- servers --

struct ServerCase {
  const char* name;
  const char* library;                // stand-in variant copied in
  std::vector<std::string> services;  // the fake service table before
  bool manager_fails;
  std::vector<std::string> calls;     // the library's log, load to unload
  std::vector<std::string> left;      // the service table after
};

void PrintTo(const ServerCase& c, std::ostream* out) { *out << c.name; }
void PrintTo(const RefusedFolder& c, std::ostream* out) { *out << c.name; }

class ServerRemoval : public RemovalTest, public ::testing::WithParamInterface<ServerCase> {};

TEST_P(ServerRemoval, DeletesServicesThenEmptiesTheFolder) {
  const ServerCase& c = GetParam();
  SeedClient(root_, data_);
  SeedServer(server_, c.library);
  // The sentinel lies in the server folder: present at unload proves the
  // library was unloaded before the folder was emptied.
  ServiceStandin standin(dir_.path(), c.services, server_ + "\\zmtserver.exe");
  if (c.manager_fails) SetEnvironmentVariableA("ZMTSVC_NO_MANAGER", "1");
  MessageBoxWatcher boxes;
  RemoverApp app(GetModuleHandleA(nullptr));
  // Only the servers: the user clears the client box.
  EXPECT_EQ(IDOK, Uninstall(app, [](HWND dialog) { Click(dialog, IDC_REM_CLIENT); }));

  EXPECT_EQ(c.calls, standin.Calls());
  EXPECT_EQ(c.left, standin.Services());
  EXPECT_FALSE(app.service_library.loaded());
  EXPECT_EQ(std::vector<std::string>{kMarker}, TreeOf(server_)) << "zmtsvc.dll went too";
  EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, kRunKey, kMainService));
  EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, kRunKey, kDataService));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "\\Zemtar Server"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR\\Server"));
  // The client was not selected and stays.
  EXPECT_TRUE(FileExists(root_ + "\\zemtar.exe"));
  EXPECT_TRUE(ValueExists(HKEY_LOCAL_MACHINE, kRunKey, "Zemtar"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kClientKey) + "\\Referrer"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "\\Zemtar Client"));
}

const std::vector<std::string> kBothServices = {kMainService, kDataService};

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerRemoval,
    ::testing::Values(
        ServerCase{"BothServices",
                   "zmtsvc",
                   kBothServices,
                   false,
                   {"load", "open_sc_manager access=0xF003F -> 0x5C0",
                    "open_service manager=0x5C0 name=Zemtar Main Server (default) "
                    "access=0xF01FF -> 0x100",
                    "delete_service service=0x100 (Zemtar Main Server (default)) -> 1",
                    "close_service handle=0x100",
                    "open_service manager=0x5C0 name=Zemtar Data Server (default) "
                    "access=0xF01FF -> 0x101",
                    "delete_service service=0x101 (Zemtar Data Server (default)) -> 1",
                    "close_service handle=0x101", "close_service handle=0x5C0",
                    "unload sentinel=present"},
                   {}},
        ServerCase{"MissingService",
                   "zmtsvc",
                   {kDataService},
                   false,
                   {"load", "open_sc_manager access=0xF003F -> 0x5C0",
                    "open_service manager=0x5C0 name=Zemtar Main Server (default) "
                    "access=0xF01FF -> 0x0",
                    "open_service manager=0x5C0 name=Zemtar Data Server (default) "
                    "access=0xF01FF -> 0x100",
                    "delete_service service=0x100 (Zemtar Data Server (default)) -> 1",
                    "close_service handle=0x100", "close_service handle=0x5C0",
                    "unload sentinel=present"},
                   {}},
        ServerCase{"ManagerFails",
                   "zmtsvc",
                   kBothServices,
                   true,
                   {"load", "open_sc_manager access=0xF003F -> 0x0", "unload sentinel=present"},
                   kBothServices},
        ServerCase{"LibraryLacksAnExport",
                   "zmtsvc_partial",
                   kBothServices,
                   false,
                   {"load", "unload sentinel=present"},
                   kBothServices},
        ServerCase{"NoLibrary", "", kBothServices, false, {}, kBothServices}),
    [](const ::testing::TestParamInfo<ServerCase>& info) { return std::string(info.param.name); });

TEST_F(RemovalTest, ServerFolderThatIsGoneLeavesServicesAndEntries) {
  SeedServer(server_);
  ServiceStandin standin(dir_.path(), kBothServices, "");
  SetString(HKEY_LOCAL_MACHINE, kServerKey, "RootDir", dir_.Join("Gone"));
  // Without the folder the subkeys of the settings key are not deleted (that
  // belongs to the folder phase), so only a settings key without subkeys can
  // go here.
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kServerKey) + "\\Ports").c_str());
  MessageBoxWatcher boxes;
  RemoverApp app(GetModuleHandleA(nullptr));
  EXPECT_EQ(IDOK, Uninstall(app));
  EXPECT_TRUE(standin.Calls().empty()) << "no library is loaded";
  EXPECT_TRUE(ValueExists(HKEY_LOCAL_MACHINE, kRunKey, kMainService));
  EXPECT_TRUE(ValueExists(HKEY_LOCAL_MACHINE, kRunKey, kDataService));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "\\Zemtar Server"));
  EXPECT_TRUE(FileExists(server_ + "\\zmtserver.exe"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR\\Server"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR"));
}

TEST_F(RemovalTest, ClientAndServersTogether) {
  SeedClient(root_, data_);
  SeedServer(server_);
  ServiceStandin standin(dir_.path(), kBothServices, "");
  MessageBoxWatcher boxes;
  RemoverApp app(GetModuleHandleA(nullptr));
  EXPECT_EQ(IDOK, Uninstall(app));
  EXPECT_TRUE(standin.Services().empty());
  EXPECT_EQ(std::vector<std::string>{kMarker}, TreeOf(root_));
  EXPECT_EQ(std::vector<std::string>{kMarker}, TreeOf(server_));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR\\Client"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR\\Server"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR"));
  EXPECT_EQ(std::vector<std::string>{"Other"}, [] {
    std::vector<std::string> names;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
      char name[256];
      for (DWORD i = 0;; ++i) {
        DWORD size = sizeof name;
        if (RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != 0) break;
        names.push_back(name);
      }
      RegCloseKey(key);
    }
    return names;
  }());
}

// Windows 95 family: Wine reports it for a program whose AppDefaults set
// Version=win98. The test program starts a copy of itself under another name
// with that setting, which then runs this test's child part.
TEST_F(RemovalTest, Windows98FamilyLoadsNoLibraryAndRemovesTheRest) {
  char child_flag[8] = {0};
  if (GetEnvironmentVariableA("ZEMTAR_W98_CHILD", child_flag, sizeof child_flag) == 0) {
    std::string child = testing_support::ProgramFolder() + "\\remover_w98_child.exe";
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    ASSERT_TRUE(CopyFileA(self, child.c_str(), FALSE));
    // The sandbox covers this process only; the setting is for the child.
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    const char kAppDefaults[] = "Software\\Wine\\AppDefaults\\remover_w98_child.exe";
    testing_support::WriteRegString(HKEY_CURRENT_USER, kAppDefaults, "Version", "win98");
    SetEnvironmentVariableA("ZEMTAR_W98_CHILD", "1");
    payload_test::ChildResult result = payload_test::RunChild(child, "RemovalTest.Windows98Family*");
    SetEnvironmentVariableA("ZEMTAR_W98_CHILD", nullptr);
    RegDeleteKeyA(HKEY_CURRENT_USER, kAppDefaults);
    DeleteFileA(child.c_str());
    EXPECT_EQ(0u, result.exit_code) << "the child's test failed (see its output above)";
    EXPECT_EQ(1, result.tests_run) << "the child ran the case";
    return;
  }

  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  ASSERT_EQ(static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS), version.dwPlatformId);
  SeedServer(server_);
  ServiceStandin standin(dir_.path(), kBothServices, "");
  MessageBoxWatcher boxes;
  RemoverApp app(GetModuleHandleA(nullptr));
  EXPECT_EQ(IDOK, Uninstall(app));
  EXPECT_TRUE(standin.Calls().empty()) << "the library must not be loaded";
  EXPECT_EQ(kBothServices, standin.Services());
  EXPECT_EQ(std::vector<std::string>{kMarker}, TreeOf(server_));
  EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, kRunKey, kMainService));
  EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, kRunKey, kDataService));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "\\Zemtar Server"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR\\Server"));
}

}  // namespace
