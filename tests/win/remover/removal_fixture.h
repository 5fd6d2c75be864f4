// A sandboxed machine with the client and the servers installed as their
// setups leave them, for the uninstaller's removal tests.
#ifndef ZEMTAR_TESTS_WIN_REMOVER_REMOVAL_FIXTURE_H_
#define ZEMTAR_TESTS_WIN_REMOVER_REMOVAL_FIXTURE_H_

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "remover/remover_app.h"
#include "resources/resource_ids.h"
#include "tests/win/remover/remover_test_util.h"
#include "tests/win/support/test_support.h"

namespace remover_test {

const char kWindowsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char kClientKey[] = "SOFTWARE\\ZEMTAR\\Client\\CurrentVersion";
const char kServerKey[] = "SOFTWARE\\ZEMTAR\\Server\\CurrentVersion";
const char kMainService[] = "Zemtar Main Server (default)";
const char kDataService[] = "Zemtar Data Server (default)";
const char kMarker[] = "This folder may be deleted.gid";

class RemovalTest : public ::testing::Test {
 protected:
  RemovalTest() : sandbox_(true) {
    root_ = dir_.Join("Zemtar");
    data_ = dir_.Join("ZemtarData");
    server_ = dir_.Join("ZemtarServer");
  }

  // Windows keys with the entries of other programs beside ours.
  void SeedWindowsKeys() {
    SetString(HKEY_LOCAL_MACHINE, kRunKey, "Other", "other.exe");
    SetString(HKEY_CURRENT_USER, kRunKey, "Other", "other.exe");
    SetString(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "\\Other App", "DisplayName",
              "Other");
  }

  // What the installer leaves: folders, settings, autostart, uninstall entry.
  void SeedClient(const std::string& root, const std::string& data) {
    SeedWindowsKeys();
    MakeFile(root + "\\zemtar.exe");
    MakeFile(root + "\\zmtremov.exe");
    MakeFile(root + "\\lang\\en.lng");
    MakeFile(root + "\\bin\\zlib.dll");
    MakeFile(data + "\\profiles\\me\\history.dat");
    MakeFile(data + "\\settings.ini");
    SetString(HKEY_LOCAL_MACHINE, kClientKey, "RootDir", root);
    SetString(HKEY_LOCAL_MACHINE, kClientKey, "DataDir", data);
    SetString(HKEY_LOCAL_MACHINE, kClientKey, "TempDir", data + "\\temp");
    SetString(HKEY_LOCAL_MACHINE, std::string(kClientKey) + "\\Referrer", "Name", "Zemtar");
    SetString(HKEY_LOCAL_MACHINE, std::string(kClientKey) + "\\Servers\\default", "Host", "h");
    SetString(HKEY_CURRENT_USER, std::string(kClientKey) + "\\Window", "Pos", "1,2");
    SetString(HKEY_CURRENT_USER, kClientKey, "Nick", "me");
    SetString(HKEY_LOCAL_MACHINE, kRunKey, "Zemtar", "\"" + root + "\\zemtar.exe\" -auto");
    SetString(HKEY_CURRENT_USER, kRunKey, "Zemtar", "\"" + root + "\\zemtar.exe\" -auto");
    SetString(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "\\Zemtar Client", "DisplayName",
              "Zemtar Messenger");
  }

  // What the server product's setup leaves; |library| is a stand-in variant
  // copied into the server folder as zmtsvc.dll (none when empty).
  void SeedServer(const std::string& root, const std::string& library = "zmtsvc") {
    SeedWindowsKeys();
    MakeFile(root + "\\zmtserver.exe");
    MakeFile(root + "\\db\\users.db");
    if (!library.empty()) {
      ASSERT_TRUE(CopyFileA(StandinLibrary(library).c_str(), (root + "\\zmtsvc.dll").c_str(),
                            FALSE))
          << StandinLibrary(library);
    }
    SetString(HKEY_LOCAL_MACHINE, kServerKey, "RootDir", root);
    SetString(HKEY_LOCAL_MACHINE, std::string(kServerKey) + "\\Ports", "Tcp", "4000");
    SetString(HKEY_LOCAL_MACHINE, kRunKey, kMainService, "main.exe");
    SetString(HKEY_LOCAL_MACHINE, kRunKey, kDataService, "data.exe");
    SetString(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "\\Zemtar Server", "DisplayName",
              "Zemtar Server");
  }

  // Opens the dialog, lets |prepare| change the boxes, presses Uninstall and
  // answers the message box. Returns the dialog's result.
  INT_PTR Uninstall(RemoverApp& app, const std::function<void(HWND)>& prepare = nullptr) {
    return RunDialog(app, [&](HWND dialog) {
      if (prepare) prepare(dialog);
      Click(dialog, IDOK);
      // After a failure the dialog stays: close it. After success it has
      // already ended and the posted message is never handled.
      PostMessageA(dialog, WM_CLOSE, 0, 0);
    });
  }

  testing_support::RegistrySandbox sandbox_;
  testing_support::ScopedTempDir dir_;
  std::string root_;
  std::string data_;
  std::string server_;
};

}  // namespace remover_test

#endif  // ZEMTAR_TESTS_WIN_REMOVER_REMOVAL_FIXTURE_H_
