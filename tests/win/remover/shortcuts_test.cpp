// The shortcut phase on the machine's real shell folders: the product's
// program group below the all-users and the current user's programs folders,
// and the all-users desktop. Runs alone (it touches the real Start menu).
#include <gtest/gtest.h>
#include <shlobj.h>

#include "tests/win/remover/removal_fixture.h"

namespace {

using namespace remover_test;
using testing_support::FileExists;
using testing_support::FolderExists;
using testing_support::MessageBoxWatcher;

std::string Special(int csidl) {
  char path[MAX_PATH] = {0};
  SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE);
  return path;
}

const char kAdmin[] = "Zemtar Admin.lnk";
const char kClient[] = "Zemtar Client.lnk";
const std::vector<std::string> kServerLinks = {
    "Server Configuration Utility.lnk", "Zemtar Data Server.lnk",
    "Zemtar Messaging Server.lnk"};

struct ShortcutCase {
  const char* name;
  bool client_installed, servers_installed;
  bool client_ticked, servers_ticked;  // after the user's clicks
  std::vector<std::string> common_left;  // what stays in the all-users group
  bool common_group_stays;
  bool user_group_stays;
  bool desktop_link_stays;
};

void PrintTo(const ShortcutCase& c, std::ostream* out) { *out << c.name; }

class Shortcuts : public RemovalTest, public ::testing::WithParamInterface<ShortcutCase> {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    common_group_ = Special(CSIDL_COMMON_PROGRAMS) + "\\Zemtar Messaging System";
    user_group_ = Special(CSIDL_PROGRAMS) + "\\Zemtar Messaging System";
    desktop_link_ = Special(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\Zemtar.lnk";
    ASSERT_NE(Special(CSIDL_COMMON_PROGRAMS), Special(CSIDL_PROGRAMS));
  }
  void TearDown() override {
    testing_support::DeleteTree(common_group_);
    testing_support::DeleteTree(user_group_);
    DeleteFileA(desktop_link_.c_str());
    CoUninitialize();
  }

  std::string common_group_;
  std::string user_group_;
  std::string desktop_link_;
};

TEST_P(Shortcuts, GroupAndDesktopFollowTheSelections) {
  const ShortcutCase& c = GetParam();
  MakeKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR");
  SeedWindowsKeys();
  MakeFile(common_group_ + "\\" + kAdmin);
  if (c.client_installed) {
    MakeKey(HKEY_LOCAL_MACHINE, kClientKey);
    MakeFile(common_group_ + "\\" + kClient);
    MakeFile(user_group_ + "\\" + kClient);
    MakeFile(desktop_link_);
  }
  if (c.servers_installed) {
    MakeKey(HKEY_LOCAL_MACHINE, kServerKey);
    for (const std::string& link : kServerLinks) MakeFile(common_group_ + "\\" + link);
  }

  MessageBoxWatcher boxes;
  RemoverApp app(GetModuleHandleA(nullptr));
  ASSERT_TRUE(app.AcquireShellObjects());
  EXPECT_EQ(IDOK, Uninstall(app, [&](HWND dialog) {
              if (c.client_installed && !c.client_ticked) Click(dialog, IDC_REM_CLIENT);
              if (c.servers_installed && !c.servers_ticked) Click(dialog, IDC_REM_SERVERS);
            }));
  app.ReleaseShellObjects();
  ASSERT_EQ(1u, boxes.seen().size());

  EXPECT_EQ(c.common_group_stays, FolderExists(common_group_));
  EXPECT_EQ(c.common_left, TreeOf(common_group_));
  EXPECT_EQ(c.user_group_stays, FolderExists(user_group_));
  if (c.user_group_stays) EXPECT_TRUE(FileExists(user_group_ + "\\" + kClient));
  EXPECT_EQ(c.desktop_link_stays, FileExists(desktop_link_));
}

INSTANTIATE_TEST_SUITE_P(
    Selections, Shortcuts,
    ::testing::Values(
        ShortcutCase{"BothInstalledBothTicked", true, true, true, true, {}, false, false, false},
        ShortcutCase{"BothInstalledClientOnly", true, true, true, false, kServerLinks, true, false,
                     false},
        ShortcutCase{"BothInstalledServersOnly", true, true, false, true, {kClient}, true, true,
                     true},
        ShortcutCase{"ClientOnlyInstalled", true, false, true, false, {}, false, false, false},
        ShortcutCase{"ServersOnlyInstalled", false, true, false, true, {}, false, false, false},
        ShortcutCase{"BothInstalledNoneTicked", true, true, false, false,
                     {"Server Configuration Utility.lnk", "Zemtar Client.lnk",
                      "Zemtar Data Server.lnk", "Zemtar Messaging Server.lnk"},
                     true, true, true},
        // Neither product: the admin shortcut still goes, the group stays.
        ShortcutCase{"ProductKeyOnly", false, false, false, false, {}, true, false, false}),
    [](const ::testing::TestParamInfo<ShortcutCase>& info) {
      return std::string(info.param.name);
    });

// Without the shell objects the dialog works as usual and no shortcut is
// touched.
TEST_F(RemovalTest, WithoutShellObjectsShortcutsStay) {
  CoInitialize(nullptr);
  std::string group = Special(CSIDL_COMMON_PROGRAMS) + "\\Zemtar Messaging System";
  MakeFile(group + "\\" + kAdmin);
  MakeFile(group + "\\" + kClient);
  MakeKey(HKEY_LOCAL_MACHINE, kClientKey);
  SeedWindowsKeys();
  MessageBoxWatcher boxes;
  RemoverApp app(GetModuleHandleA(nullptr));
  EXPECT_EQ(IDOK, Uninstall(app));
  EXPECT_EQ((std::vector<std::string>{kAdmin, kClient}), TreeOf(group));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR\\Client"));
  testing_support::DeleteTree(group);
  CoUninitialize();
}

}  // namespace
