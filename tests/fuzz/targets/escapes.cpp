// The escape reader over a text as the installer's text lookup holds it: at
// most 799 characters in its 800-byte buffer.
#include "setup/escapes.h"
#include "tests/fuzz/targets/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzText text(data, size, 799);
  ResolveEscapes(text.get());
  FUZZ_EXPECT(strlen(text.get()) <= text.length());
  return 0;
}
