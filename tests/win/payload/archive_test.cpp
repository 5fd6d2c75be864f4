// The archive reader and member extraction, on archives made by Info-ZIP zip
// and Python's zipfile, and on one whose member data were altered.
#include <gtest/gtest.h>

#include "payload/zip_library.h"
#include "setup/setup_app.h"
#include "tests/win/payload/payload_helpers.h"

namespace {

using payload_test::Fixture;
using testing_support::FileExists;
using testing_support::FolderExists;
using testing_support::MessageBoxWatcher;
using testing_support::ReadWholeFile;
using testing_support::ScopedTempDir;
using testing_support::WriteWholeFile;

class ArchiveTest : public ::testing::Test {
 protected:
  ArchiveTest() : app_(GetModuleHandleA(nullptr), "") {
    std::string ini = config_dir_.Join("setup.ini");
    WriteWholeFile(ini,
                   "[Setup]\r\nApp=Zemtar\r\n"
                   "[lang.en]\r\nExpandFail=Could not copy file '%s'\\nto folder '%s'\r\n");
    strcpy(app_.config_path, ini.c_str());
    strcpy(app_.caption, "Zemtar");
    app_.SelectLanguage(0);
    owner_ = CreateWindowA("STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           nullptr, nullptr);
  }
  ~ArchiveTest() override { DestroyWindow(owner_); }

  // Binds the built library (the one reference the run keeps) and opens
  // |archive| as the payload archive.
  void Open(const std::string& archive, uint32_t buffer_size = 8192) {
    std::string library = Fixture("zlibc.dll");
    app_.zip_library = new ZipLibrary(library.c_str());
    ASSERT_TRUE(app_.zip_library->Acquire());
    app_.payload = app_.zip_library->OpenArchive(Fixture(archive).c_str(), buffer_size);
    ASSERT_NE(nullptr, app_.payload);
    EXPECT_EQ(2, app_.zip_library->user_count());
  }
  std::string Source(const std::string& name) { return ReadWholeFile(Fixture("src\\" + name)); }
  std::string Out(const std::string& name) { return out_.Join(name); }
  const char* out() { return out_.path().c_str(); }

  ScopedTempDir config_dir_;
  ScopedTempDir out_;
  SetupApp app_;
  HWND owner_ = nullptr;
};

std::string ExpandFailText(const std::string& file, const std::string& folder) {
  return "Could not copy file '" + file + "'\nto folder '" + folder + "'";
}

TEST_F(ArchiveTest, ReadsArchivesMadeByOtherTools) {
  struct Case {
    const char* archive;
    int members;
  } cases[] = {{"python.zip", 6}, {"infozip.zip", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    SetupApp app(GetModuleHandleA(nullptr), "");
    std::string library = Fixture("zlibc.dll");
    app.zip_library = new ZipLibrary(library.c_str());
    ASSERT_TRUE(app.zip_library->Acquire());
    app.payload = app.zip_library->OpenArchive(Fixture(c.archive).c_str(), 8192);
    ASSERT_NE(nullptr, app.payload);
    EXPECT_EQ(c.members, app.payload->member_count);
    EXPECT_EQ(kReadIdle, app.payload->state);
    EXPECT_EQ(8192u, app.payload->buffer_size);
    ScopedTempDir out;
    for (const char* member : {"about.bmp", "big.bin", "empty.txt", "stored.txt", "ReadMe.Txt"}) {
      char out_path[260] = "unchanged";
      ASSERT_TRUE(app.ExtractMember(nullptr, member, out.path().c_str(), nullptr, out_path))
          << member;
      EXPECT_EQ(out.Join(member), out_path);
      EXPECT_TRUE(ReadWholeFile(out_path) == Source(member)) << member;
      EXPECT_EQ(kReadIdle, app.payload->state);
    }
    EXPECT_TRUE(FileExists(out.Join("empty.txt")));
    EXPECT_EQ("", ReadWholeFile(out.Join("empty.txt")));
  }
}

TEST_F(ArchiveTest, NamesInAnotherCaseAndOtherDestinations) {
  Open("python.zip");
  // Found whatever the case; the file is named as asked.
  ASSERT_TRUE(app_.ExtractMember(nullptr, "ABOUT.BMP", out(), nullptr, nullptr));
  EXPECT_EQ(Source("about.bmp"), ReadWholeFile(Out("ABOUT.BMP")));
  ASSERT_TRUE(app_.ExtractMember(nullptr, "readme.txt", out(), nullptr, nullptr));
  EXPECT_EQ(Source("ReadMe.Txt"), ReadWholeFile(Out("readme.txt")));
  // A destination name; an existing, longer file is overwritten.
  ASSERT_TRUE(WriteWholeFile(Out("setup.txt"), std::string(100000, 'z')));
  char out_path[260];
  ASSERT_TRUE(app_.ExtractMember(nullptr, "stored.txt", out(), "setup.txt", out_path));
  EXPECT_EQ(Out("setup.txt"), out_path);
  EXPECT_EQ(Source("stored.txt"), ReadWholeFile(Out("setup.txt")));
}

TEST_F(ArchiveTest, SmallBufferTakesManySteps) {
  Open("infozip.zip", 10);
  EXPECT_EQ(256u, app_.payload->buffer_size);
  ZipLibrary* library = app_.zip_library;
  ASSERT_TRUE(library->OpenEntry(app_.payload, Out("big.bin").c_str(), "big.bin"));
  EXPECT_EQ(kExtractToFile, app_.payload->state);
  EXPECT_EQ(Source("big.bin").size(), app_.payload->member_size);
  EXPECT_LT(app_.payload->compressed_size, app_.payload->member_size);
  EXPECT_FALSE(library->OpenEntry(app_.payload, Out("x").c_str(), "about.bmp"))
      << "a second member while one is open";
  int steps = 0;
  while (app_.payload->bytes_done < app_.payload->member_size) {
    ASSERT_TRUE(library->ExtractStep(app_.payload));
    ++steps;
  }
  EXPECT_EQ(int((Source("big.bin").size() + 255) / 256), steps);
  EXPECT_TRUE(library->ExtractStep(app_.payload)) << "nothing left to do is success";
  EXPECT_TRUE(library->CloseEntry(app_.payload));
  EXPECT_EQ(kReadIdle, app_.payload->state);
  EXPECT_EQ(INVALID_HANDLE_VALUE, app_.payload->output_file);
  EXPECT_TRUE(ReadWholeFile(Out("big.bin")) == Source("big.bin"));
  EXPECT_FALSE(library->ExtractStep(app_.payload)) << "no member open";
}

TEST_F(ArchiveTest, FolderEntriesGiveNoFile) {
  for (const char* archive : {"python.zip", "infozip.zip"}) {
    SCOPED_TRACE(archive);
    SetupApp app(GetModuleHandleA(nullptr), "");
    std::string library = Fixture("zlibc.dll");
    app.zip_library = new ZipLibrary(library.c_str());
    ASSERT_TRUE(app.zip_library->Acquire());
    app.payload = app.zip_library->OpenArchive(Fixture(archive).c_str(), 8192);
    ASSERT_NE(nullptr, app.payload);
    ScopedTempDir out;
    ASSERT_TRUE(app.zip_library->OpenEntry(app.payload, out.Join("folder").c_str(), "folder/"));
    EXPECT_EQ(kFolderEntry, app.payload->state);
    EXPECT_FALSE(app.zip_library->ExtractStep(app.payload));
    EXPECT_TRUE(app.zip_library->CloseEntry(app.payload));
    EXPECT_EQ(kReadIdle, app.payload->state);
    EXPECT_FALSE(app.ExtractMember(nullptr, "folder/", out.path().c_str(), nullptr, nullptr));
    EXPECT_FALSE(FileExists(out.Join("folder")));
    EXPECT_FALSE(FolderExists(out.Join("folder")));
  }
  // A member stored below a folder goes into that folder when it exists.
  Open("infozip.zip");
  ASSERT_TRUE(CreateDirectoryA(Out("folder").c_str(), nullptr));
  ASSERT_TRUE(app_.ExtractMember(nullptr, "folder/note.txt", out(), nullptr, nullptr));
  EXPECT_EQ(Source("folder/note.txt"), ReadWholeFile(Out("folder\\note.txt")));
}

TEST_F(ArchiveTest, FailuresShowExpandFailWithOwnerAndFlag) {
  Open("python.zip");
  MessageBoxWatcher watcher;
  std::string missing_folder = Out("no-such-folder");
  struct Case {
    const char* member;
    std::string folder;
    const char* destination;
    HWND owner;
    BYTE report;
    std::string expected;  // empty: no message
  } cases[] = {
      {"missing.txt", out_.path(), nullptr, owner_, 1, ExpandFailText("missing.txt", out_.path())},
      {"about.bmp", missing_folder, "banner.bmp", owner_, 1,
       ExpandFailText("banner.bmp", missing_folder)},
      {"folder/", out_.path(), nullptr, owner_, 1, ExpandFailText("folder/", out_.path())},
      {"missing.txt", out_.path(), nullptr, nullptr, 1, ""},
      {"missing.txt", out_.path(), nullptr, owner_, 0, ""},
  };
  for (const Case& c : cases) {
    size_t before = watcher.seen().size();
    app_.report_extract_failures = c.report;
    EXPECT_FALSE(app_.ExtractMember(c.owner, c.member, c.folder.c_str(), c.destination, nullptr))
        << c.member;
    if (c.expected.empty()) {
      EXPECT_EQ(before, watcher.seen().size()) << c.member;
    } else {
      ASSERT_EQ(before + 1, watcher.seen().size()) << c.member;
      EXPECT_EQ(c.expected, watcher.seen().back().text);
      EXPECT_EQ("Zemtar", watcher.seen().back().caption);
    }
    EXPECT_EQ(kReadIdle, app_.payload->state) << c.member;
  }
  EXPECT_FALSE(FolderExists(missing_folder));
}

TEST_F(ArchiveTest, AlteredMemberDataFailsAndLeavesNoFile) {
  Open("corrupt.zip");
  MessageBoxWatcher watcher;
  ASSERT_TRUE(app_.ExtractMember(owner_, "good.txt", out(), nullptr, nullptr));
  EXPECT_EQ(Source("good.txt"), ReadWholeFile(Out("good.txt")));
  for (const char* member : {"flipped.bin", "stored.bin"}) {
    SCOPED_TRACE(member);
    // Every byte reads without complaint; only closing the member sees that
    // the data do not match the stored CRC.
    ZipLibrary* library = app_.zip_library;
    ASSERT_TRUE(library->OpenEntry(app_.payload, Out("probe").c_str(), member));
    while (app_.payload->bytes_done < app_.payload->member_size) {
      ASSERT_TRUE(library->ExtractStep(app_.payload));
    }
    EXPECT_FALSE(library->CloseEntry(app_.payload));
    DeleteFileA(Out("probe").c_str());

    size_t before = watcher.seen().size();
    EXPECT_FALSE(app_.ExtractMember(owner_, member, out(), nullptr, nullptr));
    EXPECT_FALSE(FileExists(Out(member))) << "the corrupt file is removed";
    ASSERT_EQ(before + 1, watcher.seen().size());
    EXPECT_EQ(ExpandFailText(member, out_.path()), watcher.seen().back().text);
    // Without an owner: the same failure, silently.
    EXPECT_FALSE(app_.ExtractMember(nullptr, member, out(), "quiet.bin", nullptr));
    EXPECT_FALSE(FileExists(Out("quiet.bin")));
    EXPECT_EQ(before + 1, watcher.seen().size());
  }
}

TEST_F(ArchiveTest, MemberListsSkipOptionalAndStopAtRequired) {
  Open("python.zip");
  MessageBoxWatcher watcher;
  app_.report_extract_failures = 0;
  const MemberRow optional_missing[] = {
      {"about.bmp", 1}, {"not-there.dll", 0}, {"empty.txt", 1}, {nullptr, 0}};
  EXPECT_TRUE(app_.ExtractMemberList(owner_, optional_missing, out()));
  EXPECT_TRUE(FileExists(Out("about.bmp")));
  EXPECT_TRUE(FileExists(Out("empty.txt")));
  EXPECT_TRUE(watcher.seen().empty());
  EXPECT_EQ(1, app_.report_extract_failures);

  const MemberRow required_missing[] = {
      {"stored.txt", 1}, {"needed.dll", 1}, {"big.bin", 1}, {nullptr, 0}};
  EXPECT_FALSE(app_.ExtractMemberList(owner_, required_missing, out()));
  EXPECT_TRUE(FileExists(Out("stored.txt")));
  EXPECT_FALSE(FileExists(Out("big.bin"))) << "the list stops at the failed row";
  ASSERT_EQ(1u, watcher.seen().size());
  EXPECT_EQ(ExpandFailText("needed.dll", out_.path()), watcher.seen()[0].text);
  EXPECT_EQ(1, app_.report_extract_failures);
}

TEST_F(ArchiveTest, OpeningSomethingElseGivesNoArchive) {
  Open("python.zip");
  ZipLibrary* library = app_.zip_library;
  EXPECT_EQ(nullptr, library->OpenArchive(Fixture("sample.txt").c_str(), 8192));
  EXPECT_EQ(nullptr, library->OpenArchive(Out("missing.zip").c_str(), 8192));
  EXPECT_EQ(2, library->user_count()) << "a failed open gives its reference back";
  EXPECT_EQ(-1, library->CloseArchive(nullptr));
  EXPECT_EQ(2, library->user_count());

  // Without a binding nothing is closed and the archive is left alone.
  ZipLibrary unbound(Fixture("zlibc.dll").c_str());
  ZipArchive loose;
  EXPECT_EQ(-1, unbound.CloseArchive(&loose));
  EXPECT_FALSE(unbound.OpenEntry(&loose, Out("x").c_str(), "about.bmp"));
  EXPECT_FALSE(unbound.CloseEntry(&loose));

  // Closing the payload gives its reference back.
  EXPECT_EQ(0, library->CloseArchive(app_.payload));
  app_.payload = nullptr;
  EXPECT_EQ(1, library->user_count());
}

TEST(BaseName, PartAfterTheLastSeparator) {
  struct Case {
    const char* path;
    const char* base;
  } cases[] = {{"about.bmp", "about.bmp"}, {"skins/default/logo.bmp", "logo.bmp"},
               {"a\\b/c\\d.txt", "d.txt"},  {"folder/", ""},
               {"folder\\", ""},            {"", ""}};
  for (const Case& c : cases) EXPECT_STREQ(c.base, BaseName(c.path)) << c.path;
}

}  // namespace
