// CopyPayload: the range that the marker names is copied out of the running
// program's own file into zmclient0.zip (or 1, or 2) in the temporary folder,
// and held there against change by other programs.
#include <gtest/gtest.h>

#include <stdio.h>

#include "common/sha256.h"
#include "payload/library_block.h"
#include "payload/marker.h"
#include "payload/zip_library.h"
#include "setup/setup_app.h"
#include "tests/win/payload/payload_helpers.h"

namespace {

using payload_test::EnvironmentValue;
using payload_test::Fixture;
using payload_test::OwnProgramPath;
using payload_test::ScopedEnvironment;
using payload_test::TamperResult;
using payload_test::TryToTamper;
using testing_support::FileExists;
using testing_support::ReadWholeFile;
using testing_support::ScopedTempDir;
using testing_support::WriteWholeFile;

class CopyPayloadTest : public ::testing::Test {
 protected:
  CopyPayloadTest() { memcpy(saved_marker_, g_payload_marker, sizeof saved_marker_); }
  ~CopyPayloadTest() override { memcpy(g_payload_marker, saved_marker_, sizeof saved_marker_); }

  void SetMarker(uint32_t offset, uint32_t size) { WriteMarkerDigits(g_payload_marker, offset, size); }
  std::string OwnBytes(uint32_t offset, uint32_t size) {
    return ReadWholeFile(OwnProgramPath()).substr(offset, size);
  }
  HANDLE Hold(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  char saved_marker_[kMarkerLength + 1];
  ScopedTempDir dir_;
};

TEST_F(CopyPayloadTest, CopiesTheMarkedRangeInChunks) {
  // Less than one 64 KiB chunk; two full chunks and a shorter last one; one
  // byte more than a chunk.
  const uint32_t sizes[] = {2 * 4096 + 0x345, 2 * 65536 + 0x345, 65536 + 1};
  for (uint32_t size : sizes) {
    const uint32_t offset = 0x200;
    SetMarker(offset, size);
    {
      SetupApp app(GetModuleHandleA(nullptr), "");
      strcpy(app.work_folder, dir_.path().c_str());
      ASSERT_TRUE(app.CopyPayload()) << size;
      EXPECT_EQ(dir_.Join("zmclient0.zip"), app.payload_copy_path);
      EXPECT_TRUE(ReadWholeFile(app.payload_copy_path) == OwnBytes(offset, size)) << size;
      EXPECT_NE(INVALID_HANDLE_VALUE, app.payload_lock);
    }
    EXPECT_FALSE(FileExists(dir_.Join("zmclient0.zip"))) << "deleted with the SetupApp";
  }
}

TEST_F(CopyPayloadTest, MarkerOutOfRangeFailsBeforeAnyFile) {
  struct Case {
    uint32_t offset, size;
  } cases[] = {{0, 0x100}, {0x200, 0}, {0x300000, 0x100}, {0x200, 0x300000}, {0, 0}};
  for (const Case& c : cases) {
    SetMarker(c.offset, c.size);
    SetupApp app(GetModuleHandleA(nullptr), "");
    strcpy(app.work_folder, dir_.path().c_str());
    EXPECT_FALSE(app.CopyPayload()) << std::hex << c.offset << "," << c.size;
    EXPECT_STREQ("", app.payload_copy_path);
    EXPECT_FALSE(FileExists(dir_.Join("zmclient0.zip")));
  }
}

TEST_F(CopyPayloadTest, RangePastTheEndOfTheFileFails) {
  uint32_t file_size = static_cast<uint32_t>(ReadWholeFile(OwnProgramPath()).size());
  ASSERT_LT(file_size, 0x300000u - 0x1000u);
  SetMarker(file_size - 0x100, 0x1000);
  {
    SetupApp app(GetModuleHandleA(nullptr), "");
    strcpy(app.work_folder, dir_.path().c_str());
    EXPECT_FALSE(app.CopyPayload());
    EXPECT_EQ(dir_.Join("zmclient0.zip"), app.payload_copy_path);
  }
  EXPECT_FALSE(FileExists(dir_.Join("zmclient0.zip"))) << "the partial copy goes at exit";
}

TEST_F(CopyPayloadTest, NamesOneAndTwoWhenEarlierOnesAreHeld) {
  SetMarker(0x200, 0x800);
  std::vector<HANDLE> held;
  for (unsigned n = 0; n <= 3; ++n) {
    SCOPED_TRACE(n);
    {
      SetupApp app(GetModuleHandleA(nullptr), "");
      strcpy(app.work_folder, dir_.path().c_str());
      if (n < 3) {
        ASSERT_TRUE(app.CopyPayload());
        std::string expected = dir_.Join("zmclient" + std::to_string(n) + ".zip");
        EXPECT_EQ(expected, app.payload_copy_path);
        EXPECT_TRUE(ReadWholeFile(expected) == OwnBytes(0x200, 0x800));
      } else {
        EXPECT_FALSE(app.CopyPayload());
        // None was made, so none is deleted at exit.
        EXPECT_STREQ("", app.payload_copy_path);
      }
    }
    if (n < 3) {
      // Held by someone else from now on.
      HANDLE h = Hold(dir_.Join("zmclient" + std::to_string(n) + ".zip"));
      ASSERT_NE(INVALID_HANDLE_VALUE, h);
      DWORD written;
      WriteFile(h, "theirs", 6, &written, nullptr);
      held.push_back(h);
    }
  }
  for (HANDLE h : held) CloseHandle(h);
  for (unsigned n = 0; n < 3; ++n) {
    EXPECT_EQ("theirs", ReadWholeFile(dir_.Join("zmclient" + std::to_string(n) + ".zip")));
  }
}

// Run as a child process by the test below: another program tries to change
// the files that the installer holds.
TEST(DISABLED_TamperChild, CannotWriteDeleteOrRenameHeldFiles) {
  for (const char* variable : {"ZT_TAMPER_LIBRARY", "ZT_TAMPER_COPY"}) {
    std::string path = EnvironmentValue(variable);
    ASSERT_TRUE(FileExists(path)) << variable;
    TamperResult result = TryToTamper(path);
    EXPECT_FALSE(result.opened_for_write) << path;
    EXPECT_FALSE(result.deleted) << path;
    EXPECT_FALSE(result.renamed) << path;
    EXPECT_TRUE(FileExists(path));
  }
}

TEST_F(CopyPayloadTest, HeldFilesResistOtherProgramsButStayReadable) {
  // Any range of this program serves as the payload here: what matters is
  // who may open the copy (the start-up tests read real appended archives).
  SetMarker(0x200, 0x3000);
  std::string library_path, copy_path;
  {
    SetupApp app(GetModuleHandleA(nullptr), "");
    strcpy(app.work_folder, dir_.path().c_str());
    const BYTE* word = g_zip_library_block;
    DWORD length = word[0] | (word[1] << 8) | (word[2] << 16) | (DWORD(word[3]) << 24);
    ASSERT_TRUE(app.ExpandEmbeddedFile(app.zip_library_path, "zlibc.dll",
                                       g_zip_library_block + 4, length));
    ASSERT_TRUE(app.CopyPayload());
    library_path = app.zip_library_path;
    copy_path = app.payload_copy_path;
    std::string library_before = ReadWholeFile(library_path);
    std::string copy_before = ReadWholeFile(copy_path);

    {
      ScopedEnvironment env({{"ZT_TAMPER_LIBRARY", library_path}, {"ZT_TAMPER_COPY", copy_path}});
      payload_test::ChildResult child = payload_test::RunChild(
          OwnProgramPath(), "DISABLED_TamperChild.CannotWriteDeleteOrRenameHeldFiles");
      EXPECT_EQ(0u, child.exit_code);
      EXPECT_EQ(1, child.tests_run) << "the child ran its case";
    }
    EXPECT_TRUE(ReadWholeFile(library_path) == library_before);
    EXPECT_TRUE(ReadWholeFile(copy_path) == copy_before);

    // Every reader the installer uses still reads them: LoadLibraryA (through
    // the binding), CopyFileA, and the C runtime's fopen that minizip uses.
    app.zip_library = new ZipLibrary(library_path.c_str());
    ASSERT_TRUE(app.zip_library->Acquire());
    std::string copied = dir_.Join("zlib.dll");
    ASSERT_TRUE(CopyFileA(library_path.c_str(), copied.c_str(), FALSE));
    EXPECT_TRUE(ReadWholeFile(copied) == library_before);
    FILE* f = fopen(copy_path.c_str(), "rb");
    ASSERT_NE(nullptr, f);
    char first[4] = {0};
    EXPECT_EQ(4u, fread(first, 1, 4, f));
    fclose(f);
    EXPECT_EQ(copy_before.substr(0, 4), std::string(first, 4));
  }
  EXPECT_FALSE(FileExists(copy_path)) << "the payload copy is deleted at exit";
  EXPECT_TRUE(FileExists(library_path)) << "the library stays in the temporary folder";
  // Once released, the files are ordinary files again.
  TamperResult after = TryToTamper(library_path);
  EXPECT_TRUE(after.opened_for_write);
  EXPECT_TRUE(after.deleted);
}

TEST_F(CopyPayloadTest, MinizipOpensAHeldArchive) {
  // A real archive copied in, held, and read through the library.
  std::string archive = ReadWholeFile(Fixture("python.zip"));
  std::string copy_path = dir_.Join("held.zip");
  ASSERT_TRUE(WriteWholeFile(copy_path, archive));
  HANDLE lock = CreateFileA(copy_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, lock);
  ZipLibrary library(Fixture("zlibc.dll").c_str());
  ZipArchive* opened = library.OpenArchive(copy_path.c_str(), 8192);
  ASSERT_NE(nullptr, opened);
  EXPECT_EQ(6, opened->member_count);
  EXPECT_EQ(0, library.CloseArchive(opened));
  CloseHandle(lock);
}

}  // namespace
