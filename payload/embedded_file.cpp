// Expansion of a COMPRESS-format ("SZDD") block carried in the installer's
// data into a new file of the installer's working folder, through a scratch
// file and the Windows LZ functions.
#include "payload/embedded_file.h"

#include <lzexpand.h>

#include "common/dll_search.h"
#include "common/sha256.h"
#include "common/text.h"
#include "payload/held_file.h"
#include "setup/setup_app.h"

namespace {

const BYTE kSzddMagic[8] = {0x53, 0x5A, 0x44, 0x44, 0x88, 0xF0, 0x27, 0x33};
constexpr BYTE kSzddMethodA = 0x41;

// True when |block| starts with a COMPRESS header of method "A"; stores the
// expanded size recorded in it.
bool ReadSzddHeader(const BYTE* block, DWORD block_length, DWORD* expanded_size) {
  if (block == nullptr || block_length < kSzddHeaderSize) return false;
  for (int i = 0; i < 8; ++i) {
    if (block[i] != kSzddMagic[i]) return false;
  }
  if (block[8] != kSzddMethodA) return false;
  *expanded_size = DWORD(block[10]) | (DWORD(block[11]) << 8) | (DWORD(block[12]) << 16) |
                   (DWORD(block[13]) << 24);
  return true;
}

// The Windows LZ functions, bound at run time from the system folder's
// lz32.dll: it is no known system DLL, so a static import would be looked
// for beside the installer first, where a planted copy could be loaded.
// They work on file handles of the installer's own making: LZOpenFileA
// would open by name through OpenFile, whose OFSTRUCT keeps only 128
// bytes of path and which creates its output through whatever the name is.
struct LzFunctions {
  HMODULE module = nullptr;
  decltype(&::LZInit) init = nullptr;
  decltype(&::LZCopy) copy = nullptr;
  decltype(&::LZClose) close = nullptr;

  bool Bind() {
    module = LoadSystemLibrary("lz32.dll");
    if (module == nullptr) return false;
    init = reinterpret_cast<decltype(init)>(
        reinterpret_cast<void*>(GetProcAddress(module, "LZInit")));
    copy = reinterpret_cast<decltype(copy)>(
        reinterpret_cast<void*>(GetProcAddress(module, "LZCopy")));
    close = reinterpret_cast<decltype(close)>(
        reinterpret_cast<void*>(GetProcAddress(module, "LZClose")));
    return init != nullptr && copy != nullptr && close != nullptr;
  }
  ~LzFunctions() {
    if (module != nullptr) FreeLibrary(module);
  }
};

// The LZ functions take the 32-bit HFILE of a Win32 file handle; handle
// values fit in 32 bits on 64-bit Windows too.
HFILE AsHfile(HANDLE file) { return static_cast<HFILE>(reinterpret_cast<INT_PTR>(file)); }

// Writes the block into a fresh scratch file and expands it into |dest|, a
// fresh file of the installer's own. The scratch file is shared with nobody
// and goes when it is closed (also when the process ends).
bool WriteAndExpand(const char* scratch_path, HANDLE dest, const BYTE* block,
                    DWORD block_length, bool is_95_family) {
  // The LZ functions copy a file without a COMPRESS header unchanged, so a
  // block that is not in that format is refused here rather than installed
  // as the library.
  DWORD expanded_size = 0;
  if (!ReadSzddHeader(block, block_length, &expanded_size)) return false;
  LzFunctions lz;
  if (!lz.Bind()) return false;

  HANDLE scratch = CreateFileA(scratch_path, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE |
                                               NoFollowFlag(), nullptr);
  if (scratch == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(scratch, block, block_length, &written, nullptr) &&
            written == block_length &&
            SetFilePointer(scratch, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
  LONG copied = -1;
  INT source = ok ? lz.init(AsHfile(scratch)) : -1;
  if (source >= 0 && source != AsHfile(scratch)) {
    copied = lz.copy(source, AsHfile(dest));
    lz.close(source);  // closes the scratch file too
  } else {
    CloseHandle(scratch);
  }
  // The Windows 95 family knows no delete-on-close; the scratch file lives in
  // the installer's new folder there, and nobody else on such a system runs
  // apart from the user anyway.
  if (is_95_family) DeleteFileA(scratch_path);
  // LZCopy gives the size of the file it wrote. A block cut short expands
  // to a shorter file without any error, so the size must be the one that
  // the header records.
  return copied >= 0 && static_cast<DWORD>(copied) == expanded_size;
}

}  // namespace

bool FileMatchesDigest(HANDLE file, const unsigned char* digest) {
  uint8_t actual[zt::kSha256Size];
  if (!DigestOfFile(file, actual)) return false;
  for (size_t i = 0; i < zt::kSha256Size; ++i) {
    if (actual[i] != digest[i]) return false;
  }
  return true;
}

HANDLE OpenReadLocked(const char* path) {
  return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool SetupApp::ExpandEmbeddedFile(char* out_path, const char* name, const BYTE* block,
                                  DWORD block_length) {
  // A file expanded earlier in this run is no longer held.
  if (library_lock != INVALID_HANDLE_VALUE) {
    CloseHandle(library_lock);
    library_lock = INVALID_HANDLE_VALUE;
  }
  char scratch_path[270];
  if (!zt::FormatText(out_path, 260, "%s\\%s", work_folder, name) ||
      !zt::FormatText(scratch_path, "%s.tmp", out_path)) {
    return false;
  }
  // Written only into a file that this call creates; an existing file of
  // the name (left by a racing program) makes the expansion fail.
  HANDLE dest = CreateFreshFile(out_path);
  if (dest == INVALID_HANDLE_VALUE) return false;
  uint8_t digest[zt::kSha256Size];
  if (!WriteAndExpand(scratch_path, dest, block, block_length,
                      os_version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) ||
      !DigestOfFile(dest, digest)) {
    CloseHandle(dest);
    return false;
  }
  // Held from now on: nothing can change, rename or delete the expanded file
  // between its expansion and its last use.
  library_lock = HoldWrittenFile(dest, out_path, digest);
  return library_lock != INVALID_HANDLE_VALUE;
}
