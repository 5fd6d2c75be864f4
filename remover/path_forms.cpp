#include "remover/path_forms.h"

#include "common/text.h"

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Characters that no file or folder name on Windows holds.
bool IsForbiddenInName(unsigned char c) {
  if (c < 0x20) return true;
  switch (c) {
    case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
      return true;
    default:
      return false;
  }
}

// Checks the parts of |rest| separated by "\": each is a usable name (a
// single trailing "\" aside). At least |min_parts| parts are required.
bool PartsAreNames(const char* rest, int min_parts) {
  int parts = 0;
  char part[260];
  const char* p = rest;
  for (;;) {
    size_t n = 0;
    while (p[n] != '\0' && p[n] != '\\') ++n;
    // One trailing "\" is allowed; an empty part elsewhere is not.
    if (n == 0 && p[0] == '\0' && parts > 0) break;
    if (n == 0 || n >= sizeof part) return false;
    for (size_t i = 0; i < n; ++i) part[i] = p[i];
    part[n] = '\0';
    if (!IsUsableListedName(part)) return false;
    ++parts;
    if (p[n] == '\0') break;
    p += n + 1;
  }
  return parts >= min_parts;
}

// Administrative shares: a drive letter followed by "$", "ADMIN$", "IPC$".
bool IsAdministrativeShare(const char* share, size_t length) {
  if (length == 2 && IsLetter(share[0]) && share[1] == '$') return true;
  char name[8];
  if (length >= sizeof name) return false;
  for (size_t i = 0; i < length; ++i) name[i] = share[i];
  name[length] = '\0';
  return zt::CompareNoCase(name, "ADMIN$") == 0 || zt::CompareNoCase(name, "IPC$") == 0;
}

}  // namespace

bool IsUsableListedName(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) return false;
  for (const char* p = name; *p != '\0'; ++p) {
    if (IsForbiddenInName(static_cast<unsigned char>(*p))) return false;
  }
  return true;
}

bool IsAcceptedFolderForm(const char* path) {
  if (path == nullptr) return false;
  if (IsLetter(path[0]) && path[1] == ':' && path[2] == '\\') {
    // "X:\" alone is a drive root: no part below it.
    return PartsAreNames(path + 3, 1);
  }
  if (path[0] != '\\' || path[1] != '\\') return false;
  // \\server\share\folder...: the server is a name ("?" and "." are
  // device forms and fail here), the share is not an administrative one.
  const char* server = path + 2;
  size_t server_length = 0;
  while (server[server_length] != '\0' && server[server_length] != '\\') ++server_length;
  if (server[server_length] != '\\') return false;
  const char* share = server + server_length + 1;
  size_t share_length = 0;
  while (share[share_length] != '\0' && share[share_length] != '\\') ++share_length;
  if (share[share_length] != '\\') return false;  // the share's root
  if (IsAdministrativeShare(share, share_length)) return false;
  return PartsAreNames(server, 3);
}
