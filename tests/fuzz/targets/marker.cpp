// The installer's marker reader: the 36 characters of the marker in its data
// (37 with the terminator), whatever a damaged or doctored file put there.
#include "payload/marker.h"
#include "tests/fuzz/targets/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char marker[kMarkerLength + 1] = "ZEMTAR_SETUP_DATA[00000000,00000000]";
  memcpy(marker, data, size < kMarkerLength ? size : kMarkerLength);
  uint32_t offset = 0, size_read = 0;
  if (ReadMarker(marker, &offset, &size_read)) {
    FUZZ_EXPECT(offset > 0 && offset < kPayloadLimit);
    FUZZ_EXPECT(size_read > 0 && size_read < kPayloadLimit);
    // What the packer writes reads back as written.
    char copy[kMarkerLength + 1] = "ZEMTAR_SETUP_DATA[00000000,00000000]";
    WriteMarkerDigits(copy, offset, size_read);
    uint32_t offset2 = 0, size2 = 0;
    FUZZ_EXPECT(ReadMarker(copy, &offset2, &size2));
    FUZZ_EXPECT(offset2 == offset && size2 == size_read);
  }
  return 0;
}
