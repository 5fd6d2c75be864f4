#include "payload/verify_payload.h"

namespace {

// Reads the current member of |archive| to its end. The library checks the
// CRC-32 on closing, but only when the whole declared size was read, so the
// byte count is compared here as well.
bool VerifyCurrentMember(ZipLibrary* library, ZipArchive* archive) {
  unz_file_info info;
  if (library->unzGetCurrentFileInfo_(archive->handle, &info, nullptr, 0, nullptr, 0, nullptr,
                                      0) != UNZ_OK) {
    return false;
  }
  if (library->unzOpenCurrentFile_(archive->handle) != UNZ_OK) return false;
  bool ok = true;
  uLong total = 0;
  for (;;) {
    int got = library->unzReadCurrentFile_(archive->handle, archive->buffer,
                                           archive->buffer_size);
    if (got < 0) {
      ok = false;
      break;
    }
    if (got == 0) break;
    total += static_cast<uLong>(got);
  }
  // Closing reports a CRC mismatch of a member read to its end.
  if (library->unzCloseCurrentFile_(archive->handle) != UNZ_OK) ok = false;
  return ok && total == info.uncompressed_size;
}

}  // namespace

bool VerifyPayload(ZipLibrary* library, ZipArchive* archive) {
  if (library == nullptr || !library->bound() || archive == nullptr ||
      archive->state != kReadIdle || archive->member_open != 0 || archive->buffer == nullptr) {
    return false;
  }
  int result = library->unzGoToFirstFile_(archive->handle);
  int32_t walked = 0;
  while (result == UNZ_OK) {
    if (!VerifyCurrentMember(library, archive)) return false;
    ++walked;
    result = library->unzGoToNextFile_(archive->handle);
  }
  // The walk must end at the end of the directory, after every member it
  // announced, not at an entry that cannot be read.
  return result == UNZ_END_OF_LIST_OF_FILE && walked == archive->member_count;
}
