// The language sections: every text the installer reads, its "%s"
// placeholders and conversions, and its escapes.
#include "tools/zmtpack/checker.h"

#include <string.h>

#include <algorithm>

#include "setup/escapes.h"

namespace zmtpack {
namespace checks {

namespace {

// The six languages of the installer's language table.
struct Language {
  const char* code;
  const char* name;
};
const Language kLanguages[] = {{"en", "English"},   {"es", "Espa\xF1ol"}, {"de", "Deutsch"},
                               {"pt", "Portugues"}, {"se", "Svenska"},     {"nl", "Nederlands"}};

// The keys of a language section: whether the installer reads the key, and
// how many "%s" its text carries (the installer fills exactly these).
struct TextKey {
  const char* key;
  bool read;
  int placeholders;
  bool is_format;  // used as a format with the placeholders filled in
};
const TextKey kTextKeys[] = {
    {"Exit", true, 0, false},          {"Prev", true, 0, false},
    {"Next", true, 0, false},          {"Install", true, 0, false},
    {"Advanced", true, 0, false},      {"Reset", true, 0, false},
    {"Intra", true, 0, false},         {"File", true, 0, false},
    {"Folder", false, 0, false},       {"Installing", true, 0, false},
    {"InstallDir", true, 0, false},    {"InstallOk", true, 0, false},
    {"iCore", true, 0, false},         {"iBin", true, 0, false},
    {"iSkin", true, 0, false},         {"iSound", true, 0, false},
    {"iLang", true, 0, false},         {"iExtApp", true, 0, false},
    {"iConfig", true, 0, false},       {"iIcons", true, 0, false},
    {"iStart", true, 0, false},        {"DataDir", true, 0, false},
    {"TempDir", true, 0, false},       {"NetTypes", true, 0, false},
    {"Options", true, 0, false},       {"AutoStart", true, 0, false},
    {"GLAutoStart", true, 0, false},   {"DeskIcon", true, 0, false},
    {"DirCreateFail", true, 1, true},  {"DirCreateAsk", true, 1, true},
    {"DirReplaceAsk", true, 1, true},  {"ExpandFail", true, 2, true},
    {"RegOpenFail", true, 0, false},   {"BadIniFile", true, 0, false},
    {"NoIniSelect", true, 0, false},   {"NoExtranet", true, 0, false},
    {"SkipSharedFiles", true, 0, false}, {"SkipSharedHelp", true, 0, false},
    {"Page1Help", true, 0, false},     {"Page2Help", true, 0, false},
    {"Page3Help", true, 0, false},
};

// How the installer's formatter (zt::FormatText) reads a text used as a
// format: "%", an optional "0", width digits, then one character. "s" takes
// a file or folder name (the width is ignored); "c", "d", "u", "x" and "X"
// take a number; "%" gives a percent sign; any other character is printed
// as written, "%" included, and takes nothing.
struct FormatReading {
  int strings = 0;          // conversions that take a name
  std::string number;       // the first conversion that takes a number
  std::string literal_s;    // the first one printed as written that was meant as "%s"
  std::string literal;      // the first other one printed as written
};

FormatReading ReadFormat(const std::string& text) {
  FormatReading reading;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    size_t j = i + 1;
    if (j < text.size() && text[j] == '0') ++j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    if (j >= text.size()) break;  // a lone "%" at the end is dropped
    char c = text[j];
    if (c == 's') {
      ++reading.strings;
    } else if (strchr("cduxX", c) != nullptr) {
      if (reading.number.empty()) reading.number = text.substr(i, j - i + 1);
    } else if (c != '%') {
      // Printed as written. Flags, precision and size letters before an
      // "s" or "S" show a name was meant: "%-s", "%.20s", "%ls", "%hs", "%S".
      size_t k = j;
      while (k < text.size() && strchr("-+ #0123456789.lhwIL", text[k]) != nullptr) ++k;
      bool meant_s = k < text.size() && (text[k] == 's' || text[k] == 'S') && k - j < 8;
      std::string& slot = meant_s ? reading.literal_s : reading.literal;
      if (slot.empty()) slot = text.substr(i, (meant_s ? k : j) - i + 1);
    }
    i = j;
  }
  return reading;
}

// Counts "%s" as written, for texts that are shown as they stand.
int CountLiteralPlaceholders(const std::string& text) {
  int count = 0;
  for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 2)) ++count;
  return count;
}

// The first backslash of a stored text that the escape reader drops: one
// before a character other than "n", "t" or a second backslash, or one at
// the very end. Returns its position, or npos.
size_t DroppedBackslash(const std::string& stored) {
  for (size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] != '\\') continue;
    if (i + 1 == stored.size()) return i;
    char next = stored[i + 1];
    if (next != 'n' && next != 't' && next != '\\') return i;
    ++i;
  }
  return std::string::npos;
}

// A text as shown, line breaks and tabs written as "\n" and "\t", shortened
// around |around| (a position in the stored text, roughly the same in the
// shown one) when long.
std::string ShownExcerpt(const std::string& shown, size_t around) {
  std::string out;
  size_t from = around > 30 ? around - 30 : 0;
  size_t to = std::min(shown.size(), from + 60);
  if (from > 0) out += "...";
  for (size_t i = from; i < to; ++i) {
    if (shown[i] == '\n') {
      out += "\\n";
    } else if (shown[i] == '\t') {
      out += "\\t";
    } else {
      out += shown[i];
    }
  }
  if (to < shown.size()) out += "...";
  return out;
}

}  // namespace

void Checker::CheckLanguages() {
  for (const Language& language : kLanguages) {
    // The installer starts in English: a text missing there is missing on
    // every first page. In the other languages it shows "??" in its place.
    const bool english = &language == &kLanguages[0];
    auto missing = [this, english](int line, const std::string& section, const std::string& key,
                                   const std::string& text) {
      if (english) {
        Error(kIni, line, section, key, text);
      } else {
        Warn(kIni, line, section, key, text);
      }
    };
    std::string name = std::string("Lang.") + language.code;
    const ProfileSection* section = FindSection(profile_, name);
    if (section == nullptr) {
      missing(0, name, "",
              Format("no [%s] section: with %s chosen every text of the wizard shows \"??\"",
                     name.c_str(), language.name));
      continue;
    }
    for (const TextKey& key : kTextKeys) {
      if (!key.read) continue;
      // A cut text is still shown; a cut format loses only its end.
      TextValue text = CheckedText(name, key.key, kTextBuffer, "??", false);
      if (text.entry == nullptr) {
        const ProfileEntry* bare = FindEntry(section, key.key);
        missing(bare != nullptr ? bare->line : section->line, section->name, key.key,
                bare != nullptr
                    ? std::string("line has no \"=\": the installer shows \"??\" for this text")
                    : std::string("missing: the installer shows \"??\" in its place"));
        continue;
      }
      // The installer resolves the escapes first, then fills the placeholders.
      std::vector<char> resolved(text.value.begin(), text.value.end());
      resolved.push_back('\0');
      ResolveEscapes(resolved.data());
      std::string shown(resolved.data());
      size_t backslash = DroppedBackslash(text.value);
      if (backslash != std::string::npos) {
        Warn(kIni, text.entry->line, section->name, key.key,
             backslash + 1 == text.value.size()
                 ? Format("the backslash at the end is dropped: the installer shows \"%s\"",
                          ShownExcerpt(shown, backslash).c_str())
                 : Format("the backslash before \"%c\" is dropped (only \\n, \\t and \\\\ "
                          "are escapes): the installer shows \"%s\"; write \\\\ for a "
                          "backslash",
                          text.value[backslash + 1], ShownExcerpt(shown, backslash).c_str()));
      }
      if (!key.is_format) {
        int found = CountLiteralPlaceholders(shown);
        if (found != key.placeholders) {
          Warn(kIni, text.entry->line, section->name, key.key,
               Format("%d \"%%s\" where the English text has none: the installer shows the "
                      "text as it stands, \"%%s\" included",
                      found));
        }
        continue;
      }
      FormatReading reading = ReadFormat(shown);
      if (reading.strings != key.placeholders) {
        Error(kIni, text.entry->line, section->name, key.key,
              Format("%d \"%%s\" where the English text has %d; the installer fills exactly %d",
                     reading.strings, key.placeholders, key.placeholders));
      }
      if (!reading.literal_s.empty()) {
        Error(kIni, text.entry->line, section->name, key.key,
              Format("conversion \"%s\" is not \"%%s\" to the installer's formatter: it "
                     "prints \"%s\" as written and takes no name, so the message loses its "
                     "file or folder name; write \"%%s\"",
                     reading.literal_s.c_str(), reading.literal_s.c_str()));
      }
      if (!reading.number.empty()) {
        Error(kIni, text.entry->line, section->name, key.key,
              Format("conversion \"%s\" in a text the installer formats with file and folder "
                     "names only: it takes a name as a number; write \"%%%%\" for a percent "
                     "sign",
                     reading.number.c_str()));
      }
      if (!reading.literal.empty()) {
        Warn(kIni, text.entry->line, section->name, key.key,
             Format("\"%s\" is printed as written; write \"%%%%\" for a percent sign",
                    reading.literal.c_str()));
      }
    }
    for (const ProfileEntry* entry : ListedEntries(section)) {
      if (entry->key.empty()) continue;  // reported as a line without a key
      bool known = false;
      for (const TextKey& key : kTextKeys) known = known || SameName(entry->key, key.key);
      if (!known) {
        Warn(kIni, entry->line, section->name, entry->key,
             "key is not one the installer reads");
      }
    }
    text_sections_.push_back(section);
  }
}

}  // namespace checks
}  // namespace zmtpack
