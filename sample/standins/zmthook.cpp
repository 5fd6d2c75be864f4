// Stand-in for the client's optional keyboard hook library "zmthook.dll"
// (bin folder). It installs a pass-through hook on the calling thread and
// removes it again; the real one reports idle time to the client.
#include <windows.h>

namespace {
HHOOK g_hook = nullptr;
}  // namespace

extern "C" {

__declspec(dllexport) LRESULT CALLBACK ZmtHookProc(int code, WPARAM wparam, LPARAM lparam) {
  return CallNextHookEx(g_hook, code, wparam, lparam);
}

// Hooks the keyboard input of the calling thread. TRUE when the hook is in place.
__declspec(dllexport) BOOL ZmtHookInstall(void) {
  if (g_hook == nullptr) {
    g_hook = SetWindowsHookExA(WH_KEYBOARD, ZmtHookProc, nullptr, GetCurrentThreadId());
  }
  return g_hook != nullptr;
}

__declspec(dllexport) void ZmtHookRemove(void) {
  if (g_hook != nullptr) {
    UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
  }
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH) ZmtHookRemove();
  return TRUE;
}
