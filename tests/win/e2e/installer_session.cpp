/*
 * Supports the end-to-end checks in three ways: it finds the installer under test and what its
 * latest run left behind, reads the extracted setup.ini through the private-profile API, and wipes
 * an earlier installation. Every ini helper goes through ExtractedIni(), which calls WorkFolder()
 * and so searches the temporary folder again on each call. The helpers therefore read the newest
 * run's setup.ini, and only once the installer has extracted it. InstallerSession owns one
 * installer process: Start must come first, WaitForWizard then records the wizard that Page,
 * Press, GoToPage and OpenAdvanced act on, and the destructor ends a process that is still
 * running.
 */
#include "tests/win/e2e/installer_session.h"

#include <shlobj.h>
#include <stdlib.h>
#include <string.h>

#include "resources/resource_ids.h"
#include "setup/escapes.h"
#include "tests/win/support/test_support.h"
#include "tests/win/support/time_scale.h"

namespace e2e {

namespace wd = window_driver;

const char* const kLanguageNames[6] = {"English", "Espa\xF1ol", "Deutsch",
                                       "Portugues", "Svenska", "Nederlands"};
const char* const kLanguageCodes[6] = {"en", "es", "de", "pt", "se", "nl"};

std::string InstallerPath() {
  std::string path;
  // A first argument that starts with '-' is taken as an option rather than a path, so the
  // environment variable is used instead; with neither, the path stays empty.
  if (__argc > 1 && __argv[1][0] != '-') {
    path = __argv[1];
  } else if (const char* variable = getenv("ZEMTAR_INSTALLER")) {
    path = variable;
  }
  // A host path is reached through drive Z:, Wine's view of the host root.
  if (!path.empty() && path[0] == '/') {
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    path = "Z:" + path;
  }
  return path;
}

std::string TempFolder() {
  char path[MAX_PATH] = {0};
  GetTempPathA(sizeof path, path);
  std::string folder = path;
  // GetTempPathA normally ends with a backslash; it is dropped so callers can append "\name"
  // without doubling the separator.
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}

std::string WorkFolder() {
  // The installer writes its files into a new folder "zmt" and five hex
  // digits below the temporary folder on every run: the latest one made.
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((TempFolder() + "\\zmt*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::string();
  std::string latest;
  ULONGLONG latest_time = 0;
  do {
    // Joins the two halves of the FILETIME into one 64-bit count so that creation times compare as
    // plain numbers.
    ULONGLONG made = (ULONGLONG(found.ftCreationTime.dwHighDateTime) << 32) |
                     found.ftCreationTime.dwLowDateTime;
    // Only directories whose names are exactly eight characters long, such as "zmt1a2f0", count.
    // Because of >=, a tie goes to the folder listed later, and latest.empty() lets a first match
    // with time zero through.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && strlen(found.cFileName) == 8 &&
        (latest.empty() || made >= latest_time)) {
      latest = TempFolder() + "\\" + found.cFileName;
      latest_time = made;
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return latest;
}

std::string ExtractedIni() { return WorkFolder() + "\\setup.ini"; }

std::string IniValue(const std::string& section, const std::string& key) {
  char value[1024] = {0};
  GetPrivateProfileStringA(section.c_str(), key.c_str(), "", value, sizeof value,
                           ExtractedIni().c_str());
  return value;
}

std::string IniText(const std::string& code, const std::string& key) {
  char value[800] = {0};
  GetPrivateProfileStringA(("Lang." + code).c_str(), key.c_str(), "??", value, sizeof value,
                           ExtractedIni().c_str());
  // Escapes are resolved in the buffer before it becomes a string, so the result can be compared
  // with the texts the windows show.
  ResolveEscapes(value);
  return value;
}

std::vector<std::pair<std::string, std::string>> IniSection(const std::string& section) {
  std::vector<char> buffer(32768, '\0');
  GetPrivateProfileSectionA(section.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()),
                            ExtractedIni().c_str());
  std::vector<std::pair<std::string, std::string>> entries;
  // The section arrives as NUL-terminated "key=value" lines followed by an empty one. The loop
  // stops at that empty line or at the first line without '=', which drops every entry after such
  // a line.
  for (const char* line = buffer.data(); *line != '\0'; line += strlen(line) + 1) {
    const char* equals = strchr(line, '=');
    if (equals == nullptr) break;
    entries.emplace_back(std::string(line, equals), std::string(equals + 1));
  }
  return entries;
}

std::string DefaultInstallFolder() {
  std::string base =
      testing_support::ReadRegValue(HKEY_LOCAL_MACHINE, kWindowsKey, "ProgramFilesDir").text();
  // Example: ProgramFilesDir "C:\Program Files\" with no App gives "C:\Program Files\Zemtar"; the
  // trailing backslash goes first so no separator is doubled.
  if (!base.empty() && base.back() == '\\') base.pop_back();
  std::string app = IniValue("Setup", "App");
  return base + "\\" + (app.empty() ? "Zemtar" : app);
}

std::string SpecialFolder(int csidl) {
  char path[MAX_PATH] = {0};
  SHGetFolderPathA(nullptr, csidl, nullptr, 0, path);
  return path;
}

void CloseClients() {
  // Runs at most 50 rounds. Each round finds one window of class "Zemtar", posts the close request
  // WM_APP + 100 and waits up to a scaled 3 s for it to go. A client that ignores the request is
  // found again in the next round, so only the round limit ends the loop.
  for (int i = 0; i < 50; ++i) {
    HWND client = FindWindowA("Zemtar", nullptr);
    if (client == nullptr) return;
    PostMessageA(client, WM_APP + 100, 0, 0);
    wd::WaitUntil([&] { return !IsWindow(client); }, 3000);
  }
}

void CleanMachine(const std::vector<std::string>& extra_folders) {
  std::vector<std::string> folders = extra_folders;
  std::string base =
      testing_support::ReadRegValue(HKEY_LOCAL_MACHINE, kWindowsKey, "ProgramFilesDir").text();
  folders.push_back(base + "\\Zemtar");
  folders.push_back(TempFolder() + "\\zemtar");
  folders.push_back(SpecialFolder(CSIDL_PROGRAMS) + "\\" + kGroupName);
  folders.push_back(SpecialFolder(CSIDL_COMMON_PROGRAMS) + "\\" + kGroupName);
  // A client that the last installation started writes its record before
  // its window exists: until then it cannot be asked to close, and its
  // folder cannot be deleted while it runs. On a slow machine that is a
  // while, so the clients are closed and the folders deleted again until
  // the folders are gone.
  DWORD start = GetTickCount();
  for (;;) {
    CloseClients();
    for (const std::string& folder : folders) testing_support::DeleteTree(folder);
    bool left = false;
    for (const std::string& folder : folders) left = left || testing_support::FolderExists(folder);
    // The unsigned tick difference stays correct across a GetTickCount wrap. After the scaled 15
    // s, any remaining folders are left in place and the rest of the cleanup still runs.
    if (!left || GetTickCount() - start > testing_support::ScaledMs(15000)) break;
    Sleep(100);
  }
  // The results of these deletions are ignored, so an item that is already gone is no failure.
  DeleteFileA((SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\Zemtar.lnk").c_str());
  DeleteFileA((SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "\\Zemtar.lnk").c_str());
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEMTAR");
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, kUninstallKey);
  HKEY run;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_ALL_ACCESS, &run) == ERROR_SUCCESS) {
    RegDeleteValueA(run, "Zemtar");
    RegCloseKey(run);
  }
}

InstallerSession::~InstallerSession() {
  if (process_.hProcess != nullptr) {
    // A zero wait tells whether the process still runs. Only then is it terminated with exit code
    // 1 and given up to a scaled 5 s to end; both handles are closed either way.
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 1);
      WaitForSingleObject(process_.hProcess, testing_support::ScaledMs(5000));
    }
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
  }
}

bool InstallerSession::Start(const std::string& arguments, const std::string& folder) {
  std::string installer = InstallerPath();
  // The path is quoted as the first token so that a path with spaces stays one argument.
  // CreateProcessA may write into the command-line buffer, so it gets the writable &command[0].
  std::string command = "\"" + installer + "\"";
  if (!arguments.empty()) command += " " + arguments;
  STARTUPINFOA startup;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  if (!CreateProcessA(installer.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &process_)) {
    return false;
  }
  // Every window search of this session filters on pid_.
  pid_ = process_.dwProcessId;
  return true;
}

HWND InstallerSession::WaitForWizard() {
  // The wait dialog also has a control 102; only the wizard has 110.
  wizard_ = wd::WaitForDialogWith(pid_, IDC_WIZ_INTRANET, 30000);
  if (wizard_ == nullptr) return nullptr;
  // The initial values are in place once the folder edit shows the folder.
  if (!wd::WaitUntil([&] { return !wd::ItemText(wizard_, IDC_WIZ_INSTALL_DIR).empty(); })) {
    return nullptr;
  }
  wd::Settle(wizard_);
  return wizard_;
}

// Each page is recognised by one control that only it shows. When none or more than one is
// visible, as during a page change, the page is unclear and -1 is returned.
int InstallerSession::Page() const {
  bool page1 = wd::IsVisible(wizard_, IDC_WIZ_INSTALL_DIR);
  bool page2 = wd::IsVisible(wizard_, IDC_WIZ_INTRANET);
  bool page3 = wd::IsVisible(wizard_, IDC_WIZ_ADVANCED);
  if ((page1 ? 1 : 0) + (page2 ? 1 : 0) + (page3 ? 1 : 0) != 1) return -1;
  return page1 ? 0 : page2 ? 1 : 2;
}

void InstallerSession::Press(int control_id) {
  wd::Click(wizard_, control_id);
  wd::Settle(wizard_);
}

bool InstallerSession::GoToPage(int page) {
  // Presses Next at most three times and stops as soon as the page is unclear or has reached
  // |page|. Starting past |page| returns false without any click.
  for (int i = 0; i < 3 && Page() >= 0 && Page() < page; ++i) Press(IDOK);
  return Page() == page;
}

HWND InstallerSession::OpenAdvanced(const std::string& caption) {
  // The click is only posted; the dialog is then found by its caption within the default wait, and
  // nullptr comes back if it never appears.
  wd::Click(wizard_, IDC_WIZ_ADVANCED);
  HWND advanced = wd::WaitForDialog(pid_, caption);
  if (advanced != nullptr) wd::Settle(advanced);
  return advanced;
}

bool InstallerSession::WaitForMessageBox(wd::MessageBoxSeen* box, DWORD limit_ms) {
  return wd::WaitForMessageBox(pid_, box, limit_ms);
}

int InstallerSession::WaitForExit(DWORD limit_ms) {
  // A failed wait also gives -1; otherwise the DWORD exit code is returned as an int.
  if (WaitForSingleObject(process_.hProcess, testing_support::ScaledMs(limit_ms)) !=
      WAIT_OBJECT_0) {
    return -1;
  }
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  return static_cast<int>(code);
}

std::string ClientRecordPath(const std::string& folder) {
  return folder + "\\zemtar-cmdline.txt";
}

std::string ClientCommandLine(const std::string& folder) {
  return testing_support::ReadWholeFile(ClientRecordPath(folder));
}

}  // namespace e2e
