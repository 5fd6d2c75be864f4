#include "tests/win/support/desktop_hold.h"

#include <windows.h>

namespace testing_support {
namespace {

// Joins the desktop it is given (a thread starts on its process's first
// desktop, which need not be the one its creator uses), then waits for ever.
DWORD WINAPI HoldForever(void* desktop) {
  SetThreadDesktop(static_cast<HDESK>(desktop));
  Sleep(INFINITE);
  return 0;
}

HANDLE StartHolder() {
  HDESK desktop = GetThreadDesktop(GetCurrentThreadId());
  if (desktop == nullptr) return nullptr;
  return CreateThread(nullptr, 0, HoldForever, desktop, 0, nullptr);
}

}  // namespace

bool HoldDesktop() {
  static HANDLE holder = StartHolder();
  return holder != nullptr;
}

}  // namespace testing_support
