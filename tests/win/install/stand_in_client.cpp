// Stand-in for the installed client: records its command line and current
// folder into the file named by the environment variable ZT_LAUNCH_RECORD,
// then exits. A GUI program without windows, so that starting it makes no
// console.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char record[MAX_PATH];
  if (GetEnvironmentVariableA("ZT_LAUNCH_RECORD", record, sizeof record) == 0) return 1;
  char folder[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof folder, folder);
  const char* command = GetCommandLineA();
  HANDLE file = CreateFileA(record, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written;
  WriteFile(file, command, lstrlenA(command), &written, nullptr);
  WriteFile(file, "\n", 1, &written, nullptr);
  WriteFile(file, folder, lstrlenA(folder), &written, nullptr);
  CloseHandle(file);
  return 0;
}
