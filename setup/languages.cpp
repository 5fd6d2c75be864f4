// The installer's built-in language table. Display names are code page 1252
// bytes ("Espa\xF1ol" has 0xF1 for the n with tilde).
#include "common/text.h"
#include "setup/setup_app.h"

namespace {

struct LanguageRow {
  const char* name;
  const char* code;
};

const LanguageRow kLanguages[kLanguageCount] = {
    {"English", "en"},   {"Espa\xF1ol", "es"}, {"Deutsch", "de"},
    {"Portugues", "pt"}, {"Svenska", "se"},    {"Nederlands", "nl"},
};

}  // namespace

int LanguageIndexFromName(const char* name) {
  for (int i = 1; i < kLanguageCount; ++i) {
    if (zt::CompareNoCase(name, kLanguages[i].name) == 0) return i;
  }
  return 0;
}

const char* LanguageName(int index) {
  if (index < 0 || index >= kLanguageCount) index = 0;
  return kLanguages[index].name;
}

const char* LanguageCode(int index) {
  if (index < 0 || index >= kLanguageCount) index = 0;
  return kLanguages[index].code;
}
