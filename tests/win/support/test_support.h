// Helpers for the Windows tests that run under Wine: a sandboxed HKLM/HKCU,
// a message-box reader and answerer, scratch folders and small file helpers.
#ifndef ZEMTAR_TESTS_WIN_SUPPORT_TEST_SUPPORT_H_
#define ZEMTAR_TESTS_WIN_SUPPORT_TEST_SUPPORT_H_

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/win/support/time_scale.h"

namespace testing_support {

// Redirects every later HKEY_LOCAL_MACHINE (and, when asked, HKEY_CURRENT_USER)
// access of this process into a fresh key below HKCU\Software\ZemtarTests, and
// removes that key again on destruction.
class RegistrySandbox {
 public:
  explicit RegistrySandbox(bool also_current_user = false);
  ~RegistrySandbox();
  RegistrySandbox(const RegistrySandbox&) = delete;
  RegistrySandbox& operator=(const RegistrySandbox&) = delete;

 private:
  HKEY machine_ = nullptr;
  HKEY user_ = nullptr;
  std::string path_;
};

// A value read back from the registry: type and raw bytes.
struct RegValue {
  bool found = false;
  DWORD type = 0;
  std::string data;  // raw bytes, REG_SZ with its stored terminator
  std::string text() const;  // data up to the first NUL
  DWORD dword() const;
};
RegValue ReadRegValue(HKEY root, const char* subkey, const char* name);
bool RegKeyExists(HKEY root, const char* subkey);
void WriteRegString(HKEY root, const char* subkey, const char* name, const char* text);
void WriteRegDword(HKEY root, const char* subkey, const char* name, DWORD value);

// One message box seen by MessageBoxWatcher.
struct SeenBox {
  std::string caption;
  std::string text;
  UINT answered;  // the command posted back (IDYES, IDNO, IDOK, ...)
};

// True for a message box (or another #32770 dialog with a 0xFFFF static)
// that belongs to the calling thread. A WH_CBT hook needs the thread check:
// Wine calls it for activations of other programs' windows too (when one of
// this thread's windows goes and the foreground is elsewhere, the next window
// in line is activated from here) and with no window at all.
bool IsOwnMessageBox(HWND window);

// Watches message boxes (and other #32770 dialogs with a 0xFFFF static) that
// open on this thread through a WH_CBT hook, records caption and text, and
// answers each one with the next scripted answer (IDOK when none is left).
class MessageBoxWatcher {
 public:
  explicit MessageBoxWatcher(std::vector<UINT> answers = {});
  ~MessageBoxWatcher();
  const std::vector<SeenBox>& seen() const { return seen_; }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wparam, LPARAM lparam);
  HHOOK hook_ = nullptr;
  std::vector<UINT> answers_;
  std::vector<SeenBox> seen_;
};

// A fresh folder below the temporary folder, deleted with its contents.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  const std::string& path() const { return path_; }
  std::string Join(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
std::string ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& data);
void DeleteTree(const std::string& path);
// Names of the files and folders directly in |folder|, without "." and "..",
// in the order the file system gives them.
std::vector<std::string> FolderContents(const std::string& folder);
// Folder of the running test program (no trailing backslash).
std::string ProgramFolder();
// Pumps this thread's messages for |ms| milliseconds.
void PumpMessages(DWORD ms);

}  // namespace testing_support

#endif  // ZEMTAR_TESTS_WIN_SUPPORT_TEST_SUPPORT_H_
