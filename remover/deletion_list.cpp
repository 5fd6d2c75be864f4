#include "remover/deletion_list.h"

#include "common/run_log.h"
#include "common/text.h"
#include "remover/path_forms.h"
#include "remover/registry_links.h"

namespace {

// Closing entry used when no memory is left for a copy, so that the list
// stays balanced. It is never freed.
char g_close_fallback[] = "<";

}  // namespace

bool DeletionList::Append(const char* text) {
  if (count_ >= kStorage) return false;
  size_t size = zt::TextLength(text) + 1;
  char* copy = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, size));
  if (copy == nullptr) return false;
  zt::CopyText(copy, size, text);
  entries_[count_++] = copy;
  return true;
}

void DeletionList::AppendClose(const char* name) {
  char text[MAX_PATH + 1];
  zt::FormatText(text, "<%s", name);
  if (Append(text)) return;
  // Only reached without memory: the depth bound keeps storage for every "<".
  if (count_ < kStorage) entries_[count_++] = g_close_fallback;
}

void DeletionList::Clear() {
  while (count_ > 0) {
    char* text = entries_[--count_];
    if (text != g_close_fallback) HeapFree(GetProcessHeap(), 0, text);
    entries_[count_] = nullptr;
  }
  position_ = 0;
  key_depth_ = 0;
}

bool DeletionList::SetBaseFolder(const char* folder) {
  return zt::CopyText(base_folder_, folder);
}

void DeletionList::ListFolderTree(const char* parent, const char* name) {
  if (count_ >= kCap) return;

  // A pattern or prefix that would pass MAX_PATH leaves this folder unlisted.
  char pattern[MAX_PATH];
  bool fits = (name == nullptr)
                  ? zt::CopyText(pattern, base_folder_)
                  : zt::FormatText(pattern, "%s\\%s\\%s", base_folder_, parent, name);
  if (!fits || !zt::AppendText(pattern, "\\*.*")) return;

  char prefix[MAX_PATH];
  if (name == nullptr) {
    prefix[0] = '\0';
  } else if (parent[0] == '\0') {
    fits = zt::CopyText(prefix, name);
  } else {
    fits = zt::FormatText(prefix, "%s\\%s", parent, name);
  }
  if (!fits) return;

  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    // A name the file system cannot give in code page 1252 comes back
    // through best fit ("a\..\..\Users", "??"); acting on that text would
    // reach some other item, even outside the tree. Its short name is
    // exact; without one the item stays, and so do the folders above it.
    // The real "." and ".." (this folder and its parent) have no short name.
    const char* name = found.cFileName;
    bool dots = name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
    if (dots && found.cAlternateFileName[0] == '\0') continue;
    if (!IsUsableListedName(name)) {
      if (!IsUsableListedName(found.cAlternateFileName)) {
        zt::LogLine("Left in place: \"%s\\%s%s%s\" (its name cannot be used and it has no short "
                    "name)",
                    base_folder_, prefix, prefix[0] != '\0' ? "\\" : "", name);
        continue;
      }
      name = found.cAlternateFileName;
    }
    char mark = 'F';
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // Every other dot folder stays with its contents.
      if (name[0] == '.') continue;
      // A junction or symbolic link is removed as the link itself; what it
      // points to is never listed.
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        ListFolderTree(prefix, name);
      }
      mark = 'D';
    }
    if (count_ >= kCap) break;
    char text[MAX_PATH];
    if (zt::FormatText(text, "%c%s%s%s", mark, prefix, prefix[0] != '\0' ? "\\" : "", name)) {
      Append(text);
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

void DeletionList::DeleteFolderContents(const char* folder) {
  Clear();
  if (!SetBaseFolder(folder)) return;
  ListFolderTree(nullptr, nullptr);
  for (int i = 0; i < count_; ++i) {
    char path[MAX_PATH];
    if (!zt::FormatText(path, "%s\\%s", base_folder_, entries_[i] + 1)) continue;
    if (entries_[i][0] == 'F') {
      DeleteFileA(path);
    } else {
      RemoveDirectoryA(path);
    }
  }
  Clear();
}

void DeletionList::ListKeyTree(HKEY parent, const char* name) {
  if (count_ >= kCap) return;

  HKEY key = parent;
  if (name != nullptr) {
    // Below the deepest level a subkey is only listed for deletion.
    if (key_depth_ >= kMaxKeyDepth) return;
    if (RegOpenKeyExA(parent, name, NoFollowOption(), KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
      return;
    }
    ++key_depth_;
  } else if (parent == nullptr) {
    return;
  }
  // A registry link is deleted as the link; what it points to is never
  // listed.
  if (IsLinkKey(key)) {
    zt::LogLine("Registry link \"%s\" not followed; only the link itself is deleted",
                name != nullptr ? name : "the settings key");
    if (name != nullptr) {
      RegCloseKey(key);
      --key_depth_;
    }
    return;
  }

  bool entered = false;
  char subkey[MAX_PATH];
  for (DWORD index = 0;; ++index) {
    if (count_ >= kCap - 2) break;
    DWORD length = sizeof subkey;
    if (RegEnumKeyExA(key, index, subkey, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    char text[MAX_PATH + 1];
    if (!entered && name != nullptr) {
      zt::FormatText(text, ">%s", name);
      if (!Append(text)) break;
      entered = true;
    }
    ListKeyTree(key, subkey);
    if (count_ >= kCap) break;
    zt::FormatText(text, "-%s", subkey);
    Append(text);
  }

  if (name != nullptr) {
    RegCloseKey(key);
    --key_depth_;
  }
  if (entered) AppendClose(name);
}

void DeletionList::SkipSubkeySteps() {
  int open = 1;
  while (position_ < count_ && open > 0) {
    char mark = entries_[position_++][0];
    if (mark == '>') {
      ++open;
    } else if (mark == '<') {
      --open;
    }
  }
}

void DeletionList::ReplayKeyList(HKEY key) {
  while (position_ < count_) {
    const char* text = entries_[position_++];
    switch (text[0]) {
      case '-':
        DeleteKeyNoFollow(key, text + 1);
        break;
      case '>': {
        // Opened as a link when it has become one since the listing; its
        // steps are then skipped.
        HKEY subkey = nullptr;
        if (RegOpenKeyExA(key, text + 1, NoFollowOption(), KEY_ALL_ACCESS, &subkey) ==
                ERROR_SUCCESS &&
            !IsLinkKey(subkey)) {
          ReplayKeyList(subkey);
          RegCloseKey(subkey);
        } else {
          if (subkey != nullptr) RegCloseKey(subkey);
          // The steps listed for that subkey must not reach this key.
          SkipSubkeySteps();
        }
        break;
      }
      case '<':
        return;
      default:
        break;
    }
  }
}

void DeletionList::DeleteKeySubtree(HKEY key) {
  Clear();
  ListKeyTree(key, nullptr);
  position_ = 0;
  while (position_ < count_) ReplayKeyList(key);
  Clear();
}
