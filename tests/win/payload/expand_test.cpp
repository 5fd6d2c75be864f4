// ExpandEmbeddedFile: a COMPRESS block written to a scratch file and expanded
// with the Windows LZ functions; the expanded file held against change.
#include <gtest/gtest.h>

#include "common/sha256.h"
#include "payload/embedded_file.h"
#include "payload/library_block.h"
#include "setup/setup_app.h"
#include "tests/win/payload/payload_helpers.h"

namespace {

using payload_test::Fixture;
using payload_test::TryToTamper;
using testing_support::FileExists;
using testing_support::ReadWholeFile;
using testing_support::ScopedTempDir;
using testing_support::WriteWholeFile;

class ExpandTest : public ::testing::Test {
 protected:
  ExpandTest() : app_(GetModuleHandleA(nullptr), "") {
    strcpy(app_.temp_folder, dir_.path().c_str());
    strcpy(app_.work_folder, dir_.path().c_str());
  }
  bool Expand(const std::string& block, DWORD length, const char* name = "sample.txt") {
    return app_.ExpandEmbeddedFile(out_, name, reinterpret_cast<const BYTE*>(block.data()),
                                   length);
  }
  // Names of the files in the test folder.
  std::vector<std::string> FolderContents() {
    return testing_support::FolderContents(dir_.path());
  }

  ScopedTempDir dir_;
  SetupApp app_;
  char out_[260] = {0};
};

TEST_F(ExpandTest, ExpandsAFileMadeByMscompressAndHoldsIt) {
  std::string block = ReadWholeFile(Fixture("sample.txt_"));
  ASSERT_GT(block.size(), 14u);
  ASSERT_TRUE(Expand(block, static_cast<DWORD>(block.size())));
  EXPECT_EQ(dir_.Join("sample.txt"), out_);
  EXPECT_EQ(ReadWholeFile(Fixture("sample.txt")), ReadWholeFile(out_));
  EXPECT_FALSE(FileExists(dir_.Join("sample.txt.tmp")));
  EXPECT_EQ(std::vector<std::string>{"sample.txt"}, FolderContents());

  // Held: readable by everyone, but nobody can write, delete or rename it.
  ASSERT_NE(INVALID_HANDLE_VALUE, app_.library_lock);
  payload_test::TamperResult tamper = TryToTamper(out_);
  EXPECT_FALSE(tamper.opened_for_write);
  EXPECT_FALSE(tamper.deleted);
  EXPECT_FALSE(tamper.renamed);
  EXPECT_TRUE(CopyFileA(out_, dir_.Join("copy.txt").c_str(), FALSE));
  EXPECT_EQ(ReadWholeFile(Fixture("sample.txt")), ReadWholeFile(dir_.Join("copy.txt")));
}

TEST_F(ExpandTest, TheEmbeddedBlockExpandsToTheBuiltLibrary) {
  const BYTE* word = g_zip_library_block;
  DWORD length = word[0] | (word[1] << 8) | (word[2] << 16) | (DWORD(word[3]) << 24);
  ASSERT_EQ(g_zip_library_block_length, length);
  ASSERT_TRUE(app_.ExpandEmbeddedFile(out_, "zlibc.dll", g_zip_library_block + 4, length));
  EXPECT_EQ(dir_.Join("zlibc.dll"), out_);
  std::string built = ReadWholeFile(Fixture("zlibc.dll"));
  ASSERT_FALSE(built.empty());
  EXPECT_TRUE(ReadWholeFile(out_) == built);
  uint8_t digest[zt::kSha256Size];
  zt::Sha256Digest(built.data(), built.size(), digest);
  EXPECT_EQ(0, memcmp(digest, g_zip_library_sha256, sizeof digest));
  EXPECT_TRUE(FileMatchesDigest(app_.library_lock, g_zip_library_sha256));
  // LoadLibraryA still reads the held file.
  HMODULE module = LoadLibraryA(out_);
  EXPECT_NE(nullptr, module);
  if (module != nullptr) FreeLibrary(module);
}

TEST_F(ExpandTest, DigestCheckRefusesAnAlteredFile) {
  std::string data = ReadWholeFile(Fixture("sample.txt"));
  uint8_t digest[zt::kSha256Size];
  zt::Sha256Digest(data.data(), data.size(), digest);
  std::string path = dir_.Join("checked.bin");
  for (bool altered : {false, true}) {
    std::string content = data;
    if (altered) content[content.size() / 2] ^= 0x20;
    ASSERT_TRUE(WriteWholeFile(path, content));
    HANDLE file = OpenReadLocked(path.c_str());
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    EXPECT_EQ(!altered, FileMatchesDigest(file, digest)) << "altered " << altered;
    CloseHandle(file);
  }
  EXPECT_FALSE(FileMatchesDigest(INVALID_HANDLE_VALUE, digest));
}

// The block sits at the very end of readable memory, so that a length word
// larger than the block makes the write run into a page that cannot be read.
class GuardedBlock {
 public:
  explicit GuardedBlock(const std::string& data) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    size_t pages = (data.size() + info.dwPageSize - 1) / info.dwPageSize;
    base_ = static_cast<BYTE*>(VirtualAlloc(nullptr, (pages + 1) * info.dwPageSize,
                                            MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD old;
    VirtualProtect(base_ + pages * info.dwPageSize, info.dwPageSize, PAGE_NOACCESS, &old);
    start_ = base_ + pages * info.dwPageSize - data.size();
    memcpy(start_, data.data(), data.size());
  }
  ~GuardedBlock() { VirtualFree(base_, 0, MEM_RELEASE); }
  const BYTE* start() const { return start_; }

 private:
  BYTE* base_ = nullptr;
  BYTE* start_ = nullptr;
};

TEST_F(ExpandTest, BadBlocksFailAndLeaveNoScratchFile) {
  std::string block = ReadWholeFile(Fixture("sample.txt_"));
  ASSERT_GT(block.size(), 200u);
  DWORD size = static_cast<DWORD>(block.size());
  std::string method_b = block;
  method_b[8] = 'B';
  std::string plain = ReadWholeFile(Fixture("sample.txt"));
  GuardedBlock guarded(block);

  struct Case {
    const char* what;
    const BYTE* data;
    DWORD length;
  } cases[] = {
      {"length word beyond the block", guarded.start(), size + 100},
      {"length word short of the block", reinterpret_cast<const BYTE*>(block.data()), size - 100},
      {"not in the COMPRESS format", reinterpret_cast<const BYTE*>(plain.data()),
       static_cast<DWORD>(plain.size())},
      {"unknown compression method", reinterpret_cast<const BYTE*>(method_b.data()), size},
      {"shorter than a header", reinterpret_cast<const BYTE*>(block.data()), 10},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(app_.ExpandEmbeddedFile(out_, "sample.txt", c.data, c.length)) << c.what;
    EXPECT_FALSE(FileExists(dir_.Join("sample.txt.tmp"))) << c.what;
    EXPECT_EQ(INVALID_HANDLE_VALUE, app_.library_lock) << c.what;
    DeleteFileA(dir_.Join("sample.txt").c_str());
  }
  // The whole block, from the guarded copy, still expands.
  EXPECT_TRUE(app_.ExpandEmbeddedFile(out_, "sample.txt", guarded.start(), size));
}

TEST_F(ExpandTest, UnusableFolderFails) {
  std::string block = ReadWholeFile(Fixture("sample.txt_"));
  strcpy(app_.work_folder, dir_.Join("missing").c_str());
  EXPECT_FALSE(Expand(block, static_cast<DWORD>(block.size())));
  EXPECT_TRUE(FolderContents().empty());
}

}  // namespace
