#include "remover/folder_guard.h"

#include <stdint.h>

#include "common/text.h"
#include "remover/path_forms.h"
#include "remover/system_folders.h"

namespace {

const char* ReasonFor(int kind) {
  switch (kind) {
    case ProtectedFolders::kTree:
      return "it is, holds or lies in the Windows tree or a recycle bin";
    case ProtectedFolders::kProfile:
      return "it is, holds or lies directly inside a user profile";
    default:
      return "it is or holds a system or user folder";
  }
}

// Cuts the last part off |path| in place; false when only the root (drive or
// share) is left.
bool CutLastPart(char* path) {
  size_t length = zt::TextLength(path);
  size_t root = 0;
  if (length >= 3 && path[1] == ':' && path[2] == '\\') {
    root = 3;
  } else if (path[0] == '\\' && path[1] == '\\') {
    int separators = 0;
    for (size_t i = 2; i < length; ++i) {
      if (path[i] == '\\' && ++separators == 2) {
        root = i + 1;
        break;
      }
    }
  }
  if (root == 0) return false;
  while (length > root && path[length - 1] == '\\') --length;
  if (length <= root) return false;
  while (length > root && path[length - 1] != '\\') --length;
  path[length] = '\0';
  return true;
}

// Identity of a folder by its normalised full path, where the system gives
// none by handle: two FNV-1a hashes of the text.
FolderId TextId(const char* normalised) {
  FolderId id;
  id.volume = 0xFFFFFFFFu;
  uint32_t a = 2166136261u;
  uint32_t b = 84696351u;
  for (const char* p = normalised; *p != '\0'; ++p) {
    a = (a ^ static_cast<unsigned char>(*p)) * 16777619u;
    b = (b ^ static_cast<unsigned char>(*p)) * 16777619u;
  }
  id.index_high = a;
  id.index_low = b;
  return id;
}

}  // namespace

void GuardedFolder::Close() {
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
}

void FolderGuard::AddId(const FolderId& id, int kind, bool holder, const char* reason) {
  for (int i = 0; i < area_count_; ++i) {
    if (SameFolder(areas_[i].id, id) && areas_[i].kind == kind && holder_[i] == holder) return;
  }
  if (area_count_ >= kMaxIds) return;
  areas_[area_count_].id = id;
  areas_[area_count_].kind = kind;
  areas_[area_count_].reason = reason;
  holder_[area_count_] = holder;
  ++area_count_;
}

void FolderGuard::AddArea(const char* path, int kind, const char* reason) {
  FolderId id;
  // What the system uses, and the link itself where the path ends in one.
  if (FolderIdOf(path, true, &id)) AddId(id, kind, false, reason);
  if (FolderIdOf(path, false, &id)) AddId(id, kind, false, reason);
  char above[MAX_PATH];
  if (!zt::CopyText(above, path)) return;
  while (CutLastPart(above)) {
    if (FolderIdOf(above, true, &id)) AddId(id, ProtectedFolders::kFolder, true, reason);
  }
}

void FolderGuard::Collect(HWND owner, HKEY windows_key) {
  // The Windows 95 family opens no folder as a file and knows no links or
  // junctions: there the form and the text of the full path decide.
  by_identity_ = (GetVersion() & 0x80000000u) == 0;
  text_.Clear();
  area_count_ = 0;
  emptied_count_ = 0;
  has_profiles_root_ = false;
  CollectSystemFolders(owner, windows_key, &text_);
  for (int i = 0; i < text_.count(); ++i) {
    AddArea(text_.folder(i), text_.kind(i), ReasonFor(text_.kind(i)));
  }
  if (text_.profiles_root()[0] != '\0') {
    has_profiles_root_ = FolderIdOf(text_.profiles_root(), true, &profiles_root_);
  }
}

void FolderGuard::Reserve(const char* folder, const char* reason) {
  if (by_identity_) {
    AddArea(folder, kReserved, reason);
    return;
  }
  char full[MAX_PATH];
  if (FullLongPath(folder, full)) text_.Add(full, ProtectedFolders::kTree);
}

bool FolderGuard::Admit(const char* folder, GuardedFolder* held, const char** reason) const {
  held->Close();
  if (!IsAcceptedFolderForm(folder)) {
    *reason = "it is not a plain drive or share path";
    return false;
  }
  char full[MAX_PATH];
  if (!FullLongPath(folder, full) || text_.Covers(full)) {
    *reason = "it is a system or user folder by its name";
    return false;
  }
  if (!by_identity_) {
    char normalised[MAX_PATH];
    if (!NormaliseFolderPath(full, normalised, sizeof normalised)) {
      *reason = "it is a system or user folder by its name";
      return false;
    }
    held->id = TextId(normalised);
    zt::CopyText(held->path, folder);
    return true;
  }
  held->handle = OpenFolder(folder, false);
  DWORD attributes = 0;
  if (held->handle == INVALID_HANDLE_VALUE || !ReadFolderId(held->handle, &held->id, &attributes) ||
      !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    held->Close();
    *reason = "it cannot be opened as a folder without following a link";
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || IsLinkByName(folder)) {
    held->Close();
    *reason = "it is a link";
    return false;
  }
  FolderId chain[kMaxDepth];
  int depth = 0;
  if (!FolderChainIds(folder, chain, kMaxDepth, &depth) || !SameFolder(chain[0], held->id)) {
    held->Close();
    *reason = "it lies below a link";
    return false;
  }
  *reason = nullptr;
  if (depth < 2) *reason = "it is the root of a drive or share";
  for (int i = 0; i < area_count_ && *reason == nullptr; ++i) {
    const Area& area = areas_[i];
    if (SameFolder(chain[0], area.id)) {
      *reason = area.reason;
    } else if (!holder_[i] && (area.kind == ProtectedFolders::kTree || area.kind == kReserved)) {
      for (int k = 1; k < depth; ++k) {
        if (SameFolder(chain[k], area.id)) *reason = area.reason;
      }
    } else if (!holder_[i] && area.kind == ProtectedFolders::kProfile) {
      if (SameFolder(chain[1], area.id)) *reason = area.reason;
    }
  }
  // Every folder in the profiles root is a profile.
  if (*reason == nullptr && has_profiles_root_) {
    for (int k = 0; k < depth && k < 3; ++k) {
      if (SameFolder(chain[k], profiles_root_)) *reason = ReasonFor(ProtectedFolders::kProfile);
    }
  }
  if (*reason != nullptr) {
    held->Close();
    return false;
  }
  zt::CopyText(held->path, folder);
  if (!FinalPathOf(held->handle, held->final_path, sizeof held->final_path)) {
    held->final_path[0] = '\0';
  }
  return true;
}

bool FolderGuard::Recheck(const GuardedFolder& held, const char** reason) const {
  if (!by_identity_) return true;
  FolderId id;
  DWORD attributes = 0;
  if (held.handle == INVALID_HANDLE_VALUE || !ReadFolderId(held.handle, &id, &attributes) ||
      !SameFolder(id, held.id) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
      IsLinkByName(held.path)) {
    *reason = "it became a link before it was emptied";
    return false;
  }
  FolderId chain[kMaxDepth];
  int depth = 0;
  if (!FolderChainIds(held.path, chain, kMaxDepth, &depth) || !SameFolder(chain[0], held.id)) {
    *reason = "its path led elsewhere (through a link) before it was emptied";
    return false;
  }
  char final_path[MAX_PATH];
  if (held.final_path[0] != '\0' &&
      (!FinalPathOf(held.handle, final_path, sizeof final_path) ||
       zt::CompareNoCase(final_path, held.final_path) != 0)) {
    *reason = "it was moved before it was emptied";
    return false;
  }
  return true;
}

bool FolderGuard::HoldsFolder(const GuardedFolder& held, const char* inner) {
  FolderId chain[kMaxDepth];
  int depth = 0;
  if (!FolderChainIds(inner, chain, kMaxDepth, &depth)) return false;
  for (int k = 1; k < depth; ++k) {
    if (SameFolder(chain[k], held.id)) return true;
  }
  return false;
}

bool FolderGuard::WasEmptied(const FolderId& id) const {
  for (int i = 0; i < emptied_count_; ++i) {
    if (SameFolder(emptied_[i], id)) return true;
  }
  return false;
}

void FolderGuard::MarkEmptied(const FolderId& id) {
  if (emptied_count_ < static_cast<int>(sizeof emptied_ / sizeof emptied_[0])) {
    emptied_[emptied_count_++] = id;
  }
}
