// Localised texts: every text after initialisation comes from the current
// language section of the extracted setup.ini.
#include "common/text.h"
#include "setup/escapes.h"
#include "setup/setup_app.h"
#include "setup/text_conversions.h"

namespace {
// The one result buffer of Text(): 800 bytes, at most 799 characters.
char g_text_buffer[800];

// The section whose texts stand in for a translation that cannot be used.
constexpr char kEnglishSection[] = "Lang.en";

// |key| of |section| into the shared buffer, escapes resolved.
const char* ReadText(const char* section, const char* key, const char* file) {
  GetPrivateProfileStringA(section, key, "??", g_text_buffer, sizeof g_text_buffer, file);
  ResolveEscapes(g_text_buffer);
  return g_text_buffer;
}

}  // namespace

void SetupApp::SelectLanguage(int index) {
  language_index = index;
  zt::FormatText(language_section, "Lang.%s", LanguageCode(index));
}

const char* SetupApp::Text(const char* key) {
  return ReadText(language_section, key, config_path);
}

// setup.ini is not the installer's own: a text is used as a format only when
// its conversions are exactly the ones the key is filled with, so that no
// text can make the formatter read arguments that were never passed.
bool SetupApp::FormatKeyText(char* out, size_t capacity, const char* key, const char* first,
                             const char* second) {
  const char* conversions = TextKeyConversions(key);
  const char* text = Text(key);
  if (FormatFitsConversions(text, conversions)) {
    return zt::FormatText(out, capacity, text, first, second);
  }
  // The English lookup reuses the shared buffer: keep the translation.
  char translation[sizeof g_text_buffer];
  zt::CopyText(translation, text);
  const char* english = ReadText(kEnglishSection, key, config_path);
  if (FormatFitsConversions(english, conversions)) {
    return zt::FormatText(out, capacity, english, first, second);
  }
  // Neither fits: the translation as it stands, then each argument on a line
  // of its own, quoted as the shipped texts quote them.
  bool whole = zt::CopyText(out, capacity, translation);
  const char* arguments[] = {first, second};
  for (size_t i = 0; i < 2 && conversions[i] != '\0'; ++i) {
    whole = zt::AppendText(out, capacity, "\n'") && whole;
    whole = zt::AppendText(out, capacity, arguments[i] != nullptr ? arguments[i] : "") && whole;
    whole = zt::AppendText(out, capacity, "'") && whole;
  }
  return whole;
}
