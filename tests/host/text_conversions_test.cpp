// Host tests of the check that decides whether a localised text may be used
// as a format for the arguments its key is filled with.
#include <gtest/gtest.h>

#include <string>

#include "common/text.h"
#include "setup/text_conversions.h"

namespace {

TEST(TextKeyConversions, TheFormattedKeysAndNoOthers) {
  EXPECT_STREQ("s", TextKeyConversions("DirCreateFail"));
  EXPECT_STREQ("s", TextKeyConversions("DirCreateAsk"));
  EXPECT_STREQ("s", TextKeyConversions("DirReplaceAsk"));
  EXPECT_STREQ("ss", TextKeyConversions("ExpandFail"));
  EXPECT_STREQ("ss", TextKeyConversions("EXPANDFAIL"));
  EXPECT_STREQ("", TextKeyConversions("BadIniFile"));
  EXPECT_STREQ("", TextKeyConversions("Next"));
  EXPECT_STREQ("", TextKeyConversions(""));
}

TEST(FormatFitsConversions, AcceptsExactlyTheKeysConversions) {
  struct Case {
    const char* text;
    const char* conversions;
    bool fits;
  } cases[] = {
      // The shipped English texts.
      {"Cannot create directory:\n'%s'", "s", true},
      {"Folder\n'%s'\ndoes not exist.\nCreate?", "s", true},
      {"Could not copy file '%s'\nto folder '%s'", "ss", true},
      {"100%% sure: '%s'", "s", true},
      {"%%s is not a conversion: %s", "s", true},
      {"no placeholders", "", true},
      {"", "", true},
      {"50%% done", "", true},
      // Too many, too few, other conversions.
      {"'%s' '%s'", "s", false},
      {"Folder without its name", "s", false},
      {"??", "s", false},
      {"only '%s'", "ss", false},
      {"%d", "s", false},
      {"%c", "s", false},
      {"%x %s", "s", false},
      {"%n", "s", false},
      {"%s %n", "s", false},
      {"%p", "s", false},
      // Flags and widths, even on the right letter.
      {"%5s", "s", false},
      {"%05s", "s", false},
      {"%-s", "s", false},
      {"% s", "s", false},
      {"%.3s", "s", false},
      {"%ls", "s", false},
      // A lone percent sign, at the end or before a space.
      {"'%s' 100%", "s", false},
      {"'%s' 100% done", "s", false},
      {"%", "", false},
      // Upper case is another conversion.
      {"%S", "s", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.fits, FormatFitsConversions(c.text, c.conversions))
        << '"' << c.text << "\" for \"" << c.conversions << '"';
  }
}

// The formatter with a text that fits: what a plain substitution gives, and
// none of the arguments past the key's own.
std::string Substitute(const std::string& text, const char* first, const char* second) {
  std::string out;
  const char* args[] = {first, second};
  int next = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size()) {
      ++i;
      out += text[i] == '%' ? std::string("%") : std::string(args[next++]);
    } else {
      out += text[i];
    }
  }
  return out;
}

// Texts made of the characters that matter to a format: every one the check
// accepts formats to the plain substitution and never reaches the arguments
// the caller did not mean to pass (here: present, so that a fault shows as
// text rather than as a crash).
TEST(FormatFitsConversions, AcceptedTextsConsumeOnlyTheirArguments) {
  const char alphabet[] = "%%%sssdxnc05 .-'";
  unsigned state = 12345u;
  int accepted = 0;
  for (int round = 0; round < 200000; ++round) {
    state = state * 1103515245u + 12345u;
    size_t length = (state >> 16) % 9;
    std::string text;
    for (size_t i = 0; i < length; ++i) {
      state = state * 1103515245u + 12345u;
      text += alphabet[(state >> 16) % (sizeof alphabet - 1)];
    }
    for (const char* conversions : {"s", "ss"}) {
      if (!FormatFitsConversions(text.c_str(), conversions)) continue;
      ++accepted;
      char out[128];
      ASSERT_TRUE(zt::FormatText(out, text.c_str(), "<A>", "<B>", "<EXTRA>", "<EXTRA>"));
      const char* second = conversions[1] == 's' ? "<B>" : "<EXTRA>";
      EXPECT_EQ(Substitute(text, "<A>", second), out) << '"' << text << '"';
      EXPECT_EQ(nullptr, strstr(out, "<EXTRA>")) << '"' << text << '"';
      if (conversions[1] == '\0') EXPECT_EQ(nullptr, strstr(out, "<B>")) << '"' << text << '"';
    }
  }
  EXPECT_GT(accepted, 1000);  // the alphabet does reach the accepted texts
}

}  // namespace
