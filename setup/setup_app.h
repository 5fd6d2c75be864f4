// SetupApp: the installer's one central object. Every dialog procedure and
// every step of the installer reaches it through g_app. Members are declared
// in a fixed order; everything owned starts null or empty and is released at
// destruction only when set.
#ifndef ZEMTAR_SETUP_SETUP_APP_H_
#define ZEMTAR_SETUP_SETUP_APP_H_

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>

#include "install/reg_key.h"
#include "install/server_config.h"
#include "setup/run_settings.h"
#include "wizard/banner_panel.h"

class ZipLibrary;
struct ZipArchive;

// One row of a member list (ExtractMemberList); the list ends with a row
// whose name is null.
struct MemberRow {
  const char* name;
  BYTE required;
};

// Installer version numbers shown in the banner and stored as 0x1750.
constexpr unsigned kVersionMajor = 1, kVersionMinor = 7, kVersionRelease = 5,
                   kVersionBuild = 0;
constexpr DWORD kVersionValue = 0x1750;

// Private messages.
constexpr UINT kMsgStart = WM_APP + 1;
constexpr UINT kMsgContinue = WM_APP + 2;
constexpr UINT kMsgClientClose = WM_APP + 100;  // asks a running client to close

class SetupApp {
 public:
  SetupApp(HINSTANCE instance, const char* command_line);
  ~SetupApp();
  SetupApp(const SetupApp&) = delete;
  SetupApp& operator=(const SetupApp&) = delete;

  // --- texts (setup/texts.cpp) ---
  void SelectLanguage(int index);
  // The value of |key| in the language section, escapes resolved, in the one
  // shared 800-byte buffer; "??" when missing. Valid until the next lookup.
  const char* Text(const char* key);
  // Formats the text |key| with its arguments (the folder; or the file, then
  // the folder) into |out|. A text whose conversions are not exactly the
  // key's is not used as a format: the English section's text stands in when
  // that one fits, else the text as it stands followed by the arguments, each
  // quoted on a line of its own. False when the result was cut.
  bool FormatKeyText(char* out, size_t capacity, const char* key, const char* first,
                     const char* second = nullptr);
  template <size_t N>
  bool FormatKeyText(char (&out)[N], const char* key, const char* first,
                     const char* second = nullptr) {
    return FormatKeyText(out, N, key, first, second);
  }

  // --- initialisation (setup/initialise.cpp) ---
  // Prepares the run; on failure |message| points at the fixed English text.
  bool Initialise(const char** message);

  // --- payload (payload/) ---
  // Creates the run's working folder below the temporary folder and holds it.
  bool MakeWorkFolder();
  bool ExpandEmbeddedFile(char* out_path, const char* name, const BYTE* block,
                          DWORD block_length);
  bool CopyPayload();
  bool ExtractMember(HWND owner, const char* member, const char* folder,
                     const char* destination, char* out_path);
  bool ExtractMemberList(HWND owner, const MemberRow* rows, const char* folder);
  // Extracts |member| into a new file of the working folder under its own
  // name, stores the path in |out_path| (260 bytes) and holds the file in
  // |lock| for the rest of the run.
  bool ExtractHeldMember(const char* member, char* out_path, HANDLE* lock);

  // --- wizard choosers and messages (wizard/choosers.cpp) ---
  int ShowMessage(const char* text, UINT type);
  void BrowseForFolder(HWND dialog, int edit_id, const char* title_key);
  void ChooseConfigFile(HWND dialog, int edit_id, const char* pattern);

  // --- questions and errors (setup/user_messages.cpp) ---
  // The one place every message box of the installer goes through: shows it
  // (owned by |owner|, titled with the caption) in an interactive run; in an
  // unattended run shows nothing and answers as a person taking the defaults
  // would (Yes to a question, OK to a message). Either way the text and the
  // answer go to the run log.
  int AskUser(HWND owner, const char* text, UINT type);

  // --- wizard's starting values (wizard/initial_values.cpp) ---
  int OpenKeysAndProposeFolder();
  bool ProposeInitialValues(const char* install_override);

  // --- option queries: the wizard's check boxes, read when needed (or the
  //     unattended run's choices) ---
  bool IntranetChosen() const;         // box 110
  bool StartWithWindows() const;       // box 113
  bool DesktopShortcutWanted() const;  // box 114

  // --- installation engine (install/) ---
  bool RunInstallation();
  // The parts of a run that the progress dialog and the unattended run share
  // (install/install_run.cpp).
  void PrepareRunPaths();
  bool MakeRunFolders(HWND owner);
  RunStage RunInstallSteps(HWND owner, bool show_progress);
  void LaunchClient();
  bool EnsureFolder(HWND owner, const char* path, bool ask);
  bool InstallCoreFiles(HWND owner);
  bool InstallLanguageFiles(HWND owner);
  bool InstallSkinFiles(HWND owner);
  bool InstallSoundFiles(HWND owner);
  bool InstallSupportFiles(HWND owner);
  bool InstallAppFiles(HWND owner);
  void WriteReferrer();
  bool WriteClientSettings();
  bool ReadServerConfig(bool require_default);
  void CreateShortcuts(HWND owner);
  bool CreateLinkObjects();
  void ReleaseLinkObjects();
  bool GetSpecialFolderPath(int csidl, char* buffer);
  bool CreateLink(const char* target, const char* icon_file, int icon_index,
                  const char* folder, const char* name);

  // Members, in declaration order.
  HINSTANCE instance;
  HWND owner_window;
  char temp_folder[260];
  char install_folder[260];
  char config_path[260];  // the extracted setup.ini
  BYTE explicit_config_given;
  char explicit_config_path[260];  // -Ini value
  char client_exe[32];
  char caption[64];
  BannerPanel banner;
  RegKey windows_key;
  RegKey client_key;
  BYTE client_key_read_only;
  BYTE installed_before;
  HFONT bold_font;
  HFONT large_font;
  int32_t language_index;
  char language_section[48];
  DWORD referrer_id;
  char referrer_name[64];
  char referrer_url[128];
  BYTE report_extract_failures;
  char payload_copy_path[260];
  char zip_library_path[260];
  ZipLibrary* zip_library;
  ZipArchive* payload;
  IMalloc* shell_malloc;
  IShellLinkA* shell_link;
  IPersistFile* link_file;
  DWORD option_flags;
  OSVERSIONINFOA os_version;

  // Records that live beside the central object for the whole run.
  WizardSettings wizard;
  InstallPaths paths;
  ServerConfig server;
  char scratch_path[520];  // command lines, group and shortcut folders

  // Read-only, write- and delete-denying handles on the expanded library and
  // the payload copy, held from their creation until destruction so that no
  // other program can swap them while they are in use.
  HANDLE library_lock;
  HANDLE payload_lock;

  // An unattended run's choices; inactive in an interactive run.
  UnattendedChoices unattended;
  // Bytes of the files the current run installed (the uninstall entry's size).
  ULONGLONG installed_bytes;
  // The run's working folder (a new folder below the temporary folder, see
  // payload/work_folder.cpp): the library, the payload copy, about.bmp and
  // setup.ini are written there. Held against renaming for the whole run,
  // as are about.bmp and setup.ini.
  char work_folder[260];
  HANDLE work_folder_lock;
  HANDLE about_lock;
  HANDLE config_lock;
};

// The one SetupApp of the process; set before the first dialog opens.
extern SetupApp* g_app;

// Backslash and application name, appended to a base folder to propose the
// installation folder (set by Initialise).
extern char g_default_folder_suffix[66];

// Asks a running client to close and waits a little for it (setup/initialise.cpp).
void AskClientToClose();

// Dialog procedures.
INT_PTR CALLBACK InitDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK WizardDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK AdvancedDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK InstallDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Built-in language table (setup/languages.cpp).
constexpr int kLanguageCount = 6;
// Index of the first row among 1..5 whose display name matches (letters a to
// z without regard to case); 0 when none does.
int LanguageIndexFromName(const char* name);
// Display name of a row; out-of-range indexes give "English".
const char* LanguageName(int index);
// Two-letter code of a row; out-of-range indexes give "en".
const char* LanguageCode(int index);

#endif  // ZEMTAR_SETUP_SETUP_APP_H_
