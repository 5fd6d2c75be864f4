// Folders that an uninstall must never empty: drive roots, the whole Windows
// tree, the Program Files folders, user profiles and every folder directly
// inside one, the recycle bins and the shell's special folders. The uninstaller reads the folders it empties from registry
// values, so a damaged or hostile value must not turn into the deletion of a
// whole system area.
//
// Pure text logic (no Windows calls): paths are compared after the caller has
// made them full paths; here they are put into one form, folded to upper case
// in code page 1252 and compared.
#ifndef ZEMTAR_REMOVER_PROTECTED_PATHS_H_
#define ZEMTAR_REMOVER_PROTECTED_PATHS_H_

#include <stddef.h>

// Puts |path| into the form used for comparisons: a "\\?\" or "\\.\" prefix
// dropped ("\\?\UNC\" becomes "\\"), "/" turned into "\", repeated separators
// merged (the leading pair of a network path kept), trailing separators
// removed and letters upper-cased (code page 1252). False when the result
// does not fit |capacity|.
bool NormaliseFolderPath(const char* path, char* out, size_t capacity);

// True when a normalised path names a drive root ("C:"), a network share or
// server root ("\\server\share", "\\server"), or is empty.
bool IsRootPath(const char* normalised);

class ProtectedFolders {
 public:
  static const int kMaxFolders = 192;
  static const int kPathSize = 260;

  // How much around a protected folder is protected with it. In every case
  // the folder itself and the folders that hold it are.
  enum Kind {
    kFolder,   // the folder alone
    kTree,     // and everything below it (the Windows tree, recycle bins)
    kProfile,  // and every folder directly inside it (a user profile)
  };

  // Adds one protected folder (a full path). Empty or unusable texts are
  // ignored; a root is protected anyway.
  void Add(const char* full_path, Kind kind = kFolder);
  // Adds the folder that holds the user profiles: it and every folder
  // directly inside it (each a profile) are protected, and so is every
  // folder directly inside a profile.
  void AddProfilesRoot(const char* full_path);
  // True when emptying |full_path| would delete a protected folder: it is a
  // root, a protected folder, a folder that holds one, lies in a protected
  // tree, is the profiles root, a profile or a folder directly inside one. A
  // text that cannot be normalised counts as protected.
  bool Covers(const char* full_path) const;

  // Forgets every folder added.
  void Clear() {
    count_ = 0;
    profiles_root_[0] = '\0';
  }

  int count() const { return count_; }
  // The normalised text and kind of entry |index|.
  const char* folder(int index) const { return folders_[index]; }
  Kind kind(int index) const { return kinds_[index]; }
  // The normalised profiles root, or an empty text.
  const char* profiles_root() const { return profiles_root_; }

 private:
  char folders_[kMaxFolders][kPathSize] = {};
  Kind kinds_[kMaxFolders] = {};
  int count_ = 0;
  char profiles_root_[kPathSize] = {};
};

#endif  // ZEMTAR_REMOVER_PROTECTED_PATHS_H_
