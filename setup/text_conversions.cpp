#include "setup/text_conversions.h"

#include "common/text.h"

namespace {

struct KeyConversions {
  const char* key;
  const char* conversions;
};

// Every text the installer uses as a format, with what it is filled with.
const KeyConversions kFormattedTexts[] = {
    {"DirCreateFail", "s"},  // the folder
    {"DirCreateAsk", "s"},   // the folder
    {"DirReplaceAsk", "s"},  // the folder
    {"ExpandFail", "ss"},    // the file name, then the folder
};

}  // namespace

const char* TextKeyConversions(const char* key) {
  for (const KeyConversions& entry : kFormattedTexts) {
    if (zt::CompareNoCase(entry.key, key) == 0) return entry.conversions;
  }
  return "";
}

bool FormatFitsConversions(const char* text, const char* conversions) {
  const char* expected = conversions;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;  // a literal percent sign
    // Anything else after '%' must be the next expected conversion letter
    // itself: a flag, a width, another letter, a lone '%' at the end or one
    // conversion too many all refuse the text.
    if (*p == '\0' || *expected == '\0' || *p != *expected) return false;
    ++expected;
  }
  return *expected == '\0';
}
