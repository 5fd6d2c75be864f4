// Shortcuts written through the shell-link object into shell folders that the
// sandboxed registry points at the test's scratch folder, read back with
// IShellLinkA.
#include <gtest/gtest.h>

#include <shlobj.h>

#include "tests/win/install/engine_harness.h"

namespace {

using engine_test::DirCreateFailText;
using engine_test::EngineHarness;
using engine_test::kShellFolders;
using engine_test::TestIni;
using testing_support::FileExists;
using testing_support::FolderExists;
using testing_support::MessageBoxWatcher;
using testing_support::WriteWholeFile;

const char kGroup[] = "\\Zemtar Messaging System";

struct Link {
  bool loaded = false;
  std::string path, description, icon, arguments, folder;
  int icon_index = -1;
};

Link ReadLink(const std::string& file) {
  Link link;
  IShellLinkA* shell_link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&shell_link)))) {
    return link;
  }
  IPersistFile* persist = nullptr;
  if (SUCCEEDED(shell_link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
    WCHAR wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, wide, MAX_PATH);
    if (SUCCEEDED(persist->Load(wide, STGM_READ))) {
      link.loaded = true;
      char text[MAX_PATH] = "";
      shell_link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH);
      link.path = text;
      text[0] = '\0';
      shell_link->GetDescription(text, MAX_PATH);
      link.description = text;
      text[0] = '\0';
      shell_link->GetIconLocation(text, MAX_PATH, &link.icon_index);
      link.icon = text;
      text[0] = '\0';
      shell_link->GetArguments(text, MAX_PATH);
      link.arguments = text;
      text[0] = '\0';
      shell_link->GetWorkingDirectory(text, MAX_PATH);
      link.folder = text;
    }
    persist->Release();
  }
  shell_link->Release();
  return link;
}

void ExpectLinkTo(const std::string& file, const std::string& target) {
  Link link = ReadLink(file);
  ASSERT_TRUE(link.loaded) << file;
  EXPECT_EQ(target, link.path);
  EXPECT_EQ("Zemtar Messenger", link.description);
  EXPECT_EQ(target, link.icon);
  EXPECT_EQ(0, link.icon_index);
  EXPECT_EQ("", link.arguments);
  EXPECT_EQ("", link.folder);
}

class ShortcutsTest : public ::testing::Test {
 protected:
  ShortcutsTest() : harness(true) {
    harness.UseIni(TestIni(""));
    SetClient("Program Files\\Zemtar Client\\zemtar.exe");
  }
  // A client program file below the scratch folder as the client path.
  void SetClient(const std::string& relative) {
    client = harness.Join(relative);
    strcpy(harness.app().paths.client_path, client.c_str());
    std::string folder = client.substr(0, client.rfind('\\'));
    harness.app().EnsureFolder(nullptr, folder.c_str(), false);
    WriteWholeFile(client, "MZ");
  }
  std::string GroupLink() const { return harness.common_programs() + kGroup + "\\Zemtar Client.lnk"; }
  std::string DesktopLink() const { return harness.common_desktop() + "\\Zemtar.lnk"; }
  EngineHarness harness;
  std::string client;
};

TEST_F(ShortcutsTest, GroupForAllUsersAndDesktopWhenTicked) {
  harness.RedirectShellFolders();
  harness.SetBoxes(false, false, true);
  MessageBoxWatcher boxes;
  harness.app().CreateShortcuts(harness.wizard());
  EXPECT_TRUE(boxes.seen().empty());
  ExpectLinkTo(GroupLink(), client);
  ExpectLinkTo(DesktopLink(), client);
  EXPECT_FALSE(FolderExists(harness.user_programs() + kGroup));
  EXPECT_EQ(nullptr, harness.app().shell_link);
  EXPECT_EQ(nullptr, harness.app().link_file);
}

TEST_F(ShortcutsTest, ClearedDesktopBoxTouchesNoDesktopFile) {
  harness.RedirectShellFolders();
  harness.SetBoxes(true, true, false);
  harness.app().CreateShortcuts(harness.wizard());
  ExpectLinkTo(GroupLink(), client);
  EXPECT_FALSE(FileExists(DesktopLink()));
}

TEST_F(ShortcutsTest, SecondInstallationReplacesBothLinksWithoutAQuestion) {
  harness.RedirectShellFolders();
  harness.SetBoxes(false, false, true);
  harness.app().CreateShortcuts(harness.wizard());
  SetClient("Other Folder\\client.exe");
  MessageBoxWatcher boxes;
  harness.app().CreateShortcuts(harness.wizard());
  EXPECT_TRUE(boxes.seen().empty());
  ExpectLinkTo(GroupLink(), client);
  ExpectLinkTo(DesktopLink(), client);
}

TEST_F(ShortcutsTest, WithoutAllUsersProgramsTheGroupGoesToTheUsersPrograms) {
  harness.RedirectShellFolders(false);
  harness.SetBoxes(false, false, true);
  harness.app().CreateShortcuts(harness.wizard());
  ExpectLinkTo(harness.user_programs() + kGroup + "\\Zemtar Client.lnk", client);
  EXPECT_FALSE(FolderExists(harness.common_programs()));
  ExpectLinkTo(DesktopLink(), client);
}

TEST_F(ShortcutsTest, GroupThatCannotBeMadeStillLeavesTheDesktopLink) {
  harness.RedirectShellFolders();
  // The programs folder named with a trailing backslash, and the group's name
  // taken by a file.
  testing_support::WriteRegString(HKEY_LOCAL_MACHINE, kShellFolders, "Common Programs",
                                  (harness.common_programs() + "\\").c_str());
  ASSERT_TRUE(WriteWholeFile(harness.common_programs() + kGroup, "file"));
  harness.SetBoxes(false, false, true);
  MessageBoxWatcher boxes;
  harness.app().CreateShortcuts(harness.wizard());
  ASSERT_EQ(1u, boxes.seen().size());
  EXPECT_EQ(DirCreateFailText(harness.common_programs() + kGroup), boxes.seen()[0].text);
  ExpectLinkTo(DesktopLink(), client);
}

TEST_F(ShortcutsTest, NoShellAllocatorNoShortcutNoMessage) {
  harness.RedirectShellFolders();
  harness.SetBoxes(false, false, true);
  IMalloc* allocator = harness.app().shell_malloc;
  harness.app().shell_malloc = nullptr;
  MessageBoxWatcher boxes;
  harness.app().CreateShortcuts(harness.wizard());
  harness.app().shell_malloc = allocator;
  EXPECT_TRUE(boxes.seen().empty());
  EXPECT_FALSE(FolderExists(harness.common_programs() + kGroup));
  EXPECT_FALSE(FileExists(DesktopLink()));
}

// Writes the two links into the folder named by ZT_LNK_OUT for lnkinfo, the
// independent reader that lnkinfo_check.sh runs on the host afterwards.
TEST(ShortcutFiles, WritesLinksForTheHostReader) {
  char out[MAX_PATH];
  if (GetEnvironmentVariableA("ZT_LNK_OUT", out, sizeof out) == 0) {
    GTEST_SKIP() << "run by lnkinfo_check.sh";
  }
  EngineHarness harness;
  harness.UseIni(TestIni(""));
  std::string base = out;
  std::string client = base + "\\Program Files\\Zemtar Client\\zemtar.exe";
  ASSERT_TRUE(harness.app().EnsureFolder(nullptr, (base + "\\Program Files\\Zemtar Client").c_str(),
                                         false));
  ASSERT_TRUE(WriteWholeFile(client, "MZ"));
  strcpy(harness.app().paths.client_path, client.c_str());
  std::string programs = base + "\\programs", desktop = base + "\\desktop";
  CreateDirectoryA(programs.c_str(), nullptr);
  CreateDirectoryA(desktop.c_str(), nullptr);
  testing_support::WriteRegString(HKEY_LOCAL_MACHINE, kShellFolders, "Common Programs",
                                  programs.c_str());
  testing_support::WriteRegString(HKEY_LOCAL_MACHINE, kShellFolders, "Common Desktop",
                                  desktop.c_str());
  harness.SetBoxes(false, false, true);
  harness.app().CreateShortcuts(harness.wizard());
  ExpectLinkTo(programs + kGroup + "\\Zemtar Client.lnk", client);
  ExpectLinkTo(desktop + "\\Zemtar.lnk", client);
}

}  // namespace
