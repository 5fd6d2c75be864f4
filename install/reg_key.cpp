#include "install/reg_key.h"

#include "common/text.h"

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
  }
  return result;
}

void RegKey::Close() {
  if (handle_ != nullptr && owns_) RegCloseKey(handle_);
  handle_ = nullptr;
  owns_ = false;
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
  if (handle_ == nullptr) return ERROR_INVALID_HANDLE;
  return RegSetValueExA(handle_, name, 0, type, static_cast<const BYTE*>(data), size);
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
