/*
 * Builds the Windows test environment for the installer engine. EngineHarness owns a SetupApp,
 * publishes it through g_app, fills its folders inside a temporary directory, and gives it an
 * invisible wizard window whose three checkboxes SetBoxes drives. Payload helpers copy the built
 * zip library next to the test files, write a zip from a name-to-bytes map, and open it through
 * the app the way start-up does; ReadMember reads members back through the same library. Fixture
 * builders (TestIni, FixtureMembers, ExpectedLayout and the message-text helpers) give tests their
 * expected inputs and outputs. ProgressRecorder and WaitForLaunch observe the engine from outside,
 * through a window-message hook and through a record file.
 */
#include "tests/win/install/engine_harness.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "payload/zip_library.h"
#include "resources/resource_ids.h"

namespace engine_test {

using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

namespace {

// The recorder that Hook writes into; it is set and cleared by the ProgressRecorder constructor
// and destructor, so only one recorder can be active at a time.
ProgressRecorder* g_recorder = nullptr;

// A folder below |base| with its levels made.
void MakeFolders(const std::string& path) {
  // Searching starts at index 3 to skip the drive prefix such as "C:\", so each parent level is
  // created in order. Failures, including a folder that already exists, are ignored.
  for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1)) {
    CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
  }
  CreateDirectoryA(path.c_str(), nullptr);
}

std::string Format1(const char* format, const std::string& a) {
  std::string text = format;
  // The format must contain %s: only the first one is replaced.
  text.replace(text.find("%s"), 2, a);
  return text;
}

// Lines of a section as the private-profile reader gives them.
std::vector<std::pair<std::string, std::string>> Section(const std::string& ini,
                                                         const std::string& name) {
  // GetPrivateProfileSectionA fills the block with key=value lines, each ending in NUL, with an
  // extra NUL after the last one; n is the number of characters copied.
  std::vector<char> block(32768);
  DWORD n = GetPrivateProfileSectionA(name.c_str(), block.data(),
                                      static_cast<DWORD>(block.size()), ini.c_str());
  std::vector<std::pair<std::string, std::string>> lines;
  for (size_t at = 0; at < n && block[at] != '\0';) {
    std::string line = block.data() + at;
    at += line.size() + 1;
    size_t eq = line.find('=');
    // A line without '=' ends the scan, and every line after it is dropped.
    if (eq == std::string::npos) break;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    // A value starting with '*' means the member has the key's own name, so "default=*" becomes
    // the pair (default, default).
    if (!value.empty() && value[0] == '*') value = key;
    lines.emplace_back(key, value);
  }
  return lines;
}

}  // namespace

std::string TestIni(const std::string& sections) {
  // Fixed [Setup], [Referrer], [Servers] and English message sections, with the caller's sections
  // appended. In the messages, "\\n" puts the two characters backslash and n into the file, while
  // the *Text helpers below use real line breaks.
  return "[Setup]\r\nApp=Zemtar\r\nExe=zemtar.exe\r\nVersion=1703\r\n"
         "[Referrer]\r\nID=7\r\nName=Test Referrer\r\nURL=http://referrer.example/\r\n"
         "[Servers]\r\nDefault=0\r\n"
         "[Lang.en]\r\n"
         "Installing=Installing...\r\n"
         "InstallOk=Installation complete!\r\n"
         "iCore=Core files\r\niBin=Support files\r\niSkin=Interface (Skins)\r\n"
         "iSound=Sounds\r\niLang=Multilingual support\r\niExtApp=Ext.Applications support\r\n"
         "iConfig=Configuring..\r\niIcons=Creating iconos\r\niStart=Starting the application\r\n"
         "DirCreateFail=Cannot create directory:\\n'%s'\r\n"
         "DirCreateAsk=Folder\\n'%s'\\ndoes not exist.\\nCreate?\r\n"
         "DirReplaceAsk=Folder\\n'%s'\\nalready exists.\\n\xBFOverwrite?\r\n"
         "ExpandFail=Could not copy file '%s'\\nto folder '%s'\r\n" +
         sections;
}

std::string FixtureListings() {
  // Each section lists installed names against member names, with '*' meaning the same name;
  // ExpectedLayout turns these lines into target paths.
  return "[Languages]\r\nDeutsch=de\r\nEnglish=en\r\nEspa\xF1ol=es\r\n"
         "[Bichos]\r\ndefault=*\r\nzemtar=anything\r\n"
         "[Skins]\r\ndefault=*\r\nblue=azul\r\n"
         "[Skin.default]\r\nicons2.bmp=*\r\nlogo.bmp=*\r\n"
         "[Skin.blue]\r\nback.bmp=blue_back.bmp\r\n"
         "[Sounds]\r\nnotice.wav=*\r\nonline.wav=*\r\na.wav=b.wav\r\n"
         "[Apps]\r\napp.ini=app_old.ini\r\nsys.ini=app_sys.ini\r\nreadme.txt=app_readme.txt\r\n";
}

std::string MemberBytes(const std::string& name, size_t size) {
  // The name and a colon start the content, so members can be told apart even when their sizes
  // match.
  std::string bytes = name + ":";
  unsigned state = 2166136261u;
  // An FNV-1a hash of the name seeds a linear congruential generator, so every member gets bytes
  // that are repeatable yet different from other members.
  for (char c : name) state = (state ^ static_cast<unsigned char>(c)) * 16777619u;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    bytes += static_cast<char>(state >> 16);
  }
  return bytes;
}

Members FixtureMembers() {
  Members members;
  const char* names[] = {"zemtar.exe",    "zmtremov.exe",   "zmttpl.dll",     "zmtpost.exe",
                         "zmthook.dll",   "country.txt",    "de_setup.txt",   "de_table.txt",
                         "en_setup.txt",  "en_table.txt",   "es_setup.txt",   "es_table.txt",
                         "about.bmp",     "bicho_default.bmp", "bicho_default.seq",
                         "bicho_zemtar.bmp", "bicho_zemtar.seq", "icons2.bmp", "logo.bmp",
                         "blue_back.bmp", "notice.wav",     "online.wav",     "b.wav",
                         "app_old.ini",   "app_sys.ini",    "app_readme.txt", "unused.txt"};
  // Sizes rise by 37 for each name, so zemtar.exe gets 137 bytes and every later name gets a
  // distinct size.
  size_t size = 100;
  for (const char* name : names) members[name] = MemberBytes(name, size += 37);
  // These three lines replace entries made by the loop or add new ones. unused.txt appears in no
  // listing, so it must never be installed.
  members["language.txt"] = "";                            // an empty member
  members["logo.bmp"] = MemberBytes("logo.bmp", 100000);  // more than one buffer
  members["setup.ini"] = TestIni(FixtureListings());
  return members;
}

std::string ExpandFailText(const std::string& file, const std::string& folder) {
  std::string text = "Could not copy file '%s'\nto folder '%s'";
  text.replace(text.find("%s"), 2, file);
  // The second search starts after the line break, so a file name that itself contains %s does not
  // take the folder's place.
  text.replace(text.find("%s", text.find("\n")), 2, folder);
  return text;
}
std::string DirCreateFailText(const std::string& path) {
  return Format1("Cannot create directory:\n'%s'", path);
}
std::string DirCreateAskText(const std::string& path) {
  return Format1("Folder\n'%s'\ndoes not exist.\nCreate?", path);
}
std::string DirReplaceAskText(const std::string& path) {
  return Format1("Folder\n'%s'\nalready exists.\n\xBFOverwrite?", path);
}

// Maps each path relative to the installation folder to the member it must contain. For example,
// Languages "English=en" gives lang\English\setup.txt from en_setup.txt, and Skins "blue=azul"
// with Skin.blue "back.bmp=blue_back.bmp" gives skins\azul\back.bmp.
std::map<std::string, std::string> ExpectedLayout(const std::string& ini,
                                                  const std::string& client_exe) {
  std::map<std::string, std::string> layout;
  layout[client_exe] = "zemtar.exe";
  layout["zmtremov.exe"] = "zmtremov.exe";
  layout["lang\\country.txt"] = "country.txt";
  layout["lang\\language.txt"] = "language.txt";
  for (auto& line : Section(ini, "Languages")) {
    layout["lang\\" + line.first + "\\setup.txt"] = line.second + "_setup.txt";
    layout["lang\\" + line.first + "\\table.txt"] = line.second + "_table.txt";
  }
  layout["skins\\about.bmp"] = "about.bmp";
  for (auto& line : Section(ini, "Bichos")) {
    for (const char* ext : {".bmp", ".seq"}) {
      std::string name = "bicho_" + line.first + ext;
      layout["skins\\" + name] = name;
    }
  }
  for (auto& skin : Section(ini, "Skins")) {
    // The skin's key selects the Skin.<key> listing, while its value, already resolved from '*',
    // names the target folder.
    for (auto& line : Section(ini, "Skin." + skin.first)) {
      layout["skins\\" + skin.second + "\\" + line.first] = line.second;
    }
  }
  for (auto& line : Section(ini, "Sounds")) layout["sounds\\" + line.first] = line.second;
  layout["bin\\zmttpl.dll"] = "zmttpl.dll";
  layout["bin\\zmtpost.exe"] = "zmtpost.exe";
  layout["bin\\zmthook.dll"] = "zmthook.dll";
  for (auto& line : Section(ini, "Apps")) layout["apps\\" + line.first] = line.second;
  return layout;
}

std::vector<std::string> ListFiles(const std::string& folder) {
  std::vector<std::string> files;
  // An explicit stack of relative folder paths, starting at the root given as "". The order of the
  // walk does not matter because the result is sorted.
  std::vector<std::string> pending = {""};
  while (!pending.empty()) {
    std::string relative = pending.back();
    pending.pop_back();
    std::string base = relative.empty() ? folder : folder + "\\" + relative;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((base + "\\*").c_str(), &found);
    // A folder that cannot be listed, including a missing root, just adds nothing.
    if (h == INVALID_HANDLE_VALUE) continue;
    do {
      std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      std::string path = relative.empty() ? name : relative + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        pending.push_back(path);
      } else {
        files.push_back(path);
      }
    } while (FindNextFileA(h, &found));
    FindClose(h);
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string BuiltLibraryPath() {
  // ZEMTAR_ZLIBC_UNIX_PATH is a string literal joined to the drive prefix at compile time; the
  // slashes are then turned into backslashes.
  std::string path = "Z:" ZEMTAR_ZLIBC_UNIX_PATH;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

EngineHarness::EngineHarness(bool sandbox_current_user)
    : sandbox_(sandbox_current_user), sandbox_current_user_(sandbox_current_user) {
  app_.reset(new SetupApp(GetModuleHandleA(nullptr), ""));
  // Engine code reaches the app through g_app, so it must point at this instance for as long as
  // the harness lives.
  g_app = app_.get();
  SetupApp& app = *app_;
  strcpy(app.temp_folder, dir_.path().c_str());
  strcpy(app.caption, "Zemtar");
  strcpy(app.client_exe, "zemtar.exe");
  std::string install = dir_.Join("Program Files\\Zemtar Client");
  strcpy(app.install_folder, install.c_str());
  strcpy(app.wizard.data_folder, dir_.Join("Data Folder").c_str());
  strcpy(app.wizard.temp_folder, dir_.Join("Temp Folder").c_str());
  strcpy(app.referrer_name, "Test Referrer");
  strcpy(app.referrer_url, "http://referrer.example/");
  app.referrer_id = 7;
  SHGetMalloc(&app.shell_malloc);

  // A hidden top-level window with three checkbox children carrying the wizard's control ids
  // stands in for the wizard page, so the app can read the boxes by id from owner_window.
  wizard_ = CreateWindowExA(0, "STATIC", "wizard", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                            nullptr, nullptr);
  for (int id : {IDC_WIZ_INTRANET, IDC_WIZ_AUTOSTART, IDC_WIZ_DESKTOP}) {
    CreateWindowExA(0, "BUTTON", "box", WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 10, 10, wizard_,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  app.owner_window = wizard_;
}

EngineHarness::~EngineHarness() {
  if (wizard_ != nullptr) DestroyWindow(wizard_);
  // The app is destroyed while g_app still points at it, and g_app is cleared only afterwards.
  app_.reset();
  g_app = nullptr;
}

void EngineHarness::UseIni(const std::string& text) {
  // A new file each time: the profile reader caches what it has read.
  static int count = 0;
  // The counter is shared by all harnesses, so every call gets a file name never used before in
  // the process.
  std::string path = dir_.Join("setup" + std::to_string(++count) + ".ini");
  WriteWholeFile(path, text);
  strcpy(app_->config_path, path.c_str());
  // Selecting a language reads the new file, so the config path must be set first.
  app_->SelectLanguage(0);
}

bool EngineHarness::UsePayload(const Members& members) {
  std::string library = dir_.Join("zlibc.dll");
  // The library is copied into the test folder because OpenPayload loads it from there.
  if (!CopyFileA(BuiltLibraryPath().c_str(), library.c_str(), FALSE)) return false;
  ZipLibrary writer(library.c_str());
  if (!writer.Acquire()) return false;
  std::string zip = dir_.Join("payload.zip");
  zipFile file = writer.zipOpen_(zip.c_str(), APPEND_STATUS_CREATE);
  bool ok = file != nullptr;
  // The first failed member stops the loop; the archive is still closed below, and the library is
  // released before opening.
  for (auto& member : members) {
    if (!ok) break;
    zip_fileinfo info = {};
    ok = writer.zipOpenNewFileInZip_(file, member.first.c_str(), &info, nullptr, 0, nullptr, 0,
                                     nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION) == ZIP_OK &&
         writer.zipWriteInFileInZip_(file, member.second.data(),
                                     static_cast<unsigned>(member.second.size())) == ZIP_OK &&
         writer.zipCloseFileInZip_(file) == ZIP_OK;
  }
  if (file != nullptr && writer.zipClose_(file, nullptr) != ZIP_OK) ok = false;
  writer.Release();
  return ok && OpenPayload(zip);
}

bool EngineHarness::UsePayloadFile(const std::string& zip_path) {
  std::string library = dir_.Join("zlibc.dll");
  if (!CopyFileA(BuiltLibraryPath().c_str(), library.c_str(), FALSE)) return false;
  return OpenPayload(zip_path);
}

bool EngineHarness::OpenPayload(const std::string& zip_path) {
  SetupApp& app = *app_;
  strcpy(app.zip_library_path, dir_.Join("zlibc.dll").c_str());
  // Held as the start-up holds the expanded library: readable by others,
  // neither writable nor deletable.
  app.library_lock = CreateFileA(app.zip_library_path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  app.zip_library = new ZipLibrary(app.zip_library_path);
  app.payload = app.zip_library->OpenArchive(zip_path.c_str(), 8192);
  // Kept for ReadMember, which opens the archive again by path instead of using app.payload.
  payload_path_ = zip_path;
  return app.payload != nullptr;
}

bool EngineHarness::ReadMember(const std::string& member, std::string* bytes) {
  ZipLibrary& library = *app_->zip_library;
  if (!library.Acquire()) return false;
  bytes->clear();
  unzFile file = library.unzOpen_(payload_path_.c_str());
  bool ok = file != nullptr && library.unzLocateFile_(file, member.c_str(), 2) == UNZ_OK &&
            library.unzOpenCurrentFile_(file) == UNZ_OK;
  if (ok) {
    char buffer[4096];
    int got;
    // A read returns a count, 0 at the end, or a negative error. Only a clean end followed by a
    // successful close counts as success.
    while ((got = library.unzReadCurrentFile_(file, buffer, sizeof buffer)) > 0) {
      bytes->append(buffer, static_cast<size_t>(got));
    }
    ok = got == 0 && library.unzCloseCurrentFile_(file) == UNZ_OK;
  }
  // The archive is closed whenever it was opened, even if locating or reading the member failed.
  if (file != nullptr) library.unzClose_(file);
  library.Release();
  return ok;
}

void EngineHarness::SetBoxes(bool intranet, bool autostart, bool desktop) {
  SetChecked(wizard_, IDC_WIZ_INTRANET, intranet);
  SetChecked(wizard_, IDC_WIZ_AUTOSTART, autostart);
  SetChecked(wizard_, IDC_WIZ_DESKTOP, desktop);
}

void EngineHarness::OpenKeys() {
  app_->windows_key.Open(HKEY_LOCAL_MACHINE, kWindowsKey, true, KEY_ALL_ACCESS);
  app_->client_key.Open(HKEY_LOCAL_MACHINE, kClientKey, true, KEY_ALL_ACCESS);
}

void EngineHarness::RedirectShellFolders(bool common_programs_exist) {
  // With false, Common Programs still points at its folder, but that folder is not created, so
  // tests can cover a start-menu folder that is missing.
  if (common_programs_exist) MakeFolders(common_programs());
  MakeFolders(common_desktop());
  testing_support::WriteRegString(HKEY_LOCAL_MACHINE, kShellFolders, "Common Programs",
                                  common_programs().c_str());
  testing_support::WriteRegString(HKEY_LOCAL_MACHINE, kShellFolders, "Common Desktop",
                                  common_desktop().c_str());
  // Current-user folders are redirected only when the harness was built to sandbox HKCU.
  if (sandbox_current_user_) {
    MakeFolders(user_programs());
    testing_support::WriteRegString(HKEY_CURRENT_USER, kShellFolders, "Programs",
                                    user_programs().c_str());
  }
}

ProgressRecorder::ProgressRecorder() {
  g_recorder = this;
  // WH_CALLWNDPROC on this thread only: the hook sees every message sent to this thread's windows
  // before the window procedure runs.
  hook_ = SetWindowsHookExA(WH_CALLWNDPROC, Hook, nullptr, GetCurrentThreadId());
}

ProgressRecorder::~ProgressRecorder() {
  if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  g_recorder = nullptr;
}

std::vector<std::string> ProgressRecorder::steps() const {
  std::vector<std::string> texts;
  for (const Entry& entry : entries_) {
    // Only step texts are returned; headline and dialog-caption entries stay in entries_ for other
    // readers.
    if (entry.control == IDC_PROGRESS_STEP) texts.push_back(entry.text);
  }
  return texts;
}

LRESULT CALLBACK ProgressRecorder::Hook(int code, WPARAM wparam, LPARAM lparam) {
  const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
  // A null text pointer is skipped because it would be copied into a std::string.
  if (code == HC_ACTION && g_recorder != nullptr && call->message == WM_SETTEXT &&
      call->lParam != 0) {
    int id = 0;
    char class_name[16] = "";
    GetClassNameA(call->hwnd, class_name, sizeof class_name);
    // Child windows are identified by control id. A top-level dialog (class #32770) keeps id 0,
    // meaning its caption. Any other top-level window gets -1 and is ignored.
    if (GetWindowLongPtrA(call->hwnd, GWL_STYLE) & WS_CHILD) {
      id = GetDlgCtrlID(call->hwnd);
    } else if (strcmp(class_name, "#32770") != 0) {
      id = -1;
    }
    if (id == IDC_PROGRESS_HEADLINE || id == IDC_PROGRESS_STEP || id == 0) {
      HFONT font = reinterpret_cast<HFONT>(SendMessageA(call->hwnd, WM_GETFONT, 0, 0));
      g_recorder->entries_.push_back(
          {id, reinterpret_cast<const char*>(call->lParam), GetTickCount(), font});
    }
  }
  // The message is always passed on, recorded or not, so the windows behave as they would without
  // the hook.
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

Launch WaitForLaunch(const std::string& record) {
  Launch launch;
  // Polls every 50 ms, up to 200 times the time scale (about ten seconds at scale 1). If no record
  // arrives, the default Launch is returned.
  for (DWORD i = 0; i < 200 * testing_support::TimeScale(); ++i, Sleep(50)) {
    std::string text = testing_support::ReadWholeFile(record);
    size_t first = text.find('\n');
    size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
    // The record must contain two line breaks before it is parsed: command, then folder, then
    // parent, which is everything after the second break.
    if (second == std::string::npos) continue;  // not there yet, or held
    launch.started = true;
    launch.command = text.substr(0, first);
    launch.folder = text.substr(first + 1, second - first - 1);
    launch.parent = text.substr(second + 1);
    break;
  }
  return launch;
}

}  // namespace engine_test
