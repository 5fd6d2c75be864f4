// The archive reader: one open archive, one member extracted at a time, in
// buffer-sized steps into its output file.
#include <new>

#include "common/text.h"
#include "payload/zip_library.h"

namespace {
constexpr uint32_t kMinBufferSize = 256;
}  // namespace

ZipArchive::~ZipArchive() {
  CloseOutput();
  if (buffer != nullptr) HeapFree(GetProcessHeap(), 0, buffer);
  buffer = nullptr;
}

void ZipArchive::CloseOutput() {
  if (output_file != INVALID_HANDLE_VALUE) {
    CloseHandle(output_file);
    output_file = INVALID_HANDLE_VALUE;
  }
}

const char* BaseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') base = p + 1;
  }
  return base;
}

ZipArchive* ZipLibrary::OpenArchive(const char* path, uint32_t buffer_size) {
  if (!Acquire()) return nullptr;
  unzFile handle = unzOpen_(path);
  if (handle != nullptr) {
    unz_global_info info;
    if (unzGetGlobalInfo_(handle, &info) == UNZ_OK) {
      if (buffer_size < kMinBufferSize) buffer_size = kMinBufferSize;
      BYTE* buffer = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), 0, buffer_size));
      ZipArchive* archive = buffer != nullptr ? new (std::nothrow) ZipArchive : nullptr;
      if (archive != nullptr) {
        archive->handle = handle;
        archive->member_count = static_cast<int32_t>(info.number_entry);
        archive->buffer = buffer;
        archive->buffer_size = buffer_size;
        return archive;
      }
      if (buffer != nullptr) HeapFree(GetProcessHeap(), 0, buffer);
    }
    unzClose_(handle);
  }
  Release();
  return nullptr;
}

bool ZipLibrary::OpenEntry(ZipArchive* archive, const char* output_path,
                           const char* member) {
  return OpenMember(archive, member, output_path, INVALID_HANDLE_VALUE);
}

bool ZipLibrary::OpenEntryInto(ZipArchive* archive, HANDLE output, const char* member) {
  return OpenMember(archive, member, nullptr, output) && archive->state == kExtractToFile;
}

bool ZipLibrary::OpenMember(ZipArchive* archive, const char* member, const char* output_path,
                            HANDLE output) {
  if (!bound() || archive == nullptr || archive->state != kReadIdle) return false;
  archive->CloseOutput();
  if (unzLocateFile_(archive->handle, member, 2) != UNZ_OK) return false;
  if (unzOpenCurrentFile_(archive->handle) != UNZ_OK) return false;
  archive->member_open = 1;
  unz_file_info info;
  if (unzGetCurrentFileInfo_(archive->handle, &info,
                             reinterpret_cast<char*>(archive->buffer),
                             archive->buffer_size, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return false;
  }
  // The stored name may fill the buffer exactly; keep it terminated.
  archive->buffer[archive->buffer_size - 1] = 0;
  if (BaseName(reinterpret_cast<const char*>(archive->buffer))[0] != '\0') {
    if (output_path != nullptr) {
      archive->output_file = CreateFileA(output_path, GENERIC_WRITE, 0, nullptr,
                                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    } else if (!DuplicateHandle(GetCurrentProcess(), output, GetCurrentProcess(),
                                &archive->output_file, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
      // The caller keeps its own handle; the archive closes its copy.
      archive->output_file = INVALID_HANDLE_VALUE;
    }
    if (archive->output_file == INVALID_HANDLE_VALUE) return false;
    archive->state = kExtractToFile;
  } else {
    archive->state = kFolderEntry;
  }
  archive->compressed_size = static_cast<uint32_t>(info.compressed_size);
  archive->member_size = static_cast<uint32_t>(info.uncompressed_size);
  archive->bytes_done = 0;
  return true;
}

bool ZipLibrary::ExtractStep(ZipArchive* archive) {
  if (!bound() || archive == nullptr || archive->state != kExtractToFile ||
      archive->output_file == INVALID_HANDLE_VALUE) {
    return false;
  }
  if (archive->bytes_done == archive->member_size) return true;
  uint32_t remaining = archive->member_size - archive->bytes_done;
  uint32_t chunk = remaining < archive->buffer_size ? remaining : archive->buffer_size;
  if (unzReadCurrentFile_(archive->handle, archive->buffer, chunk) != static_cast<int>(chunk)) {
    return false;
  }
  DWORD written = 0;
  if (!WriteFile(archive->output_file, archive->buffer, chunk, &written, nullptr) ||
      written != chunk) {
    return false;
  }
  archive->bytes_done += chunk;
  return true;
}

bool ZipLibrary::CloseEntry(ZipArchive* archive) {
  if (!bound() || archive == nullptr) return false;
  if (archive->state != kReadIdle && archive->state != kExtractToFile &&
      archive->state != kFolderEntry) {
    return false;
  }
  archive->state = kReadIdle;
  archive->CloseOutput();
  if (archive->member_open) {
    archive->member_open = 0;
    // Non-zero after a full read means the member's CRC did not match.
    if (unzCloseCurrentFile_(archive->handle) != UNZ_OK) return false;
  }
  return true;
}

int ZipLibrary::CloseArchive(ZipArchive* archive) {
  if (archive == nullptr || !bound()) return -1;
  CloseEntry(archive);
  int result = unzClose_(archive->handle);
  delete archive;
  Release();
  return result;
}
