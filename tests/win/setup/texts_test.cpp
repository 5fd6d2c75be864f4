// Text lookups through GetPrivateProfileStringA on a real setup.ini.
#include <gtest/gtest.h>

#include <string>

#include "setup/setup_app.h"
#include "tests/win/support/test_support.h"

namespace {

using testing_support::ScopedTempDir;
using testing_support::WriteWholeFile;

class TextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ini_ = dir_.Join("setup.ini");
    ASSERT_TRUE(WriteWholeFile(ini_,
        "[lang.en]\r\n"
        "Next=Next >>\r\n"
        "Two=one\\ntwo\r\n"
        "Slash=a\\\\b\\q\r\n"
        "Trail=end\\\r\n"
        "Long=" + std::string(900, 'x') + "\r\n"
        "[LANG.NL]\r\n"
        "Next=Volgende >>\r\n"));
    strcpy(app_.config_path, ini_.c_str());
    app_.SelectLanguage(0);
  }
  ScopedTempDir dir_;
  std::string ini_;
  SetupApp app_{GetModuleHandleA(nullptr), ""};
};

TEST_F(TextsTest, LooksUpKeysWithEscapesResolved) {
  struct Case { const char* key; std::string text; } cases[] = {
      {"Next", "Next >>"}, {"next", "Next >>"}, {"Two", "one\ntwo"},
      {"Slash", "a\\bq"}, {"Trail", "end"}, {"Missing", "??"},
      {"Long", std::string(799, 'x')},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, app_.Text(c.key)) << c.key;
}

TEST_F(TextsTest, SelectLanguageSwitchesTheSection) {
  app_.SelectLanguage(5);
  EXPECT_STREQ("Lang.nl", app_.language_section);
  EXPECT_EQ(5, app_.language_index);
  EXPECT_STREQ("Volgende >>", app_.Text("Next"));
  app_.SelectLanguage(2);
  EXPECT_STREQ("Lang.de", app_.language_section);
  EXPECT_STREQ("??", app_.Text("Next"));
}

TEST_F(TextsTest, OneSharedBufferIsOverwritten) {
  const char* first = app_.Text("Next");
  const char* second = app_.Text("Two");
  EXPECT_EQ(first, second);
  EXPECT_STREQ("one\ntwo", first);
}

TEST_F(TextsTest, MissingFileOrEmptyPathGivesQuestionMarks) {
  app_.config_path[0] = '\0';
  EXPECT_STREQ("??", app_.Text("Next"));
  strcpy(app_.config_path, dir_.Join("absent.ini").c_str());
  EXPECT_STREQ("??", app_.Text("Next"));
}

TEST(Languages, NamesAndIndexes) {
  EXPECT_EQ(2, LanguageIndexFromName("DEUTSCH"));
  EXPECT_EQ(0, LanguageIndexFromName("English"));
  EXPECT_EQ(0, LanguageIndexFromName("Fran\xE7" "ais"));
  EXPECT_EQ(1, LanguageIndexFromName("espa\xF1ol"));
  EXPECT_EQ(5, LanguageIndexFromName("nederlands"));
  EXPECT_STREQ("English", LanguageName(6));
  EXPECT_STREQ("English", LanguageName(-1));
  EXPECT_STREQ("Espa\xF1ol", LanguageName(1));
  EXPECT_EQ(7u, strlen(LanguageName(1)));
  EXPECT_STREQ("Portugues", LanguageName(3));
}

}  // namespace
