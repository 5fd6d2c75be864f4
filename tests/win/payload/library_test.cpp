// ZipLibrary: binding of the fifteen entry points, all or nothing, and the
// user count that loads and unloads the library.
#include <gtest/gtest.h>

#include "payload/zip_library.h"
#include "tests/win/payload/payload_helpers.h"

namespace {

using payload_test::Fixture;

const char* const kEntryNames[15] = {
    "zipOpen", "zipClose", "zipOpenNewFileInZip", "zipWriteInFileInZip", "zipCloseFileInZip",
    "unzOpen", "unzGetGlobalInfo", "unzGoToFirstFile", "unzGoToNextFile", "unzLocateFile",
    "unzOpenCurrentFile", "unzGetCurrentFileInfo", "unzReadCurrentFile",
    "unzCloseCurrentFile", "unzClose"};

bool Loaded(const std::string& path) { return GetModuleHandleA(path.c_str()) != nullptr; }

TEST(ZipLibrary, BindsTheFifteenEntryPointsInOrder) {
  std::string path = Fixture("zlibc.dll");
  ZipLibrary library(path.c_str());
  EXPECT_STREQ(path.c_str(), library.path());
  EXPECT_FALSE(library.bound());
  EXPECT_FALSE(Loaded(path)) << "construction loads nothing";
  ASSERT_TRUE(library.Acquire());
  EXPECT_EQ(1, library.user_count());
  ASSERT_TRUE(Loaded(path));
  HMODULE module = GetModuleHandleA(path.c_str());
  const void* bound[15] = {
      reinterpret_cast<void*>(library.zipOpen_),
      reinterpret_cast<void*>(library.zipClose_),
      reinterpret_cast<void*>(library.zipOpenNewFileInZip_),
      reinterpret_cast<void*>(library.zipWriteInFileInZip_),
      reinterpret_cast<void*>(library.zipCloseFileInZip_),
      reinterpret_cast<void*>(library.unzOpen_),
      reinterpret_cast<void*>(library.unzGetGlobalInfo_),
      reinterpret_cast<void*>(library.unzGoToFirstFile_),
      reinterpret_cast<void*>(library.unzGoToNextFile_),
      reinterpret_cast<void*>(library.unzLocateFile_),
      reinterpret_cast<void*>(library.unzOpenCurrentFile_),
      reinterpret_cast<void*>(library.unzGetCurrentFileInfo_),
      reinterpret_cast<void*>(library.unzReadCurrentFile_),
      reinterpret_cast<void*>(library.unzCloseCurrentFile_),
      reinterpret_cast<void*>(library.unzClose_)};
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, kEntryNames[i])), bound[i])
        << kEntryNames[i];
  }
  library.Release();
  EXPECT_FALSE(Loaded(path));
}

TEST(ZipLibrary, TwoUsersKeepItLoadedUntilTheSecondRelease) {
  std::string path = Fixture("zlibc.dll");
  ZipLibrary library(path.c_str());
  ASSERT_TRUE(library.Acquire());
  ASSERT_TRUE(library.Acquire());
  EXPECT_EQ(2, library.user_count());
  library.Release();
  EXPECT_EQ(1, library.user_count());
  EXPECT_TRUE(library.bound());
  EXPECT_TRUE(Loaded(path));
  library.Release();
  EXPECT_EQ(0, library.user_count());
  EXPECT_FALSE(library.bound());
  EXPECT_FALSE(Loaded(path));
  // Loaded again by the next first user.
  ASSERT_TRUE(library.Acquire());
  EXPECT_TRUE(Loaded(path));
  library.Release();
}

TEST(ZipLibrary, DestructionFreesTheLibraryWhateverTheCount) {
  std::string path = Fixture("zlibc.dll");
  {
    ZipLibrary library(path.c_str());
    ASSERT_TRUE(library.Acquire());
    ASSERT_TRUE(library.Acquire());
    ASSERT_TRUE(Loaded(path));
  }
  EXPECT_FALSE(Loaded(path));
}

TEST(ZipLibrary, LibraryWithoutZipOpenNewFileInZipDoesNotBind) {
  std::string path = Fixture("zlibc_lacking.dll");
  // The test library has every other entry point, the readers included.
  HMODULE probe = LoadLibraryA(path.c_str());
  ASSERT_NE(nullptr, probe);
  for (const char* name : kEntryNames) {
    bool lacking = std::string(name) == "zipOpenNewFileInZip";
    EXPECT_EQ(lacking, GetProcAddress(probe, name) == nullptr) << name;
  }
  FreeLibrary(probe);
  ASSERT_FALSE(Loaded(path));

  ZipLibrary library(path.c_str());
  EXPECT_FALSE(library.Acquire());
  EXPECT_EQ(0, library.user_count());
  EXPECT_FALSE(library.bound());
  EXPECT_FALSE(Loaded(path)) << "a failed binding leaves the library loaded";
  // A later Acquire tries the whole binding again, with the same outcome.
  EXPECT_FALSE(library.Acquire());
  EXPECT_FALSE(Loaded(path));
}

TEST(ZipLibrary, MissingFileDoesNotBind) {
  std::string path = Fixture("no-such-library.dll");
  ZipLibrary library(path.c_str());
  EXPECT_FALSE(library.Acquire());
  EXPECT_EQ(0, library.user_count());
  library.Release();  // no user: nothing happens
  EXPECT_EQ(0, library.user_count());
}

}  // namespace
