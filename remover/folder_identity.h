// Which folder a path really names: its volume serial number and file index,
// read from a handle opened without following a link at the path's end. Two
// texts name the same folder exactly when these are equal, whatever prefix,
// drive letter, share or link each goes through.
#ifndef ZEMTAR_REMOVER_FOLDER_IDENTITY_H_
#define ZEMTAR_REMOVER_FOLDER_IDENTITY_H_

#include <windows.h>

struct FolderId {
  DWORD volume = 0;
  DWORD index_high = 0;
  DWORD index_low = 0;
};

inline bool SameFolder(const FolderId& a, const FolderId& b) {
  return a.volume == b.volume && a.index_high == b.index_high && a.index_low == b.index_low;
}

// Opens |path| as a folder for reading its attributes, sharing everything.
// With |follow| false a link (junction, symbolic link) at the end of the path
// is opened itself rather than what it points to. INVALID_HANDLE_VALUE when
// it cannot be opened.
HANDLE OpenFolder(const char* path, bool follow);

// True when the attributes read by name show a link (reparse point), or
// cannot be read.
bool IsLinkByName(const char* path);

// Identity and attributes of an open file or folder; false when unreadable.
bool ReadFolderId(HANDLE handle, FolderId* id, DWORD* attributes);

// The final path of an open handle, where the system has
// GetFinalPathNameByHandleA (looked up at run time); false elsewhere.
bool FinalPathOf(HANDLE handle, char* out, DWORD size);

// Identity of the folder |path| names (following links when |follow|).
bool FolderIdOf(const char* path, bool follow, FolderId* id);

// Identities of the folder |full_path| (a drive or share path) and of every
// folder above it up to its root: ids[0] is the folder itself, ids[count - 1]
// the root. Each part is opened without following links; false when a part
// below the root cannot be opened, is not a folder or is a link, or when
// there are more than |capacity| parts.
bool FolderChainIds(const char* full_path, FolderId* ids, int capacity, int* count);

#endif  // ZEMTAR_REMOVER_FOLDER_IDENTITY_H_
