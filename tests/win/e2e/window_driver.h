// Drives the dialogs of a running program the way a user would: finds its
// windows, reads their texts, clicks buttons, ticks boxes, types into edits,
// presses keys and answers message boxes. Works on the windows of another
// process (the end-to-end tests) and on those of another thread of this
// process (the in-process wizard tests, where the dialog runs on the test's
// main thread and the script on a second one).
//
// Every call that waits takes a limit in milliseconds and gives up after it;
// nothing here waits forever on the driven program.
#ifndef ZEMTAR_TESTS_WIN_E2E_WINDOW_DRIVER_H_
#define ZEMTAR_TESTS_WIN_E2E_WINDOW_DRIVER_H_

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace window_driver {

// Every limit below is stretched by testing_support::TimeScale() (the
// machine's speed), so callers write what fits this machine.
constexpr DWORD kWaitMs = 15000;

// Top-level windows of process |pid| that are visible, in z-order.
std::vector<HWND> TopLevelWindows(DWORD pid);

// Waits until some visible top-level window of |pid| satisfies |match|.
HWND WaitForWindow(DWORD pid, const std::function<bool(HWND)>& match,
                   DWORD limit_ms = kWaitMs);
// A visible dialog (class #32770) of |pid| whose caption is |caption|.
HWND WaitForDialog(DWORD pid, const std::string& caption, DWORD limit_ms = kWaitMs);
// A visible dialog of |pid| that has control |control_id|.
HWND WaitForDialogWith(DWORD pid, int control_id, DWORD limit_ms = kWaitMs);
// Waits until |window| is gone or hidden.
bool WaitGone(HWND window, DWORD limit_ms = kWaitMs);
// Polls |condition| every 10 ms until it holds; false after the limit.
bool WaitUntil(const std::function<bool()>& condition, DWORD limit_ms = kWaitMs);

// Lets the window's thread handle what was posted to it before: a few
// message round trips with short pauses.
void Settle(HWND window);

std::string ClassName(HWND window);
// The window's current text (WM_GETTEXT, so an edit gives what was typed).
std::string Text(HWND window);
std::string ItemText(HWND dialog, int control_id);
// Replaces an edit's text as typing would (WM_SETTEXT).
void SetItemText(HWND dialog, int control_id, const std::string& text);

bool IsVisible(HWND dialog, int control_id);
bool IsEnabled(HWND dialog, int control_id);
bool IsItemChecked(HWND dialog, int control_id);
// The font the control draws with (WM_GETFONT).
HFONT ItemFont(HWND dialog, int control_id);

// Posts a click to a button (BM_CLICK); returns at once, the click is
// handled by the window's own thread.
void Click(HWND dialog, int control_id);
// Clicks a check box until it shows |checked|.
void SetItemChecked(HWND dialog, int control_id, bool checked);

// Items of a list box, in display order, as code page 1252 text.
std::vector<std::string> ListItems(HWND dialog, int control_id);
int ListSelection(HWND dialog, int control_id);
// Selects the item with the text |item| as a mouse click would: the list's
// selection moves and its parent gets the LBN_SELCHANGE notification.
bool SelectListItem(HWND dialog, int control_id, const std::string& item);

// Posts a key press (WM_KEYDOWN and WM_KEYUP) to the control that has the
// focus in |window|'s thread, so the dialog treats it as a real key.
void PressKey(HWND window, UINT virtual_key);

// A message box as Wine builds it: a #32770 dialog with its text in the
// static with id 0xFFFF.
struct MessageBoxSeen {
  HWND window = nullptr;
  HWND owner = nullptr;
  std::string caption;
  std::string text;
  bool has_yes_no = false;  // Yes and No buttons (a question)
  bool ok_only = false;     // an OK button and no other answer
};
bool IsMessageBox(HWND window);
// Waits for a message box of |pid|; false after the limit.
bool WaitForMessageBox(DWORD pid, MessageBoxSeen* box, DWORD limit_ms = kWaitMs);
// Answers a message box with IDOK, IDYES or IDNO and waits until it closes.
bool Answer(const MessageBoxSeen& box, UINT answer);

// Captures the screen area of |window| (frame included) into a 24-bit BMP
// file. Reads the screen, so other windows lying on top are captured too.
bool SaveWindowBitmap(HWND window, const std::string& path);

}  // namespace window_driver

#endif  // ZEMTAR_TESTS_WIN_E2E_WINDOW_DRIVER_H_
