// Shows the real wizard (dialog 1 with WizardDialogProc) inside the test
// program, on the test's own thread, with a SetupApp prepared by hand as the
// initialisation would leave it: a test setup.ini, a temporary folder, the
// caption "Zemtar", a banner bitmap. HKLM is sandboxed. A script drives the
// dialog from a second thread through window_driver, as a user would.
#ifndef ZEMTAR_TESTS_WIN_WIZARD_WIZARD_HARNESS_H_
#define ZEMTAR_TESTS_WIN_WIZARD_WIZARD_HARNESS_H_

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "setup/setup_app.h"
#include "tests/win/e2e/window_driver.h"
#include "tests/win/support/test_support.h"

namespace wizard_test {

constexpr char kWindowsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr char kClientKey[] = "SOFTWARE\\ZEMTAR\\Client\\CurrentVersion";
constexpr char kReferrerKey[] = "SOFTWARE\\ZEMTAR\\Client\\CurrentVersion\\Referrer";

// Language codes of the built-in table, by index.
extern const char* const kCodes[6];

// The text a test setup.ini stores for |key| in language |code|, as the
// wizard shows it: "Key[code]"; the help texts carry a second line.
std::string Expected(const std::string& key, const std::string& code);

// A setup.ini with every language section filled with Expected() texts.
// |setup_extra| lines go into [Setup]; |servers_default| is [Servers] Default.
std::string TestIni(const std::string& setup_extra = "", int servers_default = 0);

// A private-server configuration file that ReadServerConfig accepts.
std::string ValidServerIni();

class WizardHarness {
 public:
  explicit WizardHarness(const std::string& ini_text = TestIni(),
                         const std::string& command_line = "");
  ~WizardHarness();

  SetupApp& app() { return *app_; }
  const std::string& ini_path() const { return ini_path_; }
  testing_support::ScopedTempDir& dir() { return dir_; }

  // Shows the wizard modally on this thread; once its initial values are in
  // place, runs |script| on a second thread with the wizard window. Whatever
  // the script leaves open is closed afterwards. Returns the dialog result.
  INT_PTR Run(const std::function<void(HWND wizard)>& script);

 private:
  testing_support::ScopedTempDir dir_;
  testing_support::RegistrySandbox sandbox_;
  std::unique_ptr<SetupApp> app_;
  std::string ini_path_;
};

// Page shown: 0, 1 or 2 from the visible page controls; -1 when unclear.
int PageOf(HWND wizard);
// Clicks a button and waits until its effects are handled.
void ClickAndSettle(HWND dialog, int control_id);
// Closes every window of this process but |keep| (message boxes answered
// with OK, dialogs closed).
void CloseOthers(HWND keep);

}  // namespace wizard_test

#endif  // ZEMTAR_TESTS_WIN_WIZARD_WIZARD_HARNESS_H_
