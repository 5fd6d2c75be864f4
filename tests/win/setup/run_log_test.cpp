// The run log: timestamped CRLF lines appended to the file, which is never
// written through a link or a second name planted where the log should be.
#include "common/run_log.h"

#include <windows.h>

#include <string>

#include "gtest/gtest.h"
#include "tests/win/support/host_shell.h"
#include "tests/win/support/test_support.h"

namespace {

using testing_support::FileExists;
using testing_support::MakeHostSymlink;
using testing_support::ReadWholeFile;
using testing_support::ScopedTempDir;
using testing_support::WriteWholeFile;

const char kVictim[] = "precious contents\r\n";

// Opens the log at |path|, writes one line and closes it; returns whether the
// open succeeded.
bool WriteOneLine(const std::string& path) {
  bool opened = zt::OpenRunLog(path.c_str());
  zt::LogLine("exit code %d", 7);
  zt::CloseRunLog();
  return opened;
}

TEST(RunLog, LinesAreStampedAndAppended) {
  ScopedTempDir dir;
  std::string log = dir.Join("setup.log");
  ASSERT_TRUE(WriteWholeFile(log, "earlier line\r\n"));
  ASSERT_TRUE(WriteOneLine(log));
  ASSERT_TRUE(WriteOneLine(log));
  std::string text = ReadWholeFile(log);
  ASSERT_EQ(0u, text.find("earlier line\r\n")) << text;
  // "2026-12-16 15:16:27.123 exit code 7\r\n", twice.
  std::string rest = text.substr(14);
  ASSERT_EQ(2 * (24 + 11 + 2), rest.size()) << rest;
  for (size_t at : {size_t(0), size_t(37)}) {
    EXPECT_EQ('-', rest[at + 4]);
    EXPECT_EQ(' ', rest[at + 10]);
    EXPECT_EQ('.', rest[at + 19]);
    EXPECT_EQ("exit code 7\r\n", rest.substr(at + 24, 13));
  }
  // A missing log is created.
  std::string fresh = dir.Join("fresh.log");
  ASSERT_TRUE(WriteOneLine(fresh));
  EXPECT_EQ(37u, ReadWholeFile(fresh).size());
}

// Names someone else could have put where the log goes: the lines never
// reach the file behind them, and nothing is created through them.
TEST(RunLog, PlantedNamesAreNeverWrittenThrough) {
  struct Case {
    const char* what;
    bool (*plant)(const std::string& victim, const std::string& log);
  } const cases[] = {
      {"host symbolic link to a file",
       [](const std::string& victim, const std::string& log) {
         return MakeHostSymlink(testing_support::UnixPath(victim), log);
       }},
      {"hard link to a file",
       [](const std::string& victim, const std::string& log) {
         return CreateHardLinkA(log.c_str(), victim.c_str(), nullptr) != FALSE;
       }},
      {"host symbolic link to a folder",
       [](const std::string& victim, const std::string& log) {
         std::string folder = victim + ".d";
         return CreateDirectoryA(folder.c_str(), nullptr) &&
                MakeHostSymlink(testing_support::UnixPath(folder), log);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir;
    std::string victim = dir.Join("victim.txt");
    std::string log = dir.Join("setup.log");
    ASSERT_TRUE(WriteWholeFile(victim, kVictim));
    ASSERT_TRUE(c.plant(victim, log));
    EXPECT_FALSE(WriteOneLine(log));
    EXPECT_EQ(kVictim, ReadWholeFile(victim));
  }
  // A link that leads nowhere: its target is not created.
  ScopedTempDir dir;
  std::string target = dir.Join("made-by-the-link.txt");
  std::string log = dir.Join("setup.log");
  ASSERT_TRUE(MakeHostSymlink(testing_support::UnixPath(target), log));
  EXPECT_FALSE(WriteOneLine(log));
  EXPECT_FALSE(FileExists(target));
}

}  // namespace
