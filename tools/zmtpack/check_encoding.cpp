// setup.ini must be code page 1252 text: no byte-order mark, no UTF-16, no
// UTF-8 sequences, none of the five bytes the code page leaves undefined.
#include "tools/zmtpack/checker.h"

namespace zmtpack {
namespace checks {

namespace {

std::string Hex(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += Format("%02X", c);
  }
  return out;
}

// Length of the UTF-8 sequence that starts at |p| (at most |left| bytes), or
// 0 when the bytes there are no well-formed multi-byte sequence.
size_t Utf8SequenceLength(const unsigned char* p, size_t left) {
  size_t n;
  if (p[0] >= 0xC2 && p[0] <= 0xDF) {
    n = 2;
  } else if (p[0] >= 0xE0 && p[0] <= 0xEF) {
    n = 3;
  } else if (p[0] >= 0xF0 && p[0] <= 0xF4) {
    n = 4;
  } else {
    return 0;
  }
  if (left < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
  }
  if (p[0] == 0xE0 && p[1] < 0xA0) return 0;  // overlong
  if (p[0] == 0xED && p[1] >= 0xA0) return 0; // surrogates
  if (p[0] == 0xF0 && p[1] < 0x90) return 0;  // overlong
  if (p[0] == 0xF4 && p[1] >= 0x90) return 0; // above U+10FFFF
  return n;
}

// The five byte values that code page 1252 leaves undefined.
bool UndefinedIn1252(unsigned char c) {
  return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

}  // namespace

// Code page 1252 and nothing else. Returns false when the file cannot be
// read as lines of 8-bit text at all.
bool Checker::CheckEncoding(const std::string& text) {
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    Error(kIni, 1, "", "",
          "the file begins with a UTF-8 byte-order mark; save it in code page 1252 "
          "(Windows-1252) without one");
  }
  if (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0 ||
      text.find('\0') != std::string::npos) {
    Error(kIni, 0, "", "",
          "the file is UTF-16 (or holds zero bytes); the installer reads code page 1252 text");
    return false;
  }
  int line = 1;
  size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  for (size_t pos = start; pos <= text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
    size_t length = end - pos;
    std::string utf8_example;
    size_t utf8_column = 0;
    for (size_t i = 0; i < length; ++i) {
      if (p[i] < 0x80) continue;
      size_t n = Utf8SequenceLength(p + i, length - i);
      if (n > 0) {
        if (utf8_example.empty()) {
          utf8_example.assign(reinterpret_cast<const char*>(p + i), n);
          utf8_column = i + 1;
        }
        i += n - 1;
      } else if (UndefinedIn1252(p[i])) {
        Error(kIni, line, "", "",
              Format("byte 0x%02X (column %zu) is no character of code page 1252", p[i], i + 1));
      }
    }
    if (!utf8_example.empty()) {
      Error(kIni, line, "", "",
            Format("UTF-8 text where code page 1252 is meant (bytes %s at column %zu): the "
                   "installer shows each byte as a character of its own; save the file in "
                   "code page 1252 (Windows-1252)",
                   Hex(utf8_example).c_str(), utf8_column));
    }
    ++line;
    pos = end + 1;
  }
  return true;
}

}  // namespace checks
}  // namespace zmtpack
