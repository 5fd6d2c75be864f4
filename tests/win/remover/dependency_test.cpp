// The server product's zmtsvc.dll may depend on DLLs of its own beside it.
// With the uninstaller's DLL search restricted to the system folder, the
// service library must still be loadable, while a plain load is not.
#include <gtest/gtest.h>

#include <string>

#include "tests/win/remover/remover_test_util.h"
#include "tests/win/support/test_support.h"

namespace {

// Runs the restricted loader in a child process (the restriction cannot be
// undone in this one) and returns its exit code.
DWORD RunLoader(const std::string& mode, const std::string& library) {
  std::string loader = testing_support::ProgramFolder() + "\\restricted_loader.exe";
  std::string command = "restricted_loader.exe " + mode + " \"" + library + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(loader.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    return 99;
  }
  WaitForSingleObject(process.hProcess, testing_support::ScaledMs(30000));
  DWORD code = 99;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

TEST(ServiceLibraryDependencies, FoundBesideTheLibraryUnderRestrictedSearch) {
  testing_support::ScopedTempDir dir;  // where the library logs its calls
  remover_test::ServiceStandin standin(dir.path(), {}, "");
  std::string library = remover_test::StandinLibrary("zmtsvc_deps");
  ASSERT_TRUE(testing_support::FileExists(library));
  // A plain load with the restricted search misses the library's own helper
  // DLL: the restriction is in force and the check below means something.
  EXPECT_EQ(1u, RunLoader("plain", library));
  EXPECT_EQ(0u, RunLoader("service", library));
}

}  // namespace
