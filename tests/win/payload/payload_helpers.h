// Helpers of the payload and start-up tests: fixture files beside the test
// program, byte searches, child processes of the test program itself.
#ifndef ZEMTAR_TESTS_WIN_PAYLOAD_PAYLOAD_HELPERS_H_
#define ZEMTAR_TESTS_WIN_PAYLOAD_PAYLOAD_HELPERS_H_

#include <windows.h>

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

// Runs |program| with the given gtest filter (disabled tests included, so
// that child roles written as DISABLED_ tests run only here) and returns its
// exit code; ~0u when it could not be started or did not end in 120 s.
inline DWORD RunChild(const std::string& program, const std::string& filter) {
  std::string command = "\"" + program + "\" --gtest_also_run_disabled_tests --gtest_filter=" +
                        filter;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(program.c_str(), &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &process)) {
    return ~0u;
  }
  DWORD code = ~0u;
  if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &code);
  } else {
    TerminateProcess(process.hProcess, ~0u);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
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
