// Stand-in for the Zemtar client program, carried by the sample payload as
// "zemtar.exe". It does what the installer relies on and no more:
//   - its main window has the window class "Zemtar";
//   - it closes that window (and ends) when it receives WM_APP + 100;
//   - it records how it was started, for the tests: the command line exactly
//     as GetCommandLineA returns it in "zemtar-cmdline.txt" and the current
//     folder in "zemtar-cwd.txt", both beside the program file (no line end,
//     code page 1252, replaced at every start).
// With the switch "-IgnoreClose" on its command line it ignores WM_APP + 100
// (a client that does not answer the installer's request); WM_CLOSE still
// closes it.
#include <windows.h>

#include <string.h>

namespace {

constexpr UINT kMsgClientClose = WM_APP + 100;  // the installer's close request
const char kClassName[] = "Zemtar";

bool g_ignore_close = false;

// Writes |text| into the file |name| in the program's own folder.
void WriteBeside(const char* name, const char* text) {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length >= sizeof path) return;
  char* slash = strrchr(path, '\\');
  if (slash == nullptr) return;
  size_t folder_length = static_cast<size_t>(slash - path) + 1;
  if (folder_length + strlen(name) + 1 > sizeof path) return;
  memcpy(slash + 1, name, strlen(name) + 1);
  HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
  CloseHandle(file);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kMsgClientClose:
      if (!g_ignore_close) DestroyWindow(window);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT area;
      GetClientRect(window, &area);
      InflateRect(&area, -8, -8);
      SetBkMode(dc, TRANSPARENT);
      char text[1200];
      lstrcpynA(text, "Zemtar client (stand-in)\nStarted with:\n", sizeof text);
      size_t used = strlen(text);
      lstrcpynA(text + used, GetCommandLineA(), static_cast<int>(sizeof text - used));
      DrawTextA(dc, text, -1, &area, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  const char* command_line = GetCommandLineA();
  WriteBeside("zemtar-cmdline.txt", command_line);
  char folder[MAX_PATH];
  DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
  WriteBeside("zemtar-cwd.txt", length > 0 && length < sizeof folder ? folder : "");
  g_ignore_close = strstr(command_line, "-IgnoreClose") != nullptr;

  WNDCLASSA window_class = {};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
  window_class.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = kClassName;
  if (RegisterClassA(&window_class) == 0) return 1;
  HWND window = CreateWindowExA(0, kClassName, "Zemtar", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 420, 160, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
