// Localised texts: every text after initialisation comes from the current
// language section of the extracted setup.ini.
#include "common/text.h"
#include "setup/escapes.h"
#include "setup/setup_app.h"

namespace {
// The one result buffer of Text(): 800 bytes, at most 799 characters.
char g_text_buffer[800];
}  // namespace

void SetupApp::SelectLanguage(int index) {
  language_index = index;
  zt::FormatText(language_section, "Lang.%s", LanguageCode(index));
}

const char* SetupApp::Text(const char* key) {
  GetPrivateProfileStringA(language_section, key, "??", g_text_buffer,
                           sizeof g_text_buffer, config_path);
  ResolveEscapes(g_text_buffer);
  return g_text_buffer;
}
