// bench_launch: starts installers as their own processes and times them
// from the outside, the way a user meets them.
//
//   bench_launch windows RUNS RESULTS LABEL=EXE[@wizard][::ARGUMENTS] ...
//       Time from CreateProcess to the program's first visible top-level
//       window ("LABEL.first_window"), and with @wizard to the visible
//       installer wizard (a window holding the installation-folder edit,
//       "LABEL.wizard"), and to the wizard with its initial values in place
//       (the folder edit filled and the six languages listed,
//       "LABEL.wizard_ready"). The program is then asked to close (SC_CLOSE) and
//       ended if it has not within 10 s. The programs take turns, round by
//       round, after one unrecorded warm-up round.
//   bench_launch work RUNS RESULTS EXE MODE
//       Runs "EXE MODE RESULTS" RUNS times (bench_startup_work); for the mode
//       "install" the recorded installation folder is emptied before each
//       run and the started client closed after it.
//   bench_launch install RUNS RESULTS FOLDER OURS NSIS
//       Installs RUNS times with each, taking turns: OURS through its
//       wizard (Next, Next, Install; the folder question of a first
//       installation answered Yes), NSIS silently ("/S"). Before each run
//       the installed folder, the program group and the desktop shortcut are
//       deleted; the registry values stay, so ours proposes FOLDER again and
//       does not ask. Records for ours: start to wizard, the clicks, Install
//       to exit, and the same less the fixed pauses (6 x 10 ms, 250 ms,
//       2500 ms); for NSIS: start to exit. Both: peak working set.
//   bench_launch once FOLDER ours|nsis EXE
//       One installation, not timed, after deleting the installed folder,
//       program group and desktop shortcut (for comparing what each leaves).
//   bench_launch attach
//       Drives an installer that another command started (ours, through its
//       wizard) to the end of its installation, not timed.
//   bench_launch clean
//       Removes every trace of an installation (as the end-to-end tests do).
//
// Paths may be host paths (/...): they are reached through drive Z:.
// Every sample is appended to RESULTS as {"sample":NAME,"ms":VALUE}.
#include <windows.h>
#include <psapi.h>
#include <shlobj.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "bench/common/bench_stats.h"
#include "resources/resource_ids.h"
#include "tests/win/e2e/installer_session.h"
#include "tests/win/e2e/window_driver.h"
#include "tests/win/support/test_support.h"

namespace {

namespace wd = window_driver;

constexpr double kFixedPausesMs = 6 * 10 + 250 + 2500;
std::string g_results;

int Fail(const char* what) {
  fprintf(stderr, "bench_launch: %s\n", what);
  return 1;
}

void Sample(const std::string& name, double value) {
  char line[200];
  snprintf(line, sizeof line, "{\"sample\":\"%s\",\"ms\":%.3f}", name.c_str(), value);
  FILE* f = fopen(g_results.c_str(), "ab");
  if (f != nullptr) {
    fprintf(f, "%s\n", line);
    fclose(f);
  }
}

std::string WindowsPath(std::string path) {
  if (!path.empty() && path[0] == '/') {
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    path = "Z:" + path;
  }
  return path;
}

struct Child {
  PROCESS_INFORMATION info = {};
  SIZE_T peak = 0;
  bool Start(const std::string& exe, const std::string& arguments) {
    std::string command = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    return CreateProcessA(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &info) != FALSE;
  }
  void SamplePeak() {
    PROCESS_MEMORY_COUNTERS counters;
    if (GetProcessMemoryInfo(info.hProcess, &counters, sizeof counters) &&
        counters.PeakWorkingSetSize > peak) {
      peak = counters.PeakWorkingSetSize;
    }
  }
  bool Exited(DWORD wait_ms = 0) {
    return WaitForSingleObject(info.hProcess, wait_ms) == WAIT_OBJECT_0;
  }
  // Asks the program to close; ends it after |limit_ms|.
  void Close(HWND window, DWORD limit_ms = 10000) {
    if (window != nullptr) PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (!Exited(limit_ms)) {
      TerminateProcess(info.hProcess, 1);
      Exited(5000);
    }
  }
  ~Child() {
    if (info.hProcess != nullptr) {
      if (!Exited(0)) TerminateProcess(info.hProcess, 1);
      CloseHandle(info.hProcess);
    }
    if (info.hThread != nullptr) CloseHandle(info.hThread);
  }
};

HWND FirstVisibleWindow(DWORD pid) {
  std::vector<HWND> windows = wd::TopLevelWindows(pid);
  return windows.empty() ? nullptr : windows.front();
}

HWND VisibleWizard(DWORD pid) {
  for (HWND window : wd::TopLevelWindows(pid)) {
    if (GetDlgItem(window, IDC_WIZ_INSTALL_DIR) != nullptr &&
        GetDlgItem(window, IDC_WIZ_ADVANCED) != nullptr) {
      return window;
    }
  }
  return nullptr;
}

// The wizard of |pid| once its initial values are in place: its folder
// edit holds a text and its language list all six names. The questions wait
// at most 1 s for the wizard's thread, which answers between its messages.
HWND ReadyWizard(DWORD pid) {
  HWND wizard = VisibleWizard(pid);
  if (wizard == nullptr) return nullptr;
  DWORD_PTR length = 0, count = 0;
  if (!SendMessageTimeoutA(GetDlgItem(wizard, IDC_WIZ_INSTALL_DIR), WM_GETTEXTLENGTH, 0, 0,
                           SMTO_NORMAL, 1000, &length) ||
      length == 0 ||
      !SendMessageTimeoutA(GetDlgItem(wizard, IDC_WIZ_LANGUAGES), LB_GETCOUNT, 0, 0,
                           SMTO_NORMAL, 1000, &count) ||
      count != 6) {
    return nullptr;
  }
  return wizard;
}

// Polls every millisecond until |find| gives a window or the process ends;
// the time of the first hit in *at.
template <typename Find>
HWND PollFor(Child* child, Find find, double* at, DWORD limit_ms = 60000) {
  double start = bench::NowMs();
  while (bench::NowMs() - start < limit_ms) {
    HWND window = find(child->info.dwProcessId);
    if (window != nullptr) {
      *at = bench::NowMs();
      return window;
    }
    child->SamplePeak();
    if (child->Exited(0)) return nullptr;
    Sleep(1);
  }
  return nullptr;
}

int Windows(int runs, int argc, char** argv) {
  struct Program {
    std::string label, exe, arguments;
    bool wizard = false;
  };
  std::vector<Program> programs;
  for (int i = 0; i < argc; ++i) {
    std::string argument = argv[i];
    size_t equals = argument.find('=');
    if (equals == std::string::npos) return 2;
    Program p;
    p.label = argument.substr(0, equals);
    p.exe = argument.substr(equals + 1);
    size_t separator = p.exe.find("::");
    if (separator != std::string::npos) {
      p.arguments = p.exe.substr(separator + 2);
      p.exe.resize(separator);
    }
    size_t at = p.exe.rfind("@wizard");
    if (at != std::string::npos && at + 7 == p.exe.size()) {
      p.wizard = true;
      p.exe.resize(at);
    }
    p.exe = WindowsPath(p.exe);
    programs.push_back(p);
  }
  int failures = 0;
  for (int round = 0; round <= runs; ++round) {
    for (size_t k = 0; k < programs.size(); ++k) {
      const Program& p = programs[(k + round) % programs.size()];
      e2e::CloseClients();
      Child child;
      double start = bench::NowMs();
      if (!child.Start(p.exe, p.arguments)) {
        fprintf(stderr, "bench_launch: cannot start %s\n", p.exe.c_str());
        return 1;
      }
      double first = 0, wizard = 0, ready = 0;
      HWND window = PollFor(&child, FirstVisibleWindow, &first);
      if (window != nullptr && p.wizard) window = PollFor(&child, VisibleWizard, &wizard);
      if (window != nullptr && p.wizard) window = PollFor(&child, ReadyWizard, &ready);
      if (window == nullptr) {
        ++failures;
        fprintf(stderr, "bench_launch: %s showed no window\n", p.label.c_str());
      } else if (round > 0) {
        Sample(p.label + ".first_window", first - start);
        if (p.wizard) Sample(p.label + ".wizard", wizard - start);
        if (p.wizard) Sample(p.label + ".wizard_ready", ready - start);
      }
      child.Close(window);
      // Let the program's teardown finish before the next one starts.
      Sleep(300);
    }
  }
  return failures == 0 ? 0 : 1;
}

void RemoveInstallation(const std::string& folder);
void CloseStartedClient();

int Work(int runs, const std::string& exe, const std::string& mode) {
  std::string program = WindowsPath(exe);
  std::string arguments = mode + " \"" + g_results + "\"";
  // "install" installs into the folder the wizard proposes: the one an
  // earlier installation recorded (the install benchmark runs before).
  bool installs = mode.compare(0, 7, "install") == 0;
  std::string folder = testing_support::ReadRegValue(HKEY_LOCAL_MACHINE, e2e::kClientKey,
                                                     "RootDir").text();
  if (installs && folder.size() < 4) return Fail("no earlier installation recorded");
  for (int run = 0; run < runs; ++run) {
    if (installs) RemoveInstallation(folder);
    Child child;
    if (!child.Start(program, arguments)) return 1;
    if (!child.Exited(120000)) return Fail("the work did not end within 2 minutes");
    if (installs) CloseStartedClient();
    DWORD code = 1;
    GetExitCodeProcess(child.info.hProcess, &code);
    if (code != 0) {
      fprintf(stderr, "bench_launch: %s %s ended with %lu\n", exe.c_str(), mode.c_str(),
              static_cast<unsigned long>(code));
      return 1;
    }
    Sleep(100);
  }
  return 0;
}

void RemoveInstallation(const std::string& folder) {
  e2e::CloseClients();
  testing_support::DeleteTree(folder);
  testing_support::DeleteTree(e2e::SpecialFolder(CSIDL_PROGRAMS) + "\\" + e2e::kGroupName);
  testing_support::DeleteTree(e2e::SpecialFolder(CSIDL_COMMON_PROGRAMS) + "\\" + e2e::kGroupName);
  DeleteFileA((e2e::SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\Zemtar.lnk").c_str());
}

// The client the installation started: wait for its window, then close it.
void CloseStartedClient() {
  wd::WaitUntil([] { return FindWindowA("Zemtar", nullptr) != nullptr; }, 5000);
  e2e::CloseClients();
}

BOOL CALLBACK FindAnyWizard(HWND window, LPARAM found) {
  if (IsWindowVisible(window) && GetDlgItem(window, IDC_WIZ_INSTALL_DIR) != nullptr &&
      GetDlgItem(window, IDC_WIZ_ADVANCED) != nullptr) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// Ours through its wizard. With an empty |exe| the installer has been
// started by someone else (under /usr/bin/time): its wizard is looked for
// among all windows and the installation is driven from there.
bool InstallOurs(const std::string& exe, bool record) {
  Child child;
  double start = bench::NowMs();
  double shown = 0;
  HWND wizard = nullptr;
  if (exe.empty()) {
    while (wizard == nullptr && bench::NowMs() - start < 60000) {
      EnumWindows(FindAnyWizard, reinterpret_cast<LPARAM>(&wizard));
      if (wizard == nullptr) Sleep(5);
    }
    if (wizard == nullptr) return false;
    shown = bench::NowMs();
    GetWindowThreadProcessId(wizard, &child.info.dwProcessId);
    child.info.hProcess = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ |
                                          PROCESS_TERMINATE, FALSE, child.info.dwProcessId);
    if (child.info.hProcess == nullptr) return false;
  } else {
    if (!child.Start(exe, "")) return false;
    wizard = PollFor(&child, VisibleWizard, &shown);
    if (wizard == nullptr) return false;
  }
  wd::Settle(wizard);
  wd::Click(wizard, IDOK);
  wd::Settle(wizard);
  wd::Click(wizard, IDOK);
  wd::Settle(wizard);
  if (wd::ItemText(wizard, IDOK) != e2e::IniText("en", "Install")) {
    fprintf(stderr, "bench_launch: the third page did not open\n");
    return false;
  }
  double pressed = bench::NowMs();
  wd::Click(wizard, IDOK);
  bool asked = false;
  // Wakes at the exit at once; looks for a question every 10 ms.
  while (!child.Exited(10)) {
    child.SamplePeak();
    for (HWND window : wd::TopLevelWindows(child.info.dwProcessId)) {
      wd::MessageBoxSeen box;
      if (wd::IsMessageBox(window) && wd::WaitForMessageBox(child.info.dwProcessId, &box, 100)) {
        // Only the question about a new installation folder is expected.
        asked = true;
        wd::Answer(box, box.has_yes_no ? IDYES : IDOK);
      }
    }
    if (bench::NowMs() - pressed > 120000) return false;
  }
  double ended = bench::NowMs();
  DWORD code = 1;
  GetExitCodeProcess(child.info.hProcess, &code);
  if (code != 0) return false;
  if (record) {
    if (asked) fprintf(stderr, "bench_launch: ours asked a question in a timed run\n");
    Sample("ours.start_to_wizard", shown - start);
    Sample("ours.clicks", pressed - shown);
    Sample("ours.install_to_exit", ended - pressed);
    Sample("ours.install_to_exit_net", ended - pressed - kFixedPausesMs);
    Sample("ours.total_net", (shown - start) + (ended - pressed) - kFixedPausesMs);
    Sample("ours.peak_working_set_mib", static_cast<double>(child.peak) / 1048576.0);
  }
  CloseStartedClient();
  return true;
}

bool InstallNsis(const std::string& exe, bool record) {
  Child child;
  double start = bench::NowMs();
  if (!child.Start(exe, "/S")) return false;
  while (!child.Exited(10)) child.SamplePeak();
  double ended = bench::NowMs();
  DWORD code = 1;
  GetExitCodeProcess(child.info.hProcess, &code);
  if (code != 0) return false;
  if (record) {
    Sample("nsis.silent_install", ended - start);
    Sample("nsis.peak_working_set_mib", static_cast<double>(child.peak) / 1048576.0);
  }
  CloseStartedClient();
  return true;
}

int Install(int runs, const std::string& folder, const std::string& ours,
            const std::string& nsis) {
  // Warm-up: one installation with each, the first answering the question
  // about the new folder; both leave RootDir, so later runs are not asked.
  RemoveInstallation(folder);
  if (!InstallOurs(ours, false)) return Fail("ours did not install");
  RemoveInstallation(folder);
  if (!InstallNsis(nsis, false)) return Fail("NSIS did not install");
  for (int round = 0; round < runs; ++round) {
    for (int k = 0; k < 2; ++k) {
      bool ours_turn = ((round + k) % 2) == 0;
      RemoveInstallation(folder);
      Sleep(200);
      if (ours_turn ? !InstallOurs(ours, true) : !InstallNsis(nsis, true)) {
        fprintf(stderr, "bench_launch: %s failed in round %d\n", ours_turn ? "ours" : "NSIS",
                round);
        return 1;
      }
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && strcmp(argv[1], "clean") == 0) {
    e2e::CleanMachine();
    return 0;
  }
  if (argc >= 2 && strcmp(argv[1], "attach") == 0) {
    return InstallOurs("", false) ? 0 : Fail("could not drive the installer");
  }
  if (argc >= 5 && strcmp(argv[1], "once") == 0) {
    RemoveInstallation(WindowsPath(argv[2]));
    bool ours = strcmp(argv[3], "ours") == 0;
    bool ok = ours ? InstallOurs(WindowsPath(argv[4]), false)
                   : InstallNsis(WindowsPath(argv[4]), false);
    return ok ? 0 : Fail("the installation failed");
  }
  if (argc < 5) {
    fprintf(stderr, "usage: see bench/launch_bench.cpp\n");
    return 2;
  }
  std::string mode = argv[1];
  int runs = atoi(argv[2]);
  if (runs < 1) runs = 1;
  g_results = WindowsPath(argv[3]);
  if (mode == "windows") return Windows(runs, argc - 4, argv + 4);
  if (mode == "work" && argc >= 6) return Work(runs, argv[4], argv[5]);
  if (mode == "install" && argc >= 7) {
    return Install(runs, WindowsPath(argv[4]), WindowsPath(argv[5]), WindowsPath(argv[6]));
  }
  fprintf(stderr, "bench_launch: unknown mode %s\n", mode.c_str());
  return 2;
}
