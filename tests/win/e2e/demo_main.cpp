// zmtdemo: clicks through a first installation in English with the default
// answers, the way a user would, and saves a picture of each wizard page and
// of the Advanced options dialog on the way.
//
//   zmtdemo INSTALLER SHOTS_FOLDER [--no-install]
//
// Leaves the installation in place (the caller shows what it wrote); cleans
// the machine of an earlier one first. With --no-install it leaves the wizard
// after the pictures instead. Exit code 0 when all went as planned, else 1.
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "resources/resource_ids.h"
#include "tests/win/e2e/installer_session.h"
#include "tests/win/support/test_support.h"

namespace {

namespace wd = window_driver;

bool Shot(HWND window, const std::string& folder, const char* name) {
  // Give the window time to paint after the last change.
  wd::Settle(window);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Sleep(400);
  wd::Settle(window);
  std::string path = folder + "\\" + name + ".bmp";
  bool ok = wd::SaveWindowBitmap(window, path);
  printf("demo: %s %s\n", ok ? "saved" : "could not save", path.c_str());
  return ok;
}

int Fail(const char* what) {
  fprintf(stderr, "demo: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Fail("usage: zmtdemo INSTALLER SHOTS_FOLDER [--no-install]");
  std::string shots = argv[2];
  bool install = !(argc > 3 && strcmp(argv[3], "--no-install") == 0);
  CreateDirectoryA(shots.c_str(), nullptr);
  e2e::CleanMachine();

  e2e::InstallerSession session;
  testing_support::ScopedTempDir current;
  if (!session.Start("", current.path())) return Fail("the installer did not start");
  HWND wizard = session.WaitForWizard();
  if (wizard == nullptr) return Fail("the wizard did not open");
  std::string folder = e2e::DefaultInstallFolder();
  printf("demo: wizard open, installation folder %s\n", folder.c_str());

  Shot(wizard, shots, "wizard-page1");
  session.Press(IDOK);
  if (session.Page() != 1) return Fail("page 2 did not open");
  Shot(wizard, shots, "wizard-page2");
  session.Press(IDOK);
  if (session.Page() != 2) return Fail("page 3 did not open");
  Shot(wizard, shots, "wizard-page3");

  HWND advanced = session.OpenAdvanced(e2e::IniText("en", "Advanced"));
  if (advanced == nullptr) return Fail("the Advanced dialog did not open");
  Shot(advanced, shots, "advanced");
  wd::Click(advanced, IDCANCEL);
  wd::WaitGone(advanced);
  if (!install) {
    PostMessageA(wizard, WM_SYSCOMMAND, SC_CLOSE, 0);
    return session.WaitForExit() == 0 ? 0 : Fail("the installer did not end");
  }

  printf("demo: Install\n");
  wd::Click(wizard, IDOK);
  wd::MessageBoxSeen box;
  if (!session.WaitForMessageBox(&box)) return Fail("no question about the folder");
  printf("demo: question \"%s\" answered Yes\n", box.text.c_str());
  wd::Answer(box, IDYES);
  int exit_code = session.WaitForExit();
  if (exit_code != 0) return Fail("the installer did not finish");
  std::string record;
  wd::WaitUntil([&] { return !(record = e2e::ClientCommandLine(folder)).empty(); }, 15000);
  printf("demo: installation complete in %s\n", folder.c_str());
  printf("demo: client started as: %s\n", record.empty() ? "(no record)" : record.c_str());
  e2e::CloseClients();
  return 0;
}
