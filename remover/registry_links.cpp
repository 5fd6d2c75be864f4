#include "remover/registry_links.h"

#include "common/text.h"

namespace {

// NtDeleteKey deletes the key a handle names, a link key itself when it was
// opened as one; RegDeleteKeyA opens the subkey following links. ntdll
// exports it on the Windows NT family; no user-mode SDK header declares it.
typedef LONG(NTAPI* NtDeleteKeyFn)(HANDLE key);

NtDeleteKeyFn NtDeleteKeyFunction() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll == nullptr
             ? nullptr
             : reinterpret_cast<NtDeleteKeyFn>(GetProcAddress(ntdll, "NtDeleteKey"));
}

}  // namespace

DWORD NoFollowOption() {
  // The high bit of GetVersion is set on the Windows 95 family.
  return (GetVersion() & 0x80000000u) ? 0 : REG_OPTION_OPEN_LINK;
}

bool IsLinkKey(HKEY key) {
  DWORD type = 0;
  DWORD size = 0;
  return RegQueryValueExA(key, "SymbolicLinkValue", nullptr, &type, nullptr, &size) ==
             ERROR_SUCCESS &&
         type == REG_LINK;
}

LONG OpenKeyNoFollow(HKEY parent, const char* path, REGSAM access, HKEY* key) {
  *key = nullptr;
  if (parent == nullptr) return ERROR_INVALID_HANDLE;
  HKEY current = parent;
  const char* rest = path;
  for (;;) {
    char part[MAX_PATH];
    size_t n = 0;
    while (rest[n] != '\0' && rest[n] != '\\') ++n;
    if (n == 0 || n >= sizeof part) {
      if (current != parent) RegCloseKey(current);
      return ERROR_INVALID_NAME;
    }
    for (size_t i = 0; i < n; ++i) part[i] = rest[i];
    part[n] = '\0';
    bool last = rest[n] == '\0';
    HKEY next = nullptr;
    LONG result = RegOpenKeyExA(current, part, NoFollowOption(),
                                last ? access : KEY_READ, &next);
    if (current != parent) RegCloseKey(current);
    if (result != ERROR_SUCCESS) return result;
    if (last) {
      *key = next;
      return ERROR_SUCCESS;
    }
    if (IsLinkKey(next)) {
      RegCloseKey(next);
      return ERROR_ACCESS_DENIED;
    }
    current = next;
    rest += n + 1;
  }
}

LONG DeleteKeyNoFollow(HKEY parent, const char* name) {
  static const NtDeleteKeyFn nt_delete_key = NtDeleteKeyFunction();
  // The Windows 95 family has neither links nor ntdll.
  if (nt_delete_key == nullptr) return RegDeleteKeyA(parent, name);
  HKEY key = nullptr;
  LONG result =
      RegOpenKeyExA(parent, name, NoFollowOption(), DELETE | KEY_QUERY_VALUE, &key);
  if (result != ERROR_SUCCESS) return result;
  LONG status = nt_delete_key(key);
  RegCloseKey(key);
  // NTSTATUS: zero is success; anything else leaves the key in place.
  return status == 0 ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}
