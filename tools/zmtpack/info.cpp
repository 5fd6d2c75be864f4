// zmtpack info: what a finished installer holds.
#include "tools/zmtpack/info.h"

#include <stdint.h>
#include <stdio.h>

#include "tools/zmtpack/check.h"
#include "tools/zmtpack/stub.h"

namespace zmtpack {

// The plural "s" is dropped only for a count of exactly 1, so 0 reads as "0 errors".
void PrintSummary(FILE* out, const Payload& payload, const Report& report) {
  fprintf(out, "zmtpack: %s: %zu members, archive %zu bytes: %d error%s, %d warning%s\n",
          payload.path.c_str(), payload.members.size(), payload.archive.size(), report.errors(),
          report.errors() == 1 ? "" : "s", report.warnings(), report.warnings() == 1 ? "" : "s");
}

// What a finished installer holds: the stub, the payload with its members,
// whatever follows the payload (a signature), and the payload's check.
int PrintInstallerInfo(const char* path, const std::string& image, bool strict, FILE* out,
                       FILE* err) {
  uint32_t offset = 0, size = 0;
  // On success the marker gives the payload's start and length, and the stub is every byte before
  // that start.
  if (!ReadInstallerMarker(image, &offset, &size)) {
    fprintf(err, "zmtpack: %s: no payload marker with a payload (a stub, or no installer)\n",
            path);
    return 1;
  }
  // offset is tested first so that the subtraction cannot underflow. Subtracting instead of adding
  // avoids a 32-bit wrap: offset 0x1000 with size 0xFFFFF000 would add up to 0 and pass.
  if (offset > image.size() || image.size() - offset < size) {
    fprintf(err,
            "zmtpack: %s: the marker names a payload of %u bytes at 0x%08x, but the file has "
            "%zu bytes: it is cut short\n",
            path, size, offset, image.size());
    return 1;
  }
  uint32_t cert_offset = 0, cert_size = 0;
  bool pe = ReadCertificateTable(image, &cert_offset, &cert_size);
  fprintf(out, "installer:      %s, %zu bytes\n", path, image.size());
  fprintf(out, "stub:           %u bytes\n", offset);
  fprintf(out, "payload:        at 0x%08x, %u bytes\n", offset, size);
  // The test above guarantees that offset + size fits in the image, so this is the count of bytes
  // after the payload.
  size_t after = image.size() - offset - size;
  if (!pe) {
    fprintf(out, "signature:      none (not a PE image)\n");
  } else if (cert_size == 0) {
    fprintf(out, "signature:      none\n");
  } else {
    // Signing tools align the table to 8 bytes with zero bytes after the
    // payload; the table then runs to the end of the file.
    uint64_t end = uint64_t(offset) + size;
    // Example: the payload ends at 0x1003, and a table at 0x1008 that runs to the end of the file,
    // with only zero bytes between, is in place. find_first_not_of returns npos when only zeros
    // follow, and npos passes the test.
    bool in_place = cert_offset >= end && cert_offset - end < 8 &&
                    uint64_t(cert_offset) + cert_size == image.size() &&
                    image.find_first_not_of('\0', end) >= cert_offset;
    fprintf(out, "signature:      certificate table of %u bytes at 0x%08x, %s\n", cert_size,
           cert_offset,
           in_place ? "after the payload" : "NOT where it belongs (right after the payload)");
    // A table in place accounts for every trailing byte, so no "after payload" line is printed.
    if (in_place) after = 0;
  }
  if (after > 0) fprintf(out, "after payload:  %zu bytes\n", after);
  Payload payload;
  Report report;
  report.set_strict(strict);
  // The members and the payload's check appear only when the archive opens; load errors still
  // reach the report below.
  if (LoadArchiveBytes("payload", image.substr(offset, size), &payload, &report)) {
    fprintf(out, "members:        %zu\n", payload.members.size());
    fprintf(out, "  %10s %10s  %-8s  %s\n", "size", "packed", "crc-32", "name");
    for (const Member& m : payload.members) {
      fprintf(out, "  %10u %10u  %08x  %s%s\n", m.size, m.packed_size, m.crc, m.name.c_str(),
             m.readable ? "" : "  (damaged)");
    }
    CheckPayload(payload, &report);
  }
  fprintf(out, "check:\n");
  fflush(out);
  report.Print(out);
  PrintSummary(out, payload, report);
  // Exits with 0 only when neither the load nor the check reported an error, with --strict
  // counting warnings as errors.
  return report.errors() == 0 ? 0 : 1;
}

}  // namespace zmtpack
