// Host tests of the check of names that setup.ini listings give.
#include <gtest/gtest.h>

#include "install/dest_name.h"

namespace {

TEST(IsPlainName, RefusesNamesThatLeaveTheFolder) {
  struct Case {
    const char* name;
    bool plain;
  } cases[] = {
      {"notice.wav", true},   {"Espa\xF1ol", true},     {"a b.txt", true},
      {".hidden", true},      {"", false},              {"..", false},
      {"..\\evil.dll", false}, {"a\\b", false},          {"a/b", false},
      {"C:\\x", false},       {"C:x", false},           {"\\\\server\\share", false},
      {"/etc", false},        {"x..y", false},          {"file.txt:stream", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.plain, IsPlainName(c.name)) << c.name;
  EXPECT_FALSE(IsPlainName(nullptr));
}

}  // namespace
