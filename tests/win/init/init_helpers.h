// Helpers of the start-up tests: the wait dialog run as the program entry
// runs it, with its message boxes read, and a stand-in client window.
#ifndef ZEMTAR_TESTS_WIN_INIT_INIT_HELPERS_H_
#define ZEMTAR_TESTS_WIN_INIT_INIT_HELPERS_H_

#include <windows.h>

#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "setup/setup_app.h"
#include "tests/win/support/test_support.h"

namespace init_test {

// What the wait dialog looked like while its failure message was shown.
struct WaitDialogSnapshot {
  bool seen = false;
  LONG style = 0;
  LONG ex_style = 0;
  std::string caption;
  std::string headline;  // control 102
  std::string step;      // control 103
  HFONT headline_font = nullptr;
  LONG icon_style = 0;   // control 101
  bool icon_set = false;
  RECT controls[3] = {};   // 101..103 in dialog client pixels
  RECT expected[3] = {};   // the template's dialog units mapped to pixels
  RECT client = {};
  RECT expected_client = {};
};

struct DialogRun {
  INT_PTR result = -1;
  DWORD milliseconds = 0;
  // From the dialog taking its WM_APP + 2 (initialisation done) to its end;
  // ~0u when that message never came.
  DWORD client_phase_milliseconds = ~0u;
  std::vector<testing_support::SeenBox> boxes;
  WaitDialogSnapshot snapshot;
};

namespace internal {
inline WaitDialogSnapshot*& CurrentSnapshot() {
  static WaitDialogSnapshot* snapshot = nullptr;
  return snapshot;
}
inline LRESULT CALLBACK SnapshotHook(int code, WPARAM wparam, LPARAM lparam) {
  WaitDialogSnapshot* snapshot = CurrentSnapshot();
  HWND box = reinterpret_cast<HWND>(wparam);
  HWND dialog = code == HCBT_ACTIVATE ? GetWindow(box, GW_OWNER) : nullptr;
  if (snapshot != nullptr && !snapshot->seen && dialog != nullptr &&
      testing_support::IsOwnMessageBox(box) && GetDlgItem(dialog, IDC_PROGRESS_STEP) != nullptr) {
    snapshot->seen = true;
    snapshot->style = GetWindowLongA(dialog, GWL_STYLE);
    snapshot->ex_style = GetWindowLongA(dialog, GWL_EXSTYLE);
    char text[256] = {0};
    GetWindowTextA(dialog, text, sizeof text);
    snapshot->caption = text;
    GetDlgItemTextA(dialog, IDC_PROGRESS_HEADLINE, text, sizeof text);
    snapshot->headline = text;
    GetDlgItemTextA(dialog, IDC_PROGRESS_STEP, text, sizeof text);
    snapshot->step = text;
    snapshot->headline_font = reinterpret_cast<HFONT>(
        SendDlgItemMessageA(dialog, IDC_PROGRESS_HEADLINE, WM_GETFONT, 0, 0));
    HWND icon = GetDlgItem(dialog, IDC_PROGRESS_ICON);
    snapshot->icon_style = GetWindowLongA(icon, GWL_STYLE);
    snapshot->icon_set = SendMessageA(icon, STM_GETICON, 0, 0) != 0;
    // x, y, width, height in dialog units; position and size are converted
    // separately, as the dialog manager does.
    const RECT units[3] = {{6, 8, 21, 21}, {30, 8, 136, 14}, {31, 25, 129, 10}};
    for (int i = 0; i < 3; ++i) {
      HWND control = GetDlgItem(dialog, IDC_PROGRESS_ICON + i);
      GetWindowRect(control, &snapshot->controls[i]);
      MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&snapshot->controls[i]), 2);
      RECT mapped = units[i];
      MapDialogRect(dialog, &mapped);
      snapshot->expected[i] = {mapped.left, mapped.top, mapped.left + mapped.right,
                               mapped.top + mapped.bottom};
    }
    GetClientRect(dialog, &snapshot->client);
    snapshot->expected_client = {0, 0, 170, 42};
    MapDialogRect(dialog, &snapshot->expected_client);
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}
inline DWORD& ContinueTick() {
  static DWORD tick = 0;
  return tick;
}
inline LRESULT CALLBACK GetMessageHook(int code, WPARAM wparam, LPARAM lparam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lparam);
  if (code == HC_ACTION && wparam == PM_REMOVE && msg->message == kMsgContinue) {
    ContinueTick() = GetTickCount();
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}
}  // namespace internal

// Shows dialog 2 with the initialisation procedure for |app|, as the program
// entry does, answering (and recording) every message box.
inline DialogRun RunInitDialog(SetupApp& app) {
  DialogRun run;
  g_app = &app;
  testing_support::MessageBoxWatcher watcher;
  internal::CurrentSnapshot() = &run.snapshot;
  // Installed after the watcher, so it sees each box first.
  HHOOK hook = SetWindowsHookExA(WH_CBT, internal::SnapshotHook, nullptr, GetCurrentThreadId());
  HHOOK message_hook =
      SetWindowsHookExA(WH_GETMESSAGE, internal::GetMessageHook, nullptr, GetCurrentThreadId());
  internal::ContinueTick() = 0;
  DWORD start = GetTickCount();
  run.result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PROGRESS),
                               nullptr, InitDialogProc, 0);
  DWORD end = GetTickCount();
  run.milliseconds = end - start;
  if (internal::ContinueTick() != 0) run.client_phase_milliseconds = end - internal::ContinueTick();
  UnhookWindowsHookEx(message_hook);
  UnhookWindowsHookEx(hook);
  internal::CurrentSnapshot() = nullptr;
  run.boxes = watcher.seen();
  g_app = nullptr;
  return run;
}

// A window of class "Zemtar" on a thread of its own, like a running client:
// it counts the close requests it gets and, when |closes|, closes on the
// first one.
class ClientWindow {
 public:
  explicit ClientWindow(bool closes) : closes_(closes) {
    ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    WaitForSingleObject(ready_, testing_support::ScaledMs(10000));
  }
  ~ClientWindow() {
    if (IsWindow(window_)) PostMessageA(window_, WM_CLOSE, 0, 0);
    WaitForSingleObject(thread_, testing_support::ScaledMs(10000));
    CloseHandle(thread_);
    CloseHandle(ready_);
  }
  HWND window() const { return window_; }
  LONG requests() const { return requests_; }
  DWORD first_request_tick() const { return first_request_tick_; }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    ClientWindow* self =
        reinterpret_cast<ClientWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == kMsgClientClose && self != nullptr && wparam == 0 && lparam == 0) {
      if (InterlockedIncrement(&self->requests_) == 1) self->first_request_tick_ = GetTickCount();
      if (self->closes_) DestroyWindow(window);
      return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wparam, lparam);
  }
  static DWORD WINAPI Run(void* context) {
    ClientWindow* self = static_cast<ClientWindow*>(context);
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = Proc;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = "Zemtar";
    RegisterClassA(&window_class);  // already there after the first client
    self->window_ = CreateWindowA("Zemtar", "Zemtar client", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                  100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(self->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    SetEvent(self->ready_);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
  }

  bool closes_;
  HANDLE ready_ = nullptr;
  HANDLE thread_ = nullptr;
  HWND window_ = nullptr;
  volatile LONG requests_ = 0;
  volatile DWORD first_request_tick_ = 0;
};

}  // namespace init_test

#endif  // ZEMTAR_TESTS_WIN_INIT_INIT_HELPERS_H_
