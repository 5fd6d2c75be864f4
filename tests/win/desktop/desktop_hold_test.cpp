// The desktop hold of every Windows test program (desktop_hold.h): with it,
// the desktop's shell outlives the end of one of its threads. The probe runs
// on a desktop of its own, where it is the only other program; without the
// hold, Wine closes that desktop, which shows the probe makes the case.
#include <gtest/gtest.h>

#include <string>

#include "tests/win/support/test_support.h"
#include "tests/win/support/time_scale.h"

namespace {

using testing_support::ProgramFolder;
using testing_support::ScaledMs;

struct HoldCase {
  const char* name;
  const char* mode;  // the probe's command line
  DWORD exit_code;   // 0: the shell still runs; 1: the shell ended
};

class DesktopHoldTest : public ::testing::TestWithParam<HoldCase> {};

TEST_P(DesktopHoldTest, ShellOutlivesItsThreadsOnlyWhileTheDesktopIsHeld) {
  const HoldCase& c = GetParam();
  std::string name = "zt-hold-" + std::to_string(GetCurrentProcessId()) + "-" + c.mode;
  HDESK desktop = CreateDesktopA(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  ASSERT_NE(nullptr, desktop) << GetLastError();
  std::string full_name = "WinSta0\\" + name;
  std::string command = "desktop_probe.exe " + std::string(c.mode);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.lpDesktop = &full_name[0];
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessA((ProgramFolder() + "\\desktop_probe.exe").c_str(), &command[0],
                             nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
      << GetLastError();
  CloseHandle(process.hThread);
  DWORD exit_code = 99;
  if (WaitForSingleObject(process.hProcess, ScaledMs(60000)) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &exit_code);
  } else {
    TerminateProcess(process.hProcess, 98);
  }
  CloseHandle(process.hProcess);
  CloseDesktop(desktop);
  EXPECT_EQ(c.exit_code, exit_code);
}

INSTANTIATE_TEST_SUITE_P(, DesktopHoldTest,
                         ::testing::Values(HoldCase{"Held", "hold", 0},
                                           HoldCase{"NotHeld", "plain", 1}),
                         [](const ::testing::TestParamInfo<HoldCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
