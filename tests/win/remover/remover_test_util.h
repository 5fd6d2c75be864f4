// Helpers shared by the uninstaller's tests: host commands run from Wine,
// the stand-in service library and its call log, seeded product state, and a
// driver for the uninstaller's dialog.
#ifndef ZEMTAR_TESTS_WIN_REMOVER_REMOVER_TEST_UTIL_H_
#define ZEMTAR_TESTS_WIN_REMOVER_REMOVER_TEST_UTIL_H_

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/win/support/host_shell.h"

class RemoverApp;

namespace remover_test {

// Host commands from Wine: Unix paths, shell commands, symbolic links.
using testing_support::MakeHostSymlink;
using testing_support::RunHostShell;
using testing_support::UnixPath;

// Folder of a stand-in zmtsvc.dll next to the test program: "zmtsvc" (all
// eight entry points) or "zmtsvc_partial" (no set_service_info).
std::string StandinLibrary(const std::string& variant);

// Sets the stand-in's environment for this process: a call log, a service
// table with |services|, and a sentinel file whose presence is logged at
// unload. Cleared again on destruction.
class ServiceStandin {
 public:
  ServiceStandin(const std::string& folder, const std::vector<std::string>& services,
                 const std::string& sentinel);
  ~ServiceStandin();
  std::vector<std::string> Calls() const;
  std::vector<std::string> Services() const;

 private:
  std::string log_;
  std::string table_;
};

// Creates |path| (and its parent folders) holding |data|.
void MakeFile(const std::string& path, const std::string& data = "x");
void MakeFolders(const std::string& path);
// Sorted relative paths of everything below |folder| ("a\b" style; folders
// end in "\").
std::vector<std::string> TreeOf(const std::string& folder);

// Registry helpers with full paths below a root.
void SetString(HKEY root, const std::string& key, const std::string& name,
               const std::string& value, DWORD type = REG_SZ);
void MakeKey(HKEY root, const std::string& key);
bool KeyExists(HKEY root, const std::string& key);
bool ValueExists(HKEY root, const std::string& key, const std::string& name);

// Shows the uninstaller's dialog with |app| and runs |script| once it is up
// (inside the dialog's modal loop). Returns the dialog's result.
INT_PTR RunDialog(RemoverApp& app, const std::function<void(HWND)>& script);
// Text of a window or control.
std::string WindowText(HWND window);
// Clicks a button of the dialog the way a user does (BM_CLICK).
void Click(HWND dialog, int id);
// Selects list item |index| in the language list and notifies the dialog.
void ChooseLanguage(HWND dialog, int index);

}  // namespace remover_test

#endif  // ZEMTAR_TESTS_WIN_REMOVER_REMOVER_TEST_UTIL_H_
