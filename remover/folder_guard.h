// The decision whether a folder named by a registry value may be emptied, and
// the hold on it until it is. A folder is emptied only when its text has the
// plain form of a drive or share path, the text filter of protected folders
// passes it, it opens as a folder that is not a link and lies below no link,
// and by identity (volume serial number and file index) it is not, does not
// hold and does not lie in a protected area. Right before the emptying the
// same checks run again against the handle held since the decision. On the
// Windows 95 family, which opens no folder as a file and has no links, the
// form and the text checks decide.
#ifndef ZEMTAR_REMOVER_FOLDER_GUARD_H_
#define ZEMTAR_REMOVER_FOLDER_GUARD_H_

#include <windows.h>

#include "remover/folder_identity.h"
#include "remover/protected_paths.h"

// A folder admitted for emptying, held open since the decision.
struct GuardedFolder {
  GuardedFolder() = default;
  ~GuardedFolder() { Close(); }
  GuardedFolder(const GuardedFolder&) = delete;
  GuardedFolder& operator=(const GuardedFolder&) = delete;
  void Close();

  HANDLE handle = INVALID_HANDLE_VALUE;
  FolderId id;
  char path[MAX_PATH] = "";
  char final_path[MAX_PATH] = "";  // empty where the system gives none
};

class FolderGuard {
 public:
  static const int kMaxIds = 1024;
  static const int kMaxDepth = 64;

  // Gathers the machine's protected folders, by text and by identity, and
  // forgets earlier reservations and emptied folders. |owner| and
  // |windows_key| as for CollectSystemFolders.
  void Collect(HWND owner, HKEY windows_key);
  // Adds a folder of a product that stays installed: a folder that is, holds
  // or lies inside it is refused with |reason|. A missing folder adds nothing.
  void Reserve(const char* folder, const char* reason);
  // True when |folder| may be emptied; |held| then holds it open. Otherwise
  // *reason says why it is left untouched.
  bool Admit(const char* folder, GuardedFolder* held, const char** reason) const;
  // True when the folder that |held|'s text names is still the folder held,
  // is no link and lies below none; checked right before it is emptied.
  bool Recheck(const GuardedFolder& held, const char** reason) const;
  // True when |inner| names a folder strictly below the held folder.
  static bool HoldsFolder(const GuardedFolder& held, const char* inner);

  // Folders emptied in this run, so that none is emptied twice.
  bool WasEmptied(const FolderId& id) const;
  void MarkEmptied(const FolderId& id);

 private:
  struct Area {
    FolderId id;
    int kind;  // ProtectedFolders::Kind, or kReserved
    const char* reason;
  };
  static const int kReserved = 100;

  // Adds |path| (following links: what the system really uses) and, as
  // folders that hold it, every folder above it.
  void AddArea(const char* path, int kind, const char* reason);
  void AddId(const FolderId& id, int kind, bool holder, const char* reason);

  ProtectedFolders text_;
  Area areas_[kMaxIds] = {};
  bool holder_[kMaxIds] = {};  // a folder above a protected one
  int area_count_ = 0;
  FolderId profiles_root_;
  bool has_profiles_root_ = false;
  bool by_identity_ = true;  // false on the Windows 95 family
  FolderId emptied_[8] = {};
  int emptied_count_ = 0;
};

#endif  // ZEMTAR_REMOVER_FOLDER_GUARD_H_
