#include "common/text.h"

namespace zt {

size_t TextLength(const char* text) {
  size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

bool CopyText(char* dest, size_t capacity, const char* source) {
  if (capacity == 0) return false;
  size_t i = 0;
  for (; source[i] != '\0'; ++i) {
    if (i + 1 >= capacity) {
      dest[i] = '\0';
      return false;
    }
    dest[i] = source[i];
  }
  dest[i] = '\0';
  return true;
}

bool AppendText(char* dest, size_t capacity, const char* source) {
  size_t used = 0;
  while (used < capacity && dest[used] != '\0') ++used;
  if (used >= capacity) return false;
  return CopyText(dest + used, capacity - used, source);
}

namespace {

// Writes into a bounded buffer and remembers whether anything was dropped.
struct Sink {
  char* dest;
  size_t capacity;
  size_t used;
  bool cut;

  void Put(char c) {
    if (used + 1 < capacity) {
      dest[used++] = c;
    } else {
      cut = true;
    }
  }
};

void PutNumber(Sink* sink, uint32_t value, unsigned base, bool upper,
               bool negative, unsigned width, char pad) {
  char digits[12];
  unsigned n = 0;
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  do {
    digits[n++] = set[value % base];
    value /= base;
  } while (value != 0);
  unsigned total = n + (negative ? 1 : 0);
  if (negative && pad == '0') sink->Put('-');
  for (; total < width; ++total) sink->Put(pad);
  if (negative && pad != '0') sink->Put('-');
  while (n > 0) sink->Put(digits[--n]);
}

}  // namespace

bool FormatTextV(char* dest, size_t capacity, const char* format,
                 va_list args) {
  if (capacity == 0) return false;
  Sink sink = {dest, capacity, 0, false};
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      sink.Put(*p);
      continue;
    }
    ++p;
    char pad = ' ';
    if (*p == '0') {
      pad = '0';
      ++p;
    }
    unsigned width = 0;
    while (*p >= '0' && *p <= '9') width = width * 10 + static_cast<unsigned>(*p++ - '0');
    switch (*p) {
      case 's': {
        const char* s = va_arg(args, const char*);
        if (s == nullptr) s = "";
        for (; *s != '\0'; ++s) sink.Put(*s);
        break;
      }
      case 'c':
        sink.Put(static_cast<char>(va_arg(args, int)));
        break;
      case 'd': {
        int v = va_arg(args, int);
        bool negative = v < 0;
        uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(v)
                                      : static_cast<uint32_t>(v);
        PutNumber(&sink, magnitude, 10, false, negative, width, pad);
        break;
      }
      case 'u':
        PutNumber(&sink, va_arg(args, unsigned), 10, false, false, width, pad);
        break;
      case 'x':
      case 'X':
        PutNumber(&sink, va_arg(args, unsigned), 16, *p == 'X', false, width,
                  pad);
        break;
      case '%':
        sink.Put('%');
        break;
      case '\0':
        --p;  // a lone '%' at the end is dropped
        break;
      default:
        sink.Put('%');
        sink.Put(*p);
        break;
    }
  }
  dest[sink.used] = '\0';
  return !sink.cut;
}

bool FormatText(char* dest, size_t capacity, const char* format, ...) {
  va_list args;
  va_start(args, format);
  bool ok = FormatTextV(dest, capacity, format, args);
  va_end(args);
  return ok;
}

int CompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(UpperAscii(*a));
    unsigned char cb = static_cast<unsigned char>(UpperAscii(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

const char* FindNoCase(const char* text, const char* pattern) {
  if (text == nullptr || *text == '\0') return nullptr;
  for (const char* start = text; *start != '\0'; ++start) {
    size_t i = 0;
    while (pattern[i] != '\0' && start[i] != '\0' &&
           UpperAscii(start[i]) == UpperAscii(pattern[i])) {
      ++i;
    }
    if (pattern[i] == '\0') return start;
  }
  return nullptr;
}

uint32_t ParseHex(const char* text) {
  uint32_t value = 0;
  for (;; ++text) {
    char c = *text;
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return value;
    }
    value = value * 16 + digit;
  }
}

void StripTrailingBackslash(char* path) {
  size_t n = TextLength(path);
  if (n > 0 && path[n - 1] == '\\') path[n - 1] = '\0';
}

}  // namespace zt
