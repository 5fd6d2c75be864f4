// Host tests of the unattended command lines of both programs: the words, the
// switches, and what each program refuses.
#include <gtest/gtest.h>

#include <string>

#include "common/command_words.h"
#include "remover/removal_options.h"
#include "setup/unattended_options.h"

namespace {

std::string Words(const char* line) {
  std::string out;
  char word[16];
  bool cut = false;
  for (const char* p = line; zt::NextWord(&p, word, sizeof word, &cut);) {
    out += "[" + std::string(word) + (cut ? "~" : "") + "]";
  }
  return out;
}

TEST(CommandWords, SplitsAtBlanksOutsideQuotes) {
  EXPECT_EQ("", Words(""));
  EXPECT_EQ("", Words("  \t "));
  EXPECT_EQ("[/S][/DIR=C:\\a b]", Words(" /S\t/DIR=\"C:\\a b\" "));
  EXPECT_EQ("[a b][c]", Words("\"a\"\" b\" c"));  // each quote opens or closes
  EXPECT_EQ("[a b c]", Words("\"a b c"));        // an open quote runs to the end
  EXPECT_EQ("[0123456789abcde~][z]", Words("0123456789abcdefghij z"));
}

TEST(CommandWords, MatchesSwitchesWithoutRegardToCase) {
  const char* value = "unset";
  EXPECT_TRUE(zt::MatchSwitch("/nolaunch", "NOLAUNCH", &value));
  EXPECT_EQ(nullptr, value);
  EXPECT_TRUE(zt::MatchSwitch("/Dir=C:\\x", "DIR", &value));
  EXPECT_STREQ("C:\\x", value);
  EXPECT_TRUE(zt::MatchSwitch("/LOG=", "LOG", &value));
  EXPECT_STREQ("", value);
  EXPECT_FALSE(zt::MatchSwitch("/DIRECTORY=x", "DIR", &value));
  EXPECT_FALSE(zt::MatchSwitch("-DIR=x", "DIR", &value));
  EXPECT_FALSE(zt::MatchSwitch("/DI", "DIR", &value));
}

TEST(UnattendedOptions, EveryOptionInAnyOrderAndCase) {
  UnattendedOptions o;
  ASSERT_TRUE(ParseUnattendedOptions(
      "/nolaunch /LOG=\"C:\\logs\\set up.log\" /dir=\"C:\\Program Files\\Zemtar\" /Lang=Deutsch "
      "/INI=\"C:\\srv\\zemtar client.ini\" /DATADIR=%APPDATA%\\Z /TEMPDIR=\"C:\\t\" /NOAUTORUN "
      "/NODESKTOP /SILENT",
      &o));
  EXPECT_TRUE(o.silent);
  EXPECT_TRUE(o.no_autorun);
  EXPECT_TRUE(o.no_desktop);
  EXPECT_TRUE(o.no_launch);
  EXPECT_STREQ("C:\\Program Files\\Zemtar", o.dir);
  EXPECT_STREQ("Deutsch", o.lang);
  EXPECT_STREQ("C:\\srv\\zemtar client.ini", o.ini);
  EXPECT_STREQ("%APPDATA%\\Z", o.data_dir);
  EXPECT_STREQ("C:\\t", o.temp_dir);
  EXPECT_STREQ("C:\\logs\\set up.log", o.log);
  EXPECT_STREQ("", o.refused);
}

TEST(UnattendedOptions, WhatEachRunAccepts) {
  const std::string long_value(300, 'x');
  struct Case {
    std::string line;
    bool ok;
    bool silent;
    const char* refused;
  } cases[] = {
      {"", true, false, ""},
      {"/S", true, true, ""},
      {"/s", true, true, ""},
      // The classic switch is read on its own and passed over here.
      {"-Ini\"C:\\a b.ini\" /S", true, true, ""},
      {"-iniC:\\x.ini", true, false, ""},
      // An interactive run ignores other words, as it always has.
      {"hello world", true, false, ""},
      {"/LOG=C:\\l.txt /INI=C:\\x.ini", true, false, ""},
      // A silent run refuses them.
      {"/S C:\\Program Files\\Zemtar", false, true, "C:\\Program"},
      // An empty quoted word is a stray word too, and named as typed (found
      // by the fuzzer: the refusal named nothing).
      {"/S \"\"", false, true, "\"\""},
      {"/S /DIR=C:\\Program Files", false, true, "Files"},
      {"/S /FOO", false, true, "/FOO"},
      {"/S /S", false, true, "/S"},
      {"/SILENT /S", false, true, "/S"},
      {"/S /NOLAUNCH=1", false, true, "/NOLAUNCH=1"},
      {"/S /DIR", false, true, "/DIR"},
      {"/S /DIR=", false, true, "/DIR="},
      {"/S /DIR=a /DIR=b", false, true, "/DIR=b"},
      {"/S /DIR=" + long_value, false, true, ""},
      {"/S /LANG=" + std::string(48, 'L'), false, true, ""},
      {"/S=1", false, false, "/S=1"},
      // Without /S the switches of a silent run are refused.
      {"/DIR=C:\\x", false, false, "/DIR=C:\\x"},
      {"/NOLAUNCH", false, false, "/NOLAUNCH"},
      {"/X /S /LOG=C:\\l.txt", false, true, "/X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    UnattendedOptions o;
    EXPECT_EQ(c.ok, ParseUnattendedOptions(c.line.c_str(), &o));
    EXPECT_EQ(c.silent, o.silent);
    if (c.refused[0] != '\0') EXPECT_STREQ(c.refused, o.refused);
    if (!c.ok) EXPECT_NE('\0', o.refused[0]);
  }
}

TEST(UnattendedOptions, LogIsKnownWhenTheLineIsBad) {
  UnattendedOptions o;
  EXPECT_FALSE(ParseUnattendedOptions("/S /WRONG /LOG=\"C:\\a b.log\"", &o));
  EXPECT_TRUE(o.silent);
  EXPECT_STREQ("C:\\a b.log", o.log);
  EXPECT_STREQ("/WRONG", o.refused);
}

TEST(RemovalOptions, WhatTheUninstallerAccepts) {
  struct Case {
    const char* line;
    bool ok;
    bool silent, client, servers;
    const char* log;
  } cases[] = {
      {"", true, false, false, false, ""},
      {"anything at all", true, false, false, false, ""},
      {"/LOG=C:\\r.log", true, false, false, false, "C:\\r.log"},
      {"/S /CLIENT", true, true, true, false, ""},
      {"/server /s", true, true, false, true, ""},
      {"/S /CLIENT /SERVER /LOG=\"C:\\a b\\r.log\"", true, true, true, true, "C:\\a b\\r.log"},
      {"/S", false, true, false, false, ""},
      {"/S /LOG=C:\\r.log", false, true, false, false, "C:\\r.log"},
      {"/S /CLIENT /CLIENT", false, true, true, false, ""},
      {"/S /CLIENT /X", false, true, true, false, ""},
      {"/S /CLIENT stray", false, true, true, false, ""},
      {"/S /CLIENT=1", false, true, true, false, ""},
      {"/S /CLIENT /LOG", false, true, true, false, ""},
      {"/S /CLIENT /LOG=", false, true, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RemovalOptions o;
    EXPECT_EQ(c.ok, ParseRemovalOptions(c.line, &o));
    EXPECT_EQ(c.silent, o.silent);
    EXPECT_EQ(c.client, o.client);
    EXPECT_EQ(c.servers, o.servers);
    EXPECT_STREQ(c.log, o.log);
  }
}

}  // namespace
