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

// Localised texts that are formats: a translation is used only when its
// conversions are exactly the key's; else the English text, else the
// translation as it stands with the arguments quoted below it.
class FormatKeyTextTest : public ::testing::Test {
 protected:
  // A German section with |german| and an English one with |english| (the
  // shipped texts unless given), in a file of its own each time: the
  // private-profile functions may keep an earlier file's contents.
  void UseIni(const std::string& german,
              const std::string& english =
                  "DirCreateFail=Cannot create directory:\\n'%s'\r\n"
                  "ExpandFail=Could not copy file '%s'\\nto folder '%s'\r\n") {
    ini_ = dir_.Join("setup" + std::to_string(++files_) + ".ini");
    ASSERT_TRUE(WriteWholeFile(ini_, "[Lang.en]\r\n" + english + "[Lang.de]\r\n" + german));
    strcpy(app_.config_path, ini_.c_str());
    app_.SelectLanguage(2);
  }
  int files_ = 0;
  ScopedTempDir dir_;
  std::string ini_;
  SetupApp app_{GetModuleHandleA(nullptr), ""};
};

TEST_F(FormatKeyTextTest, UsesTranslationOnlyWhenItsConversionsFit) {
  struct Case {
    const char* stored;  // the German DirCreateFail line, as stored
    std::string shown;
  } cases[] = {
      {"DirCreateFail=Ordner '%s' fehlt\r\n", "Ordner 'C:\\Z' fehlt"},
      {"DirCreateFail=100%% '%s'\r\n", "100% 'C:\\Z'"},
      // Too many, other or decorated conversions: the English text.
      {"DirCreateFail=Ordner '%s' %s %s %s %s %s\r\n", "Cannot create directory:\n'C:\\Z'"},
      {"DirCreateFail=Ordner %n\r\n", "Cannot create directory:\n'C:\\Z'"},
      {"DirCreateFail=Ordner %d\r\n", "Cannot create directory:\n'C:\\Z'"},
      {"DirCreateFail=Ordner %300s\r\n", "Cannot create directory:\n'C:\\Z'"},
      // No placeholder, or no text at all ("??"): the English text too.
      {"DirCreateFail=Ordner fehlt\r\n", "Cannot create directory:\n'C:\\Z'"},
      {"", "Cannot create directory:\n'C:\\Z'"},
  };
  for (const Case& c : cases) {
    UseIni(c.stored);
    char out[1100];
    EXPECT_TRUE(app_.FormatKeyText(out, "DirCreateFail", "C:\\Z")) << c.stored;
    EXPECT_EQ(c.shown, out) << c.stored;
  }
}

TEST_F(FormatKeyTextTest, TwoArgumentsInTheirOrder) {
  UseIni("ExpandFail=Datei '%s' nach '%s'?\\n%s\r\n");
  char out[1100];
  app_.FormatKeyText(out, "ExpandFail", "a.txt", "C:\\Z");
  EXPECT_STREQ("Could not copy file 'a.txt'\nto folder 'C:\\Z'", out);
  UseIni("ExpandFail=Datei '%s' nach '%s'\r\n");
  app_.FormatKeyText(out, "ExpandFail", "a.txt", "C:\\Z");
  EXPECT_STREQ("Datei 'a.txt' nach 'C:\\Z'", out);
}

// When the English text does not fit either, the translation is shown as it
// stands and the arguments follow it; nothing is read past them.
TEST_F(FormatKeyTextTest, PlainFormWhenNeitherTextFits) {
  UseIni("DirCreateAsk=%s%s%s%s%s%s%s%s%s%s?\r\nExpandFail=%s %s %s %s\r\n",
         "DirCreateAsk=Folder %s %n\r\nExpandFail=%d\r\n");
  char out[1100];
  EXPECT_TRUE(app_.FormatKeyText(out, "DirCreateAsk", "C:\\Z"));
  EXPECT_STREQ("%s%s%s%s%s%s%s%s%s%s?\n'C:\\Z'", out);
  EXPECT_TRUE(app_.FormatKeyText(out, "ExpandFail", "a.txt", "C:\\Z"));
  EXPECT_STREQ("%s %s %s %s\n'a.txt'\n'C:\\Z'", out);
  // A key missing from both sections: the lookup's "??" and the argument.
  EXPECT_TRUE(app_.FormatKeyText(out, "DirReplaceAsk", "C:\\Z"));
  EXPECT_STREQ("??\n'C:\\Z'", out);
}

// A text at the lookup's 799-character limit with a long path: the result is
// cut to the buffer and says so.
TEST_F(FormatKeyTextTest, LongResultsAreCutToTheBuffer) {
  UseIni("DirCreateFail=" + std::string(790, 'x') + " '%s'\r\n");
  char out[520];
  EXPECT_FALSE(app_.FormatKeyText(out, "DirCreateFail", std::string(259, 'p').c_str()));
  EXPECT_EQ(519u, strlen(out));
}
