// DLL planting: copies of a DLL that records its own loading are put beside a
// copy of the installer and in its current folder, under the names of DLLs the
// installer loads late. Started from there and taken to its wizard, the
// installer must load none of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/win/e2e/window_driver.h"
#include "tests/win/support/desktop_hold.h"
#include "tests/win/support/test_support.h"

namespace {

using testing_support::FileExists;
using testing_support::ScopedTempDir;

std::string g_installer;
std::string g_planted;
std::string g_loader;

// Names of DLLs the installer or the system loads after start-up: the
// compression library (loaded by full path from the temporary folder), the
// LZ functions, and DLLs the shell and common controls load on demand.
const char* const kPlantedNames[] = {"zlibc.dll", "lz32.dll", "uxtheme.dll",
                                     "shfolder.dll", "version.dll"};

void Plant(const std::string& folder) {
  for (const char* name : kPlantedNames) {
    ASSERT_TRUE(CopyFileA(g_planted.c_str(), (folder + "\\" + name).c_str(), FALSE)) << name;
  }
}

std::vector<std::string> LoadedMarkers(const std::string& folder) {
  std::vector<std::string> loaded;
  for (const char* name : kPlantedNames) {
    if (FileExists(folder + "\\" + name + ".loaded")) loaded.push_back(folder + "\\" + name);
  }
  return loaded;
}

// Runs |command| with |current| as current folder; returns the process.
PROCESS_INFORMATION Start(const std::string& application, std::string command,
                          const std::string& current) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  EXPECT_TRUE(CreateProcessA(application.c_str(), &command[0], nullptr, nullptr, FALSE, 0,
                             nullptr, current.c_str(), &startup, &process))
      << application << " error " << GetLastError();
  return process;
}

// Runs the control loader from a folder holding the planted copies, with
// that folder as current folder; true when the planted zlibc.dll was loaded.
bool LoaderPicksUpPlantedCopy(bool restricted) {
  ScopedTempDir dir;
  Plant(dir.path());
  std::string loader = dir.Join("loader.exe");
  EXPECT_TRUE(CopyFileA(g_loader.c_str(), loader.c_str(), FALSE));
  std::string command = restricted ? "loader.exe --restricted zlibc.dll" : "loader.exe zlibc.dll";
  PROCESS_INFORMATION process = Start(loader, command, dir.path());
  if (process.hProcess == nullptr) return false;
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, testing_support::ScaledMs(30000)));
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return FileExists(dir.Join("zlibc.dll.loaded"));
}

// Wine always takes its own copies of the system DLLs, so under Wine only a
// name outside the system (zlibc.dll) can show a planted DLL being loaded.
// Loaded by plain name, the planted copy is picked up: the checks of this
// file can see planting happen.
TEST(DllPlanting, PlantedCopyIsLoadedByAPlainProgram) {
  EXPECT_TRUE(LoaderPicksUpPlantedCopy(false));
}

// The entry-time restriction alone keeps the planted copy out.
TEST(DllPlanting, RestrictedSearchIgnoresProgramAndCurrentFolder) {
  EXPECT_FALSE(LoaderPicksUpPlantedCopy(true));
}

TEST(DllPlanting, InstallerLoadsNoDllFromItsOwnOrCurrentFolder) {
  bool product_key_existed = testing_support::RegKeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR");
  ScopedTempDir downloads;
  ScopedTempDir current;
  Plant(downloads.path());
  Plant(current.path());
  std::string installer = downloads.Join("zmtsetup.exe");
  ASSERT_TRUE(CopyFileA(g_installer.c_str(), installer.c_str(), FALSE));

  PROCESS_INFORMATION process = Start(installer, "zmtsetup.exe", current.path());
  ASSERT_NE(nullptr, process.hProcess);
  // The wizard opens only after the library was expanded, checked and
  // loaded and the payload was read: everything loaded late has been loaded.
  HWND wizard = window_driver::WaitForDialogWith(process.dwProcessId, 106, 60000);
  ASSERT_NE(nullptr, wizard) << "the wizard did not open";
  window_driver::Settle(wizard);
  window_driver::Click(wizard, IDCANCEL);  // Exit on the first page
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, testing_support::ScaledMs(30000)));
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  EXPECT_EQ(std::vector<std::string>(), LoadedMarkers(downloads.path()));
  EXPECT_EQ(std::vector<std::string>(), LoadedMarkers(current.path()));

  // Opening the wizard wrote the referrer values; leave the machine as found.
  if (!product_key_existed) RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR");
}

}  // namespace

int main(int argc, char** argv) {
  if (!testing_support::HoldDesktop()) return 2;
  ::testing::InitGoogleTest(&argc, argv);
  if (argc < 4) {
    fprintf(stderr, "usage: planting_tests INSTALLER PLANTED_DLL PLAIN_LOADER\n");
    return 2;
  }
  g_installer = argv[1];
  g_planted = argv[2];
  g_loader = argv[3];
  return RUN_ALL_TESTS();
}
