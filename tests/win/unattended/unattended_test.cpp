// The unattended installer and uninstaller as a deployment tool meets them:
// the real zmtsetup.exe started with /S and its options while every window
// of its process is watched for, its exit code read, its log read back, and
// what it installed compared file by file and value by value with what the
// wizard installs from the same payload; then the installed zmtremov.exe
// started from the uninstall entry's QuietUninstallString. These tests use
// the machine's real registry and folders and clean up what they install.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <stdio.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "setup/unattended_options.h"
#include "tests/win/e2e/installer_session.h"
#include "tests/win/support/test_support.h"

namespace {

namespace wd = window_driver;
using e2e::IniText;
using e2e::IniValue;
using e2e::InstallerSession;
using e2e::kClientKey;
using testing_support::FileExists;
using testing_support::FolderExists;
using testing_support::ReadRegValue;
using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

constexpr char kOwnRoot[] = "C:\\Zemtar E2E";

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return static_cast<char>(tolower(static_cast<unsigned char>(c))); });
  return text;
}

std::string ClientExe() {
  std::string exe = IniValue("Setup", "Exe");
  return exe.empty() ? "zemtar.exe" : exe;
}

// A host path given as a program argument, seen through drive Z:.
std::string WinePath(std::string path) {
  if (!path.empty() && path[0] == '/') {
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    path = "Z:" + path;
  }
  return path;
}

std::string RemoverPath() { return __argc > 2 ? WinePath(__argv[2]) : ""; }

// One run of a program without any user at the screen.
struct Outcome {
  int exit_code = -1;
  std::vector<std::string> windows;  // classes of visible windows of its process
};

// Starts |command| (program path first, quoted) in |folder| with the
// environment changed by |variables| ("NAME=value"), and watches every few
// milliseconds for a visible top-level window of the process until it ends.
Outcome RunWatched(const std::string& command, const std::string& folder = "",
               const std::vector<std::string>& variables = {}) {
  Outcome run;
  std::string environment;
  if (!variables.empty()) {
    char* block = GetEnvironmentStringsA();
    for (const char* p = block; *p != '\0'; p += strlen(p) + 1) {
      std::string entry = p;
      bool replaced = false;
      for (const std::string& v : variables) {
        std::string name = v.substr(0, v.find('=') + 1);
        if (Lower(entry.substr(0, name.size())) == Lower(name)) replaced = true;
      }
      if (!replaced) environment += entry + '\0';
    }
    FreeEnvironmentStringsA(block);
    for (const std::string& v : variables) environment += v + '\0';
    environment += '\0';
  }
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // Wine's CreateProcess has been seen to fail once in a while on a loaded
  // machine right after the previous installer ended; what is tested here is
  // the installer, so a start that fails is tried again a few times.
  bool started = false;
  DWORD error = 0;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    if (attempt > 0) Sleep(500);
    std::string line = command;
    started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0,
                             environment.empty() ? nullptr : &environment[0],
                             folder.empty() ? nullptr : folder.c_str(), &startup,
                             &process) != FALSE;
    if (!started) error = GetLastError();
  }
  if (!started) {
    ADD_FAILURE() << "cannot start " << command << " (error " << error << ")";
    return run;
  }
  DWORD pid = process.dwProcessId;
  DWORD start = GetTickCount();
  while (WaitForSingleObject(process.hProcess, 5) == WAIT_TIMEOUT) {
    for (HWND window : wd::TopLevelWindows(pid)) {
      if (IsWindowVisible(window)) {
        std::string seen = wd::ClassName(window) + " \"" + wd::Text(window) + "\"";
        if (std::find(run.windows.begin(), run.windows.end(), seen) == run.windows.end()) {
          run.windows.push_back(seen);
          PostMessageA(window, WM_CLOSE, 0, 0);  // so that a stray box cannot hang the test
        }
      }
    }
    if (GetTickCount() - start > testing_support::ScaledMs(180000)) {
      TerminateProcess(process.hProcess, 99);
      ADD_FAILURE() << "still running after 3 minutes: " << command;
    }
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  run.exit_code = static_cast<int>(code);
  // Wine returns a thread handle for a started program that must not be
  // closed (see the uninstaller tests); only the process handle is closed.
  CloseHandle(process.hProcess);
  return run;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

Outcome RunInstaller(const std::string& arguments, const std::string& folder,
                 const std::vector<std::string>& variables = {}) {
  return RunWatched(Quoted(e2e::InstallerPath()) + " " + arguments, folder, variables);
}

// Every file below |folder|: relative path (lower case) -> contents.
void CollectFiles(const std::string& folder, const std::string& prefix,
                  std::map<std::string, std::string>* files) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    std::string path = folder + "\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      (*files)[Lower(prefix + name) + "\\"] = "";
      CollectFiles(path, prefix + name + "\\", files);
    } else {
      (*files)[Lower(prefix + name)] = ReadWholeFile(path);
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

std::map<std::string, std::string> FilesBelow(const std::string& folder) {
  std::map<std::string, std::string> files;
  CollectFiles(folder, "", &files);
  return files;
}

// Every value of a key: name -> type and raw data.
std::map<std::string, std::string> KeyValues(const char* subkey) {
  std::map<std::string, std::string> values;
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return values;
  }
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD name_size = sizeof name;
    BYTE data[2048];
    DWORD data_size = sizeof data;
    DWORD type = 0;
    if (RegEnumValueA(key, i, name, &name_size, nullptr, &type, data, &data_size) !=
        ERROR_SUCCESS) {
      break;
    }
    values[name] = std::to_string(type) + ":" +
                   std::string(reinterpret_cast<char*>(data), data_size);
  }
  RegCloseKey(key);
  return values;
}

// What an installation leaves: files below the installation, data and temp
// folders, the registry values (Date aside, which is the time), and the
// shortcuts.
struct Installed {
  std::map<std::string, std::string> files, data_files, temp_files;
  std::map<std::string, std::map<std::string, std::string>> keys;
  std::string run_value;
  std::vector<std::string> links;
};

std::string GroupLink() {
  return e2e::SpecialFolder(CSIDL_COMMON_PROGRAMS) + "\\" + e2e::kGroupName +
         "\\Zemtar Client.lnk";
}
std::string DesktopLink() {
  return e2e::SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\Zemtar.lnk";
}

Installed Snapshot(const std::string& folder, const std::string& data, const std::string& temp) {
  Installed installed;
  installed.files = FilesBelow(folder);
  // What the stand-in client writes when it starts is not installed.
  installed.files.erase("zemtar-cmdline.txt");
  installed.files.erase("zemtar-cwd.txt");
  installed.data_files = FilesBelow(data);
  installed.temp_files = FilesBelow(temp);
  for (const char* key : {kClientKey, e2e::kReferrerKey, e2e::kServerKey, e2e::kUninstallKey}) {
    installed.keys[key] = KeyValues(key);
  }
  EXPECT_EQ(1u, installed.keys[kClientKey].erase("Date"));
  installed.run_value = ReadRegValue(HKEY_LOCAL_MACHINE, e2e::kRunKey, "Zemtar").text();
  std::string user_group = e2e::SpecialFolder(CSIDL_PROGRAMS) + "\\" + e2e::kGroupName +
                           "\\Zemtar Client.lnk";
  for (const std::string& link : {GroupLink(), user_group, DesktopLink()}) {
    if (FileExists(link)) installed.links.push_back(link);
  }
  return installed;
}

void ExpectSame(const std::map<std::string, std::string>& wizard,
                const std::map<std::string, std::string>& silent, const std::string& what) {
  for (const auto& entry : wizard) {
    auto other = silent.find(entry.first);
    if (other == silent.end()) {
      ADD_FAILURE() << what << ": " << entry.first << " only in the wizard's installation";
    } else {
      EXPECT_TRUE(entry.second == other->second) << what << ": " << entry.first << " differs";
    }
  }
  for (const auto& entry : silent) {
    EXPECT_TRUE(wizard.count(entry.first)) << what << ": " << entry.first
                                           << " only in the silent installation";
  }
}

// The log file as lines, each checked for its timestamp and CRLF.
std::vector<std::string> LogLines(const std::string& path) {
  std::string text = ReadWholeFile(path);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "log line without CRLF: " << text.substr(start);
      break;
    }
    std::string line = text.substr(start, end - start);
    EXPECT_EQ(std::string::npos, line.find('\n')) << line;
    // "2026-12-16 15:16:27.123 " then the text.
    unsigned y, mo, d, h, mi, s, ms;
    char space = 0;
    EXPECT_EQ(8, sscanf(line.c_str(), "%4u-%2u-%2u %2u:%2u:%2u.%3u%c", &y, &mo, &d, &h, &mi, &s,
                        &ms, &space))
        << line;
    lines.push_back(line.size() > 24 ? line.substr(24) : "");
    start = end + 2;
  }
  return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

bool HasLineStarting(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.compare(0, prefix.size(), prefix) == 0; });
}

std::string ServerFile(const testing_support::ScopedTempDir& scratch) {
  std::string folder = scratch.Join("server files");
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string file = folder + "\\zemtar client.ini";
  EXPECT_TRUE(WriteWholeFile(file,
                             "[Setup]\r\nVersion=1703\r\n[Server.Default]\r\n"
                             "Host=intranet.example\r\nTcpPort=2504\r\nUdpPort=2503\r\n"
                             "Protocol=TCP\r\nSocks=5\r\nSocksHost=proxy.example\r\n"
                             "SocksPort=1080\r\n"));
  return file;
}

bool NothingInstalled(const std::string& folder) {
  return !FolderExists(folder) && !ReadRegValue(HKEY_LOCAL_MACHINE, kClientKey, "RootDir").found &&
         !ReadRegValue(HKEY_LOCAL_MACHINE, e2e::kRunKey, "Zemtar").found &&
         !testing_support::RegKeyExists(HKEY_LOCAL_MACHINE, e2e::kUninstallKey);
}

class Unattended : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    ASSERT_TRUE(FileExists(e2e::InstallerPath())) << e2e::InstallerPath();
    e2e::CleanMachine({kOwnRoot});
  }
  void TearDown() override {
    e2e::CleanMachine({kOwnRoot});
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR");
    CoUninitialize();
  }
  testing_support::ScopedTempDir scratch_;  // the programs' current folder
};

TEST_F(Unattended, EveryOptionInstallsWhatTheWizardInstalls) {
  std::string server_file = ServerFile(scratch_);
  std::string folder = std::string(kOwnRoot) + "\\Client";
  std::string data = std::string(kOwnRoot) + "\\Data";
  std::string temp = std::string(kOwnRoot) + "\\Temp";

  // The wizard: German, own folders, Intranet from -Ini, no desktop shortcut,
  // not started with Windows.
  {
    InstallerSession session;
    ASSERT_TRUE(session.Start("-Ini" + Quoted(server_file), scratch_.path()));
    HWND wizard = session.WaitForWizard();
    ASSERT_NE(nullptr, wizard);
    ASSERT_TRUE(wd::SelectListItem(wizard, IDC_WIZ_LANGUAGES, "Deutsch"));
    wd::SetItemText(wizard, IDC_WIZ_INSTALL_DIR, folder);
    ASSERT_TRUE(session.GoToPage(2));
    HWND advanced = session.OpenAdvanced(IniText("de", "Advanced"));
    ASSERT_NE(nullptr, advanced);
    wd::SetItemText(advanced, IDC_ADV_DATA_DIR, data);
    wd::SetItemText(advanced, IDC_ADV_TEMP_DIR, temp);
    wd::Click(advanced, IDOK);
    ASSERT_TRUE(wd::WaitGone(advanced));
    wd::SetItemChecked(wizard, IDC_WIZ_DESKTOP, false);
    wd::SetItemChecked(wizard, IDC_WIZ_AUTOSTART, false);
    wd::Click(wizard, IDOK);
    wd::MessageBoxSeen box;
    ASSERT_TRUE(session.WaitForMessageBox(&box));
    EXPECT_TRUE(box.has_yes_no);
    wd::Answer(box, IDYES);
    ASSERT_EQ(0, session.WaitForExit());
  }
  e2e::CloseClients();
  Installed by_wizard = Snapshot(folder, data, temp);
  EXPECT_GT(by_wizard.files.size(), 30u);
  EXPECT_EQ("Deutsch", ReadRegValue(HKEY_LOCAL_MACHINE, kClientKey, "Lang").text());

  e2e::CleanMachine({kOwnRoot});
  ASSERT_TRUE(NothingInstalled(folder));

  // The same unattended, the options in mixed case and order.
  std::string log = scratch_.Join("setup log.txt");
  Outcome run = RunInstaller("/nolaunch /DIR=" + Quoted(folder) + " /lang=deutsch /INI=" +
                             Quoted(server_file) + " /DATADIR=" + Quoted(data) +
                             " /TempDir=" + Quoted(temp) + " /NOAUTORUN /NODESKTOP /LOG=" +
                             Quoted(log) + " /S",
                         scratch_.path());
  EXPECT_EQ(0, run.exit_code) << ReadWholeFile(log);
  EXPECT_TRUE(run.windows.empty()) << "window shown: " << run.windows[0];
  Installed silently = Snapshot(folder, data, temp);

  ExpectSame(by_wizard.files, silently.files, "installation folder");
  ExpectSame(by_wizard.data_files, silently.data_files, "data folder");
  ExpectSame(by_wizard.temp_files, silently.temp_files, "temp folder");
  for (const auto& key : by_wizard.keys) {
    EXPECT_FALSE(key.second.empty()) << key.first;
    ExpectSame(key.second, silently.keys[key.first], key.first);
  }
  EXPECT_EQ(by_wizard.run_value, silently.run_value);
  EXPECT_EQ(by_wizard.links, silently.links);
  // /NOLAUNCH: the client was not started.
  EXPECT_FALSE(FileExists(e2e::ClientRecordPath(folder)));
}

TEST_F(Unattended, EntryValuesAndSilentRemovalFromQuietUninstallString) {
  std::string folder = e2e::DefaultInstallFolder();
  std::string log = scratch_.Join("install.log");
  // Not started at the end, so that nothing holds the installed files open.
  Outcome run = RunInstaller("/S /NOLAUNCH /LOG=" + Quoted(log), scratch_.path());
  ASSERT_EQ(0, run.exit_code) << ReadWholeFile(log);
  EXPECT_TRUE(run.windows.empty()) << "window shown: " << run.windows[0];
  // The defaults of a first installation, the questions answered Yes.
  std::vector<std::string> lines = LogLines(log);
  EXPECT_TRUE(HasLine(lines, "installation folder: " + folder));
  EXPECT_TRUE(HasLineStarting(lines, "question: "));
  EXPECT_TRUE(HasLine(lines, "answer: Yes (unattended)"));
  EXPECT_TRUE(HasLine(lines, "client not started (/NOLAUNCH)"));

  // The entry: the values "Apps & features" and deployment tools read.
  auto entry = [](const char* name) {
    return ReadRegValue(HKEY_LOCAL_MACHINE, e2e::kUninstallKey, name);
  };
  std::string remover = folder + "\\zmtremov.exe";
  EXPECT_EQ("Zemtar Messenger", entry("DisplayName").text());
  EXPECT_EQ(Quoted(remover), entry("UninstallString").text());
  EXPECT_EQ(Quoted(remover) + " /S /CLIENT", entry("QuietUninstallString").text());
  EXPECT_EQ("1.7.5.0", entry("DisplayVersion").text());
  EXPECT_EQ("Zemtar", entry("Publisher").text());
  EXPECT_EQ(folder + "\\" + ClientExe() + ",0", entry("DisplayIcon").text());
  EXPECT_EQ(folder, entry("InstallLocation").text());
  for (const char* name : {"DisplayVersion", "Publisher", "DisplayIcon", "InstallLocation",
                           "QuietUninstallString"}) {
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), entry(name).type) << name;
    EXPECT_EQ(entry(name).text().size() + 1, entry(name).data.size()) << name;
  }
  EXPECT_EQ(static_cast<DWORD>(REG_DWORD), entry("EstimatedSize").type);
  unsigned long long bytes = 0;
  for (const auto& file : FilesBelow(folder)) bytes += file.second.size();
  EXPECT_EQ(static_cast<DWORD>((bytes + 1023) / 1024), entry("EstimatedSize").dword());
  EXPECT_GT(entry("EstimatedSize").dword(), 0u);
  EXPECT_EQ(static_cast<DWORD>(REG_DWORD), entry("NoModify").type);
  EXPECT_EQ(1u, entry("NoModify").dword());
  EXPECT_EQ(1u, entry("NoRepair").dword());
  ASSERT_TRUE(FileExists(GroupLink()));

  // A deployment tool runs the quiet command as it stands.
  Outcome removal = RunWatched(entry("QuietUninstallString").text(), scratch_.path());
  EXPECT_EQ(0, removal.exit_code);
  EXPECT_TRUE(removal.windows.empty()) << "window shown: " << removal.windows[0];
  EXPECT_FALSE(testing_support::RegKeyExists(HKEY_LOCAL_MACHINE, e2e::kUninstallKey));
  EXPECT_FALSE(testing_support::RegKeyExists(HKEY_LOCAL_MACHINE, kClientKey));
  EXPECT_FALSE(ReadRegValue(HKEY_LOCAL_MACHINE, e2e::kRunKey, "Zemtar").found);
  EXPECT_FALSE(FileExists(GroupLink()));
  EXPECT_FALSE(FileExists(DesktopLink()));
  EXPECT_TRUE(FileExists(folder + "\\This folder may be deleted.gid"));
  EXPECT_FALSE(FileExists(folder + "\\" + ClientExe()));
  EXPECT_FALSE(FolderExists(folder + "\\lang"));
}

TEST_F(Unattended, LogHasEveryStepAndIsAppendedTo) {
  std::string folder = std::string(kOwnRoot) + "\\Logged";
  std::string log = scratch_.Join("zmt.log");
  ASSERT_TRUE(WriteWholeFile(log, "earlier line\r\n"));
  std::string arguments = "/S /DIR=" + Quoted(folder) + " /LOG=" + Quoted(log);
  Outcome run = RunInstaller(arguments, scratch_.path());
  ASSERT_EQ(0, run.exit_code);
  e2e::CloseClients();
  std::string first = ReadWholeFile(log);
  ASSERT_EQ(0u, first.find("earlier line\r\n")) << "the log is appended to";
  WriteWholeFile(log, first.substr(14));  // the earlier line has no timestamp
  std::vector<std::string> lines = LogLines(log);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("zmtsetup 1.7.5.0, command line: " + arguments, lines.front());
  EXPECT_EQ("exit code 0", lines.back());
  EXPECT_TRUE(HasLine(lines, "installation folder: " + folder));
  EXPECT_TRUE(HasLine(lines, "created folder " + folder));
  // Each member: name, destination and size.
  std::string client = folder + "\\" + ClientExe();
  EXPECT_TRUE(HasLine(lines, "extracted zemtar.exe -> " + client + " (" +
                                 std::to_string(ReadWholeFile(client).size()) + " bytes)"));
  std::string remover = folder + "\\zmtremov.exe";
  EXPECT_TRUE(HasLine(lines, "extracted zmtremov.exe -> " + remover + " (" +
                                 std::to_string(ReadWholeFile(remover).size()) + " bytes)"));
  // Each value: key, name, type and data.
  EXPECT_TRUE(HasLine(lines, std::string("registry HKLM\\") + kClientKey +
                                 "\\RootDir = REG_SZ \"" + folder + "\""));
  EXPECT_TRUE(HasLine(lines, std::string("registry HKLM\\") + kClientKey +
                                 "\\Version = REG_DWORD 5968 (0x1750)"));
  EXPECT_TRUE(HasLine(lines, std::string("registry HKLM\\") + e2e::kUninstallKey +
                                 "\\QuietUninstallString = REG_SZ \"\"" + remover +
                                 "\" /S /CLIENT\""));
  EXPECT_TRUE(HasLineStarting(lines, std::string("registry HKLM\\") + kClientKey +
                                         "\\Date = type 3, 8 bytes: "));
  EXPECT_TRUE(HasLine(lines, "shortcut " + GroupLink() + " -> " + client));
  EXPECT_TRUE(HasLine(lines, "shortcut " + DesktopLink() + " -> " + client));
  EXPECT_TRUE(HasLineStarting(lines, "started client: " + client + " -SetupInit"));
  // In order: folders, files, registry, shortcuts, client, exit code.
  auto at = [&](const std::string& prefix) {
    return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
             return l.compare(0, prefix.size(), prefix) == 0;
           }) - lines.begin();
  };
  EXPECT_LT(at("created folder"), at("extracted zemtar.exe"));
  EXPECT_LT(at("extracted zemtar.exe"), at("registry HKLM\\" + std::string(kClientKey) + "\\RootDir"));
  EXPECT_LT(at("registry HKLM\\" + std::string(kClientKey) + "\\RootDir"), at("shortcut"));
  EXPECT_LT(at("shortcut"), at("started client"));

  // A second run, refused, is appended after the first.
  Outcome refused = RunInstaller("/S /WHAT /LOG=" + Quoted(log), scratch_.path());
  EXPECT_EQ(7, refused.exit_code);
  std::string both = ReadWholeFile(log);
  ASSERT_EQ(0u, both.find(first.substr(14)));
  std::vector<std::string> second = LogLines(log);
  EXPECT_EQ("bad command line: /WHAT", second[second.size() - 2]);
  EXPECT_EQ("exit code 7", second.back());
}

TEST_F(Unattended, EachFailureHasItsExitCode) {
  std::string server_file = ServerFile(scratch_);
  std::string bad_ini = scratch_.Join("old.ini");
  ASSERT_TRUE(WriteWholeFile(bad_ini, "[Setup]\r\nVersion=1507\r\n"));
  std::string own = std::string(kOwnRoot);
  struct Case {
    const char* what;
    std::string arguments;
    std::vector<std::string> environment;
    int exit_code;
    std::string logged;  // a line the log must hold
  };
  const std::string missing_temp = own + "\\no such temp";
  std::vector<Case> cases = {
      {"unknown switch", "/S /BOGUS", {}, 7, "bad command line: /BOGUS"},
      {"unknown language", "/S /LANG=Klingon", {}, 7,
       "bad command line: unknown language /LANG=Klingon"},
      {"value missing", "/S /DIR", {}, 7, "bad command line: /DIR"},
      {"stray word", "/S /DIR=C:\\Program Files\\X", {}, 7, "bad command line: Files\\X"},
      {"unusable TEMP", "/S", {"TEMP=" + missing_temp, "TMP=" + missing_temp}, 2,
       "error: TEMP path invalid or inaccesible! Please check your TEMP environment variable."},
      {"installation folder is a file", "/S /DIR=" + Quoted(own + "\\a file"), {}, 3,
       "error: Cannot create directory: '" + own + "\\a file'"},
      {"file group fails", "/S /DIR=" + Quoted(own + "\\Blocked"), {}, 4, "file group iLang failed"},
      {"invalid configuration file", "/S /INI=" + Quoted(bad_ini), {}, 6,
       "configuration file refused: " + bad_ini},
      {"registry cannot be written", "/S", {}, 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    e2e::CleanMachine({kOwnRoot});
    CreateDirectoryA(own.c_str(), nullptr);
    ASSERT_TRUE(WriteWholeFile(own + "\\a file", "x"));
    // A file where the language folder goes.
    CreateDirectoryA((own + "\\Blocked").c_str(), nullptr);
    ASSERT_TRUE(WriteWholeFile(own + "\\Blocked\\lang", "x"));
    HKEY volatile_key = nullptr;
    if (c.exit_code == 5) {
      // A volatile product key: no lasting key can be made below it, so the
      // client's settings key cannot be created.
      RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR");
      ASSERT_EQ(ERROR_SUCCESS,
                RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR", 0, nullptr,
                                REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &volatile_key,
                                nullptr));
    }
    std::string log = scratch_.Join("failure.log");
    DeleteFileA(log.c_str());
    Outcome run = RunInstaller(c.arguments + " /LOG=" + Quoted(log), scratch_.path(), c.environment);
    EXPECT_EQ(c.exit_code, run.exit_code) << ReadWholeFile(log);
    EXPECT_TRUE(run.windows.empty()) << "window shown: " << run.windows[0];
    std::vector<std::string> lines = LogLines(log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("exit code " + std::to_string(c.exit_code), lines.back());
    if (!c.logged.empty()) EXPECT_TRUE(HasLine(lines, c.logged)) << ReadWholeFile(log);
    if (c.exit_code == 5) {
      EXPECT_TRUE(HasLine(lines, "error: " + [] {
                    std::string t = IniText("en", "RegOpenFail");
                    std::replace(t.begin(), t.end(), '\n', ' ');
                    return t;
                  }()));
      RegCloseKey(volatile_key);
      RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR");
    }
    if (c.exit_code != 4) {
      EXPECT_FALSE(ReadRegValue(HKEY_LOCAL_MACHINE, kClientKey, "RootDir").found);
    }
    EXPECT_FALSE(FolderExists(e2e::DefaultInstallFolder()));
    EXPECT_FALSE(testing_support::RegKeyExists(HKEY_LOCAL_MACHINE, e2e::kUninstallKey));
  }
}

TEST_F(Unattended, InteractiveRunListsTheSwitchesForABadCommandLine) {
  InstallerSession session;
  ASSERT_TRUE(session.Start("/DIR=C:\\Elsewhere", scratch_.path()));
  wd::MessageBoxSeen box;
  ASSERT_TRUE(session.WaitForMessageBox(&box));
  EXPECT_EQ(kUnattendedUsage, box.text);
  EXPECT_EQ("Setup", box.caption);
  EXPECT_TRUE(box.ok_only);
  wd::Answer(box, IDOK);
  EXPECT_EQ(0, session.WaitForExit());
  EXPECT_TRUE(NothingInstalled(e2e::DefaultInstallFolder()));
  EXPECT_FALSE(testing_support::RegKeyExists(HKEY_LOCAL_MACHINE, e2e::kReferrerKey));
}

TEST_F(Unattended, RemoverExitCodes) {
  std::string remover = RemoverPath();
  ASSERT_TRUE(FileExists(remover)) << remover;
  std::string server_folder = std::string(kOwnRoot) + "\\Server";
  constexpr char kServerKey[] = "SOFTWARE\\ZEMTAR\\Server\\CurrentVersion";
  struct Case {
    const char* what;
    std::string arguments;
    bool server_installed;
    int exit_code;
  } cases[] = {
      {"no product key", "/S /CLIENT", false, 1},
      {"no product asked for", "/S", true, 7},
      {"unknown switch", "/S /SERVER /FAST", true, 7},
      {"stray word", "/S /SERVER now", true, 7},
      {"client not installed", "/S /CLIENT", true, 1},
      {"service library missing", "/S /SERVER /CLIENT", true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    e2e::CleanMachine({kOwnRoot});
    if (c.server_installed) {
      ASSERT_TRUE(CreateDirectoryA(kOwnRoot, nullptr) || FolderExists(kOwnRoot));
      ASSERT_TRUE(CreateDirectoryA(server_folder.c_str(), nullptr));
      ASSERT_TRUE(WriteWholeFile(server_folder + "\\server.dat", "data"));
      testing_support::WriteRegString(HKEY_LOCAL_MACHINE, kServerKey, "RootDir",
                                      server_folder.c_str());
    }
    std::string log = scratch_.Join("remover.log");
    DeleteFileA(log.c_str());
    Outcome run = RunWatched(Quoted(remover) + " " + c.arguments + " /LOG=" + Quoted(log),
                         scratch_.path());
    EXPECT_EQ(c.exit_code, run.exit_code) << ReadWholeFile(log);
    EXPECT_TRUE(run.windows.empty()) << "window shown: " << run.windows[0];
    std::vector<std::string> lines = LogLines(log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("exit code " + std::to_string(c.exit_code), lines.back());
    if (c.exit_code == 2) {
      // The rest of the servers went all the same.
      EXPECT_FALSE(FileExists(server_folder + "\\server.dat"));
      EXPECT_FALSE(testing_support::RegKeyExists(HKEY_LOCAL_MACHINE, kServerKey));
    } else if (c.server_installed) {
      EXPECT_TRUE(FileExists(server_folder + "\\server.dat"));
      EXPECT_TRUE(testing_support::RegKeyExists(HKEY_LOCAL_MACHINE, kServerKey));
    }
  }
}

}  // namespace
