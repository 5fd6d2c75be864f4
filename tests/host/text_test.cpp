// Host tests of the pure text helpers, the command line, escapes and marker.
#include <gtest/gtest.h>

#include <string>

#include "common/text.h"
#include "payload/marker.h"
#include "setup/command_line.h"
#include "setup/escapes.h"

namespace {

TEST(CopyText, CutsAndReportsWhenTooLong) {
  char small[4];
  EXPECT_FALSE(zt::CopyText(small, "abcdef"));
  EXPECT_STREQ("abc", small);
  EXPECT_TRUE(zt::CopyText(small, "abc"));
  EXPECT_STREQ("abc", small);
  char big[8] = "ab";
  EXPECT_TRUE(zt::AppendText(big, "cde"));
  EXPECT_STREQ("abcde", big);
  EXPECT_FALSE(zt::AppendText(big, "fghij"));
  EXPECT_STREQ("abcdefg", big);
}

TEST(FormatText, FormatsAndBounds) {
  char out[64];
  EXPECT_TRUE(zt::FormatText(out, "%s\\%s", "C:\\a", "b.txt"));
  EXPECT_STREQ("C:\\a\\b.txt", out);
  EXPECT_TRUE(zt::FormatText(out, "[%08x,%08X] %u %d %c%%", 0x1b000u, 0xb4931u, 42u, -7, 'z'));
  EXPECT_STREQ("[0001b000,000B4931] 42 -7 z%", out);
  char tiny[6];
  EXPECT_FALSE(zt::FormatText(tiny, "%s", "overflowing"));
  EXPECT_STREQ("overf", tiny);
}

TEST(FindNoCase, FindsAnyCaseAndPartialPrefixes) {
  struct Case { const char* text; const char* pattern; int position; } cases[] = {
      {"-ini", "-Ini", 0},
      {"x --INI", "-Ini", 3},
      {"--Ini", "-Ini", 1},  // a hyphen directly before the switch
      {"abc", "-Ini", -1},
      {"", "-Ini", -1},
  };
  for (const Case& c : cases) {
    const char* found = zt::FindNoCase(c.text, c.pattern);
    EXPECT_EQ(c.position, found ? static_cast<int>(found - c.text) : -1) << c.text;
  }
}

TEST(ParseIniSwitch, TableOfCommandLines) {
  struct Case { const char* line; bool flag; const char* value; } cases[] = {
      {"", false, ""},
      {"-Ini\"C:\\My Server\\zemtar.ini\" -x", true, "C:\\My Server\\zemtar.ini"},
      {"-iniC:\\srv\\z.ini other", true, "C:\\srv\\z.ini"},
      {"/q -INI\"C:\\open ended", true, "C:\\open ended"},
      {"-Ini C:\\z.ini", false, ""},
      {"x-Ini\"\"", false, ""},
      {"--IniA", true, "A"},
  };
  for (const Case& c : cases) {
    char value[260];
    EXPECT_EQ(c.flag, ParseIniSwitch(c.line, value, sizeof value)) << c.line;
    EXPECT_STREQ(c.value, value) << c.line;
  }
}

TEST(ParseIniSwitch, KeepsAtMost259Characters) {
  std::string line = "-Ini" + std::string(300, 'a');
  char value[260];
  EXPECT_TRUE(ParseIniSwitch(line.c_str(), value, sizeof value));
  EXPECT_EQ(259u, std::string(value).size());
}

TEST(ResolveEscapes, TableOfValues) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"one\\ntwo", "one\ntwo"}, {"a\\\\b", "a\\b"}, {"\\q", "q"},
      {"tab\\there", "tab\there"}, {"ends\\", "ends"}, {"plain", "plain"},
      {"", ""},
  };
  for (const Case& c : cases) {
    char buffer[64];
    zt::CopyText(buffer, c.in);
    ResolveEscapes(buffer);
    EXPECT_STREQ(c.out, buffer) << c.in;
  }
}

TEST(StripTrailingBackslash, RemovesOne) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"C:\\Zemtar\\", "C:\\Zemtar"}, {"C:\\", "C:"}, {"", ""},
      {"C:\\a\\\\", "C:\\a\\"}, {"C:\\a", "C:\\a"},
  };
  for (const Case& c : cases) {
    char buffer[64];
    zt::CopyText(buffer, c.in);
    zt::StripTrailingBackslash(buffer);
    EXPECT_STREQ(c.out, buffer) << c.in;
  }
}

TEST(Marker, ReadsFixedPositions) {
  struct Case { const char* marker; bool ok; uint32_t offset, size; } cases[] = {
      {"ZEMTAR_SETUP_DATA[0001b000,000b4931]", true, 0x1b000, 0xb4931},
      {"ZEMTAR_SETUP_DATA[0001B000,000B4931]", true, 0x1b000, 0xb4931},
      {"ZEMTAR_SETUP_DATA[00000000,000b4931]", false, 0, 0xb4931},
      {"ZEMTAR_SETUP_DATA[0001b000,00300000]", false, 0x1b000, 0x300000},
      {"ZEMTAR_SETUP_DATA[0001b000,002fffff]", true, 0x1b000, 0x2fffff},
      {"ZEMTAR_SETUP_DATA[0001b000,12]      ", true, 0x1b000, 0x12},
      {"ZEMTAR_SETUP_DATA[zz01b000,000b4931]", false, 0, 0xb4931},
  };
  for (const Case& c : cases) {
    uint32_t offset = 1, size = 1;
    EXPECT_EQ(c.ok, ReadMarker(c.marker, &offset, &size)) << c.marker;
    EXPECT_EQ(c.offset, offset) << c.marker;
    EXPECT_EQ(c.size, size) << c.marker;
  }
}

TEST(Marker, WritesDigitsThatReadBack) {
  char marker[kMarkerLength + 1] = "ZEMTAR_SETUP_DATA[00000000,00000000]";
  WriteMarkerDigits(marker, 0x1b000, 0xb4931);
  EXPECT_STREQ("ZEMTAR_SETUP_DATA[0001b000,000b4931]", marker);
  uint32_t offset, size;
  EXPECT_TRUE(ReadMarker(marker, &offset, &size));
  EXPECT_EQ(0x1b000u, offset);
  EXPECT_EQ(0xb4931u, size);
}

}  // namespace
