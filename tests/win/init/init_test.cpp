// Start-up through the wait dialog: each of the six failures with its fixed
// English message and result 2, and (in child processes that carry a real
// appended payload) the successful start-up with the close request to a
// running client.
#include <gtest/gtest.h>

#include <memory>

#include "common/sha256.h"
#include "payload/library_block.h"
#include "payload/marker.h"
#include "payload/zip_library.h"
#include "tests/win/init/init_helpers.h"
#include "tests/win/payload/payload_helpers.h"

namespace {

using init_test::DialogRun;
using init_test::RunInitDialog;
using payload_test::FindAll;
using payload_test::Fixture;
using payload_test::OwnProgramPath;
using payload_test::ScopedEnvironment;
using testing_support::FileExists;
using testing_support::FolderExists;
using testing_support::ReadWholeFile;
using testing_support::ScopedTempDir;
using testing_support::WriteWholeFile;

const char kTempMessage[] =
    "TEMP path invalid or inaccesible!\nPlease check your TEMP environment variable.";
const char kUncompressMessage[] = "Failed to uncompress initialization files";
const char kLocateMessage[] = "Setup could not LOCATE the required data files";
const char kAccessMessage[] = "Setup could not ACCESS the required data files";

using testing_support::FolderContents;

void ExpectFailure(const DialogRun& run, const char* message) {
  EXPECT_EQ(2, run.result);
  ASSERT_EQ(1u, run.boxes.size());
  EXPECT_EQ(message, run.boxes[0].text);
  EXPECT_EQ("Setup", run.boxes[0].caption);
}

// Each test gets its own temporary folder through TMP and TEMP, and the
// program's payload marker back as built (all zeros: no payload).
class InitTest : public ::testing::Test {
 protected:
  InitTest() : env_({{"TMP", temp_.path()}, {"TEMP", temp_.path()}}) {
    memcpy(saved_marker_, g_payload_marker, sizeof saved_marker_);
  }
  ~InitTest() override { memcpy(g_payload_marker, saved_marker_, sizeof saved_marker_); }

  ScopedTempDir temp_;
  ScopedEnvironment env_;
  char saved_marker_[kMarkerLength + 1];
};

TEST_F(InitTest, WaitDialogIsTemplateTwoWithTheLargeFont) {
  ScopedEnvironment missing({{"TMP", temp_.Join("missing")}});
  SetupApp app(GetModuleHandleA(nullptr), "");
  DialogRun run = RunInitDialog(app);
  ExpectFailure(run, kTempMessage);
  const init_test::WaitDialogSnapshot& s = run.snapshot;
  ASSERT_TRUE(s.seen) << "the message box is owned by the wait dialog";
  EXPECT_EQ(LONG(WS_POPUP | WS_CAPTION), s.style & (WS_POPUP | WS_CAPTION | WS_CHILD));
  EXPECT_EQ(0, s.style & WS_SYSMENU) << "no close box";
  EXPECT_NE(0, s.ex_style & WS_EX_DLGMODALFRAME);
  EXPECT_EQ("", s.caption);
  EXPECT_EQ("Please wait..", s.headline);
  EXPECT_EQ("Initializing", s.step);
  EXPECT_EQ(app.large_font, s.headline_font);
  EXPECT_EQ(LONG(SS_ICON), s.icon_style & SS_TYPEMASK);
  EXPECT_TRUE(s.icon_set);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.expected[i].left, s.controls[i].left) << "control " << 101 + i;
    EXPECT_EQ(s.expected[i].top, s.controls[i].top) << "control " << 101 + i;
    EXPECT_EQ(s.expected[i].right, s.controls[i].right) << "control " << 101 + i;
    EXPECT_EQ(s.expected[i].bottom, s.controls[i].bottom) << "control " << 101 + i;
  }
  EXPECT_EQ(s.expected_client.right, s.client.right);
  EXPECT_EQ(s.expected_client.bottom, s.client.bottom);
}

TEST_F(InitTest, UnusableTemporaryFolderGivesTheTempMessage) {
  std::string file = temp_.Join("a-file");
  ASSERT_TRUE(WriteWholeFile(file, "not a folder"));
  // Made read-only by the build (Wine takes the attribute from the folder's
  // permissions; this process could still write into it).
  std::string read_only = Fixture("read-only-temp");
  for (const std::string& name : FolderContents(read_only)) {
    DeleteFileA((read_only + "\\" + name).c_str());
  }
  ASSERT_NE(0u, GetFileAttributesA(read_only.c_str()) & FILE_ATTRIBUTE_READONLY);
  for (const std::string& folder : {temp_.Join("missing"), file, read_only}) {
    SCOPED_TRACE(folder);
    ScopedEnvironment tmp({{"TMP", folder}});
    SetupApp app(GetModuleHandleA(nullptr), "");
    ExpectFailure(RunInitDialog(app), kTempMessage);
    EXPECT_EQ(nullptr, app.zip_library);
  }
  EXPECT_TRUE(FolderContents(read_only).empty()) << "nothing is written";
  EXPECT_FALSE(FolderExists(temp_.Join("missing")));
}

TEST_F(InitTest, TempReferencesAreExpandedAndTheLibraryBound) {
  // TMP written with a reference; GetTempPathA adds a trailing backslash.
  ScopedTempDir base;
  std::string folder = base.Join("expanded temp");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  ScopedEnvironment tmp({{"ZT_TEMP_LEAF", "expanded temp"}, {"TMP", base.path() + "\\%ZT_TEMP_LEAF%"}});
  std::string library;
  {
    SetupApp app(GetModuleHandleA(nullptr), "");
    // The marker as built names no payload: start-up stops at the copy.
    ExpectFailure(RunInitDialog(app), kLocateMessage);
    EXPECT_EQ(folder, app.temp_folder);
    library = folder + "\\zlibc.dll";
    EXPECT_EQ(library, app.zip_library_path);
    EXPECT_NE(nullptr, app.shell_malloc);
    EXPECT_STREQ("Lang.en", app.language_section);
    EXPECT_STREQ("Setup", app.caption);
    ASSERT_NE(nullptr, app.zip_library);
    EXPECT_TRUE(app.zip_library->bound());
    EXPECT_EQ(1, app.zip_library->user_count());
    EXPECT_NE(nullptr, GetModuleHandleA(library.c_str()));
    EXPECT_STREQ("", app.payload_copy_path);
    EXPECT_EQ(std::vector<std::string>{"zlibc.dll"}, FolderContents(folder))
        << "no scratch file and no payload copy";
  }
  EXPECT_EQ(nullptr, GetModuleHandleA(library.c_str())) << "freed at destruction";
  EXPECT_TRUE(FileExists(library)) << "the library stays in the temporary folder";
}

// Position of a literal byte of the COMPRESS data at or after |from|: the
// data are groups of a flag byte and eight items, a set bit meaning a
// literal byte, a clear bit a two-byte back reference.
size_t FindLiteral(const BYTE* block, size_t length, size_t from) {
  size_t at = 14;
  while (at < length) {
    BYTE flags = block[at++];
    for (int bit = 0; bit < 8 && at < length; ++bit) {
      if (flags & (1 << bit)) {
        if (at >= from) return at;
        at += 1;
      } else {
        at += 2;
      }
    }
  }
  return 0;
}

TEST_F(InitTest, LibraryOtherThanTheBuiltOneIsNeverLoaded) {
  BYTE* block = g_zip_library_block + 4;
  size_t literal = FindLiteral(block, g_zip_library_block_length, g_zip_library_block_length / 2);
  ASSERT_NE(0u, literal);
  BYTE saved_word[4];
  memcpy(saved_word, g_zip_library_block, 4);
  std::string library = temp_.Join("zlibc.dll");
  for (int change = 0; change < 2; ++change) {
    SCOPED_TRACE(change == 0 ? "one byte of the library altered" : "length word too large");
    if (change == 0) {
      block[literal] ^= 0x01;  // same size, different content
    } else {
      DWORD too_long = g_zip_library_block_length + 1;
      memcpy(g_zip_library_block, &too_long, 4);
    }
    {
      SetupApp app(GetModuleHandleA(nullptr), "");
      ExpectFailure(RunInitDialog(app), kUncompressMessage);
      EXPECT_EQ(nullptr, app.zip_library);
      EXPECT_EQ(nullptr, GetModuleHandleA(library.c_str()));
      EXPECT_FALSE(FileExists(library + ".tmp"));
    }
    if (change == 0) {
      block[literal] ^= 0x01;
      // The altered library was expanded, but was refused before loading.
      std::string expanded = ReadWholeFile(library);
      std::string built = ReadWholeFile(Fixture("zlibc.dll"));
      ASSERT_EQ(built.size(), expanded.size());
      EXPECT_FALSE(expanded == built);
    } else {
      memcpy(g_zip_library_block, saved_word, 4);
    }
  }
}

TEST_F(InitTest, PayloadThatIsNoArchiveGivesTheAccessMessage) {
  WriteMarkerDigits(g_payload_marker, 0x200, 0x1000);  // some of this program's code
  std::string copy;
  {
    SetupApp app(GetModuleHandleA(nullptr), "");
    ExpectFailure(RunInitDialog(app), kAccessMessage);
    copy = app.payload_copy_path;
    EXPECT_EQ(temp_.Join("zmclient0.zip"), copy);
    EXPECT_TRUE(FileExists(copy));
    EXPECT_EQ(nullptr, app.payload);
    EXPECT_EQ(1, app.zip_library->user_count());
  }
  EXPECT_FALSE(FileExists(copy)) << "the payload copy is deleted at exit";
}

TEST_F(InitTest, AllThreeCopyNamesHeldGivesTheLocateMessage) {
  WriteMarkerDigits(g_payload_marker, 0x200, 0x1000);
  std::vector<HANDLE> held;
  for (int n = 0; n < 3; ++n) {
    std::string name = temp_.Join("zmclient" + std::to_string(n) + ".zip");
    HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD written;
    WriteFile(h, "theirs", 6, &written, nullptr);
    held.push_back(h);
  }
  {
    SetupApp app(GetModuleHandleA(nullptr), "");
    ExpectFailure(RunInitDialog(app), kLocateMessage);
  }
  for (HANDLE h : held) CloseHandle(h);
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ("theirs", ReadWholeFile(temp_.Join("zmclient" + std::to_string(n) + ".zip")));
  }
}

// --- child processes: a copy of this program with a payload appended ---------

// Writes a copy of this program to |path| with |archive| appended and the
// marker digits set in the file; with |lacking_library|, the embedded block
// and digest are those of the test library without zipOpenNewFileInZip.
void MakeInstaller(const std::string& path, const std::string& archive, bool lacking_library) {
  std::string image = ReadWholeFile(OwnProgramPath());
  ASSERT_FALSE(image.empty());
  std::vector<size_t> markers = FindAll(image, std::string(g_payload_marker, kMarkerLength));
  ASSERT_EQ(1u, markers.size()) << "exactly one marker in the program";
  if (lacking_library) {
    std::string block = ReadWholeFile(Fixture("zlibc_lacking.dll_"));
    std::string dll = ReadWholeFile(Fixture("zlibc_lacking.dll"));
    ASSERT_FALSE(dll.empty());
    ASSERT_LE(block.size(), g_zip_library_block_length) << "fits where the built block is";
    std::vector<size_t> blocks =
        FindAll(image, std::string(reinterpret_cast<char*>(g_zip_library_block), 64));
    std::vector<size_t> digests =
        FindAll(image, std::string(reinterpret_cast<const char*>(g_zip_library_sha256), 32));
    ASSERT_EQ(1u, blocks.size());
    ASSERT_EQ(1u, digests.size());
    DWORD length = static_cast<DWORD>(block.size());
    image.replace(blocks[0], 4, reinterpret_cast<const char*>(&length), 4);
    image.replace(blocks[0] + 4, block.size(), block);
    uint8_t digest[zt::kSha256Size];
    zt::Sha256Digest(dll.data(), dll.size(), digest);
    image.replace(digests[0], 32, reinterpret_cast<const char*>(digest), 32);
  }
  uint32_t offset = static_cast<uint32_t>(image.size());
  WriteMarkerDigits(&image[markers[0]], offset, static_cast<uint32_t>(archive.size()));
  image += archive;
  ASSERT_TRUE(WriteWholeFile(path, image));
}

// Per-program Wine setting: the child reports Windows XP (platform 2, 5.1).
class ScopedWindowsXp {
 public:
  explicit ScopedWindowsXp(const std::string& program)
      : key_("Software\\Wine\\AppDefaults\\" + program) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) == ERROR_SUCCESS) {
      RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>("winxp"), 6);
      RegCloseKey(key);
    }
  }
  ~ScopedWindowsXp() { RegDeleteKeyA(HKEY_CURRENT_USER, key_.c_str()); }

 private:
  std::string key_;
};

struct ChildRun {
  DWORD exit_code;
  std::vector<std::string> temp_contents;  // after the child ended
  std::vector<std::string> dir_contents;   // the folder of the program and of temp
};

// |cut_bytes|: the installer file loses that many bytes at its end, as a
// download cut short does (the marker still names the whole payload).
ChildRun RunInstallerChild(const std::string& payload, bool lacking_library,
                           const std::string& filter, bool windows_xp = false,
                           size_t cut_bytes = 0) {
  ChildRun run = {~0u, {}, {}};
  ScopedTempDir dir;
  std::string temp = dir.Join("temp");
  CreateDirectoryA(temp.c_str(), nullptr);
  char name[64];
  snprintf(name, sizeof name, "zt-installer-%lu-%lu.exe", GetCurrentProcessId(), GetTickCount());
  std::string program = dir.Join(name);
  MakeInstaller(program, ReadWholeFile(Fixture(payload)), lacking_library);
  if (::testing::Test::HasFatalFailure()) return run;
  if (cut_bytes > 0) {
    std::string whole = ReadWholeFile(program);
    if (!WriteWholeFile(program, whole.substr(0, whole.size() - cut_bytes))) return run;
  }
  std::unique_ptr<ScopedWindowsXp> xp;
  if (windows_xp) xp.reset(new ScopedWindowsXp(name));
  ScopedEnvironment env({{"TMP", temp}, {"TEMP", temp}, {"ZT_EXPECT_WINXP", windows_xp ? "1" : "0"}});
  run.exit_code = payload_test::RunChild(program, filter);
  run.temp_contents = FolderContents(temp);
  run.dir_contents = FolderContents(dir.path());
  return run;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names) {
    if (n == name) return true;
  }
  return false;
}

TEST(InitProgram, StartsFromItsAppendedPayloadAndAsksTheClientToClose) {
  ChildRun run = RunInstallerChild("init_ok.zip", false,
                                   "DISABLED_InitChild.Succeeds*:DISABLED_InitChild.Client*",
                                   true);
  EXPECT_EQ(0u, run.exit_code);
  EXPECT_FALSE(Contains(run.temp_contents, "zmclient0.zip")) << "payload copy deleted at exit";
  for (const char* kept : {"zlibc.dll", "about.bmp", "setup.ini"}) {
    EXPECT_TRUE(Contains(run.temp_contents, kept)) << kept;
  }
}

TEST(InitProgram, MissingSettingsTakeTheirDefaults) {
  ChildRun run = RunInstallerChild("init_defaults.zip", false, "DISABLED_InitChild.Defaults*");
  EXPECT_EQ(0u, run.exit_code);
  EXPECT_FALSE(Contains(run.temp_contents, "zmclient0.zip"));
}

TEST(InitProgram, PayloadWithoutAboutOrSetupIniGivesTheReadMessage) {
  for (const char* payload : {"init_no_about.zip", "init_no_ini.zip"}) {
    SCOPED_TRACE(payload);
    ChildRun run = RunInstallerChild(payload, false, "DISABLED_InitChild.ReadFails");
    EXPECT_EQ(0u, run.exit_code);
    EXPECT_FALSE(Contains(run.temp_contents, "zmclient0.zip")) << "payload copy deleted at exit";
  }
}

// A damaged installer file ends at start-up, before the wizard could install
// anything: a member other than about.bmp and setup.ini (which start-up
// extracts anyway) damaged in its data or its directory entry gives the READ
// message, and an installer file cut short the LOCATE message. The child
// leaves nothing beside its program but the temporary folder, and in it no
// extracted member.
TEST(InitProgram, DamagedPayloadEndsStartUpBeforeAnyInstallation) {
  struct Case {
    const char* payload;
    size_t cut_bytes;
    const char* child;
  } const cases[] = {
      {"init_damaged_deflated.zip", 0, "DISABLED_InitChild.DamagedPayloadGivesTheReadMessage"},
      {"init_damaged_stored.zip", 0, "DISABLED_InitChild.DamagedPayloadGivesTheReadMessage"},
      {"init_damaged_size.zip", 0, "DISABLED_InitChild.DamagedPayloadGivesTheReadMessage"},
      {"init_damaged_offset.zip", 0, "DISABLED_InitChild.DamagedPayloadGivesTheReadMessage"},
      {"init_ok.zip", 100, "DISABLED_InitChild.CutInstallerGivesTheLocateMessage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.payload) + " cut by " + std::to_string(c.cut_bytes));
    ChildRun run = RunInstallerChild(c.payload, false, c.child, false, c.cut_bytes);
    EXPECT_EQ(0u, run.exit_code);
    ASSERT_EQ(2u, run.dir_contents.size());
    EXPECT_TRUE(Contains(run.dir_contents, "temp"));
    for (const char* member : {"about.bmp", "setup.ini", "zmclient0.zip", "good.txt",
                               "big.bin", "flipped.bin", "stored.bin"}) {
      EXPECT_FALSE(Contains(run.temp_contents, member)) << member;
    }
  }
}

TEST(InitProgram, LibraryWithoutAnExportGivesTheEngineMessage) {
  ChildRun run = RunInstallerChild("init_ok.zip", true, "DISABLED_InitChild.EngineFails");
  EXPECT_EQ(0u, run.exit_code);
  EXPECT_TRUE(Contains(run.temp_contents, "zlibc.dll"));
  EXPECT_FALSE(Contains(run.temp_contents, "zmclient0.zip"));
}

}  // namespace
