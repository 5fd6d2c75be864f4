// Expansion of a COMPRESS-format ("SZDD") block carried in the installer's
// data into a file of the temporary folder, through a scratch file and the
// Windows LZ functions.
#include "payload/embedded_file.h"

#include <lzexpand.h>

#include "common/dll_search.h"
#include "common/sha256.h"
#include "common/text.h"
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
struct LzFunctions {
  HMODULE module = nullptr;
  decltype(&::LZOpenFileA) open_file = nullptr;
  decltype(&::LZCopy) copy = nullptr;
  decltype(&::LZClose) close = nullptr;

  bool Bind() {
    module = LoadSystemLibrary("lz32.dll");
    if (module == nullptr) return false;
    open_file = reinterpret_cast<decltype(open_file)>(
        reinterpret_cast<void*>(GetProcAddress(module, "LZOpenFileA")));
    copy = reinterpret_cast<decltype(copy)>(
        reinterpret_cast<void*>(GetProcAddress(module, "LZCopy")));
    close = reinterpret_cast<decltype(close)>(
        reinterpret_cast<void*>(GetProcAddress(module, "LZClose")));
    return open_file != nullptr && copy != nullptr && close != nullptr;
  }
  ~LzFunctions() {
    if (module != nullptr) FreeLibrary(module);
  }
};

// Writes the block into the scratch file and expands it to |out_path|.
bool WriteAndExpand(const char* scratch_path, const char* out_path, const BYTE* block,
                    DWORD block_length) {
  // The LZ functions copy a file without a COMPRESS header unchanged, so a
  // block that is not in that format is refused here rather than installed
  // as the library.
  DWORD expanded_size = 0;
  if (!ReadSzddHeader(block, block_length, &expanded_size)) return false;

  HANDLE scratch = CreateFileA(scratch_path, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (scratch == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL wrote = WriteFile(scratch, block, block_length, &written, nullptr);
  CloseHandle(scratch);
  if (!wrote || written != block_length) return false;

  LzFunctions lz;
  if (!lz.Bind()) return false;
  OFSTRUCT source_info = {};
  source_info.cBytes = sizeof source_info;
  OFSTRUCT dest_info = {};
  dest_info.cBytes = sizeof dest_info;
  INT source = lz.open_file(const_cast<char*>(scratch_path), &source_info, OF_READ);
  if (source < 0) return false;
  INT dest = lz.open_file(const_cast<char*>(out_path), &dest_info, OF_CREATE | OF_WRITE);
  if (dest < 0) {
    lz.close(source);
    return false;
  }
  LONG copied = lz.copy(source, dest);
  lz.close(dest);
  lz.close(source);
  // LZCopy gives the size of the file it wrote. A block cut short expands
  // to a shorter file without any error, so the size must be the one that
  // the header records.
  return copied >= 0 && static_cast<DWORD>(copied) == expanded_size;
}

}  // namespace

#ifndef _WIN64
static_assert(sizeof(OFSTRUCT) == 136, "OFSTRUCT is 136 bytes");
#endif

bool FileMatchesDigest(HANDLE file, const unsigned char* digest) {
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return false;
  if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
  zt::Sha256 hash;
  BYTE buffer[4096];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &read, nullptr)) return false;
    if (read == 0) break;
    hash.Update(buffer, read);
  }
  uint8_t actual[zt::kSha256Size];
  hash.Final(actual);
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
  bool ok = zt::FormatText(out_path, 260, "%s\\%s", temp_folder, name) &&
            zt::FormatText(scratch_path, "%s.tmp", out_path);
  if (ok) {
    ok = WriteAndExpand(scratch_path, out_path, block, block_length);
    // The scratch file goes in every case, also when it was never created.
    DeleteFileA(scratch_path);
  }
  if (!ok) return false;
  // Held from now on: nothing can change, rename or delete the expanded file
  // between its expansion and its use.
  library_lock = OpenReadLocked(out_path);
  return library_lock != INVALID_HANDLE_VALUE;
}
