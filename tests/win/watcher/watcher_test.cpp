// MessageBoxWatcher (test_support.h) answers only the boxes of its own
// thread. Its hook sees other programs' windows too: when a window of this
// thread goes while another program has the foreground, Wine activates the
// next window in line with SetActiveWindow from this thread, whoever owns
// that window, and calls this thread's hook with it. Answering it closed
// another test program's box in parallel runs. The test makes the same call.
#include <gtest/gtest.h>

#include <string>

#include "tests/win/e2e/window_driver.h"
#include "tests/win/support/test_support.h"
#include "tests/win/support/time_scale.h"

namespace {

using testing_support::IsOwnMessageBox;
using testing_support::MessageBoxWatcher;
using testing_support::ProgramFolder;
using testing_support::PumpMessages;
using testing_support::ScaledMs;

TEST(MessageBoxWatcher, LeavesAnotherProgramsBoxAlone) {
  std::string program = ProgramFolder() + "\\foreign_box.exe";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessA(program.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &process))
      << GetLastError();
  CloseHandle(process.hThread);
  HWND box = window_driver::WaitForWindow(process.dwProcessId, window_driver::IsMessageBox);
  if (box != nullptr) {
    EXPECT_FALSE(IsOwnMessageBox(box));
    MessageBoxWatcher watcher;
    SetActiveWindow(box);
    PumpMessages(ScaledMs(300));
    EXPECT_TRUE(IsWindowVisible(box)) << "the other program's box was answered";
    EXPECT_TRUE(watcher.seen().empty());
    PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
  } else {
    ADD_FAILURE() << "the other program's box did not open";
  }
  DWORD answer = 0;
  if (WaitForSingleObject(process.hProcess, ScaledMs(20000)) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &answer);
  } else {
    TerminateProcess(process.hProcess, 99);
  }
  CloseHandle(process.hProcess);
  EXPECT_EQ(static_cast<DWORD>(IDCANCEL), answer) << "the box's answer";
}

TEST(MessageBoxWatcher, ActivationOfNoWindowIsNoBox) { EXPECT_FALSE(IsOwnMessageBox(nullptr)); }

}  // namespace
