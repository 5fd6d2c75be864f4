// Probe of the desktop hold (tests/win/support/desktop_hold.h), run by
// desktop_hold_test on a desktop of its own so that no other program's
// threads are counted there. Starts that desktop's shell, holds the desktop
// when its command line says "hold", makes one thread of the shell end and
// waits to see whether the shell is still running afterwards.
// Exit code: 0 the shell is still running, 1 it ended, 2 the probe could
// not make its case. A GUI program without windows: starting it makes no
// console.
#include <windows.h>

#include <string.h>

#include "tests/win/support/desktop_hold.h"
#include "tests/win/support/time_scale.h"

using testing_support::ScaledMs;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR command_line, int) {
  if (strstr(command_line, "hold") != nullptr && !testing_support::HoldDesktop()) return 2;
  DWORD shell_id = 0;
  GetWindowThreadProcessId(GetDesktopWindow(), &shell_id);
  if (shell_id == 0 || shell_id == GetCurrentProcessId()) return 2;
  HANDLE shell = OpenProcess(SYNCHRONIZE | PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION |
                                 PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE,
                             FALSE, shell_id);
  if (shell == nullptr) return 2;
  // The shell's own start-up is over.
  Sleep(ScaledMs(1500));
  // A thread of the shell that ends at once. Wine maps its kernel32 at the
  // same address in every process of one kind, so ExitThread's address here
  // is valid in the shell too.
  auto exit_thread = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "ExitThread")));
  HANDLE thread = CreateRemoteThread(shell, nullptr, 0, exit_thread, nullptr, 0, nullptr);
  if (thread == nullptr) return 2;
  WaitForSingleObject(thread, ScaledMs(10000));
  CloseHandle(thread);
  // Wine closes a desktop one second after it decides to.
  return WaitForSingleObject(shell, ScaledMs(4000)) == WAIT_OBJECT_0 ? 1 : 0;
}
