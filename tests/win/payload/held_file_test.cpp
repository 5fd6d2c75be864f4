// Fresh files and holds: a name someone else made is never written through,
// and a held file can be neither changed, renamed nor replaced while it stays
// readable to the readers the installer uses.
#include <gtest/gtest.h>

#include <string.h>

#include "payload/held_file.h"
#include "tests/win/payload/payload_helpers.h"
#include "tests/win/support/host_shell.h"

namespace {

using payload_test::TamperResult;
using payload_test::TryToTamper;
using testing_support::FileExists;
using testing_support::ReadWholeFile;
using testing_support::ScopedTempDir;
using testing_support::WriteWholeFile;

void Digest(const std::string& data, uint8_t digest[zt::kSha256Size]) {
  zt::Sha256Digest(data.data(), data.size(), digest);
}

// Writes |data| into a fresh file at |path| and holds it.
HANDLE WriteAndHold(const std::string& path, const std::string& data) {
  HANDLE writer = CreateFreshFile(path.c_str());
  if (writer == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
  DWORD written = 0;
  WriteFile(writer, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
  uint8_t digest[zt::kSha256Size];
  Digest(data, digest);
  return HoldWrittenFile(writer, path.c_str(), digest);
}

TEST(HeldFile, PlantedNamesAreNeverWrittenThrough) {
  ScopedTempDir dir, elsewhere;
  std::string precious = elsewhere.Join("precious");
  ASSERT_TRUE(WriteWholeFile(precious, "precious"));
  std::string unix_precious = testing_support::UnixPath(precious);
  std::string unix_missing = testing_support::UnixPath(elsewhere.path()) + "/created";
  ASSERT_TRUE(WriteWholeFile(dir.Join("plain"), "theirs"));
  ASSERT_TRUE(CreateHardLinkA(dir.Join("hard").c_str(), precious.c_str(), nullptr));
  ASSERT_TRUE(testing_support::MakeHostSymlink(unix_precious, dir.Join("symlink")));
  ASSERT_TRUE(testing_support::MakeHostSymlink(unix_missing, dir.Join("dangling")));
  ASSERT_TRUE(CreateDirectoryA(dir.Join("folder").c_str(), nullptr));
  for (const char* name : {"plain", "hard", "symlink", "dangling", "folder"}) {
    SCOPED_TRACE(name);
    HANDLE file = CreateFreshFile(dir.Join(name).c_str());
    EXPECT_EQ(INVALID_HANDLE_VALUE, file);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD written;
      WriteFile(file, "ours", 4, &written, nullptr);
      CloseHandle(file);
    }
  }
  EXPECT_EQ("precious", ReadWholeFile(precious));
  EXPECT_EQ("theirs", ReadWholeFile(dir.Join("plain")));
  EXPECT_FALSE(FileExists(elsewhere.Join("created")));
  // A free name is created.
  HANDLE fresh = CreateFreshFile(dir.Join("free").c_str());
  EXPECT_NE(INVALID_HANDLE_VALUE, fresh);
  CloseHandle(fresh);
}

TEST(HeldFile, HeldFileResistsChangeAndStaysReadable) {
  ScopedTempDir dir;
  std::string path = dir.Join("held.bin");
  std::string data(10000, 'h');
  HANDLE hold = WriteAndHold(path, data);
  ASSERT_NE(INVALID_HANDLE_VALUE, hold);
  TamperResult tamper = TryToTamper(path);
  EXPECT_FALSE(tamper.opened_for_write);
  EXPECT_FALSE(tamper.deleted);
  EXPECT_FALSE(tamper.renamed);
  std::string theirs = dir.Join("theirs");
  ASSERT_TRUE(WriteWholeFile(theirs, "theirs"));
  EXPECT_FALSE(MoveFileExA(theirs.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(CreateHardLinkA(path.c_str(), theirs.c_str(), nullptr));
  // Readers that share reading still read it, by name.
  EXPECT_TRUE(ReadWholeFile(path) == data);
  FILE* f = fopen(path.c_str(), "rb");
  ASSERT_NE(nullptr, f);
  fclose(f);
  EXPECT_TRUE(CopyFileA(path.c_str(), dir.Join("copy").c_str(), FALSE));
  // The hold is at the start of the file, on the file that was written.
  char first[4] = {0};
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(hold, first, 4, &read, nullptr));
  EXPECT_EQ("hhhh", std::string(first, read));
  CloseHandle(hold);
  EXPECT_TRUE(TryToTamper(path).deleted) << "an ordinary file once released";
}

TEST(HeldFile, ContentOtherThanTheWrittenOneIsRefused) {
  ScopedTempDir dir;
  std::string path = dir.Join("checked.bin");
  HANDLE writer = CreateFreshFile(path.c_str());
  ASSERT_NE(INVALID_HANDLE_VALUE, writer);
  DWORD written;
  WriteFile(writer, "ours", 4, &written, nullptr);
  uint8_t other[zt::kSha256Size];
  Digest("oursX", other);
  EXPECT_EQ(INVALID_HANDLE_VALUE, HoldWrittenFile(writer, path.c_str(), other));
  // Nothing is left open: the file is an ordinary one again.
  EXPECT_TRUE(TryToTamper(path).deleted);
  EXPECT_EQ(INVALID_HANDLE_VALUE, HoldWrittenFile(INVALID_HANDLE_VALUE, path.c_str(), other));
}

// Another program loops over the names the test writes: it moves files of its
// own over them (MoveFileEx with replacement), plants hard links and writes
// into whatever it can open. Every file that ends up held has the bytes that
// were written; a name taken first only makes the write fail.
struct Racer {
  std::string folder;
  volatile LONG stop = 0;
  static DWORD WINAPI Run(void* context) {
    Racer* self = static_cast<Racer*>(context);
    int n = 0;
    while (self->stop == 0) {
      for (int i = 0; i < 4; ++i) {
        std::string target = self->folder + "\\f" + std::to_string(i);
        std::string source = self->folder + "\\theirs" + std::to_string(++n);
        WriteWholeFile(source, "theirs");
        if (!MoveFileExA(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
          DeleteFileA(source.c_str());
        }
        HANDLE w = CreateFileA(target.c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (w != INVALID_HANDLE_VALUE) {
          DWORD written;
          WriteFile(w, "theirs", 6, &written, nullptr);
          CloseHandle(w);
        }
      }
    }
    return 0;
  }
};

TEST(HeldFile, RacingReplacementsNeverEndUpHeld) {
  ScopedTempDir dir;
  Racer racer;
  racer.folder = dir.path();
  HANDLE thread = CreateThread(nullptr, 0, Racer::Run, &racer, 0, nullptr);
  ASSERT_NE(nullptr, thread);
  const std::string data(64 * 1024, 'o');
  int held = 0, refused = 0;
  for (int round = 0; round < 200; ++round) {
    std::string path = dir.Join("f" + std::to_string(round % 4));
    // Make the name free again for this round (the racer may take it first).
    DeleteFileA(path.c_str());
    HANDLE hold = WriteAndHold(path, data);
    if (hold == INVALID_HANDLE_VALUE) {
      ++refused;
      continue;
    }
    ++held;
    uint8_t expected[zt::kSha256Size], actual[zt::kSha256Size];
    Digest(data, expected);
    ASSERT_TRUE(DigestOfFile(hold, actual));
    EXPECT_EQ(0, memcmp(expected, actual, sizeof actual)) << "round " << round;
    EXPECT_TRUE(ReadWholeFile(path) == data) << "round " << round;
    CloseHandle(hold);
  }
  InterlockedExchange(&racer.stop, 1);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_GT(held, 0);
  printf("held %d, refused %d\n", held, refused);
}

}  // namespace
