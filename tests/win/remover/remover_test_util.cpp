#include "tests/win/remover/remover_test_util.h"

#include <stdio.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "remover/remover_app.h"
#include "resources/resource_ids.h"
#include "tests/win/support/test_support.h"

namespace remover_test {

namespace {

void ListTree(const std::string& base, const std::string& relative,
              std::vector<std::string>* out) {
  WIN32_FIND_DATAA found;
  std::string folder = relative.empty() ? base : base + "\\" + relative;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    std::string path = relative.empty() ? name : relative + "\\" + name;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      out->push_back(path + "\\");
      ListTree(base, path, out);
    } else {
      out->push_back(path);
    }
  } while (FindNextFileA(h, &found));
  FindClose(h);
}

std::function<void(HWND)> g_script;
RemoverApp* g_app = nullptr;

void CALLBACK ScriptTimer(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (g_app == nullptr || g_app->dialog == nullptr || !IsWindow(g_app->dialog)) return;
  std::function<void(HWND)> script = std::move(g_script);
  g_script = nullptr;
  if (script) script(g_app->dialog);
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::string data = testing_support::ReadWholeFile(path);
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::string StandinLibrary(const std::string& variant) {
  return testing_support::ProgramFolder() + "\\standins\\" + variant + "\\zmtsvc.dll";
}

ServiceStandin::ServiceStandin(const std::string& folder, const std::vector<std::string>& services,
                               const std::string& sentinel)
    : log_(folder + "\\zmtsvc-calls.log"), table_(folder + "\\zmtsvc-services.txt") {
  std::string table;
  for (const std::string& name : services) table += name + "\r\n";
  testing_support::WriteWholeFile(table_, table);
  DeleteFileA(log_.c_str());
  SetEnvironmentVariableA("ZMTSVC_LOG", log_.c_str());
  SetEnvironmentVariableA("ZMTSVC_TABLE", table_.c_str());
  SetEnvironmentVariableA("ZMTSVC_SENTINEL", sentinel.empty() ? nullptr : sentinel.c_str());
}

ServiceStandin::~ServiceStandin() {
  SetEnvironmentVariableA("ZMTSVC_LOG", nullptr);
  SetEnvironmentVariableA("ZMTSVC_TABLE", nullptr);
  SetEnvironmentVariableA("ZMTSVC_SENTINEL", nullptr);
  SetEnvironmentVariableA("ZMTSVC_NO_MANAGER", nullptr);
}

std::vector<std::string> ServiceStandin::Calls() const { return ReadLines(log_); }
std::vector<std::string> ServiceStandin::Services() const { return ReadLines(table_); }

void MakeFolders(const std::string& path) {
  for (size_t i = 3; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\') CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
  }
}

void MakeFile(const std::string& path, const std::string& data) {
  MakeFolders(path.substr(0, path.rfind('\\')));
  testing_support::WriteWholeFile(path, data);
}

std::vector<std::string> TreeOf(const std::string& folder) {
  std::vector<std::string> out;
  ListTree(folder, "", &out);
  std::sort(out.begin(), out.end());
  return out;
}

void SetString(HKEY root, const std::string& key, const std::string& name,
               const std::string& value, DWORD type) {
  HKEY handle;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &handle, nullptr))
      << key;
  RegSetValueExA(handle, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(handle);
}

void MakeKey(HKEY root, const std::string& key) {
  HKEY handle;
  if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                      nullptr) == ERROR_SUCCESS) {
    RegCloseKey(handle);
  }
}

bool KeyExists(HKEY root, const std::string& key) {
  return testing_support::RegKeyExists(root, key.c_str());
}

bool ValueExists(HKEY root, const std::string& key, const std::string& name) {
  return testing_support::ReadRegValue(root, key.c_str(), name.c_str()).found;
}

INT_PTR RunDialog(RemoverApp& app, const std::function<void(HWND)>& script) {
  g_app = &app;
  g_script = script;
  // The timer fires inside the dialog's modal loop once the dialog is up.
  UINT_PTR timer = SetTimer(nullptr, 0, 100, ScriptTimer);
  INT_PTR result = app.ShowDialog();
  KillTimer(nullptr, timer);
  g_script = nullptr;
  g_app = nullptr;
  return result;
}

std::string WindowText(HWND window) {
  char text[1024] = {0};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

void Click(HWND dialog, int id) {
  SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

void ChooseLanguage(HWND dialog, int index) {
  // A mouse click on the item, as a user makes it.
  HWND list = GetDlgItem(dialog, IDC_REM_LANGUAGES);
  SendMessageA(list, LB_SETTOPINDEX, index, 0);
  RECT item = {};
  SendMessageA(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
  LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(list, WM_LBUTTONUP, 0, at);
}

}  // namespace remover_test
