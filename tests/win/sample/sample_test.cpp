// The sample payload folder as the installer and the client meet it: its 44
// members, setup.ini read through the profile functions in code page 1252,
// pictures Windows loads, and the stand-in programs started and driven the
// way the installer and the other tests drive them.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "install/section_walk.h"
#include "tests/win/support/test_support.h"

namespace {

using testing_support::FileExists;
using testing_support::ReadWholeFile;
using testing_support::ScopedTempDir;

constexpr UINT kMsgClientClose = WM_APP + 100;

std::string PayloadFolder() {
  std::string path = "Z:" ZEMTAR_SAMPLE_PAYLOAD_DIR_UNIX_PATH;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string Member(const std::string& name) { return PayloadFolder() + "\\" + name; }

const char* const kMembers[] = {
    "about.bmp", "setup.ini", "zemtar.exe", "zmtremov.exe", "zmttpl.dll", "zmtpost.exe",
    "zmthook.dll", "country.txt", "language.txt",
    "de_setup.txt", "de_table.txt", "en_setup.txt", "en_table.txt", "es_setup.txt",
    "es_table.txt", "fr_setup.txt", "fr_table.txt", "nl_setup.txt", "nl_table.txt",
    "pl_setup.txt", "pl_table.txt", "pt_setup.txt", "pt_table.txt", "ru_setup.txt",
    "ru_table.txt", "se_setup.txt", "se_table.txt",
    "bicho_default.bmp", "bicho_default.seq", "bicho_zemtar.bmp", "bicho_zemtar.seq",
    "icons2.bmp", "logo.bmp",
    "connect.wav", "error.wav", "msg_hi.wav", "msg_lo.wav", "notice.wav", "online.wav",
    "remind.wav", "tracker.wav",
    "app_old.ini", "app_sys.ini", "app_readme.txt"};

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = data.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return names;
}

TEST(SamplePayload, HoldsExactlyTheFortyFourMembers) {
  std::vector<std::string> found = FolderEntries(PayloadFolder());
  std::vector<std::string> expected(std::begin(kMembers), std::end(kMembers));
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, found);
}

// The programs are built for the machine of this build, as PE images.
TEST(SamplePayload, ProgramsAreImagesOfThisMachine) {
  for (const char* name : {"zemtar.exe", "zmtremov.exe", "zmttpl.dll", "zmtpost.exe",
                           "zmthook.dll"}) {
    std::string image = ReadWholeFile(Member(name));
    ASSERT_GT(image.size(), 0x100u) << name;
    ASSERT_EQ("MZ", image.substr(0, 2)) << name;
    DWORD pe_offset = *reinterpret_cast<const DWORD*>(image.data() + 0x3C);
    ASSERT_LT(pe_offset + 6, image.size()) << name;
    EXPECT_EQ(std::string("PE\0\0", 4), image.substr(pe_offset, 4)) << name;
    WORD machine = *reinterpret_cast<const WORD*>(image.data() + pe_offset + 4);
#ifdef _WIN64
    EXPECT_EQ(IMAGE_FILE_MACHINE_AMD64, machine) << name;
#else
    EXPECT_EQ(IMAGE_FILE_MACHINE_I386, machine) << name;
#endif
  }
}

// setup.ini in code page 1252, read through the same functions as the installer.
TEST(SamplePayload, SetupIniReadsInCodePage1252) {
  std::string ini = Member("setup.ini");
  char text[800];
  GetPrivateProfileStringA("lang.es", "InstallOk", "??", text, sizeof text, ini.c_str());
  EXPECT_STREQ("\xA1Instalaci\xF3n completada!", text);
  GetPrivateProfileStringA("LANG.EN", "DirReplaceAsk", "??", text, sizeof text, ini.c_str());
  EXPECT_STREQ("Folder\\n'%s'\\nalready exists.\\n\xBFOverwrite?", text);
  GetPrivateProfileStringA("Setup", "App", "", text, sizeof text, ini.c_str());
  EXPECT_STREQ("Zemtar", text);
  GetPrivateProfileStringA("Setup", "Version", "", text, sizeof text, ini.c_str());
  EXPECT_STREQ("1703", text);
  EXPECT_EQ(0u, GetPrivateProfileIntA("Servers", "Default", 7, ini.c_str()));
  EXPECT_EQ(1504u, GetPrivateProfileIntA("server.default", "TcpPort", 0, ini.c_str()));

  // [Languages]: nine lines, well inside the installer's 1024 bytes.
  char listing[1024];
  DWORD filled = GetPrivateProfileSectionA("Languages", listing, sizeof listing, ini.c_str());
  ASSERT_LT(filled, sizeof listing - 2);
  std::vector<std::string> lines;
  for (const char* p = listing; *p != '\0'; p += strlen(p) + 1) lines.push_back(p);
  ASSERT_EQ(9u, lines.size());
  EXPECT_EQ("Espa\xF1ol=es", lines[2]);
  EXPECT_EQ("Fran\xE7" "ais=fr", lines[3]);
}

// Every language section has every text the installer reads.
TEST(SamplePayload, EveryLanguageHasEveryText) {
  std::string ini = Member("setup.ini");
  const char* const keys[] = {
      "Exit", "Prev", "Next", "Install", "Advanced", "Reset", "Intra", "File", "Installing",
      "InstallDir", "InstallOk", "iCore", "iBin", "iSkin", "iSound", "iLang", "iExtApp",
      "iConfig", "iIcons", "iStart", "DataDir", "TempDir", "NetTypes", "Options", "AutoStart",
      "GLAutoStart", "DeskIcon", "DirCreateFail", "DirCreateAsk", "DirReplaceAsk",
      "ExpandFail", "RegOpenFail", "BadIniFile", "NoIniSelect", "NoExtranet",
      "SkipSharedFiles", "SkipSharedHelp", "Page1Help", "Page2Help", "Page3Help"};
  for (const char* code : {"en", "es", "de", "pt", "se", "nl"}) {
    std::string section = std::string("Lang.") + code;
    for (const char* key : keys) {
      char text[800];
      DWORD length = GetPrivateProfileStringA(section.c_str(), key, "??", text, sizeof text,
                                              ini.c_str());
      EXPECT_STRNE("??", text) << section << " " << key;
      EXPECT_LT(length, 799u) << section << " " << key;
    }
  }
}

TEST(SamplePayload, PicturesLoadAsBitmaps) {
  struct Picture {
    const char* name;
    LONG width, height;
  };
  for (const Picture& p : {Picture{"about.bmp", 120, 72}, Picture{"icons2.bmp", 128, 16},
                           Picture{"logo.bmp", 96, 32}, Picture{"bicho_default.bmp", 128, 32},
                           Picture{"bicho_zemtar.bmp", 128, 32}}) {
    HANDLE bitmap = LoadImageA(nullptr, Member(p.name).c_str(), IMAGE_BITMAP, 0, 0,
                               LR_LOADFROMFILE | LR_DEFAULTSIZE);
    ASSERT_NE(nullptr, bitmap) << p.name;
    BITMAP info;
    ASSERT_NE(0, GetObjectA(bitmap, sizeof info, &info)) << p.name;
    EXPECT_EQ(p.width, info.bmWidth) << p.name;
    EXPECT_EQ(p.height, info.bmHeight) << p.name;
    DeleteObject(bitmap);
  }
}

TEST(SamplePayload, SoundsArePcmWaves) {
  for (const char* name : {"connect.wav", "error.wav", "msg_hi.wav", "msg_lo.wav", "notice.wav",
                           "online.wav", "remind.wav", "tracker.wav"}) {
    std::string wave = ReadWholeFile(Member(name));
    ASSERT_GT(wave.size(), 44u) << name;
    EXPECT_EQ("RIFF", wave.substr(0, 4)) << name;
    EXPECT_EQ("WAVEfmt ", wave.substr(8, 8)) << name;
    EXPECT_EQ(1, *reinterpret_cast<const WORD*>(wave.data() + 20)) << name;  // PCM
    DWORD riff_size = *reinterpret_cast<const DWORD*>(wave.data() + 4);
    EXPECT_EQ(wave.size(), riff_size + 8) << name;
    DWORD data_size = *reinterpret_cast<const DWORD*>(wave.data() + 40);
    EXPECT_GT(data_size, 1000u) << name;  // real sound, not an empty file
  }
}

// The rule "zmtpack check" applies to listing sections, proved against the
// real profile reader and the installer's walk: a listing whose lines need B
// bytes (key=value and a zero byte each, one more zero at the end) is used
// whole only when B is at most the buffer size less one; at B equal to the
// buffer size the reader reports a cut and the last line is lost.
std::vector<std::string> WalkedKeys(const std::string& ini, const char* section, DWORD size) {
  std::vector<char> block(size, 'X');
  DWORD filled = GetPrivateProfileSectionA(section, block.data(), size, ini.c_str());
  SectionWalk walk(block.data(), size, filled);
  std::vector<std::string> keys;
  SectionLine line;
  while (walk.Next(&line)) keys.push_back(line.key);
  return keys;
}

TEST(SamplePayload, ListingIsWholeUpToBufferLessOne) {
  ScopedTempDir temp;
  std::string ini = temp.Join("setup.ini");
  for (DWORD size : {512u, 1024u}) {
    for (DWORD needed : {size - 2, size - 1, size, size + 1}) {
      // Lines "fNNN=v...v" of 16 bytes each with their zero; the last one
      // takes what is left (at least 6 bytes).
      std::string text = "[Apps]\r\n";
      std::vector<std::string> keys;
      DWORD left = needed - 1;
      for (int n = 0; left > 0; ++n) {
        DWORD length = left >= 16 + 6 ? 16 : left;
        char key[8];
        wsprintfA(key, "f%03d", n);
        keys.push_back(key);
        text += std::string(key) + "=" + std::string(length - 6, 'v') + "\r\n";
        left -= length;
      }
      ASSERT_TRUE(testing_support::WriteWholeFile(ini, text));
      std::vector<std::string> walked = WalkedKeys(ini, "Apps", size);
      // Always whole lines from the start, never a cut one.
      ASSERT_LE(walked.size(), keys.size());
      EXPECT_TRUE(std::equal(walked.begin(), walked.end(), keys.begin()))
          << "buffer " << size << ", needed " << needed;
      if (needed == size) {
        EXPECT_EQ(keys.size() - 1, walked.size()) << size;
      }
      EXPECT_EQ(needed < size, walked.size() == keys.size()) << size << " " << needed;
    }
  }
}

// --- the stand-in client ------------------------------------------------------

struct FoundWindow {
  DWORD process;
  HWND window;
};

BOOL CALLBACK FindClientWindow(HWND window, LPARAM param) {
  FoundWindow* found = reinterpret_cast<FoundWindow*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char name[64];
  if (process == found->process && GetClassNameA(window, name, sizeof name) > 0 &&
      strcmp(name, "Zemtar") == 0) {
    found->window = window;
    return FALSE;
  }
  return TRUE;
}

// The "Zemtar" window of |process|, waiting up to 10 s for it to appear.
HWND WaitForClientWindow(DWORD process) {
  for (DWORD i = 0; i < 200 * testing_support::TimeScale(); ++i) {
    FoundWindow found = {process, nullptr};
    EnumWindows(FindClientWindow, reinterpret_cast<LPARAM>(&found));
    if (found.window != nullptr) return found.window;
    Sleep(50);
  }
  return nullptr;
}

// A copy of the stand-in client in a folder with a blank in its name, as in
// an installation below "Program Files".
class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = temp_.Join("Zemtar Client");
    ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
    client_ = folder_ + "\\zemtar.exe";
    ASSERT_TRUE(CopyFileA(Member("zemtar.exe").c_str(), client_.c_str(), FALSE));
  }
  void TearDown() override {
    if (process_.hProcess != nullptr) {
      if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 1);
        WaitForSingleObject(process_.hProcess, testing_support::ScaledMs(5000));
      }
      CloseHandle(process_.hThread);
      CloseHandle(process_.hProcess);
    }
  }

  // Starts the client the way the installer does: application name given,
  // command line "<path> <switches>" unquoted, the folder as current folder.
  void Start(const std::string& switches) {
    command_line_ = client_ + " " + switches;
    std::vector<char> line(command_line_.begin(), command_line_.end());
    line.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    ASSERT_TRUE(CreateProcessA(client_.c_str(), line.data(), nullptr, nullptr, FALSE,
                               NORMAL_PRIORITY_CLASS, nullptr, folder_.c_str(), &startup,
                               &process_));
    window_ = WaitForClientWindow(process_.dwProcessId);
    ASSERT_NE(nullptr, window_);
  }

  ScopedTempDir temp_;
  std::string folder_, client_, command_line_;
  PROCESS_INFORMATION process_ = {};
  HWND window_ = nullptr;
};

TEST_F(ClientTest, RecordsItsCommandLineAndFolderAndClosesOnRequest) {
  Start("-SetupInit -Intranet");
  EXPECT_EQ(command_line_, ReadWholeFile(folder_ + "\\zemtar-cmdline.txt"));
  std::string cwd = ReadWholeFile(folder_ + "\\zemtar-cwd.txt");
  EXPECT_EQ(0, lstrcmpiA(folder_.c_str(), cwd.c_str())) << cwd;

  ASSERT_TRUE(PostMessageA(window_, kMsgClientClose, 0, 0));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process_.hProcess, testing_support::ScaledMs(5000)));
  EXPECT_FALSE(IsWindow(window_));
}

TEST_F(ClientTest, IgnoresTheRequestWhenToldSoButClosesOnWmClose) {
  Start("-auto -IgnoreClose");
  ASSERT_TRUE(PostMessageA(window_, kMsgClientClose, 0, 0));
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(process_.hProcess, testing_support::ScaledMs(1000)));
  EXPECT_TRUE(IsWindow(window_));
  ASSERT_TRUE(PostMessageA(window_, WM_CLOSE, 0, 0));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process_.hProcess, testing_support::ScaledMs(5000)));
}

TEST_F(ClientTest, MessageHelperReachesARunningClient) {
  Start("-SetupInit");
  std::string helper = folder_ + "\\zmtpost.exe";
  ASSERT_TRUE(CopyFileA(Member("zmtpost.exe").c_str(), helper.c_str(), FALSE));
  std::string line = "\"" + helper + "\" hello";
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back('\0');
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION post = {};
  ASSERT_TRUE(CreateProcessA(helper.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             folder_.c_str(), &startup, &post));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(post.hProcess, testing_support::ScaledMs(10000)));
  DWORD code = 99;
  GetExitCodeProcess(post.hProcess, &code);
  EXPECT_EQ(0u, code);
  CloseHandle(post.hThread);
  CloseHandle(post.hProcess);
}

// --- the stand-in libraries -----------------------------------------------------

TEST(SampleLibraries, TemplateLibraryAnswers) {
  HMODULE library = LoadLibraryA(Member("zmttpl.dll").c_str());
  ASSERT_NE(nullptr, library);
  auto version = reinterpret_cast<DWORD (*)(void)>(GetProcAddress(library, "ZmtTemplateVersion"));
  auto name = reinterpret_cast<BOOL (*)(int, char*, int)>(GetProcAddress(library, "ZmtTemplateName"));
  ASSERT_NE(nullptr, version);
  ASSERT_NE(nullptr, name);
  EXPECT_EQ(0x1703u, version());
  char text[16];
  EXPECT_TRUE(name(0, text, sizeof text));
  EXPECT_STREQ("message", text);
  EXPECT_FALSE(name(3, text, sizeof text));
  EXPECT_FALSE(name(0, text, 4));  // no room for "message"
  FreeLibrary(library);
}

TEST(SampleLibraries, HookLibraryInstallsAndRemovesItsHook) {
  HMODULE library = LoadLibraryA(Member("zmthook.dll").c_str());
  ASSERT_NE(nullptr, library);
  auto install = reinterpret_cast<BOOL (*)(void)>(GetProcAddress(library, "ZmtHookInstall"));
  auto remove = reinterpret_cast<void (*)(void)>(GetProcAddress(library, "ZmtHookRemove"));
  ASSERT_NE(nullptr, install);
  ASSERT_NE(nullptr, remove);
  ASSERT_NE(nullptr, GetProcAddress(library, "ZmtHookProc"));
  EXPECT_TRUE(install());
  remove();
  FreeLibrary(library);
}

}  // namespace
