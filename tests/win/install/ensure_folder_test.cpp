// EnsureFolder: level-by-level creation, its two questions and its failure
// message, on drive paths and network paths.
#include <gtest/gtest.h>

#include "tests/win/install/engine_harness.h"

namespace {

using engine_test::DirCreateAskText;
using engine_test::DirCreateFailText;
using engine_test::DirReplaceAskText;
using engine_test::EngineHarness;
using engine_test::TestIni;
using testing_support::FileExists;
using testing_support::FolderExists;
using testing_support::MessageBoxWatcher;
using testing_support::WriteWholeFile;

class EnsureFolderTest : public ::testing::Test {
 protected:
  EnsureFolderTest() { harness.UseIni(TestIni("")); }
  EngineHarness harness;
};

TEST_F(EnsureFolderTest, CreatesEveryMissingLevelWithoutAsking) {
  std::string top = harness.Join("Programs");
  std::string path = top + "\\Zemtar\\Client";
  MessageBoxWatcher boxes;
  EXPECT_TRUE(harness.app().EnsureFolder(harness.wizard(), (path + "\\").c_str(), false));
  EXPECT_TRUE(FolderExists(top));
  EXPECT_TRUE(FolderExists(path));
  EXPECT_TRUE(boxes.seen().empty());
  // Existing and not asked: true, still no box.
  EXPECT_TRUE(harness.app().EnsureFolder(harness.wizard(), path.c_str(), false));
  EXPECT_TRUE(boxes.seen().empty());
}

TEST_F(EnsureFolderTest, AsksBeforeCreatingAndBeforeReusing) {
  std::string path = harness.Join("New Folder\\Level");
  {
    MessageBoxWatcher boxes({IDNO});
    EXPECT_FALSE(harness.app().EnsureFolder(harness.wizard(), path.c_str(), true));
    ASSERT_EQ(1u, boxes.seen().size());
    EXPECT_EQ(DirCreateAskText(path), boxes.seen()[0].text);
    EXPECT_EQ("Zemtar", boxes.seen()[0].caption);
    EXPECT_FALSE(FolderExists(harness.Join("New Folder")));
  }
  {
    MessageBoxWatcher boxes({IDYES});
    EXPECT_TRUE(harness.app().EnsureFolder(harness.wizard(), path.c_str(), true));
    ASSERT_EQ(1u, boxes.seen().size());
    EXPECT_TRUE(FolderExists(path));
  }
  {
    MessageBoxWatcher boxes({IDNO});
    EXPECT_FALSE(harness.app().EnsureFolder(harness.wizard(), (path + "\\").c_str(), true));
    ASSERT_EQ(1u, boxes.seen().size());
    EXPECT_EQ(DirReplaceAskText(path), boxes.seen()[0].text);
  }
  {
    MessageBoxWatcher boxes({IDYES});
    EXPECT_TRUE(harness.app().EnsureFolder(harness.wizard(), path.c_str(), true));
    EXPECT_EQ(1u, boxes.seen().size());
  }
}

// Paths that cannot be made: one "DirCreateFail" box, no question first even
// when asked, and nothing created.
TEST_F(EnsureFolderTest, ReportsFoldersThatCannotBeMade) {
  std::string file = harness.Join("a file");
  ASSERT_TRUE(WriteWholeFile(file, "x"));
  std::string long_path = harness.Join(std::string(240, 'L') + "\\" + std::string(30, 'M'));
  struct Case {
    std::string path;
    std::string shown;  // the path as the message shows it
    bool ask;
  } cases[] = {
      {file, file, true},                                   // an existing file
      {file + "\\below", file + "\\below", false},          // a level that is a file
      {"\\\\nosuchserver\\noshare\\Zemtar", "\\\\nosuchserver\\noshare\\Zemtar", false},
      {"Q:", "Q:", false},                                  // two characters, no such drive
      {"Q:abc", "Q:abc", false},                            // no backslash after the drive
      {long_path, long_path.substr(0, 259), false},         // longer than 259 characters
  };
  for (const Case& c : cases) {
    MessageBoxWatcher boxes({IDYES, IDYES});
    EXPECT_FALSE(harness.app().EnsureFolder(harness.wizard(), c.path.c_str(), c.ask)) << c.path;
    ASSERT_EQ(1u, boxes.seen().size()) << c.path;
    EXPECT_EQ(DirCreateFailText(c.shown), boxes.seen()[0].text);
    EXPECT_EQ("Zemtar", boxes.seen()[0].caption);
  }
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(FolderExists(harness.Join(std::string(240, 'L'))));
}

// A translation with more conversions than the folder it is given is never
// used as a format: the question comes in English, with the folder, and the
// answer acts as it always does.
TEST_F(EnsureFolderTest, TranslationWithExtraConversionsAsksInEnglish) {
  harness.UseIni(TestIni("[Lang.de]\r\n"
                         "DirCreateAsk=Ordner %s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s anlegen?\r\n"
                         "DirCreateFail=Ordner %s: %n\r\n"));
  harness.app().SelectLanguage(2);
  std::string path = harness.Join("Neu\\Ebene");
  {
    MessageBoxWatcher boxes({IDYES});
    EXPECT_TRUE(harness.app().EnsureFolder(harness.wizard(), path.c_str(), true));
    ASSERT_EQ(1u, boxes.seen().size());
    EXPECT_EQ(DirCreateAskText(path), boxes.seen()[0].text);
    EXPECT_TRUE(FolderExists(path));
  }
  std::string file = harness.Join("eine Datei");
  ASSERT_TRUE(WriteWholeFile(file, "x"));
  MessageBoxWatcher boxes;
  EXPECT_FALSE(harness.app().EnsureFolder(harness.wizard(), file.c_str(), false));
  ASSERT_EQ(1u, boxes.seen().size());
  EXPECT_EQ(DirCreateFailText(file), boxes.seen()[0].text);
}

}  // namespace
