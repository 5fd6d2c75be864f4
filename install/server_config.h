// The private server's settings, as read from its configuration file.
#ifndef ZEMTAR_INSTALL_SERVER_CONFIG_H_
#define ZEMTAR_INSTALL_SERVER_CONFIG_H_

#include <stdint.h>

constexpr int32_t kProtocolUdp = 1;
constexpr int32_t kProtocolTcp = 2;
// Lowest accepted configuration-file version (hexadecimal 1508).
constexpr uint32_t kMinServerConfigVersion = 0x1508;

struct ServerConfig {
  char host[128];        // at most 127 characters
  int32_t tcp_port;
  int32_t udp_port;
  int32_t protocol;      // kProtocolUdp or kProtocolTcp
  int32_t socks_version; // 0: no proxy
  char socks_host[128];
  int32_t socks_port;
};

// Converts a version text as an unsigned hexadecimal number: leading blanks
// skipped, an optional 0x prefix allowed, digits taken up to the first
// character that is not a hexadecimal digit; no digits give 0.
uint32_t ParseVersionHex(const char* text);

#endif  // ZEMTAR_INSTALL_SERVER_CONFIG_H_
