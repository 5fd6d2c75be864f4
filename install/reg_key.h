// Holder of one open registry key. Every registry access of the installer goes
// through it. Operations return the Win32 error code (ERROR_SUCCESS = 0).
#ifndef ZEMTAR_INSTALL_REG_KEY_H_
#define ZEMTAR_INSTALL_REG_KEY_H_

#include <windows.h>

class RegKey {
 public:
  RegKey() = default;
  ~RegKey() { Close(); }
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;

  // Closes any key held, then opens |subkey| of |root|: with |create| set
  // through RegCreateKeyExA (non-volatile, default security), otherwise with
  // RegOpenKeyExA. On failure no key is held.
  LONG Open(HKEY root, const char* subkey, bool create, REGSAM access);
  // The same below the key |parent| holds; the run log names the key by both.
  LONG Open(const RegKey& parent, const char* subkey, bool create, REGSAM access);
  // Closes the key if this holder owns it; afterwards holds none.
  void Close();

  LONG DeleteValue(const char* name);
  // REG_SZ; the stored size is the text length plus one (the terminator).
  LONG SetString(const char* name, const char* text);
  LONG SetDword(const char* name, DWORD value);
  // Every value written goes to the run log: key, name, type and data, or
  // the error code.
  LONG SetValue(const char* name, const void* data, DWORD size, DWORD type);
  // Reads into |buffer| of |size| bytes; on any error the buffer (if given)
  // becomes the empty string. |type| may be null.
  LONG QueryValue(const char* name, char* buffer, DWORD size, DWORD* type);

  HKEY handle() const { return handle_; }
  bool is_open() const { return handle_ != nullptr; }

 private:
  HKEY handle_ = nullptr;
  bool owns_ = false;
  // The key's name for the run log ("HKLM\SOFTWARE\..."); cut when long.
  char name_[200] = {};
};

#endif  // ZEMTAR_INSTALL_REG_KEY_H_
