#include "payload/marker.h"

#include "common/text.h"

// In initialised (writable) data, so that the compiler can assume nothing
// about its digits: the packer rewrites them in the finished file.
__attribute__((used)) char g_payload_marker[kMarkerLength + 1] =
    "ZEMTAR_SETUP_DATA[00000000,00000000]";

bool ReadMarker(const char* marker, uint32_t* offset, uint32_t* size) {
  *offset = zt::ParseHex(marker + kMarkerOffsetDigits);
  *size = zt::ParseHex(marker + kMarkerSizeDigits);
  return *offset > 0 && *offset < kPayloadLimit && *size > 0 &&
         *size < kPayloadLimit;
}

void WriteMarkerDigits(char* marker, uint32_t offset, uint32_t size) {
  static const char kDigits[] = "0123456789abcdef";
  for (int i = 0; i < 8; ++i) {
    marker[kMarkerOffsetDigits + i] = kDigits[(offset >> (28 - 4 * i)) & 15];
    marker[kMarkerSizeDigits + i] = kDigits[(size >> (28 - 4 * i)) & 15];
  }
}
