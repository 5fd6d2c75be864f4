// Small helpers shared by the fuzz targets.
#ifndef ZEMTAR_TESTS_FUZZ_FUZZ_SUPPORT_H_
#define ZEMTAR_TESTS_FUZZ_FUZZ_SUPPORT_H_

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

// A broken promise of the code under test: reported like a sanitizer finding
// (the fuzzer saves the input and stops).
#define FUZZ_EXPECT(condition)                                                   \
  do {                                                                           \
    if (!(condition)) {                                                          \
      fprintf(stderr, "%s:%d: expectation failed: %s\n", __FILE__, __LINE__,     \
              #condition);                                                       \
      abort();                                                                   \
    }                                                                            \
  } while (0)

// The input as a zero-terminated text in a heap block of exactly its size,
// cut at |limit| characters and at its first zero byte, so that the
// sanitizer sees any read past the terminator.
class FuzzText {
 public:
  FuzzText(const uint8_t* data, size_t size, size_t limit = static_cast<size_t>(-1)) {
    size_t n = 0;
    while (n < size && n < limit && data[n] != 0) ++n;
    text_ = static_cast<char*>(malloc(n + 1));
    memcpy(text_, data, n);
    text_[n] = '\0';
    length_ = n;
  }
  ~FuzzText() { free(text_); }
  FuzzText(const FuzzText&) = delete;
  FuzzText& operator=(const FuzzText&) = delete;
  char* get() { return text_; }
  size_t length() const { return length_; }

 private:
  char* text_;
  size_t length_;
};

// Reads a file of the source tree (seed material such as the sample payload).
inline bool ReadSourceFile(const std::string& path, std::string* data) {
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  data->clear();
  char buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) data->append(buffer, got);
  fclose(file);
  return true;
}

#endif  // ZEMTAR_TESTS_FUZZ_FUZZ_SUPPORT_H_
