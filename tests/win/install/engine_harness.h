// A SetupApp prepared by hand as the wizard leaves it when Install is pressed:
// a test setup.ini, a payload ZIP opened through the built zlibc.dll, a hidden
// wizard-like window holding check boxes 110, 113 and 114, the two registry
// keys opened in a sandboxed HKLM, and the shell folders redirected into the
// test's scratch folder.
#ifndef ZEMTAR_TESTS_WIN_INSTALL_ENGINE_HARNESS_H_
#define ZEMTAR_TESTS_WIN_INSTALL_ENGINE_HARNESS_H_

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "setup/setup_app.h"
#include "tests/win/support/test_support.h"

class ZipLibrary;

namespace engine_test {

constexpr char kWindowsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr char kClientKey[] = "SOFTWARE\\ZEMTAR\\Client\\CurrentVersion";
constexpr char kShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// Member name -> bytes.
using Members = std::map<std::string, std::string>;

// [Setup], [Referrer] and an English section with the engine's texts, then
// |sections| (the file-group listings) as given.
std::string TestIni(const std::string& sections);
// The listings of the fixture payload, and its members (setup.ini included).
std::string FixtureListings();
Members FixtureMembers();
// Bytes that tell members apart: the name, then |size| pseudo-random bytes.
std::string MemberBytes(const std::string& name, size_t size);

// The English texts that the engine formats, with placeholders filled.
std::string ExpandFailText(const std::string& file, const std::string& folder);
std::string DirCreateFailText(const std::string& path);
std::string DirCreateAskText(const std::string& path);
std::string DirReplaceAskText(const std::string& path);

// Relative path below the installation folder -> member name, as the file
// groups lay out the members that |ini| lists (computed here independently).
std::map<std::string, std::string> ExpectedLayout(const std::string& ini_path,
                                                  const std::string& client_exe);
// Every file below |folder|, as relative paths.
std::vector<std::string> ListFiles(const std::string& folder);

// The built zlibc.dll of this build tree (Windows path).
std::string BuiltLibraryPath();

// What the stand-in client (stand_in_client.cpp) recorded in |record|: its
// command line, current folder and the file name of the program that
// started it.
struct Launch {
  bool started = false;  // false: no whole record within the time limit
  std::string command, folder, parent;
};
// Waits up to 10 s (stretched by the test time factor) for the record to be
// there and readable whole. The client renames it into place when written;
// for a moment after that its handle still holds the file (a read fails with
// a sharing violation), so a record that cannot be read yet is read again.
Launch WaitForLaunch(const std::string& record);

class EngineHarness {
 public:
  explicit EngineHarness(bool sandbox_current_user = false);
  ~EngineHarness();
  EngineHarness(const EngineHarness&) = delete;
  EngineHarness& operator=(const EngineHarness&) = delete;

  SetupApp& app() { return *app_; }
  HWND wizard() const { return wizard_; }
  const std::string& root() const { return dir_.path(); }
  std::string Join(const std::string& name) const { return dir_.Join(name); }

  // Writes |text| as the extracted setup.ini and selects English.
  void UseIni(const std::string& text);
  // Writes |members| as a ZIP into the temporary folder and opens it as the
  // payload; the library is a copy of the built zlibc.dll in that folder.
  bool UsePayload(const Members& members);
  bool UsePayloadFile(const std::string& zip_path);
  // Extracts a member's bytes straight through the library's readers.
  bool ReadMember(const std::string& member, std::string* bytes);
  const std::string& payload_path() const { return payload_path_; }

  void SetBoxes(bool intranet, bool autostart, bool desktop);
  // Opens the Windows key and the client key as the wizard does.
  void OpenKeys();
  // Points the all-users programs and desktop folders (and, with a sandboxed
  // HKCU, the user's programs folder) at folders below root().
  void RedirectShellFolders(bool common_programs_exist = true);
  std::string common_programs() const { return Join("shell\\Common Programs"); }
  std::string user_programs() const { return Join("shell\\Programs"); }
  std::string common_desktop() const { return Join("shell\\Common Desktop"); }

 private:
  bool OpenPayload(const std::string& zip_path);

  testing_support::ScopedTempDir dir_;
  testing_support::RegistrySandbox sandbox_;
  bool sandbox_current_user_;
  std::unique_ptr<SetupApp> app_;
  HWND wizard_ = nullptr;
  std::string payload_path_;
};

// Records the texts set on the progress dialog's headline (102), step line
// (103) and title while it runs on this thread, with the tick of each.
class ProgressRecorder {
 public:
  struct Entry {
    int control;  // 102, 103, or 0 for the title of a dialog
    std::string text;
    DWORD tick;
    HFONT font;  // the control's font when the text was set
  };
  ProgressRecorder();
  ~ProgressRecorder();
  const std::vector<Entry>& entries() const { return entries_; }
  std::vector<std::string> steps() const;  // texts of control 103 in order

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wparam, LPARAM lparam);
  HHOOK hook_ = nullptr;
  std::vector<Entry> entries_;
};

}  // namespace engine_test

#endif  // ZEMTAR_TESTS_WIN_INSTALL_ENGINE_HARNESS_H_
