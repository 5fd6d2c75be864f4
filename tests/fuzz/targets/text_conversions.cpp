// The run-time check of localised texts used as formats: a text it accepts
// for a key is formatted with exactly that key's arguments and must take no
// conversion beyond them.
#include "common/text.h"
#include "setup/text_conversions.h"
#include "tests/fuzz/targets/fuzz_support.h"

namespace {

// Counts the conversions the formatter would read an argument for, the way
// the check describes them: '%' followed by anything but a second '%'.
size_t ArgumentsRead(const char* text) {
  size_t count = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '%') continue;
    if (p[1] == '%') {
      ++p;
    } else {
      ++count;
    }
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kKeys[] = {"DirCreateFail", "DirCreateAsk", "DirReplaceAsk",
                                      "ExpandFail", "iCore", "dircreatefail"};
  const char* key = kKeys[data[0] % (sizeof kKeys / sizeof kKeys[0])];
  FuzzText text(data + 1, size - 1, 799);
  const char* conversions = TextKeyConversions(key);
  FUZZ_EXPECT(conversions != nullptr);
  if (!FormatFitsConversions(text.get(), conversions)) return 0;
  size_t arguments = strlen(conversions);
  FUZZ_EXPECT(ArgumentsRead(text.get()) == arguments);
  // The installer's message buffer, filled with a folder and a file name.
  char message[1100];
  if (arguments == 2) {
    zt::FormatText(message, text.get(), "zemtar.exe", "C:\\Program Files\\Zemtar");
  } else if (arguments == 1) {
    zt::FormatText(message, text.get(), "C:\\Program Files\\Zemtar");
  } else {
    zt::FormatText(message, text.get());
  }
  FUZZ_EXPECT(strnlen(message, sizeof message) < sizeof message);
  return 0;
}
