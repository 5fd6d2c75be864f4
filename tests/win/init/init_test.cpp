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
#include "tests/win/support/host_shell.h"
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
  std::string library, work;
  {
    SetupApp app(GetModuleHandleA(nullptr), "");
    // The marker as built names no payload: start-up stops at the copy.
    ExpectFailure(RunInitDialog(app), kLocateMessage);
    EXPECT_EQ(folder, app.temp_folder);
    work = app.work_folder;
    EXPECT_EQ(folder + "\\zmt", work.substr(0, folder.size() + 4));
    library = work + "\\zlibc.dll";
    EXPECT_EQ(library, app.zip_library_path);
    EXPECT_NE(nullptr, app.shell_malloc);
    EXPECT_STREQ("Lang.en", app.language_section);
    EXPECT_STREQ("Setup", app.caption);
    ASSERT_NE(nullptr, app.zip_library);
    EXPECT_TRUE(app.zip_library->bound());
    EXPECT_EQ(1, app.zip_library->user_count());
    EXPECT_NE(nullptr, GetModuleHandleA(library.c_str()));
    EXPECT_STREQ("", app.payload_copy_path);
    EXPECT_EQ(std::vector<std::string>{work.substr(folder.size() + 1)}, FolderContents(folder));
    EXPECT_EQ(std::vector<std::string>{"zlibc.dll"}, FolderContents(work))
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
  std::string library;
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
      library = std::string(app.work_folder) + "\\zlibc.dll";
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
    EXPECT_EQ(std::string(app.work_folder) + "\\zmclient0.zip", copy);
    EXPECT_TRUE(FileExists(copy));
    EXPECT_EQ(nullptr, app.payload);
    EXPECT_EQ(1, app.zip_library->user_count());
  }
  EXPECT_FALSE(FileExists(copy)) << "the payload copy is deleted at exit";
}

// Names that the user's programs put into the temporary folder beforehand
// (the files of an earlier run, plain files, hard links and host symbolic
// links to files of their choosing, links that lead nowhere, held files) are
// never written through, never deleted and never used.
TEST_F(InitTest, NamesPlantedInTheTemporaryFolderAreNeverWrittenThrough) {
  WriteMarkerDigits(g_payload_marker, 0x200, 0x1000);  // some of this program's code
  ScopedTempDir elsewhere;
  const std::string precious = elsewhere.Join("precious");
  ASSERT_TRUE(WriteWholeFile(precious, "precious"));
  struct Planted {
    const char* name;
    enum Kind { kPlain, kHardLink, kSymlink, kDangling, kHeld } kind;
  } planted[] = {
      {"zlibc.dll", Planted::kHardLink},    {"zlibc.dll.tmp", Planted::kSymlink},
      {"zmclient0.zip", Planted::kSymlink}, {"zmclient1.zip", Planted::kHardLink},
      {"zmclient2.zip", Planted::kHeld},    {"setup.ini", Planted::kPlain},
      {"about.bmp", Planted::kDangling},
  };
  std::vector<HANDLE> held;
  const std::string unix_precious = testing_support::UnixPath(precious);
  ASSERT_FALSE(unix_precious.empty());
  for (const Planted& p : planted) {
    std::string path = temp_.Join(p.name);
    switch (p.kind) {
      case Planted::kPlain:
        ASSERT_TRUE(WriteWholeFile(path, "theirs"));
        break;
      case Planted::kHardLink:
        ASSERT_TRUE(CreateHardLinkA(path.c_str(), precious.c_str(), nullptr)) << p.name;
        break;
      case Planted::kSymlink:
        ASSERT_TRUE(testing_support::MakeHostSymlink(unix_precious, path)) << p.name;
        break;
      case Planted::kDangling:
        ASSERT_TRUE(testing_support::MakeHostSymlink(
            testing_support::UnixPath(elsewhere.path()) + "/created", path));
        break;
      case Planted::kHeld: {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        DWORD written;
        WriteFile(h, "theirs", 6, &written, nullptr);
        held.push_back(h);
        break;
      }
    }
  }
  std::string work;
  {
    SetupApp app(GetModuleHandleA(nullptr), "");
    // The copy is made and held; the range is no archive.
    ExpectFailure(RunInitDialog(app), kAccessMessage);
    work = app.work_folder;
    EXPECT_EQ(temp_.path() + "\\zmt", work.substr(0, temp_.path().size() + 4));
    EXPECT_EQ(work + "\\zmclient0.zip", app.payload_copy_path);
    ASSERT_NE(nullptr, app.zip_library);
    EXPECT_TRUE(app.zip_library->bound());
    EXPECT_TRUE(ReadWholeFile(app.zip_library_path) == ReadWholeFile(Fixture("zlibc.dll")));
  }
  for (HANDLE h : held) CloseHandle(h);
  EXPECT_EQ("precious", ReadWholeFile(precious)) << "nothing written through a link";
  EXPECT_FALSE(FileExists(elsewhere.Join("created"))) << "nothing created through a link";
  for (const Planted& p : planted) {
    SCOPED_TRACE(p.name);
    // Links are looked at on the host (Wine lists no link that leads nowhere).
    if (p.kind == Planted::kSymlink || p.kind == Planted::kDangling) {
      std::string unix_name = testing_support::UnixPath(temp_.Join(p.name));
      EXPECT_EQ(0, testing_support::RunHostShell("test -L '" + unix_name + "'")) << "still a link";
    } else {
      EXPECT_TRUE(FileExists(temp_.Join(p.name))) << "not deleted";
    }
    if (p.kind == Planted::kDangling) continue;
    bool theirs = p.kind == Planted::kPlain || p.kind == Planted::kHeld;
    EXPECT_EQ(theirs ? "theirs" : "precious", ReadWholeFile(temp_.Join(p.name)));
  }
  EXPECT_EQ(std::vector<std::string>{"zlibc.dll"}, FolderContents(work));
}

// A deep temporary folder: every path of the run still fits the 260-byte
// texts, though it is far longer than the 128 bytes of path that the LZ
// functions' OpenFile would keep.
TEST_F(InitTest, DeepTemporaryFolderStillExpandsTheLibrary) {
  // "\zmt00000\zmclient0.zip" is the longest name below it: 23 characters.
  for (size_t length : {size_t(130), size_t(200), size_t(259 - 23)}) {
    SCOPED_TRACE(length);
    std::string deep = temp_.path();
    while (deep.size() < length) {
      // Levels of 40 characters, the last one of what remains (at least 1).
      size_t remaining = length - deep.size();
      deep += "\\" + std::string(remaining > 42 ? 40 : remaining - 1, 'd');
      ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr) ||
                  GetLastError() == ERROR_ALREADY_EXISTS) << deep;
    }
    ASSERT_EQ(length, deep.size());
    ScopedEnvironment tmp({{"TMP", deep}});
    WriteMarkerDigits(g_payload_marker, 0x200, 0x1000);
    SetupApp app(GetModuleHandleA(nullptr), "");
    ExpectFailure(RunInitDialog(app), kAccessMessage);
    EXPECT_EQ(deep, app.temp_folder);
    ASSERT_NE(nullptr, app.zip_library);
    EXPECT_TRUE(app.zip_library->bound());
    EXPECT_EQ(length + 23, std::string(app.payload_copy_path).size());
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

// Per-program Wine setting: the child reports another Windows version
// ("winxp": platform 2, 5.1; "win98": platform 1, 4.10).
class ScopedWindowsVersion {
 public:
  ScopedWindowsVersion(const std::string& program, const char* version)
      : key_("Software\\Wine\\AppDefaults\\" + program) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) == ERROR_SUCCESS) {
      RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                     static_cast<DWORD>(strlen(version) + 1));
      RegCloseKey(key);
    }
  }
  ~ScopedWindowsVersion() { RegDeleteKeyA(HKEY_CURRENT_USER, key_.c_str()); }

 private:
  std::string key_;
};

struct ChildRun {
  DWORD exit_code;
  int tests_run;                           // by the child's XML report
  std::vector<std::string> temp_contents;  // after the child ended
  std::vector<std::string> dir_contents;   // the folder of the program and of temp
  // Contents of each working folder in it, one per start-up of the child.
  std::vector<std::vector<std::string>> work_folders;
};

// Runs |filter| in a packed copy of this program with TMP and TEMP set to a
// folder of its own; |during| runs on a thread of this process (another
// program of the user) for as long as the child runs. |cut_bytes|: the
// installer file loses that many bytes at its end, as a download cut short
// does (the marker still names the whole payload).
ChildRun RunInstallerChild(const std::string& payload, bool lacking_library,
                           const std::string& filter, const char* windows_version = nullptr,
                           void (*during)(const std::string& temp, volatile LONG* stop) = nullptr,
                           size_t cut_bytes = 0) {
  ChildRun run = {~0u, -1, {}, {}, {}};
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
  std::unique_ptr<ScopedWindowsVersion> version;
  if (windows_version != nullptr) version.reset(new ScopedWindowsVersion(name, windows_version));
  bool windows_xp = windows_version != nullptr && strcmp(windows_version, "winxp") == 0;
  ScopedEnvironment env({{"TMP", temp}, {"TEMP", temp}, {"ZT_EXPECT_WINXP", windows_xp ? "1" : "0"}});
  struct Racer {
    void (*body)(const std::string&, volatile LONG*);
    std::string temp;
    volatile LONG stop;
    static DWORD WINAPI Run(void* context) {
      Racer* self = static_cast<Racer*>(context);
      self->body(self->temp, &self->stop);
      return 0;
    }
  } racer = {during, temp, 0};
  HANDLE thread = during != nullptr ? CreateThread(nullptr, 0, Racer::Run, &racer, 0, nullptr)
                                    : nullptr;
  payload_test::ChildResult child = payload_test::RunChild(program, filter);
  if (thread != nullptr) {
    InterlockedExchange(&racer.stop, 1);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  run.exit_code = child.exit_code;
  run.tests_run = child.tests_run;
  run.temp_contents = FolderContents(temp);
  run.dir_contents = FolderContents(dir.path());
  for (const std::string& name : run.temp_contents) {
    run.work_folders.push_back(FolderContents(temp + "\\" + name));
  }
  return run;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names) {
    if (n == name) return true;
  }
  return false;
}

// The temporary folder holds nothing but |count| working folders, one for
// each start-up, each with the library and without the payload copy (deleted
// at exit); |kept| also with about.bmp and setup.ini.
void ExpectWorkFolders(const ChildRun& run, size_t count, bool kept) {
  ASSERT_EQ(count, run.temp_contents.size());
  for (size_t i = 0; i < count; ++i) {
    const std::string& name = run.temp_contents[i];
    EXPECT_EQ(0u, name.find("zmt")) << name;
    EXPECT_EQ(8u, name.size()) << name;
    const std::vector<std::string>& files = run.work_folders[i];
    EXPECT_FALSE(Contains(files, "zmclient0.zip")) << name << ": payload copy deleted at exit";
    EXPECT_TRUE(Contains(files, "zlibc.dll")) << name;
    if (kept) {
      EXPECT_TRUE(Contains(files, "about.bmp")) << name;
      EXPECT_TRUE(Contains(files, "setup.ini")) << name;
    }
  }
}

TEST(InitProgram, StartsFromItsAppendedPayloadAndAsksTheClientToClose) {
  ChildRun run = RunInstallerChild("init_ok.zip", false,
                                   "DISABLED_InitChild.Succeeds*:DISABLED_InitChild.Client*",
                                   "winxp");
  EXPECT_EQ(0u, run.exit_code);
  EXPECT_EQ(2, run.tests_run);
  // One start-up in the first case, three in the second.
  ExpectWorkFolders(run, 4, true);
}

TEST(InitProgram, MissingSettingsTakeTheirDefaults) {
  ChildRun run = RunInstallerChild("init_defaults.zip", false, "DISABLED_InitChild.Defaults*");
  EXPECT_EQ(0u, run.exit_code);
  EXPECT_EQ(1, run.tests_run);
  ExpectWorkFolders(run, 1, true);
}

TEST(InitProgram, PayloadWithoutAboutOrSetupIniGivesTheReadMessage) {
  for (const char* payload : {"init_no_about.zip", "init_no_ini.zip"}) {
    SCOPED_TRACE(payload);
    ChildRun run = RunInstallerChild(payload, false, "DISABLED_InitChild.ReadFails");
    EXPECT_EQ(0u, run.exit_code);
    EXPECT_EQ(1, run.tests_run);
    ExpectWorkFolders(run, 1, false);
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
    ChildRun run = RunInstallerChild(c.payload, false, c.child, nullptr, nullptr, c.cut_bytes);
    EXPECT_EQ(0u, run.exit_code);
    EXPECT_EQ(1, run.tests_run);
    ASSERT_EQ(2u, run.dir_contents.size());
    EXPECT_TRUE(Contains(run.dir_contents, "temp"));
    for (const char* member : {"about.bmp", "setup.ini", "zmclient0.zip", "good.txt",
                               "big.bin", "flipped.bin", "stored.bin"}) {
      EXPECT_FALSE(Contains(run.temp_contents, member)) << member;
      for (const std::vector<std::string>& files : run.work_folders) {
        EXPECT_FALSE(Contains(files, member)) << member;
      }
    }
  }
}

TEST(InitProgram, LibraryWithoutAnExportGivesTheEngineMessage) {
  ChildRun run = RunInstallerChild("init_ok.zip", true, "DISABLED_InitChild.EngineFails");
  EXPECT_EQ(0u, run.exit_code);
  EXPECT_EQ(1, run.tests_run);
  ExpectWorkFolders(run, 1, false);
}

// The Windows 95 family opens no folder as a file: the working folder is
// made there without being held, and start-up goes on as elsewhere.
TEST(InitProgram, StartsOnTheWindows95Family) {
  ChildRun run = RunInstallerChild("init_ok.zip", false, "DISABLED_InitChild.Windows95*", "win98");
  EXPECT_EQ(0u, run.exit_code);
  EXPECT_EQ(1, run.tests_run);
  ExpectWorkFolders(run, 1, true);
}

// Another program of the user races the installer: it watches the temporary
// folder for the working folder and keeps moving files of its own over the
// names the installer writes there (MoveFileEx with replacement), and keeps
// trying to open them for writing. The installer either starts with its own
// files only or stops with one of its messages; it never uses theirs.
void ReplaceTheInstallersFiles(const std::string& temp, volatile LONG* stop) {
  std::string theirs_dll = ReadWholeFile(Fixture("zlibc_lacking.dll"));
  const char* const names[] = {"zlibc.dll", "zmclient0.zip", "about.bmp", "setup.ini",
                               "zlibc.dll.tmp"};
  const std::string theirs_ini = "[Setup]\r\nApp=Theirs\r\n";
  int made = 0;
  while (*stop == 0) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((temp + "\\zmt*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
      Sleep(0);
      continue;
    }
    std::string folder = temp + "\\" + found.cFileName;
    FindClose(search);
    for (const char* name : names) {
      std::string source = temp + "\\theirs" + std::to_string(++made);
      WriteWholeFile(source, strcmp(name, "setup.ini") == 0 ? theirs_ini : theirs_dll);
      std::string target = folder + "\\" + name;
      if (!MoveFileExA(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(source.c_str());
      }
      HANDLE writer = CreateFileA(target.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
      if (writer != INVALID_HANDLE_VALUE) {
        DWORD written;
        WriteFile(writer, "theirs", 6, &written, nullptr);
        CloseHandle(writer);
      }
    }
  }
}

TEST(InitProgram, RacingProgramNeverGetsItsFilesUsed) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ChildRun run = RunInstallerChild("init_ok.zip", false, "DISABLED_InitChild.Raced", nullptr,
                                     ReplaceTheInstallersFiles);
    EXPECT_EQ(0u, run.exit_code);
    EXPECT_EQ(1, run.tests_run);
  }
}

}  // namespace
