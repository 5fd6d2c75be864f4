// The whole-payload verification of start-up, on archives made by Info-ZIP
// zip and Python's zipfile and on the damaged start-up payloads: it passes
// sound archives, finds every kind of damage, writes nothing and leaves the
// archive ready for the extractions that follow.
#include <gtest/gtest.h>

#include "payload/verify_payload.h"
#include "payload/zip_library.h"
#include "tests/win/payload/payload_helpers.h"

namespace {

using payload_test::Fixture;
using testing_support::FolderContents;
using testing_support::ReadWholeFile;
using testing_support::ScopedTempDir;

class VerifyPayloadTest : public ::testing::Test {
 protected:
  VerifyPayloadTest() : library_(Fixture("zlibc.dll").c_str()) {}
  ~VerifyPayloadTest() override {
    if (archive_ != nullptr) library_.CloseArchive(archive_);
  }
  void Open(const std::string& name, uint32_t buffer_size = 8192) {
    ASSERT_TRUE(library_.Acquire());
    archive_ = library_.OpenArchive(Fixture(name).c_str(), buffer_size);
    ASSERT_NE(nullptr, archive_) << name;
  }

  ZipLibrary library_;
  ZipArchive* archive_ = nullptr;
  ScopedTempDir out_;
};

TEST_F(VerifyPayloadTest, SoundArchivesPassAndStayReadyForExtraction) {
  // Deflated, stored, empty members and a folder entry; a buffer smaller
  // than most members, so that they take many reads.
  for (const char* name : {"python.zip", "infozip.zip", "init_ok.zip"}) {
    SCOPED_TRACE(name);
    Open(name, 256);
    EXPECT_TRUE(VerifyPayload(&library_, archive_));
    EXPECT_EQ(kReadIdle, archive_->state);
    EXPECT_EQ(0, archive_->member_open);
    // The next lookup and extraction work as before.
    std::string out = out_.Join("about.bmp");
    ASSERT_TRUE(library_.OpenEntry(archive_, out.c_str(), "about.bmp"));
    while (archive_->bytes_done < archive_->member_size) {
      ASSERT_TRUE(library_.ExtractStep(archive_));
    }
    EXPECT_TRUE(library_.CloseEntry(archive_));
    EXPECT_EQ(ReadWholeFile(Fixture("src\\about.bmp")), ReadWholeFile(out));
    DeleteFileA(out.c_str());
    // Verifying twice gives the same answer.
    EXPECT_TRUE(VerifyPayload(&library_, archive_));
    library_.CloseArchive(archive_);
    archive_ = nullptr;
    library_.Release();
  }
}

TEST_F(VerifyPayloadTest, EveryKindOfDamageIsFoundWithoutWritingAnything) {
  // A bit flipped in deflated data and in stored data (the data read to
  // their full length: only the CRC tells), headers stating one byte more
  // than the data give (the data end early and the library skips the CRC:
  // only the count tells), and a directory entry pointing past the member's
  // local header (the member cannot be opened).
  for (const char* name : {"corrupt.zip", "init_damaged_deflated.zip", "init_damaged_stored.zip",
                           "init_damaged_size.zip", "init_damaged_offset.zip"}) {
    SCOPED_TRACE(name);
    Open(name);
    EXPECT_FALSE(VerifyPayload(&library_, archive_));
    EXPECT_EQ(kReadIdle, archive_->state);
    EXPECT_EQ(INVALID_HANDLE_VALUE, archive_->output_file);
    library_.CloseArchive(archive_);
    archive_ = nullptr;
    library_.Release();
  }
  EXPECT_TRUE(FolderContents(out_.path()).empty());
}

TEST_F(VerifyPayloadTest, RefusesWithoutABindingOrWithAMemberOpen) {
  ZipArchive loose;
  EXPECT_FALSE(VerifyPayload(&library_, &loose)) << "library not bound";
  EXPECT_FALSE(VerifyPayload(&library_, nullptr));
  EXPECT_FALSE(VerifyPayload(nullptr, &loose));
  Open("python.zip");
  std::string out = out_.Join("big.bin");
  ASSERT_TRUE(library_.OpenEntry(archive_, out.c_str(), "big.bin"));
  EXPECT_FALSE(VerifyPayload(&library_, archive_)) << "a member is being extracted";
  EXPECT_TRUE(library_.CloseEntry(archive_));
  DeleteFileA(out.c_str());
  EXPECT_TRUE(VerifyPayload(&library_, archive_));
}

}  // namespace
