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

uint32_t Read16(const std::string& image, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(image[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(image[at + 1])) << 8;
}

uint32_t Read32(const std::string& image, size_t at) {
  return Read16(image, at) | Read16(image, at + 2) << 16;
}

}  // namespace

bool ReadCertificateTable(const std::string& image, uint32_t* offset, uint32_t* size) {
  // MZ header -> "PE\0\0" at e_lfanew, the 20-byte file header, then the
  // optional header: its magic tells where the data directory starts
  // (96 bytes in for PE32, 112 for PE32+); entry 4 is the security entry,
  // whose "address" is a file offset.
  constexpr uint32_t kSecurityEntry = 4;
  if (image.size() < 0x40 || image[0] != 'M' || image[1] != 'Z') return false;
  size_t pe = Read32(image, 0x3C);
  if (pe > image.size() || image.size() - pe < 24 || image.compare(pe, 4, "PE\0\0", 4) != 0) {
    return false;
  }
  size_t optional = pe + 24;
  size_t optional_size = Read16(image, pe + 20);
  if (optional_size < 2 || image.size() - optional < optional_size) return false;
  uint32_t magic = Read16(image, optional);
  size_t count_at, directory;
  if (magic == 0x10B) {
    count_at = 92;
    directory = 96;
  } else if (magic == 0x20B) {
    count_at = 108;
    directory = 112;
  } else {
    return false;
  }
  *offset = 0;
  *size = 0;
  if (optional_size < count_at + 4) return true;  // no data directory at all
  uint32_t entries = Read32(image, optional + count_at);
  if (entries <= kSecurityEntry || optional_size < directory + (kSecurityEntry + 1) * 8) {
    return true;
  }
  *offset = Read32(image, optional + directory + kSecurityEntry * 8);
  *size = Read32(image, optional + directory + kSecurityEntry * 8 + 4);
  return true;
}

bool CheckStubUnsigned(const std::string& image, const std::string& label, Report* report) {
  uint32_t offset = 0, size = 0;
  // An image without a PE header carries no signature to break.
  if (ReadCertificateTable(image, &offset, &size) && (offset != 0 || size != 0)) {
    report->Error(label, 0, "", "",
                  Format("the stub is signed (a certificate table of %u bytes at 0x%08x): the "
                         "payload would follow the signature and break it; pack the unsigned "
                         "stub, then sign the finished installer",
                         size, offset));
    return false;
  }
  return true;
}

bool ReadInstallerMarker(const std::string& image, uint32_t* offset, uint32_t* size) {
  // The image's own marker comes before the payload, which may hold the tag too.
  size_t at = image.find(kTag);
  if (at == std::string::npos || image.size() - at < kMarkerLength) {
    return false;
  }
  std::string marker = image.substr(at, kMarkerLength);
  return ReadMarker(marker.c_str(), offset, size);
}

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
