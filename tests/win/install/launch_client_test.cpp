// Who starts the installed client: the desktop's shell when the installer
// runs elevated under User Account Control (so that the client runs as the
// signed-in user), the installer itself otherwise. The stand-in client
// records its command line, its current folder and the program that started
// it.
#include <gtest/gtest.h>

#include "common/run_log.h"
#include "install/user_launch.h"
#include "tests/win/install/engine_harness.h"

namespace {

using engine_test::EngineHarness;
using engine_test::Launch;
using engine_test::WaitForLaunch;
using testing_support::ProgramFolder;
using testing_support::ReadWholeFile;

// This test program's own file name, as the process list shows it.
std::string OwnName() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string name = path;
  return name.substr(name.rfind('\\') + 1);
}

struct LaunchCase {
  const char* name;
  DWORD platform, major, minor;  // the Windows version the installer recorded
  bool com_available;            // false: the shell cannot be reached
  bool through_shell;
};

class LaunchClientTest : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchClientTest, StartsTheClientFromTheRightProcess) {
  const LaunchCase& c = GetParam();
  EngineHarness harness;
  SetupApp& app = harness.app();
  std::string install = app.install_folder;
  ASSERT_TRUE(app.EnsureFolder(nullptr, install.c_str(), false));
  std::string client = install + "\\zemtar.exe";
  ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\install_stand_in_client.exe").c_str(),
                        client.c_str(), FALSE));
  strcpy(app.paths.client_path, client.c_str());
  harness.SetBoxes(true, false, false);
  std::string record = install.substr(0, install.rfind('\\')) + "\\launch.txt";

  // Wine gives every process a full elevated token (as an elevation under
  // UAC does on Windows), whatever its manifest says.
  ASSERT_TRUE(RunsElevatedUnderUac(app.os_version));
  app.os_version.dwPlatformId = c.platform;
  app.os_version.dwMajorVersion = c.major;
  app.os_version.dwMinorVersion = c.minor;
  // The run log says which route was taken and, for a fall-back, why.
  std::string log = install.substr(0, install.rfind('\\')) + "\\launch.log";
  ASSERT_TRUE(zt::OpenRunLog(log.c_str()));
  if (!c.com_available) CoUninitialize();  // balances the SetupApp's CoInitialize
  app.LaunchClient();
  if (!c.com_available) CoInitialize(nullptr);
  zt::CloseRunLog();

  Launch launch = WaitForLaunch(record);
  ASSERT_TRUE(launch.started) << "the client did not start";
  const std::string& command = launch.command;
  EXPECT_EQ(install, launch.folder);
  const std::string& parent = launch.parent;
  if (c.through_shell) {
    // The shell quotes the program's path as it builds the command line.
    EXPECT_EQ("\"" + client + "\" -SetupInit -Intranet", command);
    EXPECT_EQ("explorer.exe", parent) << "run log:\n" << ReadWholeFile(log);
    EXPECT_NE(std::string::npos, ReadWholeFile(log).find("(by the desktop's shell"));
    // The list of shell windows came from the shell's process: no in-process
    // server of the class (Wine's ieframe.dll) was loaded to look for one.
    EXPECT_EQ(nullptr, GetModuleHandleA("ieframe.dll"));
  } else {
    EXPECT_EQ(client + " -SetupInit -Intranet", command);
    EXPECT_EQ(OwnName(), parent);
  }
  if (!c.com_available) {
    // A fall-back names the step of the shell route that failed.
    std::string text = ReadWholeFile(log);
    EXPECT_NE(std::string::npos, text.find("desktop shell: ShellWindows failed")) << text;
    EXPECT_NE(std::string::npos, text.find("starting it directly")) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    , LaunchClientTest,
    ::testing::Values(LaunchCase{"Windows7Elevated", VER_PLATFORM_WIN32_NT, 6, 1, true, true},
                      LaunchCase{"ShellUnreachable", VER_PLATFORM_WIN32_NT, 6, 1, false, false},
                      LaunchCase{"WindowsXP", VER_PLATFORM_WIN32_NT, 5, 1, true, false},
                      LaunchCase{"Windows98", VER_PLATFORM_WIN32_WINDOWS, 4, 10, true, false}),
    [](const ::testing::TestParamInfo<LaunchCase>& info) { return std::string(info.param.name); });

}  // namespace
