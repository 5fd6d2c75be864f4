// Conversion of a configuration file's version text. Pure: no Windows header.
#include "install/server_config.h"

uint32_t ParseVersionHex(const char* text) {
  if (text == nullptr) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
  uint32_t value = 0;
  for (;; ++text) {
    char c = *text;
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return value;
    }
    // A number too large for 32 bits stays at the largest value rather than
    // wrapping round to a small (refused) version.
    if (value > (0xFFFFFFFFu - digit) / 16) return 0xFFFFFFFFu;
    value = value * 16 + digit;
  }
}
