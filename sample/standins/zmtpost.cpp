// Stand-in for the client's message helper "zmtpost.exe" (bin folder). The
// real helper hands a message to a running client from the command line;
// this one passes its command line to the client's window, if one is
// running, as a WM_COPYDATA message, and ends. Exit code 0 when a client
// took the text, 1 when none is running.
#include <windows.h>

#include <string.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR command_line, int) {
  HWND client = FindWindowA("Zemtar", nullptr);
  if (client == nullptr) return 1;
  COPYDATASTRUCT data = {};
  data.dwData = 0x5A4D;  // "ZM": a text for the client
  data.cbData = static_cast<DWORD>(strlen(command_line) + 1);
  data.lpData = command_line;
  DWORD_PTR result = 0;
  SendMessageTimeoutA(client, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                      2000, &result);
  return 0;
}
