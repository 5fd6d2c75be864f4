#include "tools/zmtpack/stub.h"

#include <stdint.h>
#include <string.h>

#include "payload/marker.h"
#include "tools/zmtpack/payload.h"

namespace zmtpack {

namespace {

const char kTag[] = "ZEMTAR_SETUP_DATA[";
static_assert(sizeof kTag - 1 == kMarkerTagLength, "tag length");

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool FindStubMarker(const std::string& image, const std::string& label, size_t* position,
                    Report* report) {
  if (image.size() < 2 || image[0] != 'M' || image[1] != 'Z') {
    report->Error(label, 0, "", "", "not a Windows program (no MZ header)");
    return false;
  }
  size_t count = 0;
  size_t found = std::string::npos;
  for (size_t at = image.find(kTag); at != std::string::npos; at = image.find(kTag, at + 1)) {
    if (count == 0) found = at;
    ++count;
  }
  if (count != 1) {
    report->Error(label, 0, "", "",
                  count == 0 ? std::string("no payload marker (tag \"ZEMTAR_SETUP_DATA[\") in the stub")
                             : Format("%zu payload markers (tag \"ZEMTAR_SETUP_DATA[\") in the stub; "
                                      "exactly one is needed",
                                      count));
    return false;
  }
  if (found + kMarkerLength > image.size()) {
    report->Error(label, 0, "", "", "the payload marker is cut off at the end of the stub");
    return false;
  }
  const char* marker = image.data() + found;
  bool shape = marker[kMarkerSizeDigits - 1] == ',' && marker[kMarkerLength - 1] == ']';
  bool zero = true;
  for (size_t i = 0; i < 8; ++i) {
    char o = marker[kMarkerOffsetDigits + i];
    char s = marker[kMarkerSizeDigits + i];
    shape = shape && IsHexDigit(o) && IsHexDigit(s);
    zero = zero && o == '0' && s == '0';
  }
  if (!shape) {
    report->Error(label, 0, "", "",
                  "the payload marker is damaged: expected \"ZEMTAR_SETUP_DATA[oooooooo,ssssssss]\" "
                  "with hexadecimal digits");
    return false;
  }
  if (!zero) {
    report->Error(label, 0, "", "",
                  Format("the stub already carries a payload (marker \"%.*s\"); pack the installer "
                         "without payload (dist/stub/zmtsetup.exe)",
                         static_cast<int>(kMarkerLength), marker));
    return false;
  }
  *position = found;
  return true;
}

bool BuildInstaller(const std::string& image, size_t position, const std::string& archive,
                    const std::string& label, std::string* installer, Report* report) {
  // The installer copies the payload from the marker's offset and size, and
  // takes neither unless it is above 0 and below 3 MiB.
  if (image.size() >= kArchiveLimit) {
    report->Error(label, 0, "", "",
                  Format("the stub is %zu bytes; the payload offset must stay below 3 MiB (%u bytes)",
                         image.size(), kArchiveLimit));
    return false;
  }
  if (archive.empty() || archive.size() >= kArchiveLimit) {
    report->Error(label, 0, "", "",
                  Format("the payload archive is %zu bytes; it must be below 3 MiB (%u bytes)",
                         archive.size(), kArchiveLimit));
    return false;
  }
  char marker[kMarkerLength + 1];
  memcpy(marker, image.data() + position, kMarkerLength);
  marker[kMarkerLength] = '\0';
  uint32_t offset = static_cast<uint32_t>(image.size());
  uint32_t size = static_cast<uint32_t>(archive.size());
  WriteMarkerDigits(marker, offset, size);
  uint32_t read_offset = 0, read_size = 0;
  if (!ReadMarker(marker, &read_offset, &read_size) || read_offset != offset ||
      read_size != size) {
    report->Error(label, 0, "", "", "the marker written does not read back");
    return false;
  }
  *installer = image;
  installer->replace(position, kMarkerLength, marker, kMarkerLength);
  installer->append(archive);
  return true;
}

}  // namespace zmtpack
