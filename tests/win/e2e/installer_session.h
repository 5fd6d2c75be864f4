// One run of the real installer, started as a separate process and driven
// through its windows, plus what the end-to-end checks need about the
// machine: the texts of the extracted setup.ini, the installed layout, the
// registry, the shortcuts and the stand-in client. Shared by the end-to-end
// tests and the demo driver.
#ifndef ZEMTAR_TESTS_WIN_E2E_INSTALLER_SESSION_H_
#define ZEMTAR_TESTS_WIN_E2E_INSTALLER_SESSION_H_

#include <windows.h>

#include <string>
#include <vector>

#include "tests/win/e2e/window_driver.h"

namespace e2e {

constexpr char kClientKey[] = "SOFTWARE\\ZEMTAR\\Client\\CurrentVersion";
constexpr char kReferrerKey[] = "SOFTWARE\\ZEMTAR\\Client\\CurrentVersion\\Referrer";
constexpr char kServerKey[] = "SOFTWARE\\ZEMTAR\\Client\\CurrentVersion\\Servers\\default";
constexpr char kWindowsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kUninstallKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zemtar Client";
constexpr char kGroupName[] = "Zemtar Messaging System";

// The six built-in languages: display name and code, by index.
extern const char* const kLanguageNames[6];
extern const char* const kLanguageCodes[6];

// Path of the installer under test: the first program argument, else the
// ZEMTAR_INSTALLER environment variable.
std::string InstallerPath();
// The installer's temporary folder (no trailing backslash).
std::string TempFolder();
// The working folder of the installer's latest run (below TempFolder()).
std::string WorkFolder();
// The installer's extracted setup.ini.
std::string ExtractedIni();
// Text of |key| in language |code| of the extracted setup.ini, escapes
// resolved, "??" when missing: what the installer shows.
std::string IniText(const std::string& code, const std::string& key);
std::string IniValue(const std::string& section, const std::string& key);
// Entries "key=value" of a section of the extracted setup.ini.
std::vector<std::pair<std::string, std::string>> IniSection(const std::string& section);

// The proposal for a first installation: ProgramFilesDir + "\" + App.
std::string DefaultInstallFolder();
std::string SpecialFolder(int csidl);

// Removes everything an installation leaves: running stand-in clients, the
// folders (the default one and |extra_folders|), the registry keys and
// values, the shortcuts and the client's temp folder.
void CleanMachine(const std::vector<std::string>& extra_folders = {});

// Closes running stand-in clients (window class "Zemtar").
void CloseClients();

class InstallerSession {
 public:
  InstallerSession() = default;
  ~InstallerSession();  // ends the process if it is still running
  InstallerSession(const InstallerSession&) = delete;
  InstallerSession& operator=(const InstallerSession&) = delete;

  // Starts the installer with |arguments| in the current folder |folder|.
  bool Start(const std::string& arguments = "", const std::string& folder = "");
  // Waits for the wizard with its initial values in place.
  HWND WaitForWizard();
  HWND wizard() const { return wizard_; }
  DWORD pid() const { return pid_; }

  // Page shown: 0, 1 or 2; -1 when unclear.
  int Page() const;
  // Clicks a wizard button and waits until it is handled.
  void Press(int control_id);
  // Clicks Next until |page| is shown (Next only, so no installation).
  bool GoToPage(int page);
  // Opens the Advanced dialog from page 3 and waits for it.
  HWND OpenAdvanced(const std::string& caption);

  bool WaitForMessageBox(window_driver::MessageBoxSeen* box, DWORD limit_ms = 30000);
  // Waits for the process to end; its exit code, or -1 after the limit
  // (stretched by testing_support::TimeScale(), like every wait here).
  int WaitForExit(DWORD limit_ms = 60000);

 private:
  PROCESS_INFORMATION process_ = {};
  DWORD pid_ = 0;
  HWND wizard_ = nullptr;
};

// The file in which the stand-in client installed in |folder| records its
// command line, and that record ("" when there is none).
std::string ClientRecordPath(const std::string& folder);
std::string ClientCommandLine(const std::string& folder);

}  // namespace e2e

#endif  // ZEMTAR_TESTS_WIN_E2E_INSTALLER_SESSION_H_
