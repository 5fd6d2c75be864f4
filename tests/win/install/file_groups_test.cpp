// The six file groups against a payload made by the test: the layout file by
// file, the fixed tables, and the refusal of listed names that would leave
// their group folder.
#include <gtest/gtest.h>

#include "tests/win/install/engine_harness.h"

namespace {

using engine_test::DirCreateFailText;
using engine_test::EngineHarness;
using engine_test::ExpandFailText;
using engine_test::ExpectedLayout;
using engine_test::FixtureListings;
using engine_test::FixtureMembers;
using engine_test::ListFiles;
using engine_test::Members;
using engine_test::TestIni;
using testing_support::FileExists;
using testing_support::FolderExists;
using testing_support::MessageBoxWatcher;
using testing_support::ReadWholeFile;

// Runs the groups in the run's order until one fails; returns how many passed.
int RunGroups(SetupApp& app, HWND owner) {
  bool (SetupApp::*groups[])(HWND) = {
      &SetupApp::InstallCoreFiles,  &SetupApp::InstallLanguageFiles, &SetupApp::InstallSkinFiles,
      &SetupApp::InstallSoundFiles, &SetupApp::InstallSupportFiles,  &SetupApp::InstallAppFiles};
  int passed = 0;
  for (auto group : groups) {
    if (!(app.*group)(owner)) break;
    ++passed;
  }
  return passed;
}

class FileGroupsTest : public ::testing::Test {
 protected:
  // Prepares setup.ini with |listings|, the payload, and the installation
  // folder.
  void Prepare(const std::string& listings, const Members& members = FixtureMembers()) {
    harness.UseIni(TestIni(listings));
    ASSERT_TRUE(harness.UsePayload(members));
    install = harness.app().install_folder;
    ASSERT_TRUE(harness.app().EnsureFolder(nullptr, install.c_str(), false));
  }
  std::string Path(const std::string& relative) const { return install + "\\" + relative; }
  EngineHarness harness;
  std::string install;
};

TEST_F(FileGroupsTest, LayOutEveryListedMemberFileByFile) {
  Prepare(FixtureListings());
  strcpy(harness.app().client_exe, "client.exe");
  MessageBoxWatcher boxes;
  EXPECT_EQ(6, RunGroups(harness.app(), harness.wizard()));
  EXPECT_TRUE(boxes.seen().empty());

  std::map<std::string, std::string> layout =
      ExpectedLayout(harness.app().config_path, "client.exe");
  std::vector<std::string> expected_files = {"bin\\zlib.dll"};
  for (auto& entry : layout) expected_files.push_back(entry.first);
  std::sort(expected_files.begin(), expected_files.end());
  EXPECT_EQ(expected_files, ListFiles(install));
  for (auto& entry : layout) {
    std::string member;
    ASSERT_TRUE(harness.ReadMember(entry.second, &member)) << entry.second;
    EXPECT_EQ(member, ReadWholeFile(Path(entry.first))) << entry.first;
  }
  // The cases the layout is made of, spelled out.
  const Members members = FixtureMembers();
  EXPECT_EQ(members.at("zemtar.exe"), ReadWholeFile(Path("client.exe")));
  EXPECT_EQ(members.at("de_setup.txt"), ReadWholeFile(Path("lang\\Deutsch\\setup.txt")));
  EXPECT_EQ(members.at("es_table.txt"), ReadWholeFile(Path("lang\\Espa\xF1ol\\table.txt")));
  EXPECT_EQ(members.at("b.wav"), ReadWholeFile(Path("sounds\\a.wav")));
  EXPECT_EQ(members.at("notice.wav"), ReadWholeFile(Path("sounds\\notice.wav")));
  EXPECT_EQ(members.at("blue_back.bmp"), ReadWholeFile(Path("skins\\azul\\back.bmp")));
  EXPECT_EQ(members.at("logo.bmp"), ReadWholeFile(Path("skins\\default\\logo.bmp")));
  EXPECT_EQ(members.at("bicho_zemtar.seq"), ReadWholeFile(Path("skins\\bicho_zemtar.seq")));
  EXPECT_EQ(members.at("app_readme.txt"), ReadWholeFile(Path("apps\\readme.txt")));
  EXPECT_TRUE(FileExists(Path("lang\\language.txt")));
  EXPECT_EQ("", ReadWholeFile(Path("lang\\language.txt")));
  EXPECT_EQ(ReadWholeFile(harness.app().zip_library_path), ReadWholeFile(Path("bin\\zlib.dll")));
  EXPECT_FALSE(FileExists(Path("zemtar.exe")));
}

TEST_F(FileGroupsTest, OptionalHookMayBeMissingButTemplateLibraryMayNot) {
  Members members = FixtureMembers();
  members.erase("zmthook.dll");
  Prepare(FixtureListings(), members);
  {
    MessageBoxWatcher boxes;
    EXPECT_TRUE(harness.app().InstallSupportFiles(harness.wizard()));
    EXPECT_TRUE(boxes.seen().empty());
    EXPECT_TRUE(FileExists(Path("bin\\zmtpost.exe")));
    EXPECT_FALSE(FileExists(Path("bin\\zmthook.dll")));
    EXPECT_TRUE(FileExists(Path("bin\\zlib.dll")));
  }
  members.erase("zmttpl.dll");
  EngineHarness other;
  other.UseIni(TestIni(FixtureListings()));
  ASSERT_TRUE(other.UsePayload(members));
  std::string bin = std::string(other.app().install_folder) + "\\bin";
  MessageBoxWatcher boxes;
  EXPECT_FALSE(other.app().InstallSupportFiles(other.wizard()));
  ASSERT_EQ(1u, boxes.seen().size());
  EXPECT_EQ(ExpandFailText("zmttpl.dll", bin), boxes.seen()[0].text);
  EXPECT_FALSE(FileExists(bin + "\\zmtpost.exe"));
  EXPECT_EQ(1, other.app().report_extract_failures);
}

TEST_F(FileGroupsTest, FailedLibraryCopyFailsSilently) {
  Prepare(FixtureListings());
  strcpy(harness.app().zip_library_path, harness.Join("no such zlibc.dll").c_str());
  MessageBoxWatcher boxes;
  EXPECT_FALSE(harness.app().InstallSupportFiles(harness.wizard()));
  EXPECT_TRUE(boxes.seen().empty());
  EXPECT_FALSE(FileExists(Path("bin\\zlib.dll")));
}

TEST_F(FileGroupsTest, MissingSectionsStillMakeTheFolders) {
  Prepare("");
  MessageBoxWatcher boxes;
  EXPECT_EQ(6, RunGroups(harness.app(), harness.wizard()));
  EXPECT_TRUE(boxes.seen().empty());
  for (const char* folder : {"lang", "skins", "sounds", "bin", "apps"}) {
    EXPECT_TRUE(FolderExists(Path(folder))) << folder;
  }
  EXPECT_TRUE(FileExists(Path("skins\\about.bmp")));
}

TEST_F(FileGroupsTest, LineWithoutEqualsEndsTheListing) {
  Prepare("[Sounds]\r\nnotice.wav=*\r\nno separator here\r\na.wav=b.wav\r\n");
  MessageBoxWatcher boxes;
  EXPECT_TRUE(harness.app().InstallSoundFiles(harness.wizard()));
  EXPECT_TRUE(boxes.seen().empty());
  EXPECT_TRUE(FileExists(Path("sounds\\notice.wav")));
  EXPECT_FALSE(FileExists(Path("sounds\\a.wav")));
}

TEST_F(FileGroupsTest, ListingLongerThanItsBufferLosesItsLastEntries) {
  // 60 lines of 19 bytes: more than the 1024-byte listing buffer.
  std::string sounds = "[Sounds]\r\n";
  for (int i = 0; i < 60; ++i) {
    char line[32];
    snprintf(line, sizeof line, "s%02d.wav=notice.wav\r\n", i);
    sounds += line;
  }
  Prepare(sounds);
  MessageBoxWatcher boxes;
  EXPECT_TRUE(harness.app().InstallSoundFiles(harness.wizard()));
  // The line cut by the buffer is not used: no member of a cut name is asked
  // for, so no failure is shown.
  EXPECT_TRUE(boxes.seen().empty());
  std::vector<std::string> files = ListFiles(Path("sounds"));
  EXPECT_GE(files.size(), 45u);
  EXPECT_LT(files.size(), 60u);
  for (size_t i = 0; i < files.size(); ++i) {
    char name[16];
    snprintf(name, sizeof name, "s%02u.wav", static_cast<unsigned>(i));
    EXPECT_EQ(name, files[i]);
  }
}

// Listed names that would leave their group folder, and names built from keys
// that do not fit their buffers: the line is refused with the group's message,
// the group fails, and nothing is written for it anywhere.
TEST(FileGroupsSafeForm, RefusesNamesThatLeaveTheGroupFolder) {
  const std::string long_key(125, 'k');
  const bool kFile = false, kFolder = true;
  struct Case {
    const char* name;
    std::string listings;
    std::string exe;
    int groups_passed;                 // groups before the refusing one
    bool folder_line;                  // DirCreateFail, else ExpandFail
    std::string shown_file;            // ExpandFail: the file name
    std::string shown_folder;          // relative to the installation folder
    std::vector<std::string> outside;  // relative paths that must not exist
  } cases[] = {
      {"sound leaving its folder", "[Sounds]\r\n..\\evil.wav=notice.wav\r\n", "", 3, kFile,
       "..\\evil.wav", "sounds", {"evil.wav"}},
      {"empty sound name", "[Sounds]\r\n=notice.wav\r\n", "", 3, kFile, "", "sounds", {}},
      {"absolute app name", "[Apps]\r\nC:\\evil.ini=app_old.ini\r\n", "", 5, kFile,
       "C:\\evil.ini", "apps", {"C:\\evil.ini"}},
      {"app name with slash", "[Apps]\r\nsub/x.ini=app_old.ini\r\n", "", 5, kFile, "sub/x.ini",
       "apps", {"apps\\sub"}},
      {"app name with stream", "[Apps]\r\nx.ini:s=app_old.ini\r\n", "", 5, kFile, "x.ini:s",
       "apps", {"apps\\x.ini"}},
      {"skin file leaving its folder",
       "[Skins]\r\ndefault=*\r\n[Skin.default]\r\n..\\..\\x.bmp=logo.bmp\r\n", "", 2, kFile,
       "..\\..\\x.bmp", "skins\\default", {"x.bmp"}},
      {"animation leaving the skins folder", "[Bichos]\r\n..\\..\\x=*\r\n", "", 2, kFile,
       "bicho_..\\..\\x.bmp", "skins", {"x.bmp"}},
      {"animation name too long", "[Bichos]\r\n" + long_key + "=*\r\n", "", 2, kFile,
       ("bicho_" + long_key).substr(0, 127), "skins", {}},
      {"language member name too long",
       "[Languages]\r\nDeutsch=" + std::string(60, 'c') + "\r\n", "", 1, kFile, "setup.txt",
       "lang\\Deutsch", {"lang\\Deutsch\\setup.txt"}},
      {"client name leaving the folder", "", "..\\evil.exe", 0, kFile, "..\\evil.exe", "",
       {"..\\evil.exe"}},
      {"sound path too long", "[Sounds]\r\n" + std::string(240, 's') + "=notice.wav\r\n", "", 3,
       kFile, std::string(240, 's'), "sounds", {}},
      {"language folder leaving lang", "[Languages]\r\n..\\..\\Evil=de\r\n", "", 1, kFolder, "",
       "lang\\..\\..\\Evil", {"..\\Evil"}},
      {"skin folder leaving skins", "[Skins]\r\nblue=..\\outside\r\n", "", 2, kFolder, "",
       "skins\\..\\outside", {"outside"}},
      {"language folder named ..", "[Languages]\r\n..=de\r\n", "", 1, kFolder, "", "lang\\..",
       {"setup.txt"}},
      {"skin folder named ..", "[Skins]\r\nblue=..\r\n[Skin.blue]\r\nx.bmp=logo.bmp\r\n", "", 2,
       kFolder, "", "skins\\..", {"x.bmp"}},
      {"skin section name too long", "[Skins]\r\n" + long_key + "=*\r\n", "", 2, kFolder, "",
       "skins\\" + long_key, {"skins\\" + long_key}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineHarness harness;
    harness.UseIni(TestIni(c.listings));
    ASSERT_TRUE(harness.UsePayload(FixtureMembers()));
    std::string install = harness.app().install_folder;
    ASSERT_TRUE(harness.app().EnsureFolder(nullptr, install.c_str(), false));
    if (!c.exe.empty()) strcpy(harness.app().client_exe, c.exe.c_str());
    MessageBoxWatcher boxes;
    EXPECT_EQ(c.groups_passed, RunGroups(harness.app(), harness.wizard()));
    ASSERT_EQ(1u, boxes.seen().size());
    std::string folder = c.shown_folder.empty() ? install : install + "\\" + c.shown_folder;
    EXPECT_EQ(c.folder_line ? DirCreateFailText(folder) : ExpandFailText(c.shown_file, folder),
              boxes.seen()[0].text);
    for (const std::string& outside : c.outside) {
      std::string joined = outside.find(':') != std::string::npos ? outside : install + "\\" + outside;
      char full[MAX_PATH];
      GetFullPathNameA(joined.c_str(), MAX_PATH, full, nullptr);
      EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(full)) << full;
    }
  }
}

}  // namespace
