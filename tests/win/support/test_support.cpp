/*
 * Shared helpers for the Windows tests: a registry sandbox built on RegOverridePredefKey, raw
 * registry reads and writes, a CBT hook that reads and answers this thread's message boxes, and
 * scratch folders with file helpers. The sandbox's overrides and the watcher's g_watcher are
 * process-wide state. A later watcher replaces the earlier one in g_watcher, and destroying either
 * watcher clears it.
 */
#include "tests/win/support/test_support.h"

#include <stdio.h>
#include <string.h>

namespace testing_support {

namespace {
int g_sandbox_counter = 0;
MessageBoxWatcher* g_watcher = nullptr;
}  // namespace

RegistrySandbox::RegistrySandbox(bool also_current_user) {
  char name[128];
  snprintf(name, sizeof name, "Software\\ZemtarTests\\%lu-%d",
           GetCurrentProcessId(), ++g_sandbox_counter);
  path_ = name;
  // Clears any key left under the same name by an earlier process with the same id, so the sandbox
  // starts empty.
  RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
  // Both keys are created before any override, while HKEY_CURRENT_USER still means the real user
  // key.
  RegCreateKeyExA(HKEY_CURRENT_USER, (path_ + "\\HKLM").c_str(), 0, nullptr, 0,
                  KEY_ALL_ACCESS, nullptr, &machine_, nullptr);
  if (also_current_user) {
    RegCreateKeyExA(HKEY_CURRENT_USER, (path_ + "\\HKCU").c_str(), 0, nullptr, 0,
                    KEY_ALL_ACCESS, nullptr, &user_, nullptr);
  }
  RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine_);
  if (user_ != nullptr) RegOverridePredefKey(HKEY_CURRENT_USER, user_);
}

RegistrySandbox::~RegistrySandbox() {
  // The overrides are undone first so that the RegDeleteTreeA below resolves HKEY_CURRENT_USER to
  // the real key that holds the sandbox.
  RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
  if (user_ != nullptr) RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  if (machine_ != nullptr) RegCloseKey(machine_);
  if (user_ != nullptr) RegCloseKey(user_);
  RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
}

std::string RegValue::text() const {
  // REG_SZ data read back keeps its stored terminator; data with no NUL is returned whole.
  size_t n = data.find('\0');
  return n == std::string::npos ? data : data.substr(0, n);
}

DWORD RegValue::dword() const {
  DWORD v = 0;
  // Data shorter than four bytes, as for a missing value, reads as 0.
  if (data.size() >= 4) memcpy(&v, data.data(), 4);
  return v;
}

RegValue ReadRegValue(HKEY root, const char* subkey, const char* name) {
  RegValue value;
  HKEY key;
  if (RegOpenKeyExA(root, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return value;
  // The first query asks only for the size and the second fills a buffer of that size, after which
  // data is shrunk to the count returned. found stays false if either query fails, including when
  // the value grew between the two calls.
  DWORD size = 0;
  if (RegQueryValueExA(key, name, nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS) {
    value.data.resize(size);
    if (RegQueryValueExA(key, name, nullptr, &value.type,
                         reinterpret_cast<BYTE*>(&value.data[0]), &size) == ERROR_SUCCESS) {
      value.found = true;
      value.data.resize(size);
    }
  }
  RegCloseKey(key);
  return value;
}

bool RegKeyExists(HKEY root, const char* subkey) {
  HKEY key;
  if (RegOpenKeyExA(root, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

void WriteRegString(HKEY root, const char* subkey, const char* name, const char* text) {
  HKEY key;
  if (RegCreateKeyExA(root, subkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return;
  }
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>(strlen(text) + 1));
  RegCloseKey(key);
}

void WriteRegDword(HKEY root, const char* subkey, const char* name, DWORD value) {
  HKEY key;
  if (RegCreateKeyExA(root, subkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return;
  }
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
  RegCloseKey(key);
}

MessageBoxWatcher::MessageBoxWatcher(std::vector<UINT> answers)
    : answers_(std::move(answers)) {
  // The hook sees only the constructing thread; the static Hook reaches this watcher through
  // g_watcher.
  g_watcher = this;
  hook_ = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
}

MessageBoxWatcher::~MessageBoxWatcher() {
  if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  g_watcher = nullptr;
}

bool IsOwnMessageBox(HWND window) {
  char class_name[32] = {0};
  return window != nullptr && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() &&
         GetClassNameA(window, class_name, sizeof class_name) != 0 &&
         strcmp(class_name, "#32770") == 0 && GetDlgItem(window, 0xFFFF) != nullptr;
}

LRESULT CALLBACK MessageBoxWatcher::Hook(int code, WPARAM wparam, LPARAM lparam) {
  MessageBoxWatcher* self = g_watcher;
  if (code == HCBT_ACTIVATE && self != nullptr) {
    HWND window = reinterpret_cast<HWND>(wparam);
    HWND text_control = GetDlgItem(window, 0xFFFF);
    // The property marks a box already handled, so a box that is activated again is recorded and
    // answered only once.
    if (IsOwnMessageBox(window) && GetPropA(window, "zemtar.seen") == nullptr) {
      SetPropA(window, "zemtar.seen", reinterpret_cast<HANDLE>(1));
      SeenBox box;
      char buffer[2048] = {0};
      GetWindowTextA(window, buffer, sizeof buffer);
      box.caption = buffer;
      // The buffer is reused for the text; emptying it first keeps the caption from showing up as
      // the text if that read fails.
      buffer[0] = 0;
      GetWindowTextA(text_control, buffer, sizeof buffer);
      box.text = buffer;
      box.answered = IDOK;
      if (!self->answers_.empty()) {
        box.answered = self->answers_.front();
        self->answers_.erase(self->answers_.begin());
      }
      self->seen_.push_back(box);
      // Posted rather than sent, so the command is handled by the box's own message loop after
      // activation, and the box closes with it as its result.
      PostMessageA(window, WM_COMMAND, box.answered, 0);
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

ScopedTempDir::ScopedTempDir() {
  char base[MAX_PATH];
  GetTempPathA(sizeof base, base);
  static int counter = 0;
  char name[MAX_PATH];
  // The process id, a per-process counter and the tick count keep folders apart within a run and
  // across runs.
  snprintf(name, sizeof name, "%szt-%lu-%d-%lu", base, GetCurrentProcessId(), ++counter,
           GetTickCount());
  path_ = name;
  CreateDirectoryA(path_.c_str(), nullptr);
}

ScopedTempDir::~ScopedTempDir() { DeleteTree(path_); }

bool FileExists(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ReadWholeFile(const std::string& path) {
  std::string data;
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return data;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got > 0) data.append(buffer, got);
  CloseHandle(f);
  return data;
}

bool WriteWholeFile(const std::string& path, const std::string& data) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(f, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
  CloseHandle(f);
  return ok && written == data.size();
}

void DeleteTree(const std::string& path) {
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((path + "\\*").c_str(), &found);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      std::string full = path + "\\" + name;
      // Folders that are reparse points are not entered, so what a link points to is never
      // deleted. In the else branch DeleteFileA fails on such a link and RemoveDirectoryA removes
      // the link itself.
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        DeleteTree(full);
      } else {
        // Clears read-only attributes so that the delete is not refused.
        SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!DeleteFileA(full.c_str())) RemoveDirectoryA(full.c_str());
      }
    } while (FindNextFileA(h, &found));
    FindClose(h);
  }
  // The folder itself is removed last, and only if every entry inside it went.
  RemoveDirectoryA(path.c_str());
}

std::vector<std::string> FolderContents(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(h, &found));
  FindClose(h);
  return names;
}

std::string ProgramFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, sizeof path);
  char* slash = strrchr(path, '\\');
  if (slash != nullptr) *slash = '\0';
  return path;
}

void PumpMessages(DWORD ms) {
  DWORD start = GetTickCount();
  // Unsigned subtraction keeps the elapsed time right across a GetTickCount wrap. Each round
  // drains the queue and then sleeps 5 ms, so a call can overrun ms by about one round.
  while (GetTickCount() - start < ms) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(5);
  }
}

}  // namespace testing_support
