// Two-pass deletion of a folder's contents and of a registry key's subkeys.
//
// A tree is first listed depth-first into marked text entries, then the
// entries are carried out in list order, so nothing is deleted while the tree
// is still being enumerated. Marks:
//   F<relative path>  a file below the base folder
//   D<relative path>  a folder below the base folder (listed after its contents)
//   ><subkey>         descend into this subkey of the current key
//   -<subkey>         delete this subkey of the current key
//   <<subkey>         end of the steps for the subkey entered by the matching ">"
#ifndef ZEMTAR_REMOVER_DELETION_LIST_H_
#define ZEMTAR_REMOVER_DELETION_LIST_H_

#include <windows.h>

class DeletionList {
 public:
  // Entries a listing adds before it stops adding (closing "<" entries aside).
  static const int kCap = 2560;
  // Deepest key level a listing descends into. Windows keeps key trees within
  // 512 levels; a deeper subkey is listed for deletion but not entered, so at
  // most one open ">" per level needs its "<" stored beyond the cap.
  static const int kMaxKeyDepth = 512;
  static const int kStorage = kCap + kMaxKeyDepth;

  DeletionList() = default;
  ~DeletionList() { Clear(); }
  DeletionList(const DeletionList&) = delete;
  DeletionList& operator=(const DeletionList&) = delete;

  // Deletes every file and folder below |folder|, deepest first; |folder|
  // itself stays. A folder whose name begins with "." is left with everything
  // in it, and a folder that is a link (reparse point) is removed as a link
  // without touching what it points to. An item whose listed name is not a
  // usable name (best-fit conversion) is reached by its short name, or left
  // in place, with a line in the run log, when it has none.
  void DeleteFolderContents(const char* folder);
  // Deletes every subkey of |key| at every depth, deepest first; |key| and
  // its values stay. A null key does nothing. Subkeys are opened and deleted
  // without following registry links: a link is deleted as the link.
  void DeleteKeySubtree(HKEY key);

  // The two passes, public for the tests.
  void ListFolderTree(const char* parent, const char* name);
  void ListKeyTree(HKEY parent, const char* name);
  void ReplayKeyList(HKEY key);
  // Sets the folder that ListFolderTree lists (copied; false when too long).
  bool SetBaseFolder(const char* folder);
  // Frees all entries, the last first.
  void Clear();

  int count() const { return count_; }
  int position() const { return position_; }
  void set_position(int position) { position_ = position; }
  const char* entry(int index) const { return entries_[index]; }

 private:
  // Appends a copy of |text|; false when no storage or memory is left.
  bool Append(const char* text);
  // Appends the closing entry of a ">"; never fails to keep the list balanced.
  void AppendClose(const char* name);
  // Advances past the entries of a subkey up to and including its "<".
  void SkipSubkeySteps();

  char* entries_[kStorage] = {};
  int count_ = 0;
  int position_ = 0;
  int key_depth_ = 0;
  char base_folder_[MAX_PATH] = {};
};

#endif  // ZEMTAR_REMOVER_DELETION_LIST_H_
