// The check that keeps the uninstaller from emptying system areas, against
// the real folders of the Wine machine (read only).
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <string>

#include "remover/system_folders.h"
#include "tests/win/support/test_support.h"

namespace {

std::string Special(int csidl) {
  char path[MAX_PATH] = {0};
  EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE)) << csidl;
  return path;
}

std::string WindowsFolder() {
  char path[MAX_PATH];
  GetWindowsDirectoryA(path, sizeof path);
  return path;
}

std::string SystemFolder() {
  char path[MAX_PATH];
  GetSystemDirectoryA(path, sizeof path);
  return path;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string ShortName(const std::string& path) {
  char name[MAX_PATH] = {0};
  GetShortPathNameA(path.c_str(), name, sizeof name);
  return name;
}

struct Kind {
  std::string name;
  std::string path;
};

// Whether this test runs on 64-bit Windows: built for it, or a 32-bit
// program under WOW64.
bool OnSixtyFourBitWindows() {
  if (sizeof(void*) == 8) return true;
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

std::vector<Kind> ProtectedKinds() {
  std::string profile = Special(CSIDL_PROFILE);
  std::string profiles = profile.substr(0, profile.rfind('\\'));
  std::vector<Kind> kinds = {
      {"drive root", "C:\\"},
      {"drive root without separator", "C:"},
      {"drive root through dot", "C:\\."},
      {"drive root forward slash", "C:/"},
      {"windows", WindowsFolder()},
      {"windows trailing backslash, other case", Upper(WindowsFolder()) + "\\"},
      {"system", SystemFolder()},
      {"system through parent step", SystemFolder() + "\\..\\system32"},
      {"windows through parent step", SystemFolder() + "\\.."},
      {"program files", Special(CSIDL_PROGRAM_FILES)},
      {"program files short name", ShortName(Special(CSIDL_PROGRAM_FILES))},
      {"common files", Special(CSIDL_PROGRAM_FILES_COMMON)},
      {"profiles root", profiles},
      {"own profile", profile},
      {"public profile", profiles + "\\Public"},
      {"desktop", Special(CSIDL_DESKTOPDIRECTORY)},
      {"common desktop", Special(CSIDL_COMMON_DESKTOPDIRECTORY)},
      {"documents", Special(CSIDL_PERSONAL)},
      {"common documents", Special(CSIDL_COMMON_DOCUMENTS)},
      {"programs", Special(CSIDL_PROGRAMS)},
      {"common programs", Special(CSIDL_COMMON_PROGRAMS)},
      {"start menu", Special(CSIDL_STARTMENU)},
      {"common start menu", Special(CSIDL_COMMON_STARTMENU)},
      {"startup", Special(CSIDL_STARTUP)},
      {"application data", Special(CSIDL_APPDATA)},
      {"local application data", Special(CSIDL_LOCAL_APPDATA)},
      {"common application data", Special(CSIDL_COMMON_APPDATA)},
      {"folder holding application data", Special(CSIDL_APPDATA) + "\\.."},
      {"folder holding the common start menu", Special(CSIDL_COMMON_STARTMENU) + "\\.."},
      {"long path prefix", "\\\\?\\" + WindowsFolder()},
      {"inside the windows tree", WindowsFolder() + "\\Temp\\Zemtar"},
      {"inside the system folder", SystemFolder() + "\\drivers"},
      {"directly inside the own profile", profile + "\\Zemtar"},
      {"directly inside the public profile", profiles + "\\Public\\Downloads"},
      {"directly inside another profile", profiles + "\\someone\\OneDrive"},
      {"recycle bin", "C:\\$Recycle.Bin"},
      {"inside a recycle bin", "C:\\RECYCLER\\S-1-5-21\\Zemtar"},
  };
  // Only 64-bit Windows has the second program folder; on 32-bit Windows
  // "C:\Program Files (x86)" is a folder like any other.
  if (OnSixtyFourBitWindows()) kinds.push_back({"program files x86", "C:\\Program Files (x86)"});
  return kinds;
}

TEST(SystemFolders, EveryKindIsRecognised) {
  for (const Kind& kind : ProtectedKinds()) {
    EXPECT_TRUE(IsSystemFolder(nullptr, nullptr, kind.path.c_str()))
        << kind.name << ": " << kind.path;
  }
}

TEST(SystemFolders, InstallationFoldersAreNot) {
  testing_support::ScopedTempDir dir;
  const std::string kFolders[] = {
      dir.path(),
      Special(CSIDL_PROGRAM_FILES) + "\\Zemtar",
      Special(CSIDL_PROGRAM_FILES) + "\\Zemtar\\",
      Special(CSIDL_COMMON_APPDATA) + "\\Zemtar",
      Special(CSIDL_APPDATA) + "\\Zemtar",
      Special(CSIDL_APPDATA) + "\\Zemtar\\data",
      "C:\\Zemtar",
      "C:\\Program Files Zemtar",
  };
  for (const std::string& folder : kFolders) {
    EXPECT_FALSE(IsSystemFolder(nullptr, nullptr, folder.c_str())) << folder;
  }
}

TEST(SystemFolders, RecognisedInsideTheSandboxedRegistryToo) {
  testing_support::RegistrySandbox sandbox(true);
  for (const Kind& kind : ProtectedKinds()) {
    EXPECT_TRUE(IsSystemFolder(nullptr, nullptr, kind.path.c_str()))
        << kind.name << ": " << kind.path;
  }
}

}  // namespace
