// Host tests of the member-name index: every lookup must give what a search
// from the first member would give (the first match in archive order).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payload/member_index.h"

namespace {

// Folds a-z only, like the archive reader's own comparison.
bool SameFolded(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? a[i] - 0x20 : a[i];
    char y = b[i] >= 'a' && b[i] <= 'z' ? b[i] - 0x20 : b[i];
    if (x != y) return false;
  }
  return true;
}

// The search the index replaces: from the first member on.
long Scan(const std::vector<std::string>& names, const std::string& wanted, bool sensitive) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (sensitive ? names[i] == wanted : SameFolded(names[i], wanted)) return (long)i;
  }
  return -1;
}

class Index {
 public:
  explicit Index(const std::vector<std::string>& names) {
    zmt_index_init(&index_);
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(1, zmt_index_add(&index_, names[i].c_str(), 1000 + 46 * i, i));
    }
    EXPECT_EQ(1, zmt_index_seal(&index_));
  }
  ~Index() { zmt_index_free(&index_); }
  // The member number found, -1 for none; checks the recorded place too.
  long Find(const std::string& name, bool sensitive) const {
    const ZmtIndexEntry* entry = zmt_index_find(&index_, name.c_str(), sensitive ? 1 : 0);
    if (entry == nullptr) return -1;
    EXPECT_EQ(1000 + 46 * entry->number, entry->dir_pos);
    return (long)entry->number;
  }

 private:
  ZmtMemberIndex index_;
};

TEST(MemberIndex, FirstOfEqualNamesAndCaseVariantsWins) {
  std::vector<std::string> names = {"setup.ini", "About.BMP", "about.bmp", "ABOUT.bmp",
                                    "lang/en.txt", "about.bmp", "x", "X", "", "dir/"};
  Index index(names);
  struct Case {
    const char* wanted;
    bool sensitive;
    long expected;
  } cases[] = {
      {"about.bmp", false, 1}, {"ABOUT.BMP", false, 1}, {"about.bmp", true, 2},
      {"ABOUT.bmp", true, 3},  {"About.BMP", true, 1},  {"aBoUt.BmP", true, -1},
      {"X", false, 6},         {"X", true, 7},          {"x", true, 6},
      {"", false, 8},          {"dir/", false, 9},      {"DIR/", false, 9},
      {"dir", false, -1},      {"lang\\en.txt", false, -1}, {"SETUP.INI", false, 0},
      {"setup.ini ", false, -1}, {"about.bm", false, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, index.Find(c.wanted, c.sensitive)) << c.wanted << " " << c.sensitive;
    EXPECT_EQ(c.expected, Scan(names, c.wanted, c.sensitive)) << c.wanted;
  }
}

TEST(MemberIndex, OnlyAsciiLettersAreFolded) {
  // Code page 1252: E9 is e acute, C9 E acute; 5B '[' and 7B '{' differ by
  // 0x20 like letters do but are not letters.
  std::vector<std::string> names = {"caf\xE9.txt", "[a]", "@"};
  Index index(names);
  EXPECT_EQ(0, index.Find("CAF\xE9.TXT", false));
  EXPECT_EQ(-1, index.Find("caf\xC9.txt", false));
  EXPECT_EQ(-1, index.Find("{A}", false));
  EXPECT_EQ(1, index.Find("[A]", false));
  EXPECT_EQ(-1, index.Find("`", false));
}

TEST(MemberIndex, ThousandsOfMembersMatchTheScan) {
  // 6,000 names, many of them equal or equal but for case, queried in and
  // out of the archive.
  std::vector<std::string> names;
  unsigned state = 12345;
  auto next = [&state]() { return state = state * 1103515245u + 12345u, (state >> 16) & 0x7FFF; };
  for (int i = 0; i < 6000; ++i) {
    std::string name = "m" + std::to_string(next() % 2500) + ".dat";
    if (next() % 3 == 0) name[0] = 'M';
    if (next() % 5 == 0) name += "x";
    names.push_back(name);
  }
  Index index(names);
  for (int i = 0; i < 3000; ++i) {
    std::string wanted = (next() % 2 ? "m" : "M") + std::to_string(next() % 2700) + ".dat";
    if (next() % 4 == 0) wanted += "X";
    for (bool sensitive : {false, true}) {
      ASSERT_EQ(Scan(names, wanted, sensitive), index.Find(wanted, sensitive)) << wanted;
    }
  }
}

TEST(MemberIndex, EmptyIndexFindsNothing) {
  ZmtMemberIndex index;
  zmt_index_init(&index);
  EXPECT_EQ(nullptr, zmt_index_find(&index, "a", 0));  // not sealed
  ASSERT_EQ(1, zmt_index_seal(&index));
  EXPECT_EQ(nullptr, zmt_index_find(&index, "a", 0));
  EXPECT_EQ(nullptr, zmt_index_find(&index, "", 0));
  zmt_index_free(&index);
  EXPECT_EQ(nullptr, index.slots);
  EXPECT_EQ(0u, index.count);
}

}  // namespace
