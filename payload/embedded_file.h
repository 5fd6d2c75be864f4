// Checks on the compression library that the installer expands from its own
// data before it loads it.
#ifndef ZEMTAR_PAYLOAD_EMBEDDED_FILE_H_
#define ZEMTAR_PAYLOAD_EMBEDDED_FILE_H_

#include <windows.h>

// COMPRESS ("SZDD") file header: 8-byte magic, method byte "A", the last
// character of the expanded name, the expanded size (little-endian).
constexpr DWORD kSzddHeaderSize = 14;

// Reads the file behind |file| from its first byte to its end and compares
// its SHA-256 digest with |digest| (32 bytes). The file position is left at
// the end. False when the file cannot be read or the digest differs.
bool FileMatchesDigest(HANDLE file, const unsigned char* digest);

// Opens |path| for reading, sharing it for reading only: while the handle is
// open nobody can write, rename or delete the file. INVALID_HANDLE_VALUE when
// the file cannot be opened that way (also when another handle may write it).
HANDLE OpenReadLocked(const char* path);

#endif  // ZEMTAR_PAYLOAD_EMBEDDED_FILE_H_
