// The payload: copied out of the installer's own file into the working
// folder, and extracted member by member from that copy.
#include "common/run_log.h"
#include "common/text.h"
#include "payload/embedded_file.h"
#include "payload/held_file.h"
#include "payload/marker.h"
#include "payload/zip_library.h"
#include "setup/setup_app.h"

namespace {

// Bytes per read and write: the 3 MiB payload in 48 steps rather than 730,
// each a call into the system.
constexpr DWORD kCopyChunk = 65536;
constexpr unsigned kCopyNames = 3;   // zmclient0.zip to zmclient2.zip

// Copies |size| bytes from the current position of |source| to |dest|,
// adding each chunk to |hash|.
bool CopyBytes(HANDLE source, HANDLE dest, DWORD size, zt::Sha256* hash) {
  BYTE* buffer = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), 0, kCopyChunk));
  if (buffer == nullptr) return false;
  DWORD done = 0;
  while (done < size) {
    DWORD chunk = size - done < kCopyChunk ? size - done : kCopyChunk;
    DWORD read = 0, written = 0;
    if (!ReadFile(source, buffer, chunk, &read, nullptr) || read != chunk) break;
    if (!WriteFile(dest, buffer, chunk, &written, nullptr) || written != chunk) break;
    hash->Update(buffer, chunk);
    done += chunk;
  }
  HeapFree(GetProcessHeap(), 0, buffer);
  return done == size;
}

}  // namespace

bool SetupApp::CopyPayload() {
  char own_path[260];
  DWORD length = GetModuleFileNameA(nullptr, own_path, sizeof own_path);
  if (length == 0 || length >= sizeof own_path) return false;
  HANDLE installer = CreateFileA(own_path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (installer == INVALID_HANDLE_VALUE) return false;

  bool ok = false;
  uint32_t offset = 0, size = 0;
  if (ReadMarker(g_payload_marker, &offset, &size)) {
    HANDLE copy = INVALID_HANDLE_VALUE;
    for (unsigned n = 0; n < kCopyNames && copy == INVALID_HANDLE_VALUE; ++n) {
      if (!zt::FormatText(payload_copy_path, "%s\\zmclient%u.zip", work_folder, n)) break;
      // Only a file this call creates is written; a name that exists
      // belongs to someone else and the next number is tried.
      copy = CreateFreshFile(payload_copy_path);
    }
    if (copy == INVALID_HANDLE_VALUE) {
      // No copy was made: the names tried belong to someone else and must
      // not be deleted at exit.
      payload_copy_path[0] = '\0';
    } else {
      zt::Sha256 hash;
      ok = SetFilePointer(installer, static_cast<LONG>(offset), nullptr, FILE_BEGIN) !=
               INVALID_SET_FILE_POINTER &&
           CopyBytes(installer, copy, size, &hash);
      if (ok) {
        // Held from now on with the installer's own bytes, so that the
        // archive read during the whole run is the one just copied.
        uint8_t digest[zt::kSha256Size];
        hash.Final(digest);
        if (payload_lock != INVALID_HANDLE_VALUE) CloseHandle(payload_lock);
        payload_lock = HoldWrittenFile(copy, payload_copy_path, digest);
        ok = payload_lock != INVALID_HANDLE_VALUE;
      } else {
        CloseHandle(copy);
      }
    }
  }
  CloseHandle(installer);
  return ok;
}

bool SetupApp::ExtractMember(HWND owner, const char* member, const char* folder,
                             const char* destination, char* out_path) {
  if (destination == nullptr) destination = member;
  char output[520];
  // A path that does not fit is refused: a cut path names another file.
  bool ok = zt::FormatText(output, "%s\\%s", folder, destination) &&
            (out_path == nullptr || zt::CopyText(out_path, 260, output));
  bool crc_failed = false;
  if (ok && zip_library != nullptr) {
    ok = zip_library->OpenEntry(payload, output, member);
    while (ok) {
      ok = zip_library->ExtractStep(payload);
      if (ok && payload->bytes_done == payload->member_size) break;
    }
    // Closing the member checks its CRC once it has been read in full; a
    // member whose data does not match is not extracted, and the file made
    // from it is known to be wrong.
    if (!zip_library->CloseEntry(payload) && ok) {
      ok = false;
      crc_failed = true;
    }
  } else {
    ok = false;
  }
  DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  if (crc_failed) DeleteFileA(output);
  if (ok) {
    installed_bytes += payload->member_size;
    zt::LogLine("extracted %s -> %s (%u bytes)", member, output,
                static_cast<unsigned>(payload->member_size));
  } else {
    zt::LogLine("could not extract %s -> %s (error %u)", member, output,
                static_cast<unsigned>(error));
  }
  if (!ok && owner != nullptr && report_extract_failures) {
    FormatKeyText(output, "ExpandFail", destination, folder);
    AskUser(owner, output, MB_ICONERROR);
  }
  return ok;
}

bool SetupApp::ExtractMemberList(HWND owner, const MemberRow* rows, const char* folder) {
  for (const MemberRow* row = rows; row->name != nullptr; ++row) {
    report_extract_failures = row->required;
    if (!ExtractMember(owner, row->name, folder, nullptr, nullptr) && row->required) {
      report_extract_failures = 1;
      return false;
    }
  }
  report_extract_failures = 1;
  return true;
}

bool SetupApp::ExtractHeldMember(const char* member, char* out_path, HANDLE* lock) {
  if (*lock != INVALID_HANDLE_VALUE) CloseHandle(*lock);
  *lock = INVALID_HANDLE_VALUE;
  if (zip_library == nullptr || !zt::FormatText(out_path, 260, "%s\\%s", work_folder, member)) {
    return false;
  }
  HANDLE output = CreateFreshFile(out_path);
  if (output == INVALID_HANDLE_VALUE) return false;
  bool ok = zip_library->OpenEntryInto(payload, output, member);
  while (ok && payload->bytes_done != payload->member_size) {
    ok = zip_library->ExtractStep(payload);
  }
  // A member read in full whose CRC does not match fails here.
  if (!zip_library->CloseEntry(payload)) ok = false;
  uint8_t digest[zt::kSha256Size];
  if (!ok || !DigestOfFile(output, digest)) {
    CloseHandle(output);
    return false;
  }
  *lock = HoldWrittenFile(output, out_path, digest);
  return *lock != INVALID_HANDLE_VALUE;
}
