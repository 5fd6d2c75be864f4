// Host tests of the conversion of a configuration file's version text.
#include <gtest/gtest.h>

#include "install/server_config.h"

namespace {

TEST(ParseVersionHex, ReadsHexadecimalLikeTheConfigurationFile) {
  struct Case {
    const char* text;
    uint32_t value;
  } cases[] = {
      {"1508", 0x1508},   {"0x1508", 0x1508}, {"0X1703", 0x1703},  {"  1600", 0x1600},
      {"\t1a0z", 0x1a0},  {"1507", 0x1507},   {"abc", 0xabc},      {"zzz", 0},
      {"", 0},            {"0x", 0},          {"-1508", 0},        {"FFFFFFFF", 0xFFFFFFFF},
      {"0x1234567890ab", 0xFFFFFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, ParseVersionHex(c.text)) << c.text;
  EXPECT_LT(ParseVersionHex("1507"), kMinServerConfigVersion);
  EXPECT_GE(ParseVersionHex("1508"), kMinServerConfigVersion);
}

}  // namespace
