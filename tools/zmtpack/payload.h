// The payload as the packer sees it: a folder of plain files or a ready ZIP
// archive, read into memory member by member, and the ZIP bytes that the
// packer appends to the installer.
#ifndef ZEMTAR_TOOLS_ZMTPACK_PAYLOAD_H_
#define ZEMTAR_TOOLS_ZMTPACK_PAYLOAD_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "tools/zmtpack/report.h"

namespace zmtpack {

// Offsets and sizes in the marker stay below 3 MiB (0x300000 bytes).
constexpr uint32_t kArchiveLimit = 0x300000;

// ZIP compression methods.
constexpr uint32_t kMethodStored = 0;
constexpr uint32_t kMethodDeflate = 8;

struct Member {
  std::string name;          // stored name, as in the archive
  std::string data;          // uncompressed bytes; empty when not readable
  uint32_t method = kMethodDeflate;
  uint32_t flag = 0;         // general purpose bit flag; bit 0: encrypted
  uint32_t size = 0;         // uncompressed size from the directory
  uint32_t packed_size = 0;  // compressed size from the directory
  uint32_t crc = 0;          // CRC-32 from the directory
  bool readable = false;     // all bytes read and the CRC-32 matched
  std::string read_problem;  // why not, when not readable
};

struct Payload {
  std::string path;             // as given on the command line
  bool from_folder = false;
  std::vector<Member> members;  // in archive order
  std::string archive;          // the complete ZIP archive, as appended
};

// Reads |path|, a folder or a ZIP file. Every file of a folder becomes a
// flat, deflated member (name order, fixed date, no attributes), so that the
// same folder always gives the same bytes. Problems of the payload's form
// (subfolders, unreadable files, a file that is no ZIP archive) go to
// |report|; returns false when nothing can be read at all.
bool LoadPayload(const std::string& path, Payload* payload, Report* report);

// Reads the members of |archive|, ZIP bytes held in memory (the payload of a
// finished installer), as LoadPayload reads a ZIP file; |label| names it.
bool LoadArchiveBytes(const std::string& label, const std::string& archive, Payload* payload,
                      Report* report);

// Writes the ZIP archive of |files| (name, data pairs, already in the wanted
// order) into |archive| with minizip: deflate at the best level, the DOS date
// 1980-01-01 00:00, no extra fields, no comments. False with |error| set when
// minizip or the scratch file fails.
bool BuildArchive(const std::vector<std::pair<std::string, std::string>>& files,
                  std::string* archive, std::string* error);

// Whole-file helpers. ReadFile fails on a missing or unreadable file;
// WriteFileAtomic writes a scratch file beside |path| and renames it, so that
// a failed write leaves no half file under the final name.
bool ReadWholeFile(const std::string& path, std::string* data);
bool WriteFileAtomic(const std::string& path, const std::string& data, int mode,
                     std::string* error);

}  // namespace zmtpack

#endif  // ZEMTAR_TOOLS_ZMTPACK_PAYLOAD_H_
