// The client's registry settings: the referrer values written when the wizard
// opens, and the settings, start-up value and uninstall entry written by the
// installation run. Every REG_SZ is stored with its terminator (RegKey).
#include "common/text.h"
#include "setup/setup_app.h"

namespace {

static_assert(sizeof(FILETIME) == 8, "Date is stored as 8 bytes");

const char kReferrerKey[] = "Referrer";
const char kServerKey[] = "Servers\\default";
const char kRunKey[] = "Run";
const char kUninstallKey[] = "Uninstall\\Zemtar Client";
const char kRunValue[] = "Zemtar";
const char kDisplayName[] = "Zemtar Messenger";
const char kUninstaller[] = "zmtremov.exe";
// What "Apps & features" and deployment tools read beside the name and the
// uninstall command.
const char kDisplayVersion[] = "1.7.5.0";
const char kPublisher[] = "Zemtar";
const char kQuietSwitches[] = " /S /CLIENT";

}  // namespace

// Id, Name and Url below the client key; failures are not reported.
void SetupApp::WriteReferrer() {
  RegKey referrer;
  if (referrer.Open(client_key, kReferrerKey, true, KEY_ALL_ACCESS) != ERROR_SUCCESS) {
    return;
  }
  referrer.SetDword("Id", referrer_id);
  referrer.SetString("Name", referrer_name);
  referrer.SetString("Url", referrer_url);
  referrer.Close();
}

// False only when RootDir, DataDir or TempDir cannot be written; then nothing
// after them is written. Later writes are not checked.
bool SetupApp::WriteClientSettings() {
  RegKey local;
  if (client_key.SetString("RootDir", install_folder) != ERROR_SUCCESS ||
      client_key.SetString("DataDir", wizard.data_folder) != ERROR_SUCCESS ||
      client_key.SetString("TempDir", wizard.temp_folder) != ERROR_SUCCESS) {
    local.Close();
    return false;
  }

  // Installation time from the local wall clock, as a FILETIME.
  SYSTEMTIME now;
  GetLocalTime(&now);
  FILETIME date = {};
  SystemTimeToFileTime(&now, &date);
  client_key.SetValue("Date", &date, sizeof date, REG_BINARY);

  client_key.SetString("Lang", LanguageName(language_index));
  client_key.SetDword("Version", kVersionValue);
  client_key.DeleteValue("IntranetCfg");

  if (IntranetChosen()) {
    client_key.SetString("IniFile", wizard.config_path);
    if (local.Open(client_key, kServerKey, true, KEY_ALL_ACCESS) == ERROR_SUCCESS) {
      local.SetString("Host", server.host);
      local.SetDword("TcpPort", static_cast<DWORD>(server.tcp_port));
      local.SetDword("UdpPort", static_cast<DWORD>(server.udp_port));
      local.SetString("Protocol", server.protocol == kProtocolTcp ? "tcp" : "udp");
      local.SetString("SocksHost", server.socks_host);
      local.SetDword("SocksPort", static_cast<DWORD>(server.socks_port));
      local.SetDword("SocksEnabled", server.socks_version != 0 ? 1 : 0);
      local.SetDword("SocksVersion", static_cast<DWORD>(server.socks_version));
    }
  } else {
    // An earlier installation's server key stays as it was.
    client_key.DeleteValue("IniFile");
  }

  client_key.SetDword("NoIniSelect", (option_flags & kOptionNoIniSelect) != 0 ? 1 : 0);
  client_key.SetDword("AllowPublic", (option_flags & kOptionNoExtranet) != 0 ? 0 : 1);
  DWORD auto_run = (StartWithWindows() ? 1u : 0u) + ((option_flags & kOptionGLAutoStart) != 0 ? 2u : 0u);
  client_key.SetDword("AutoRun", auto_run);

  // The start-up value, whatever the AutoRun choice; the Run key is never
  // created here.
  if (local.Open(windows_key, kRunKey, false, KEY_ALL_ACCESS) == ERROR_SUCCESS) {
    local.DeleteValue(kRunValue);
    char command[600];
    if (zt::FormatText(command, "\"%s\" -auto", paths.client_path)) {
      local.SetString(kRunValue, command);
    }
  }

  if (local.Open(windows_key, kUninstallKey, true, KEY_ALL_ACCESS) == ERROR_SUCCESS) {
    local.SetString("DisplayName", kDisplayName);
    char command[300];
    if (zt::FormatText(command, "\"%s\\%s\"", install_folder, kUninstaller)) {
      local.SetString("UninstallString", command);
      if (zt::AppendText(command, kQuietSwitches)) {
        local.SetString("QuietUninstallString", command);
      }
    }
    local.SetString("DisplayVersion", kDisplayVersion);
    local.SetString("Publisher", kPublisher);
    char icon[600];
    if (zt::FormatText(icon, "%s,0", paths.client_path)) local.SetString("DisplayIcon", icon);
    local.SetString("InstallLocation", install_folder);
    // KiB of the files this run installed, rounded up.
    local.SetDword("EstimatedSize", static_cast<DWORD>((installed_bytes + 1023) / 1024));
    local.SetDword("NoModify", 1);
    local.SetDword("NoRepair", 1);
  }

  local.Close();
  return true;
}
