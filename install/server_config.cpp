// Reading the private server's configuration file into the ServerConfig record.
#include "install/server_config.h"

#include "common/text.h"
#include "setup/setup_app.h"

namespace {

// "[section] Version" as an unsigned hexadecimal number; "0" when missing.
uint32_t ReadVersion(const char* section, const char* file) {
  char text[16];
  GetPrivateProfileStringA(section, "Version", "0", text, sizeof text, file);
  return ParseVersionHex(text);
}

// Replaces |path| by its absolute form, resolved against the current folder.
// The private-profile functions look for a file named without a folder in the
// Windows folder, while every other file function looks in the current one:
// once absolute, the file tested is the file read, and the path stored for the
// client names it too. False when the absolute form does not fit.
bool MakeAbsolute(char (&path)[kPathSize]) {
  char full[kPathSize];
  DWORD length = GetFullPathNameA(path, sizeof full, full, nullptr);
  if (length == 0 || length >= sizeof full) return false;
  return zt::CopyText(path, full);
}

}  // namespace

// True when the file named by the wizard's configuration-file path is a usable
// server description. The path is made absolute first and stays so. The
// record's fields are overwritten as they are read, also when the result is
// false.
bool SetupApp::ReadServerConfig(bool require_default) {
  if (!MakeAbsolute(wizard.config_path)) return false;
  const char* file = wizard.config_path;
  DWORD attributes = GetFileAttributesA(file);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return false;
  }
  if (ReadVersion("Setup", file) < kMinServerConfigVersion &&
      ReadVersion("ZemtarSetup", file) < kMinServerConfigVersion) {
    return false;
  }
  if (require_default && GetPrivateProfileIntA("Servers", "Default", 0, file) == 0) {
    return false;
  }
  const char* section = "server.default";
  GetPrivateProfileStringA(section, "Host", "@@@@", server.host, sizeof server.host, file);
  if (server.host[0] == '@' && server.host[1] == '@' && server.host[2] == '@' &&
      server.host[3] == '@') {
    return false;  // no host given
  }
  server.tcp_port = static_cast<int32_t>(GetPrivateProfileIntA(section, "TcpPort", 0, file));
  server.udp_port = static_cast<int32_t>(GetPrivateProfileIntA(section, "UdpPort", 0, file));
  char protocol[6];
  GetPrivateProfileStringA(section, "Protocol", "0", protocol, sizeof protocol, file);
  server.protocol = zt::CompareNoCase(protocol, "tcp") == 0 ? kProtocolTcp : kProtocolUdp;
  server.socks_version = static_cast<int32_t>(GetPrivateProfileIntA(section, "Socks", 0, file));
  GetPrivateProfileStringA(section, "SocksHost", "@@@@", server.socks_host,
                           sizeof server.socks_host, file);
  server.socks_port = static_cast<int32_t>(GetPrivateProfileIntA(section, "SocksPort", 0, file));
  return server.tcp_port != 0 && server.udp_port != 0;
}
