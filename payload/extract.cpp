// The payload: copied out of the installer's own file into the temporary
// folder, and extracted member by member from that copy.
#include "common/text.h"
#include "payload/embedded_file.h"
#include "payload/marker.h"
#include "payload/zip_library.h"
#include "setup/setup_app.h"

namespace {

constexpr DWORD kCopyChunk = 4096;   // bytes per read and write
constexpr unsigned kCopyNames = 3;   // zmclient0.zip to zmclient2.zip

// Copies |size| bytes from the current position of |source| to |dest|.
bool CopyBytes(HANDLE source, HANDLE dest, DWORD size) {
  BYTE* buffer = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), 0, kCopyChunk));
  if (buffer == nullptr) return false;
  DWORD done = 0;
  while (done < size) {
    DWORD chunk = size - done < kCopyChunk ? size - done : kCopyChunk;
    DWORD read = 0, written = 0;
    if (!ReadFile(source, buffer, chunk, &read, nullptr) || read != chunk) break;
    if (!WriteFile(dest, buffer, chunk, &written, nullptr) || written != chunk) break;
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
      if (!zt::FormatText(payload_copy_path, "%s\\zmclient%u.zip", temp_folder, n)) break;
      copy = CreateFileA(payload_copy_path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (copy == INVALID_HANDLE_VALUE) {
      // No copy was made: the names tried belong to someone else and must
      // not be deleted at exit.
      payload_copy_path[0] = '\0';
    } else {
      ok = SetFilePointer(installer, static_cast<LONG>(offset), nullptr, FILE_BEGIN) !=
               INVALID_SET_FILE_POINTER &&
           CopyBytes(installer, copy, size);
      CloseHandle(copy);
      if (ok) {
        // Held from now on, so that the archive read during the whole run is
        // the one just copied.
        if (payload_lock != INVALID_HANDLE_VALUE) CloseHandle(payload_lock);
        payload_lock = OpenReadLocked(payload_copy_path);
        ok = payload_lock != INVALID_HANDLE_VALUE;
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
  if (crc_failed) DeleteFileA(output);
  if (!ok && owner != nullptr && report_extract_failures) {
    FormatKeyText(output, "ExpandFail", destination, folder);
    MessageBoxA(owner, output, caption, MB_ICONERROR);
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
