// Helpers of the payload and start-up tests: fixture files beside the test
// program, byte searches, child processes of the test program itself.
#ifndef ZEMTAR_TESTS_WIN_PAYLOAD_PAYLOAD_HELPERS_H_
#define ZEMTAR_TESTS_WIN_PAYLOAD_PAYLOAD_HELPERS_H_

#include <windows.h>

#include <stdio.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/win/support/test_support.h"

namespace payload_test {

// A file made at build time beside the test program.
inline std::string Fixture(const std::string& name) {
  return testing_support::ProgramFolder() + "\\" + name;
}

inline std::string OwnProgramPath() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, sizeof path);
  return path;
}

// Every position of |needle| in |haystack|.
inline std::vector<size_t> FindAll(const std::string& haystack, const std::string& needle) {
  std::vector<size_t> found;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1)) {
    found.push_back(at);
  }
  return found;
}

inline std::string EnvironmentValue(const char* name) {
  char value[1024];
  DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

// Sets environment variables for the life of the object (children inherit
// them) and puts the old values back afterwards.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(std::vector<std::pair<std::string, std::string>> values) {
    for (auto& value : values) {
      char old[1024];
      DWORD length = GetEnvironmentVariableA(value.first.c_str(), old, sizeof old);
      Saved saved;
      saved.name = value.first;
      saved.existed = length > 0 && length < sizeof old;
      if (saved.existed) saved.value.assign(old, length);
      saved_.push_back(saved);
      SetEnvironmentVariableA(value.first.c_str(), value.second.c_str());
    }
  }
  ~ScopedEnvironment() {
    for (auto& old : saved_) {
      SetEnvironmentVariableA(old.name.c_str(), old.existed ? old.value.c_str() : nullptr);
    }
  }

 private:
  struct Saved {
    std::string name;
    bool existed;
    std::string value;
  };
  std::vector<Saved> saved_;
};

// How a child run of a test program ended: its exit code, and how many
// tests it ran to completion by its XML report (a GoogleTest program exits 0
// also when its filter matches nothing, so the code alone proves nothing).
struct ChildResult {
  DWORD exit_code = ~0u;
  int tests_run = -1;
};

// Runs |program| with the given gtest filter (disabled tests included, so
// that child roles written as DISABLED_ tests run only here); exit code ~0u
// when it could not be started or did not end in 120 s.
inline ChildResult RunChild(const std::string& program, const std::string& filter) {
  ChildResult result;
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  static int counter = 0;
  char name[96];
  snprintf(name, sizeof name, "zt-child-%lu-%d.xml", GetCurrentProcessId(), ++counter);
  std::string report = std::string(temp) + name;
  DeleteFileA(report.c_str());
  std::string command = "\"" + program + "\" --gtest_also_run_disabled_tests --gtest_filter=" +
                        filter + " \"--gtest_output=xml:" + report + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(program.c_str(), &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &process)) {
    return result;
  }
  if (WaitForSingleObject(process.hProcess, testing_support::ScaledMs(120000)) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &result.exit_code);
  } else {
    TerminateProcess(process.hProcess, ~0u);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::string xml = testing_support::ReadWholeFile(report);
  DeleteFileA(report.c_str());
  if (!xml.empty()) {
    result.tests_run = 0;
    const std::string ran = "status=\"run\" result=\"completed\"";
    for (size_t at = xml.find(ran); at != std::string::npos; at = xml.find(ran, at + 1)) {
      ++result.tests_run;
    }
  }
  return result;
}

// What another program can do to a file that the installer holds: open it
// for writing, delete it, rename it. Each is true when it worked.
struct TamperResult {
  bool opened_for_write;
  bool deleted;
  bool renamed;
};
inline TamperResult TryToTamper(const std::string& path) {
  TamperResult result = {};
  HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  result.opened_for_write = writer != INVALID_HANDLE_VALUE;
  if (result.opened_for_write) CloseHandle(writer);
  result.deleted = DeleteFileA(path.c_str()) != 0;
  std::string other = path + ".moved";
  result.renamed = MoveFileA(path.c_str(), other.c_str()) != 0;
  if (result.renamed) MoveFileA(other.c_str(), path.c_str());
  return result;
}

}  // namespace payload_test

#endif  // ZEMTAR_TESTS_WIN_PAYLOAD_PAYLOAD_HELPERS_H_
