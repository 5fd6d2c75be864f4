// GetFinalPathNameByHandleA is declared for Windows Vista and later only; its
// type is taken from that declaration and the function is looked up at run
// time, so the program still starts on older systems.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
#include "remover/folder_identity.h"

#include "common/text.h"

namespace {

static_assert(sizeof(BY_HANDLE_FILE_INFORMATION) == 52, "BY_HANDLE_FILE_INFORMATION is 52 bytes");

// Where the root of |path| ends: after "X:\" or after "\\server\share\".
// 0 when the path has neither form.
size_t RootLength(const char* path) {
  if (path[0] != '\0' && path[1] == ':' && path[2] == '\\') return 3;
  if (path[0] != '\\' || path[1] != '\\') return 0;
  size_t i = 2;
  int separators = 0;
  for (; path[i] != '\0'; ++i) {
    if (path[i] == '\\' && ++separators == 2) return i + 1;
  }
  return 0;
}

}  // namespace

bool IsLinkByName(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

HANDLE OpenFolder(const char* path, bool follow) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  return CreateFileA(path, FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, flags, nullptr);
}

bool ReadFolderId(HANDLE handle, FolderId* id, DWORD* attributes) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  id->volume = info.dwVolumeSerialNumber;
  id->index_high = info.nFileIndexHigh;
  id->index_low = info.nFileIndexLow;
  if (attributes != nullptr) *attributes = info.dwFileAttributes;
  return true;
}

bool FinalPathOf(HANDLE handle, char* out, DWORD size) {
  // Not on systems before Windows Vista.
  static const auto get_final = reinterpret_cast<decltype(&GetFinalPathNameByHandleA)>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetFinalPathNameByHandleA"));
  if (get_final == nullptr) return false;
  DWORD n = get_final(handle, out, size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n == 0 || n >= size) {
    out[0] = '\0';
    return false;
  }
  return true;
}

bool FolderIdOf(const char* path, bool follow, FolderId* id) {
  HANDLE handle = OpenFolder(path, follow);
  if (handle == INVALID_HANDLE_VALUE) return false;
  DWORD attributes = 0;
  bool ok = ReadFolderId(handle, id, &attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(handle);
  return ok;
}

bool FolderChainIds(const char* full_path, FolderId* ids, int capacity, int* count) {
  *count = 0;
  size_t root = RootLength(full_path);
  if (root == 0) return false;
  char part[MAX_PATH];
  if (!zt::CopyText(part, full_path)) return false;
  size_t length = zt::TextLength(part);
  while (length > root && part[length - 1] == '\\') part[--length] = '\0';
  // From the folder itself up to the root, cutting one part at a time.
  for (;;) {
    if (*count >= capacity) return false;
    bool at_root = length <= root;
    if (at_root) part[root] = '\0';
    HANDLE handle = OpenFolder(part, false);
    if (handle == INVALID_HANDLE_VALUE) return false;
    DWORD attributes = 0;
    bool ok = ReadFolderId(handle, &ids[*count], &attributes);
    CloseHandle(handle);
    if (!ok || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    // A drive root may itself be a mount; below it no part may be a link.
    // Wine opens a host symbolic link's target even when asked for the link
    // and reports no reparse point on the handle; the attributes read by
    // name do show it.
    if (!at_root && ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || IsLinkByName(part))) {
      return false;
    }
    ++*count;
    if (at_root) return true;
    while (length > root && part[length - 1] != '\\') --length;
    while (length > root && part[length - 1] == '\\') --length;
    part[length] = '\0';
  }
}
