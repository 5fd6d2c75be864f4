// The packer's reading of an installer file: the marker search of a stub and
// the finished installer it builds from it, read back with the installer's
// own marker reader.
#include "payload/marker.h"
#include "tests/fuzz/targets/fuzz_support.h"
#include "tools/zmtpack/report.h"
#include "tools/zmtpack/stub.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string image(reinterpret_cast<const char*>(data), size);
  zmtpack::Report report;
  size_t position = 0;
  if (!zmtpack::FindStubMarker(image, "stub", &position, &report)) {
    FUZZ_EXPECT(report.errors() > 0);
    return 0;
  }
  FUZZ_EXPECT(position + kMarkerLength <= image.size());
  const std::string archive = "PK\x05\x06" + std::string(18, '\0');
  std::string installer;
  if (!zmtpack::BuildInstaller(image, position, archive, "stub", &installer, &report)) {
    FUZZ_EXPECT(report.errors() > 0);
    return 0;
  }
  FUZZ_EXPECT(installer.size() == image.size() + archive.size());
  FUZZ_EXPECT(installer.compare(image.size(), archive.size(), archive) == 0);
  char marker[kMarkerLength + 1];
  memcpy(marker, installer.data() + position, kMarkerLength);
  marker[kMarkerLength] = '\0';
  uint32_t offset = 0, archive_size = 0;
  FUZZ_EXPECT(ReadMarker(marker, &offset, &archive_size));
  FUZZ_EXPECT(offset == image.size() && archive_size == archive.size());
  return 0;
}
