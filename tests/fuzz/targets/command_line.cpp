// The installer's command-line parser (the "-Ini" switch), with the
// installer's 260-byte value buffer and with every small capacity.
#include "setup/command_line.h"
#include "tests/fuzz/targets/fuzz_support.h"

namespace {

void Parse(const char* command_line, size_t capacity) {
  char* value = static_cast<char*>(malloc(capacity == 0 ? 1 : capacity));
  bool found = ParseIniSwitch(command_line, value, capacity);
  if (capacity > 0) {
    size_t length = strnlen(value, capacity);
    FUZZ_EXPECT(length < capacity);
    FUZZ_EXPECT(found == (length > 0));
    // The value is a piece of the command line.
    if (found) FUZZ_EXPECT(strstr(command_line, value) != nullptr);
  } else {
    FUZZ_EXPECT(!found);
  }
  free(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FuzzText command_line(data + 1, size - 1);
  Parse(command_line.get(), 260);
  Parse(command_line.get(), data[0] % 16);
  return 0;
}
