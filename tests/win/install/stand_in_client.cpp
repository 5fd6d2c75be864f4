// Stand-in for the installed client: records how it was started into
// "launch.txt" in the folder above its own (outside the installed tree, whose
// files the tests compare), then exits. Three lines: its command line, its
// current folder, and the file name of the process that started it (the
// installer itself, or the desktop's shell when the installer had the shell
// start it). The record's place follows from the program's own because a
// program started by the shell gets the shell's environment, not the
// installer's. A GUI program
// without windows, so that starting it makes no console.
#include <windows.h>
#include <tlhelp32.h>

namespace {

// File name of the executable of process |id|; empty when unknown.
void ProcessName(DWORD id, char (&name)[MAX_PATH]) {
  name[0] = '\0';
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID == id) {
      lstrcpynA(name, entry.szExeFile, MAX_PATH);
      break;
    }
  }
  CloseHandle(snapshot);
}

DWORD ParentId() {
  DWORD parent = 0;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID == GetCurrentProcessId()) {
      parent = entry.th32ParentProcessID;
      break;
    }
  }
  CloseHandle(snapshot);
  return parent;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char record[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, record, sizeof record);
  if (length == 0 || length >= sizeof record) return 1;
  char* slash = record + length;
  for (int level = 0; level < 2; ++level) {
    if (level > 0) --slash;  // past the backslash found before
    while (slash > record && slash[-1] != '\\') --slash;
    if (slash == record) return 1;
  }
  if ((slash - record) + lstrlenA("launch.txt") >= MAX_PATH) return 1;
  lstrcpyA(slash, "launch.txt");
  char folder[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof folder, folder);
  char parent[MAX_PATH];
  ProcessName(ParentId(), parent);
  const char* command = GetCommandLineA();
  // Written under another name first, so that the record appears whole.
  char scratch[MAX_PATH + 4];
  lstrcpyA(scratch, record);
  lstrcatA(scratch, ".new");
  HANDLE file = CreateFileA(scratch, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written;
  WriteFile(file, command, lstrlenA(command), &written, nullptr);
  WriteFile(file, "\n", 1, &written, nullptr);
  WriteFile(file, folder, lstrlenA(folder), &written, nullptr);
  WriteFile(file, "\n", 1, &written, nullptr);
  WriteFile(file, parent, lstrlenA(parent), &written, nullptr);
  CloseHandle(file);
  return MoveFileExA(scratch, record, MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
