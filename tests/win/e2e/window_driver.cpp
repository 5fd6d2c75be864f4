/*
 * Lets a test act on the windows of another thread or process without blocking on them. Reads and
 * queries go through SendMessageTimeout with a scaled 5 s limit, while clicks, keys and list
 * notifications are posted so that a modal loop they start cannot hold up the caller. Windows are
 * found by enumerating the visible top-level windows of a process id and polling with WaitUntil;
 * after posting, Settle gives the target thread time to take the message. Message boxes are
 * recognised by their text static and read into MessageBoxSeen, and SaveWindowBitmap copies a
 * window's screen area into a BMP file.
 */
#include "tests/win/e2e/window_driver.h"

#include <stdio.h>
#include <string.h>

#include "tests/win/support/time_scale.h"

namespace window_driver {

namespace {

constexpr UINT kSendLimitMs = 5000;

DWORD ProcessOf(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

// A timeout or failure returns 0, the same as a real result of 0, so callers read 0 as "nothing":
// an empty length, no check, no font.
LRESULT Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutA(window, message, wparam, lparam, SMTO_NORMAL,
                           testing_support::ScaledMs(kSendLimitMs),
                           &result)) {
    return 0;
  }
  return static_cast<LRESULT>(result);
}

// The W form is used so that the reply to LB_GETTEXT arrives as UTF-16 for Narrow to convert.
LRESULT SendW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, message, wparam, lparam, SMTO_NORMAL,
                           testing_support::ScaledMs(kSendLimitMs),
                           &result)) {
    return 0;
  }
  return static_cast<LRESULT>(result);
}

std::string Narrow(const wchar_t* text) {
  char buffer[4096] = {0};
  // The output length leaves the last byte of the zeroed buffer untouched, so the string is always
  // terminated and a failed conversion gives "".
  WideCharToMultiByte(1252, 0, text, -1, buffer, sizeof buffer - 1, nullptr, nullptr);
  return buffer;
}

struct WindowSearch {
  DWORD pid;
  std::vector<HWND> found;
};

// An EnumWindows callback: stdcall on 32-bit Windows, so a named function
// rather than a lambda (whose conversion would be cdecl there).
BOOL CALLBACK CollectVisibleWindow(HWND window, LPARAM param) {
  WindowSearch* s = reinterpret_cast<WindowSearch*>(param);
  // Only visible windows are collected, and returning TRUE keeps the enumeration going over every
  // top-level window.
  if (ProcessOf(window) == s->pid && IsWindowVisible(window)) s->found.push_back(window);
  return TRUE;
}

}  // namespace

std::vector<HWND> TopLevelWindows(DWORD pid) {
  WindowSearch search{pid, {}};
  EnumWindows(CollectVisibleWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD limit_ms) {
  limit_ms = testing_support::ScaledMs(limit_ms);
  DWORD start = GetTickCount();
  for (;;) {
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // zero limit. The unsigned tick difference handles a GetTickCount wrap.
    if (condition()) return true;
    if (GetTickCount() - start > limit_ms) return false;
    Sleep(10);
  }
}

HWND WaitForWindow(DWORD pid, const std::function<bool(HWND)>& match, DWORD limit_ms) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        // The first match in z-order wins; if the limit passes first, found stays nullptr.
        for (HWND window : TopLevelWindows(pid)) {
          if (match(window)) {
            found = window;
            return true;
          }
        }
        return false;
      },
      limit_ms);
  return found;
}

// "#32770" is the system dialog class, so only dialogs match.
HWND WaitForDialog(DWORD pid, const std::string& caption, DWORD limit_ms) {
  return WaitForWindow(
      pid,
      [&](HWND window) { return ClassName(window) == "#32770" && Text(window) == caption; },
      limit_ms);
}

HWND WaitForDialogWith(DWORD pid, int control_id, DWORD limit_ms) {
  return WaitForWindow(
      pid,
      [&](HWND window) {
        // GetDlgItem finds only direct children of the window.
        return ClassName(window) == "#32770" && GetDlgItem(window, control_id) != nullptr;
      },
      limit_ms);
}

bool WaitGone(HWND window, DWORD limit_ms) {
  // A window that is destroyed and one that is merely hidden both count as gone.
  return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }, limit_ms);
}

// Each WM_NULL returns only after the target thread pumps messages again, and the pauses give it
// time to take posted messages from its queue. With a hung target, each send gives up after its
// limit.
void Settle(HWND window) {
  for (int i = 0; i < 3; ++i) {
    Sleep(15);
    Send(window, WM_NULL, 0, 0);
  }
}

std::string ClassName(HWND window) {
  char name[64] = {0};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string Text(HWND window) {
  if (window == nullptr) return "";
  LRESULT length = Send(window, WM_GETTEXTLENGTH, 0, 0);
  // The buffer has two characters to spare over the reported length, and WM_GETTEXT is given its
  // whole size. The resize to strlen drops the unused zeros, so a failed send yields "".
  std::string text(static_cast<size_t>(length) + 2, '\0');
  Send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(strlen(text.c_str()));
  return text;
}

std::string ItemText(HWND dialog, int control_id) { return Text(GetDlgItem(dialog, control_id)); }

void SetItemText(HWND dialog, int control_id, const std::string& text) {
  Send(GetDlgItem(dialog, control_id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool IsVisible(HWND dialog, int control_id) {
  HWND item = GetDlgItem(dialog, control_id);
  // Reads the control's own WS_VISIBLE bit rather than calling IsWindowVisible. A control
  // therefore counts as shown even while its dialog is hidden, and Page can tell the wizard pages
  // apart by it.
  return item != nullptr && (GetWindowLongA(item, GWL_STYLE) & WS_VISIBLE) != 0;
}

bool IsEnabled(HWND dialog, int control_id) {
  HWND item = GetDlgItem(dialog, control_id);
  return item != nullptr && IsWindowEnabled(item);
}

bool IsItemChecked(HWND dialog, int control_id) {
  // Only BST_CHECKED counts; an indeterminate state or a failed send reads as unchecked.
  return Send(GetDlgItem(dialog, control_id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

HFONT ItemFont(HWND dialog, int control_id) {
  return reinterpret_cast<HFONT>(Send(GetDlgItem(dialog, control_id), WM_GETFONT, 0, 0));
}

void Click(HWND dialog, int control_id) {
  // The click is posted, not sent, because a click that opens a modal dialog would otherwise keep
  // the caller waiting until that dialog closes.
  PostMessageA(GetDlgItem(dialog, control_id), BM_CLICK, 0, 0);
}

void SetItemChecked(HWND dialog, int control_id, bool checked) {
  // Clicks at most three times and rereads the state after each click has settled, so a
  // three-state box can pass through its middle state. If the state never matches, it gives up
  // silently.
  for (int i = 0; i < 3 && IsItemChecked(dialog, control_id) != checked; ++i) {
    Click(dialog, control_id);
    Settle(dialog);
  }
}

std::vector<std::string> ListItems(HWND dialog, int control_id) {
  // Read as UTF-16 and converted here: Wine hands the A form of LB_GETTEXT
  // back as UTF-16 across processes.
  HWND list = GetDlgItem(dialog, control_id);
  std::vector<std::string> items;
  LRESULT count = SendW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t text[256] = {0};
    LRESULT length = SendW(list, LB_GETTEXTLEN, i, 0);
    // A text of 255 characters or more would not fit the 256-character buffer with its terminator,
    // so that item is skipped and the result is shorter than the list.
    if (length < 0 || length >= 255) continue;
    SendW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    items.push_back(Narrow(text));
  }
  return items;
}

int ListSelection(HWND dialog, int control_id) {
  // LB_ERR (-1) means nothing is selected, while a failed send gives 0.
  return static_cast<int>(Send(GetDlgItem(dialog, control_id), LB_GETCURSEL, 0, 0));
}

bool SelectListItem(HWND dialog, int control_id, const std::string& item) {
  std::vector<std::string> items = ListItems(dialog, control_id);
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] != item) continue;
    HWND list = GetDlgItem(dialog, control_id);
    // LB_SETCURSEL does not notify the parent, so the LBN_SELCHANGE a click would cause is posted
    // by hand. Only the first item with the given text is selected.
    Send(list, LB_SETCURSEL, i, 0);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(control_id, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
    Settle(dialog);
    return true;
  }
  return false;
}

void PressKey(HWND window, UINT virtual_key) {
  GUITHREADINFO info;
  memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  DWORD thread = GetWindowThreadProcessId(window, nullptr);
  HWND target = window;
  // The key goes to the focused control of the window's thread when one is known, otherwise to
  // |window| itself.
  if (GetGUIThreadInfo(thread, &info) && info.hwndFocus != nullptr) target = info.hwndFocus;
  UINT scan = MapVirtualKeyA(virtual_key, 0);
  // lParam carries a repeat count of 1 and the scan code in bits 16 to 23. The key-up also sets
  // bit 30 (key was down) and bit 31 (key is being released).
  PostMessageA(target, WM_KEYDOWN, virtual_key, 1 | (scan << 16));
  PostMessageA(target, WM_KEYUP, virtual_key, 1 | (scan << 16) | 0xC0000000u);
  Settle(window);
}

bool IsMessageBox(HWND window) {
  // A dialog without that static, such as the wizard, is never taken for a message box.
  return ClassName(window) == "#32770" && GetDlgItem(window, 0xFFFF) != nullptr &&
         IsWindowVisible(window);
}

bool WaitForMessageBox(DWORD pid, MessageBoxSeen* box, DWORD limit_ms) {
  HWND window = WaitForWindow(pid, IsMessageBox, limit_ms);
  if (window == nullptr) return false;
  box->window = window;
  // GW_OWNER gives the window the box belongs to, or nullptr when it has none.
  box->owner = GetWindow(window, GW_OWNER);
  box->caption = Text(window);
  box->text = ItemText(window, 0xFFFF);
  auto present = [&](int id) {
    HWND button = GetDlgItem(window, id);
    return button != nullptr && IsWindowVisible(button);
  };
  box->has_yes_no = present(IDYES) && present(IDNO);
  // A button counts only while it is visible. ok_only rules out Yes, No and Cancel, so neither a
  // question nor an OK/Cancel box reads as a plain notice.
  box->ok_only = present(IDOK) && !present(IDYES) && !present(IDNO) && !present(IDCANCEL);
  return true;
}

bool Answer(const MessageBoxSeen& box, UINT answer) {
  // The button id goes in the low word of wParam, the way a button click reaches the dialog, and
  // the box is then awaited with the default limit.
  PostMessageA(box.window, WM_COMMAND, answer, 0);
  return WaitGone(box.window);
}

bool SaveWindowBitmap(HWND window, const std::string& path) {
  RECT frame;
  if (!GetWindowRect(window, &frame)) return false;
  int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;
  if (width <= 0 || height <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info;
  memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up, as BMP files store it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (bitmap != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Copying from the screen DC takes whatever is visible in that area.
    ok = BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY) != 0;
    // Finishes the pending drawing before the section's bits are read directly.
    GdiFlush();
    // The bitmap is selected out before it is deleted, since a bitmap still selected into a DC
    // cannot be deleted.
    SelectObject(memory, old);
    // Each row is padded to a multiple of four bytes. For example, a width of 41 gives 123 bytes
    // padded to 124, and a height of 20 gives an image of 2480 bytes.
    DWORD row = ((width * 3 + 3) / 4) * 4;
    DWORD image_size = row * height;
    BITMAPFILEHEADER file;
    memset(&file, 0, sizeof file);
    file.bfType = 0x4D42;  // "BM"
    // The pixels follow the 14-byte file header and the 40-byte info header, so in the example
    // bfOffBits is 54 and bfSize is 2534.
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + image_size;
    info.bmiHeader.biSizeImage = image_size;
    // If BitBlt failed, no file is opened and false is returned.
    FILE* out = ok ? fopen(path.c_str(), "wb") : nullptr;
    if (out != nullptr) {
      ok = fwrite(&file, sizeof file, 1, out) == 1 &&
           fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
           fwrite(bits, image_size, 1, out) == 1;
      // A failed fclose also counts as failure, since buffered data may not have reached the file.
      ok = fclose(out) == 0 && ok;
    } else {
      ok = false;
    }
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

}  // namespace window_driver
