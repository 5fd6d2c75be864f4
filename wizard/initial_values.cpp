// The values the wizard starts from, computed outside its dialog so that the
// unattended run starts from the very same: the registry keys (with the
// referrer values), the proposed installation, data and temp folders, the
// language of an earlier installation and the private-server configuration
// file found.
#include <string.h>

#include "common/text.h"
#include "setup/setup_app.h"

namespace {

constexpr char kWindowsKeyPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr char kClientKeyPath[] = "SOFTWARE\\ZEMTAR\\Client\\CurrentVersion";
// The size of the registry's Lang value as it is read back.
constexpr int kLanguageNameSize = 48;

// Reads a text value of an open key into |buffer| (|size| bytes). Returns
// whether the value exists. The buffer always holds a terminated text, also
// when the stored value is not a text or carries no terminator: it is
// cleared first and its last byte is kept 0, so such a value gives its first
// |size| - 1 bytes up to any zero among them.
bool ReadKeyText(RegKey& key, const char* name, char* buffer, DWORD size) {
  memset(buffer, 0, size);
  bool found = key.QueryValue(name, buffer, size, nullptr) == ERROR_SUCCESS;
  buffer[size - 1] = '\0';
  return found;
}

// Puts |path| into the configuration-file path and asks whether it names a
// usable private-server description.
bool TryServerConfig(const char* path, bool require_default) {
  if (!zt::CopyText(g_app->wizard.config_path, path)) return false;
  return g_app->ReadServerConfig(require_default);
}

// The first of the three candidates that describes a usable private server
// becomes the configuration-file path; none leaves it empty.
bool FindServerConfig() {
  SetupApp& app = *g_app;
  if (app.explicit_config_given && TryServerConfig(app.explicit_config_path, false)) {
    return true;
  }
  if (TryServerConfig(app.config_path, true)) return true;
  char current[kPathSize];
  DWORD length = GetCurrentDirectoryA(sizeof current, current);
  if (length > 0 && length < sizeof current) {
    zt::StripTrailingBackslash(current);
    char candidate[kPathSize];
    // A path that does not fit is not tried: a cut name would be another file.
    if (zt::FormatText(candidate, "%s\\zemtar.ini", current) &&
        TryServerConfig(candidate, false)) {
      return true;
    }
  }
  app.wizard.config_path[0] = '\0';
  return false;
}

// A default folder: the registry value when longer than 3 characters, else
// the setup.ini value when at least 3 characters, else |base| + |suffix|.
void ProposeFolder(char (&folder)[kPathSize], const char* ini_key, const char* base,
                   const char* suffix) {
  if (zt::TextLength(folder) > 3) return;
  GetPrivateProfileStringA("Setup", ini_key, "", folder, sizeof folder, g_app->config_path);
  if (zt::TextLength(folder) < 3) zt::FormatText(folder, "%s%s", base, suffix);
}

}  // namespace

// Opens the Windows key and the client key (writing the referrer values when
// the client key is writable) and proposes the installation folder: an
// earlier installation's RootDir, else ProgramFilesDir and the application
// name, else the application's folder on C:. Returns the language to use:
// the earlier installation's Lang, else the current one.
int SetupApp::OpenKeysAndProposeFolder() {
  int language = language_index;
  installed_before = 0;
  client_key_read_only = 0;

  windows_key.Open(HKEY_LOCAL_MACHINE, kWindowsKeyPath, true, KEY_ALL_ACCESS);
  if (client_key.Open(HKEY_LOCAL_MACHINE, kClientKeyPath, true, KEY_ALL_ACCESS) ==
      ERROR_SUCCESS) {
    WriteReferrer();
  } else {
    client_key_read_only = 1;
    client_key.Open(HKEY_LOCAL_MACHINE, kClientKeyPath, false, KEY_READ);
  }

  if (client_key.is_open()) {
    if (ReadKeyText(client_key, "RootDir", install_folder, sizeof install_folder)) {
      installed_before = 1;
    } else {
      install_folder[0] = '\0';
    }
    char stored_language[kLanguageNameSize];
    if (ReadKeyText(client_key, "Lang", stored_language, sizeof stored_language)) {
      language = LanguageIndexFromName(stored_language);
    }
  }
  if (windows_key.is_open() && install_folder[0] == '\0') {
    if (ReadKeyText(windows_key, "ProgramFilesDir", install_folder, sizeof install_folder)) {
      zt::StripTrailingBackslash(install_folder);
      zt::AppendText(install_folder, g_default_folder_suffix);
    }
  }
  if (install_folder[0] == '\0') {
    zt::FormatText(install_folder, "C:%s", g_default_folder_suffix);
  }
  return language;
}

// The data and temp folder defaults (an earlier installation's values, else
// setup.ini's, else below the installation folder and the temporary folder),
// then the search for a private-server configuration file. A first
// installation takes setup.ini's RootDir; |install_override| (the unattended
// /DIR) replaces the installation folder after that and before the data
// folder is proposed from it. Returns whether a configuration file was found.
bool SetupApp::ProposeInitialValues(const char* install_override) {
  wizard.data_folder_default[0] = '\0';
  wizard.temp_folder_default[0] = '\0';
  if (client_key.is_open()) {
    ReadKeyText(client_key, "TempDir", wizard.temp_folder_default,
                sizeof wizard.temp_folder_default);
    ReadKeyText(client_key, "DataDir", wizard.data_folder_default,
                sizeof wizard.data_folder_default);
  }
  if (!installed_before) {
    char root[kPathSize];
    GetPrivateProfileStringA("Setup", "RootDir", "", root, sizeof root, config_path);
    if (zt::TextLength(root) > 3) zt::CopyText(install_folder, root);
  }
  if (install_override != nullptr) zt::CopyText(install_folder, install_override);
  ProposeFolder(wizard.data_folder_default, "DataDir", install_folder, "\\data");
  ProposeFolder(wizard.temp_folder_default, "TempDir", temp_folder, "\\zemtar");
  zt::CopyText(wizard.data_folder, wizard.data_folder_default);
  zt::CopyText(wizard.temp_folder, wizard.temp_folder_default);
  return FindServerConfig();
}
