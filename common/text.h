// Plain text helpers shared by both programs and the host tools.
//
// Every buffer here is a zero-terminated ANSI (code page 1252) string in a
// fixed array whose capacity counts the terminator. Copies and formats never
// write past the capacity: when the result does not fit, they store as much as
// fits, terminate it, and return false, so a caller can refuse a cut name
// instead of using it.
#ifndef ZEMTAR_COMMON_TEXT_H_
#define ZEMTAR_COMMON_TEXT_H_

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

namespace zt {

// Length of a zero-terminated text, in bytes.
size_t TextLength(const char* text);

// Copies |source| into |dest| (|capacity| bytes, terminator included).
// Returns false when the text had to be cut. A capacity of 0 writes nothing.
bool CopyText(char* dest, size_t capacity, const char* source);
template <size_t N>
inline bool CopyText(char (&dest)[N], const char* source) {
  return CopyText(dest, N, source);
}

// Appends |source| to the text already in |dest|; false when cut.
bool AppendText(char* dest, size_t capacity, const char* source);
template <size_t N>
inline bool AppendText(char (&dest)[N], const char* source) {
  return AppendText(dest, N, source);
}

// A small printf: %s, %c, %d, %u, %x, %X and %%, with an optional '0' flag and
// width for the numbers (%08x). Numbers are 32-bit (int / unsigned). Returns
// false when the result was cut to fit |capacity|.
bool FormatText(char* dest, size_t capacity, const char* format, ...);
bool FormatTextV(char* dest, size_t capacity, const char* format, va_list args);
template <size_t N>
inline bool FormatText(char (&dest)[N], const char* format, ...) {
  va_list args;
  va_start(args, format);
  bool ok = FormatTextV(dest, N, format, args);
  va_end(args);
  return ok;
}

// Upper-cases a to z only; every other byte is returned unchanged.
inline char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Compares two texts with the letters a to z folded to upper case.
// Returns <0, 0 or >0 like strcmp.
int CompareNoCase(const char* a, const char* b);

// First position in |text| where |pattern| occurs, letters a to z compared
// without regard to case; nullptr when there is none or |text| is empty.
const char* FindNoCase(const char* text, const char* pattern);

// Converts an unsigned hexadecimal number, stopping at the first character
// that is not a hexadecimal digit. No digits give 0. Overflow wraps (32 bits).
uint32_t ParseHex(const char* text);

// Removes one trailing backslash in place. An empty text stays empty.
void StripTrailingBackslash(char* path);

}  // namespace zt

#endif  // ZEMTAR_COMMON_TEXT_H_
