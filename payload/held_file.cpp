// Fresh files of the working folder and the hold that keeps each one as it
// was written until the end of the run.
#include "payload/held_file.h"

bool Windows95Family() { return (GetVersion() & 0x80000000u) != 0; }

DWORD NoFollowFlag() { return Windows95Family() ? 0 : FILE_FLAG_OPEN_REPARSE_POINT; }

HANDLE CreateFreshFile(const char* path, DWORD extra_flags) {
  // CREATE_NEW fails on any existing name, links included, whether or not
  // they lead anywhere: the file is created here or not at all.
  return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL | NoFollowFlag() | extra_flags,
                     nullptr);
}

bool DigestOfFile(HANDLE file, uint8_t digest[zt::kSha256Size]) {
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return false;
  if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
  // Read in large steps: the payload copy is 3 MiB, each step a system call.
  constexpr DWORD kStep = 65536;
  BYTE* buffer = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), 0, kStep));
  if (buffer == nullptr) return false;
  zt::Sha256 hash;
  bool ok = true;
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, buffer, kStep, &read, nullptr)) {
      ok = false;
      break;
    }
    if (read == 0) break;
    hash.Update(buffer, read);
  }
  HeapFree(GetProcessHeap(), 0, buffer);
  if (ok) hash.Final(digest);
  return ok;
}

bool IdentifyFile(HANDLE file, FileIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return false;
  identity->volume = info.dwVolumeSerialNumber;
  identity->index_high = info.nFileIndexHigh;
  identity->index_low = info.nFileIndexLow;
  return true;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.volume == b.volume && a.index_high == b.index_high && a.index_low == b.index_low;
}

HANDLE HoldWrittenFile(HANDLE writer, const char* path, const uint8_t digest[zt::kSha256Size]) {
  if (writer == INVALID_HANDLE_VALUE || writer == nullptr) return INVALID_HANDLE_VALUE;
  FileIdentity written;
  bool ok = IdentifyFile(writer, &written);
  // The bridge: opened while the writer is still open, so it must share
  // writing; it shares no deletion, so the name cannot move meanwhile.
  HANDLE bridge = ok ? CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL | NoFollowFlag(), nullptr)
                    : INVALID_HANDLE_VALUE;
  CloseHandle(writer);
  if (bridge == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
  // The hold admits no writer; it fails while anyone still has one.
  HANDLE hold = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | NoFollowFlag(), nullptr);
  CloseHandle(bridge);
  if (hold == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
  // Decided on the handle that is kept: the very file that was written, not
  // a link, with the bytes that were written.
  FileIdentity held;
  BY_HANDLE_FILE_INFORMATION info;
  uint8_t actual[zt::kSha256Size];
  ok = IdentifyFile(hold, &held) && SameFile(held, written) &&
       GetFileInformationByHandle(hold, &info) &&
       (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0 &&
       DigestOfFile(hold, actual);
  for (size_t i = 0; ok && i < zt::kSha256Size; ++i) ok = actual[i] == digest[i];
  if (!ok) {
    CloseHandle(hold);
    return INVALID_HANDLE_VALUE;
  }
  SetFilePointer(hold, 0, nullptr, FILE_BEGIN);
  return hold;
}
