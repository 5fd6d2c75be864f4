// Host commands run from a test under Wine: the Unix name of a Windows path,
// a shell command, a host symbolic link (which Wine shows as a reparse point
// or follows, as the real attacker's link would be).
#include "tests/win/support/host_shell.h"

#include <stdio.h>

#include <vector>

#include "tests/win/support/test_support.h"

namespace testing_support {

namespace {

// Quotes one argument for the Windows command line that Wine splits into the
// Unix program's arguments. The texts used here hold no backslashes.
std::string QuoteArgument(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string UnixPath(const std::string& windows_path) {
  typedef char*(CDECL * UnixNameFn)(LPCWSTR);
  UnixNameFn to_unix = reinterpret_cast<UnixNameFn>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name"));
  if (to_unix == nullptr) return std::string();
  wchar_t wide[MAX_PATH * 2];
  MultiByteToWideChar(CP_ACP, 0, windows_path.c_str(), -1, wide, MAX_PATH * 2);
  char* name = to_unix(wide);
  if (name == nullptr) return std::string();
  std::string result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

int RunHostShell(const std::string& command) {
  // Wine starts a Unix program given by its path on the Z: drive, but its
  // process handle does not wait for it: the command writes its exit code
  // into a file when it is done, and that file is awaited.
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  static int counter = 0;
  char name[64];
  snprintf(name, sizeof name, "zt-host-%lu-%d.rc", GetCurrentProcessId(), ++counter);
  std::string done = std::string(temp) + name;
  DeleteFileA(done.c_str());
  std::string done_unix = UnixPath(done);
  if (done_unix.empty()) return -1;
  std::string line = "/bin/sh -c " + QuoteArgument("(" + command + "); echo $? > '" +
                                                   done_unix + ".tmp'; mv '" + done_unix +
                                                   ".tmp' '" + done_unix + "'");
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back('\0');
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA("Z:\\bin\\sh", buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    return -1;
  }
  // For a Unix program Wine reports success with no process handle and
  // leaves a stray value in hThread: closing it could close one of this
  // process's own handles (such as its desktop), so nothing is closed then.
  if (process.hProcess != nullptr) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  for (int waited = 0; waited < 60000; waited += 20) {
    if (FileExists(done)) {
      std::string code = ReadWholeFile(done);
      DeleteFileA(done.c_str());
      return atoi(code.c_str());
    }
    Sleep(20);
  }
  return -1;
}

bool MakeHostSymlink(const std::string& target, const std::string& link) {
  std::string slash = link.substr(0, link.rfind('\\'));
  std::string name = link.substr(link.rfind('\\') + 1);
  std::string folder = UnixPath(slash);
  if (folder.empty()) return false;
  return RunHostShell("ln -s '" + target + "' '" + folder + "/" + name + "'") == 0;
}

}  // namespace testing_support
