#include "remover/protected_paths.h"

#include "common/text.h"

namespace {

// Upper case of a code page 1252 letter; other bytes unchanged.
unsigned char UpperCp1252(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  switch (c) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return c;
  }
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// True when |inner| lies below |outer| (both normalised): |outer| followed by
// a separator starts |inner|.
bool IsBelow(const char* inner, const char* outer) {
  size_t n = zt::TextLength(outer);
  if (n == 0) return true;
  for (size_t i = 0; i < n; ++i) {
    if (inner[i] != outer[i]) return false;
  }
  return inner[n] == '\\';
}

// Number of parts that |inner| has below |outer| (both normalised); 0 when
// it does not lie below it.
int PartsBelow(const char* inner, const char* outer) {
  if (!IsBelow(inner, outer)) return 0;
  int parts = 0;
  for (const char* p = inner + zt::TextLength(outer); *p != '\0'; ++p) {
    if (*p == '\\') ++parts;
  }
  return parts;
}

}  // namespace

bool NormaliseFolderPath(const char* path, char* out, size_t capacity) {
  if (capacity < 3) return false;
  const char* p = path;
  size_t used = 0;
  size_t keep = 0;  // leading "\\" of a network path, never merged or cut
  // Device and long-path prefixes name the same folders.
  if (IsSeparator(p[0]) && IsSeparator(p[1]) && p[2] == '?' && IsSeparator(p[3]) &&
      (p[4] == 'U' || p[4] == 'u') && (p[5] == 'N' || p[5] == 'n') &&
      (p[6] == 'C' || p[6] == 'c') && IsSeparator(p[7])) {
    p += 8;
    keep = 2;
  } else if (IsSeparator(p[0]) && IsSeparator(p[1]) && (p[2] == '?' || p[2] == '.') &&
             IsSeparator(p[3])) {
    p += 4;
  } else if (IsSeparator(p[0]) && IsSeparator(p[1])) {
    p += 2;
    keep = 2;
  }
  for (; used < keep; ++used) out[used] = '\\';
  for (; *p != '\0'; ++p) {
    char c = IsSeparator(*p) ? '\\'
                             : static_cast<char>(UpperCp1252(static_cast<unsigned char>(*p)));
    if (c == '\\' && (used == keep ? keep != 0 : out[used - 1] == '\\')) continue;
    if (used + 1 >= capacity) {
      out[used] = '\0';
      return false;
    }
    out[used++] = c;
  }
  while (used > keep && out[used - 1] == '\\') --used;
  out[used] = '\0';
  return true;
}

bool IsRootPath(const char* normalised) {
  size_t n = zt::TextLength(normalised);
  if (n == 0) return true;
  if (normalised[0] == '\\' && normalised[1] == '\\') {
    // \\server or \\server\share, with nothing below.
    int parts = 0;
    bool in_part = false;
    for (const char* p = normalised + 2; *p != '\0'; ++p) {
      if (*p == '\\') {
        in_part = false;
      } else if (!in_part) {
        in_part = true;
        ++parts;
      }
    }
    return parts <= 2;
  }
  if (n == 1) return true;               // "\" or a lone letter
  return n == 2 && normalised[1] == ':';  // "C:"
}

void ProtectedFolders::Add(const char* full_path, Kind kind) {
  if (full_path == nullptr || full_path[0] == '\0' || count_ >= kMaxFolders) return;
  char normalised[kPathSize];
  if (!NormaliseFolderPath(full_path, normalised, sizeof normalised)) return;
  if (IsRootPath(normalised)) return;
  for (int i = 0; i < count_; ++i) {
    if (kinds_[i] == kind && zt::CompareNoCase(folders_[i], normalised) == 0) return;
  }
  kinds_[count_] = kind;
  zt::CopyText(folders_[count_++], normalised);
}

void ProtectedFolders::AddProfilesRoot(const char* full_path) {
  char normalised[kPathSize];
  if (full_path == nullptr || full_path[0] == '\0') return;
  if (!NormaliseFolderPath(full_path, normalised, sizeof normalised)) return;
  if (IsRootPath(normalised)) return;
  zt::CopyText(profiles_root_, normalised);
  Add(full_path);
}

bool ProtectedFolders::Covers(const char* full_path) const {
  char normalised[kPathSize];
  if (!NormaliseFolderPath(full_path, normalised, sizeof normalised)) return true;
  if (IsRootPath(normalised)) return true;
  for (int i = 0; i < count_; ++i) {
    // The folder itself, or one that holds it.
    if (zt::CompareNoCase(folders_[i], normalised) == 0 || IsBelow(folders_[i], normalised)) {
      return true;
    }
    if (kinds_[i] == kTree && IsBelow(normalised, folders_[i])) return true;
    if (kinds_[i] == kProfile && PartsBelow(normalised, folders_[i]) == 1) return true;
  }
  // A folder directly in the profiles root is a profile; one directly inside
  // a profile belongs to that user (Downloads, OneDrive, ...).
  int depth = profiles_root_[0] != '\0' ? PartsBelow(normalised, profiles_root_) : 0;
  return depth == 1 || depth == 2;
}
