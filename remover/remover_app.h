// The uninstaller's single state object, its language table and the phases of
// the removal run.
#ifndef ZEMTAR_REMOVER_REMOVER_APP_H_
#define ZEMTAR_REMOVER_REMOVER_APP_H_

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>

#include "remover/deletion_list.h"
#include "remover/folder_guard.h"
#include "remover/service_library.h"

// One row of the built-in language table: ten texts in code page 1252.
//   0 name in the language list      5 client check box (102)
//   1 dialog and message-box caption  6 servers check box (103)
//   2 Cancel button (2)               7 warning line (105)
//   3 Uninstall button (1)            8 registry-failure message
//   4 group box (101)                 9 completion message
struct RemoverLanguage {
  const char* texts[10];
};

const int kRemoverLanguageCount = 5;
// English, Spanish, Portuguese, German and the row listed as French, in list order.
extern const RemoverLanguage kRemoverLanguages[kRemoverLanguageCount];
// Controls that take slots 2 to 7, in the order they are set.
extern const int kLanguageControls[6];
// Controls disabled while a removal runs.
extern const int kBusyButtons[2];

// Values that RunRemoval hands to its phases.
struct RemovalRun {
  DWORD platform = 0;  // OSVERSIONINFOA::dwPlatformId
  bool remove_client = false;
  bool remove_servers = false;
  HKEY machine_run_key = nullptr;  // HKLM ...\CurrentVersion\Run
  HKEY user_run_key = nullptr;     // HKCU ...\CurrentVersion\Run
  HKEY uninstall_key = nullptr;    // HKLM ...\CurrentVersion\Uninstall
};

class RemoverApp {
 public:
  explicit RemoverApp(HINSTANCE instance);
  // Releases the shell objects and closes the keys still held.
  ~RemoverApp();
  RemoverApp(const RemoverApp&) = delete;
  RemoverApp& operator=(const RemoverApp&) = delete;

  // Gets the shell allocator, a shell link and its IPersistFile: all three
  // or none. False when none is held.
  bool AcquireShellObjects();
  void ReleaseShellObjects();
  bool has_shell_objects() const { return shell_allocator != nullptr; }

  // Shows dialog 1 modally (no owner) and returns its result.
  INT_PTR ShowDialog();
  // Dialog set-up: icon, language list, English texts, product detection.
  void InitialiseDialog(HWND dialog);
  // Opens the product, Windows, client and server keys of both hives.
  void OpenKeys();
  // Closes every key still held.
  void CloseKeys();
  // Puts the current language row on the dialog.
  void ApplyLanguage();
  // Handles a change of the language list's selection.
  void SelectLanguage();
  // The Uninstall button: true when the run reached the completion message,
  // false after the registry-failure message.
  bool RunRemoval();
  // The unattended removal (/S): no dialog, no message box; the same phases
  // as the Uninstall button with the client and servers boxes set as asked.
  // Returns the exit code: 0 removed, 1 nothing to remove, 2 the service
  // library could not be used.
  int RemoveUnattended(bool client, bool servers);
  // Opens the run's keys, runs the phases in order and closes the keys again
  // (the part of a removal that the dialog and the unattended run share).
  void RunPhases(RemovalRun& run);

  const RemoverLanguage& language() const { return kRemoverLanguages[language_index]; }

  HINSTANCE instance = nullptr;
  HWND dialog = nullptr;
  HWND client_box = nullptr;
  HWND servers_box = nullptr;
  HWND language_list = nullptr;
  int language_index = 0;

  IMalloc* shell_allocator = nullptr;
  IShellLinkA* shell_link = nullptr;
  IPersistFile* persist_file = nullptr;

  HKEY machine_product_key = nullptr;  // HKLM\SOFTWARE\ZEMTAR
  HKEY user_product_key = nullptr;     // HKCU\SOFTWARE\ZEMTAR
  HKEY machine_windows_key = nullptr;  // HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion
  HKEY user_windows_key = nullptr;     // HKCU\SOFTWARE\Microsoft\Windows\CurrentVersion
  HKEY machine_client_key = nullptr;   // machine product key\Client\CurrentVersion
  HKEY user_client_key = nullptr;      // user product key\Client\CurrentVersion
  HKEY machine_server_key = nullptr;   // machine product key\Server\CurrentVersion

  ServiceLibrary service_library;
  DeletionList deletion_list;
  // Set by the server phase when the servers' services could not be removed
  // because their service-control library could not be loaded or opened.
  bool service_library_failed = false;
  // Decides which folders a run may empty; gathered at the start of each run.
  FolderGuard folder_guard;
};

// The one RemoverApp, reached by the dialog procedure.
extern RemoverApp* g_remover;

INT_PTR CALLBACK RemoverDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Marker file left in an emptied installation folder.
extern const char kMarkerFileName[];
// True when |name| in |key| (null allowed) is a REG_SZ or REG_EXPAND_SZ text
// of at least 4 characters naming an existing folder, copied to |folder|
// (MAX_PATH bytes). An expandable text is used as stored.
bool ReadFolderValue(HKEY key, const char* name, char* folder);
// Creates (or empties) the marker file in |folder|; failures are ignored.
void WriteMarkerFile(const char* folder);
// Gathers the protected folders for a run and reserves the folders of a
// product that stays installed.
void PrepareFolderGuard(RemoverApp& app, const RemovalRun& run);
// True when |folder| may be emptied, then held in |held|; otherwise the
// reason is written to the run log and the folder is left untouched.
bool AdmitFolder(RemoverApp& app, const char* folder, GuardedFolder* held);
// Checks the held folder once more, empties it (once per run) and, when
// asked, leaves the marker file in it; releases the hold.
void EmptyGuardedFolder(RemoverApp& app, GuardedFolder* held, bool write_marker);
// AdmitFolder, then EmptyGuardedFolder: a folder that is, holds or lies in a
// protected area (drive root, the Windows tree, Program Files, profiles and
// the folders directly in them, shell folders, recycle bins, the folders of
// a product that stays), is reached through a link or is not named by a
// plain drive or share path is left untouched and gets no marker.
void EmptyInstallationFolder(RemoverApp& app, const char* folder, bool write_marker);

// Removal phases, in the order RunRemoval calls them.
void RemoveServerFiles(RemoverApp& app, const RemovalRun& run);
void RemoveClientFiles(RemoverApp& app, const RemovalRun& run);
void RemoveShortcuts(RemoverApp& app, const RemovalRun& run);
void RemoveClientKeys(RemoverApp& app, const RemovalRun& run);
void RemoveServerKeys(RemoverApp& app, const RemovalRun& run);

#endif  // ZEMTAR_REMOVER_REMOVER_APP_H_
