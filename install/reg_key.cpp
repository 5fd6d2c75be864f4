#include "install/reg_key.h"

#include "common/run_log.h"
#include "common/text.h"

namespace {

// The data of a value as the run log shows it.
void DescribeData(char (&out)[600], const void* data, DWORD size, DWORD type) {
  const BYTE* bytes = static_cast<const BYTE*>(data);
  if ((type == REG_SZ || type == REG_EXPAND_SZ) && size > 0 && bytes[size - 1] == 0) {
    zt::FormatText(out, "%s \"%s\"", type == REG_SZ ? "REG_SZ" : "REG_EXPAND_SZ",
                   reinterpret_cast<const char*>(bytes));
  } else if (type == REG_DWORD && size == sizeof(DWORD)) {
    DWORD value = DWORD(bytes[0]) | (DWORD(bytes[1]) << 8) | (DWORD(bytes[2]) << 16) |
                  (DWORD(bytes[3]) << 24);
    zt::FormatText(out, "REG_DWORD %u (0x%x)", static_cast<unsigned>(value),
                   static_cast<unsigned>(value));
  } else {
    zt::FormatText(out, "type %u, %u bytes:", static_cast<unsigned>(type),
                   static_cast<unsigned>(size));
    for (DWORD i = 0; i < size && i < 64; ++i) {
      char hex[4];
      zt::FormatText(hex, " %02x", static_cast<unsigned>(bytes[i]));
      zt::AppendText(out, hex);
    }
  }
}

}  // namespace

LONG RegKey::Open(HKEY root, const char* subkey, bool create, REGSAM access) {
  Close();
  HKEY key = nullptr;
  LONG result;
  if (create) {
    result = RegCreateKeyExA(root, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                             access, nullptr, &key, nullptr);
  } else {
    result = RegOpenKeyExA(root, subkey, 0, access, &key);
  }
  if (result == ERROR_SUCCESS) {
    handle_ = key;
    owns_ = true;
    zt::FormatText(name_, "%s%s", root == HKEY_LOCAL_MACHINE ? "HKLM\\" : "", subkey);
  }
  return result;
}

LONG RegKey::Open(const RegKey& parent, const char* subkey, bool create, REGSAM access) {
  char name[sizeof name_];
  zt::FormatText(name, "%s\\%s", parent.name_, subkey);
  LONG result = Open(parent.handle_, subkey, create, access);
  if (result == ERROR_SUCCESS) zt::CopyText(name_, name);
  return result;
}

void RegKey::Close() {
  if (handle_ != nullptr && owns_) RegCloseKey(handle_);
  handle_ = nullptr;
  owns_ = false;
  name_[0] = '\0';
}

LONG RegKey::DeleteValue(const char* name) {
  return RegDeleteValueA(handle_, name);
}

LONG RegKey::SetString(const char* name, const char* text) {
  return SetValue(name, text, static_cast<DWORD>(zt::TextLength(text) + 1), REG_SZ);
}

LONG RegKey::SetDword(const char* name, DWORD value) {
  return SetValue(name, &value, sizeof value, REG_DWORD);
}

LONG RegKey::SetValue(const char* name, const void* data, DWORD size, DWORD type) {
  LONG result = handle_ == nullptr
                    ? ERROR_INVALID_HANDLE
                    : RegSetValueExA(handle_, name, 0, type, static_cast<const BYTE*>(data), size);
  if (zt::RunLogIsOpen()) {
    char described[600];
    DescribeData(described, data, size, type);
    if (result == ERROR_SUCCESS) {
      zt::LogLine("registry %s\\%s = %s", name_, name, described);
    } else {
      zt::LogLine("could not write registry %s\\%s = %s (error %u)", name_, name, described,
                  static_cast<unsigned>(result));
    }
  }
  return result;
}

LONG RegKey::QueryValue(const char* name, char* buffer, DWORD size, DWORD* type) {
  LONG result = ERROR_INVALID_HANDLE;
  DWORD data_size = size;
  DWORD value_type = REG_NONE;
  if (handle_ != nullptr) {
    result = RegQueryValueExA(handle_, name, nullptr, &value_type,
                              reinterpret_cast<BYTE*>(buffer), &data_size);
  }
  if (type != nullptr) *type = value_type;
  if (buffer == nullptr || size == 0) return result;
  if (result != ERROR_SUCCESS) {
    buffer[0] = '\0';
  } else if (value_type == REG_SZ || value_type == REG_EXPAND_SZ) {
    // A stored text need not carry its terminator; never read past the data.
    buffer[data_size < size ? data_size : size - 1] = '\0';
  }
  return result;
}
