#include "tools/zmtpack/check.h"

#include <string.h>

#include <functional>
#include <vector>

#include "setup/escapes.h"
#include "tools/zmtpack/profile.h"

namespace zmtpack {

namespace {

const char kIni[] = "setup.ini";

// Buffers of the installer, in bytes (terminator included).
constexpr size_t kAppBuffer = 64, kExeBuffer = 32, kPathBuffer = 260, kVersionBuffer = 16;
constexpr size_t kReferrerNameBuffer = 64, kReferrerUrlBuffer = 128;
constexpr size_t kTextBuffer = 800;
constexpr size_t kListingBuffer = 1024, kSkinListingBuffer = 512;
constexpr size_t kKeyNameBuffer = 128;       // "bicho_%s.bmp", "Skin.%s"
constexpr size_t kLanguageNameBuffer = 64;   // "%s_%s"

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

// Keys of the other sections the installer (or the private-server reading
// of setup.ini) knows.
const char* const kSetupKeys[] = {"App", "Exe", "RootDir", "DataDir", "TempDir", "Version"};
const char* const kReferrerKeys[] = {"ID", "Name", "URL"};
const char* const kServersKeys[] = {"Default"};
const char* const kServerKeys[] = {"Host",  "TcpPort",   "UdpPort",  "Protocol",
                                   "Socks", "SocksHost", "SocksPort"};
const char* const kZemtarSetupKeys[] = {"Version"};

// Members the installer needs by fixed name.
struct FixedMember {
  const char* name;
  bool required;
  const char* use;
};
const FixedMember kFixedMembers[] = {
    {"zemtar.exe", true, "the client program, a core file"},
    {"zmtremov.exe", true, "the uninstaller, a core file"},
    {"zmttpl.dll", true, "a support file of the bin folder"},
    {"zmtpost.exe", true, "a support file of the bin folder"},
    {"zmthook.dll", false, "a support file of the bin folder"},
    {"country.txt", true, "a language file of the lang folder"},
    {"language.txt", true, "a language file of the lang folder"},
};

const char kPerLanguageFiles[][10] = {"setup.txt", "table.txt"};

bool IsFolderName(const std::string& name) {
  return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Hex(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += Format("%02X", c);
  }
  return out;
}

// Length of the UTF-8 sequence that starts at |p| (at most |left| bytes), or
// 0 when the bytes there are no well-formed multi-byte sequence.
size_t Utf8SequenceLength(const unsigned char* p, size_t left) {
  size_t n;
  if (p[0] >= 0xC2 && p[0] <= 0xDF) {
    n = 2;
  } else if (p[0] >= 0xE0 && p[0] <= 0xEF) {
    n = 3;
  } else if (p[0] >= 0xF0 && p[0] <= 0xF4) {
    n = 4;
  } else {
    return 0;
  }
  if (left < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
  }
  if (p[0] == 0xE0 && p[1] < 0xA0) return 0;  // overlong
  if (p[0] == 0xED && p[1] >= 0xA0) return 0; // surrogates
  if (p[0] == 0xF0 && p[1] < 0x90) return 0;  // overlong
  if (p[0] == 0xF4 && p[1] >= 0x90) return 0; // above U+10FFFF
  return n;
}

// The five byte values that code page 1252 leaves undefined.
bool UndefinedIn1252(unsigned char c) {
  return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// Counts the string conversions of a wsprintfA format, and reports the
// first conversion of another type in |other|.
int CountStringConversions(const std::string& text, std::string* other) {
  int count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    size_t j = i + 1;
    if (j < text.size() && text[j] == '%') {
      i = j;
      continue;
    }
    while (j < text.size() && strchr("-#0", text[j]) != nullptr) ++j;
    while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == '.')) ++j;
    while (j < text.size() && (text[j] == 'l' || text[j] == 'h')) ++j;
    if (j < text.size() && (text[j] == 's' || text[j] == 'S')) {
      ++count;
    } else if (other->empty()) {
      *other = text.substr(i, j < text.size() ? j - i + 1 : j - i);
    }
    i = j < text.size() ? j : text.size();
  }
  return count;
}

// Counts "%s" as written, for texts that are shown as they stand.
int CountLiteralPlaceholders(const std::string& text) {
  int count = 0;
  for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 2)) ++count;
  return count;
}

template <size_t N>
bool InList(const char* const (&list)[N], const std::string& key) {
  for (const char* known : list) {
    if (SameName(key, known)) return true;
  }
  return false;
}

class Checker {
 public:
  Checker(const Payload& payload, Report* report)
      : payload_(payload), report_(report), used_(payload.members.size(), false) {}

  void Run() {
    CheckArchive();
    const char kInitFails[] =
        "the installer stops at start-up with \"Setup could not READ the required data files\"";
    const Member* ini = Need("setup.ini", true, 0, "", "", "the installer's configuration",
                             kInitFails);
    Need("about.bmp", true, 0, "", "", "the wizard's banner picture", kInitFails);
    if (const Member* about = Find("about.bmp")) {
      if (about->readable && about->data.compare(0, 2, "BM") != 0) {
        Warn(payload_.path, 0, "", "",
             "member \"about.bmp\" is not a Windows bitmap: the banner shows no picture");
      }
    }
    for (const FixedMember& fixed : kFixedMembers) {
      Need(fixed.name, fixed.required, 0, "", "", fixed.use);
    }
    if (ini != nullptr && ini->readable && CheckEncoding(ini->data)) {
      profile_ = ParseProfile(ini->data);
      CheckStructure();
      CheckSetup();
      CheckReferrer();
      CheckLanguages();
      CheckFileGroups();
      CheckTextSections();
      CheckUnknownSections();
    }
    CheckUnused();
  }

 private:
  void Error(const std::string& file, int line, const std::string& section,
             const std::string& key, const std::string& text) {
    report_->Error(file, line, section, key, text);
  }
  void Warn(const std::string& file, int line, const std::string& section,
            const std::string& key, const std::string& text) {
    report_->Warning(file, line, section, key, text);
  }

  // The member the installer finds for |name|: the first one in archive
  // order whose stored name matches without regard to case.
  const Member* Find(const std::string& name, size_t* index = nullptr) {
    for (size_t i = 0; i < payload_.members.size(); ++i) {
      if (SameName(payload_.members[i].name, name)) {
        if (index != nullptr) *index = i;
        return &payload_.members[i];
      }
    }
    return nullptr;
  }

  // Marks |name| as used; reports it when missing (an error for a required
  // member, a warning for an optional one).
  const Member* Need(const std::string& name, bool required, int line,
                     const std::string& section, const std::string& key, const char* use,
                     const char* consequence = "the installation stops with \"Could not copy file\"") {
    size_t index;
    const Member* member = Find(name, &index);
    if (member != nullptr) {
      used_[index] = true;
      return member;
    }
    const std::string& file = line > 0 ? std::string(kIni) : payload_.path;
    if (required) {
      Error(file, line, section, key,
            Format("member %s is not in the payload (%s): %s", Quoted(name).c_str(), use,
                   consequence));
    } else {
      Warn(file, line, section, key,
           Format("optional member %s is not in the payload (%s): it is skipped",
                  Quoted(name).c_str(), use));
    }
    return nullptr;
  }

  void CheckArchive() {
    const std::string& label = payload_.path;
    if (payload_.archive.size() >= kArchiveLimit) {
      Error(label, 0, "", "",
            Format("the payload archive is %zu bytes; the installer takes only archives below "
                   "3 MiB (%u bytes)",
                   payload_.archive.size(), kArchiveLimit));
    }
    if (payload_.members.empty()) {
      Error(label, 0, "", "", "the payload has no members");
    }
    for (size_t i = 0; i < payload_.members.size(); ++i) {
      const Member& m = payload_.members[i];
      std::string name = Quoted(m.name);
      if (IsFolderName(m.name)) {
        Error(label, 0, "", "",
              Format("member %s is a folder entry; the payload holds plain files only",
                     name.c_str()));
        used_[i] = true;  // reported once is enough
        continue;
      }
      if (m.name.find('/') != std::string::npos || m.name.find('\\') != std::string::npos) {
        Error(label, 0, "", "",
              Format("member %s is stored with a folder part; the installer looks members up "
                     "by plain file name",
                     name.c_str()));
      }
      if ((m.flag & 1) != 0) {
        Error(label, 0, "", "",
              Format("member %s is encrypted; the installer cannot read it", name.c_str()));
      } else if (m.method != kMethodStored && m.method != kMethodDeflate) {
        Error(label, 0, "", "",
              Format("member %s uses compression method %u; the installer reads deflate only",
                     name.c_str(), m.method));
      } else {
        if (m.method == kMethodStored) {
          Warn(label, 0, "", "",
               Format("member %s is stored without compression; the payload's members are "
                      "deflated (the installer still reads it)",
                      name.c_str()));
        }
        if (!m.readable) {
          Error(label, 0, "", "",
                Format("member %s cannot be extracted: %s", name.c_str(),
                       m.read_problem.c_str()));
        }
      }
      for (size_t j = 0; j < i; ++j) {
        if (SameName(payload_.members[j].name, m.name)) {
          Error(label, 0, "", "",
                Format("member %s repeats %s (names match without regard to case); the "
                       "installer always finds the first",
                       name.c_str(), Quoted(payload_.members[j].name).c_str()));
          used_[i] = true;
          break;
        }
      }
    }
  }

  // Code page 1252 and nothing else. Returns false when the file cannot be
  // read as lines of 8-bit text at all.
  bool CheckEncoding(const std::string& text) {
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      Error(kIni, 1, "", "",
            "the file begins with a UTF-8 byte-order mark; save it in code page 1252 "
            "(Windows-1252) without one");
    }
    if (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0 ||
        text.find('\0') != std::string::npos) {
      Error(kIni, 0, "", "",
            "the file is UTF-16 (or holds zero bytes); the installer reads code page 1252 text");
      return false;
    }
    int line = 1;
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (size_t pos = start; pos <= text.size();) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
      size_t length = end - pos;
      std::string utf8_example;
      size_t utf8_column = 0;
      for (size_t i = 0; i < length; ++i) {
        if (p[i] < 0x80) continue;
        size_t n = Utf8SequenceLength(p + i, length - i);
        if (n > 0) {
          if (utf8_example.empty()) {
            utf8_example.assign(reinterpret_cast<const char*>(p + i), n);
            utf8_column = i + 1;
          }
          i += n - 1;
        } else if (UndefinedIn1252(p[i])) {
          Error(kIni, line, "", "",
                Format("byte 0x%02X (column %zu) is no character of code page 1252", p[i], i + 1));
        }
      }
      if (!utf8_example.empty()) {
        Error(kIni, line, "", "",
              Format("UTF-8 text where code page 1252 is meant (bytes %s at column %zu): the "
                     "installer shows each byte as a character of its own; save the file in "
                     "code page 1252 (Windows-1252)",
                     Hex(utf8_example).c_str(), utf8_column));
      }
      ++line;
      pos = end + 1;
    }
    return true;
  }

  void CheckStructure() {
    for (const ProfileEntry& entry : profile_.sections[0].entries) {
      if (!IsListed(entry)) continue;
      Warn(kIni, entry.line, "", "", "line before the first section header: never read");
    }
    for (int line : profile_.broken_headers) {
      Error(kIni, line, "", "",
            "line begins with \"[\" but has no \"]\": it is no section header and is read as "
            "a line of the section before it");
    }
    for (size_t i = 1; i < profile_.sections.size(); ++i) {
      const ProfileSection& s = profile_.sections[i];
      if (s.name.empty()) {
        Error(kIni, s.line, "", "", "section header with an empty name: never read");
        continue;
      }
      const ProfileSection* first = FindSection(profile_, s.name);
      if (first != &s) {
        Error(kIni, s.line, s.name, "",
              Format("section repeats [%s] of line %d; the installer reads only the first, "
                     "everything here is ignored",
                     first->name.c_str(), first->line));
      }
    }
  }

  // Reads a text key the way the installer does and reports a cut value.
  TextValue CheckedText(const std::string& section_name, const std::string& key, size_t buffer,
                        const std::string& fallback) {
    const ProfileSection* section = FindSection(profile_, section_name);
    TextValue text = ReadText(section, key, buffer, fallback);
    if (text.entry != nullptr) {
      if (text.cut) {
        Error(kIni, text.entry->line, section->name, key,
              Format("value is %zu characters; the installer keeps only the first %zu",
                     text.stored.size(), buffer - 1));
      }
      if (text.quotes_removed) {
        Warn(kIni, text.entry->line, section->name, key,
             "value is enclosed in quotes, which the profile functions remove");
      }
    }
    return text;
  }

  void CheckSetup() {
    if (FindSection(profile_, "Setup") == nullptr) {
      Warn(kIni, 0, "Setup", "",
           "no [Setup] section: the installer uses App \"Zemtar\" and Exe \"zemtar.exe\"");
    }
    TextValue app = CheckedText("Setup", "App", kAppBuffer, "Zemtar");
    TextValue exe = CheckedText("Setup", "Exe", kExeBuffer, "zemtar.exe");
    CheckedText("Setup", "RootDir", kPathBuffer, "");
    CheckedText("Setup", "DataDir", kPathBuffer, "");
    CheckedText("Setup", "TempDir", kPathBuffer, "");
    CheckedText("Setup", "Version", kVersionBuffer, "0");
    if (exe.entry != nullptr) {
      bool refused = false;
      std::string why = RefusedDestination(exe.value, &refused);
      if (!why.empty()) {
        Error(kIni, exe.entry->line, "Setup", "Exe",
              Format("client program name %s %s: %s", Quoted(exe.value).c_str(), why.c_str(),
                     refused ? "the installer refuses it" : "Windows cannot create it"));
      }
    }
    if (app.entry != nullptr) {
      if (app.value.empty()) {
        Warn(kIni, app.entry->line, "Setup", "App",
             "empty application name: captions are empty and the proposed installation folder "
             "ends in a backslash");
      } else {
        bool refused = false;
        std::string why = RefusedDestination(app.value, &refused);
        if (!why.empty()) {
          Warn(kIni, app.entry->line, "Setup", "App",
               Format("application name %s %s; it also names the proposed installation folder",
                      Quoted(app.value).c_str(), why.c_str()));
        }
      }
    }
  }

  void CheckReferrer() {
    if (FindSection(profile_, "Referrer") == nullptr) {
      Warn(kIni, 0, "Referrer", "",
           "no [Referrer] section: the installer uses ID 0, Name \"Zemtar\" and its own web "
           "address");
    }
    CheckedText("Referrer", "Name", kReferrerNameBuffer, "Zemtar");
    CheckedText("Referrer", "URL", kReferrerUrlBuffer, "");
    const ProfileSection* section = FindSection(profile_, "Referrer");
    const ProfileEntry* id = FindEntry(section, "ID");
    if (id != nullptr && id->has_value) {
      const std::string& v = id->value;
      size_t i = (!v.empty() && (v[0] == '-' || v[0] == '+')) ? 1 : 0;
      bool digits = i < v.size();
      for (; i < v.size(); ++i) digits = digits && v[i] >= '0' && v[i] <= '9';
      if (!digits) {
        Warn(kIni, id->line, section->name, "ID",
             Format("%s is not a decimal number; the installer reads only its leading digits",
                    Quoted(v).c_str()));
      }
    }
  }

  void CheckLanguages() {
    for (const Language& language : kLanguages) {
      std::string name = std::string("Lang.") + language.code;
      const ProfileSection* section = FindSection(profile_, name);
      if (section == nullptr) {
        Error(kIni, 0, name, "",
              Format("no [%s] section: with %s chosen every text of the wizard shows \"??\"",
                     name.c_str(), language.name));
        continue;
      }
      for (const TextKey& key : kTextKeys) {
        if (!key.read) continue;
        TextValue text = CheckedText(name, key.key, kTextBuffer, "??");
        if (text.entry == nullptr) {
          const ProfileEntry* bare = FindEntry(section, key.key);
          Error(kIni, bare != nullptr ? bare->line : section->line, section->name, key.key,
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
        std::string other;
        int found = key.is_format ? CountStringConversions(shown, &other)
                                  : CountLiteralPlaceholders(shown);
        if (found != key.placeholders) {
          Error(kIni, text.entry->line, section->name, key.key,
                Format("%d \"%%s\" where the English text has %d; the installer fills exactly %d",
                       found, key.placeholders, key.placeholders));
        }
        if (!other.empty()) {
          Error(kIni, text.entry->line, section->name, key.key,
                Format("conversion \"%s\" in a text the installer formats with file and folder "
                       "names only; write \"%%%%\" for a percent sign",
                       other.c_str()));
        }
      }
      for (const ProfileEntry* entry : ListedEntries(section)) {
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

  // Walks a listing section as the installer does. Reports the entries the
  // buffer loses, a line without "=" that ends the walk early, lines the
  // profile functions drop, and repeated keys; calls |visit| for every line
  // the installer uses in full.
  void CheckListing(const std::string& name, size_t buffer_size, bool value_matters,
                    const char* when_missing,
                    const std::function<void(const WalkLine&, const ProfileEntry&,
                                             const std::string&)>& visit) {
    const ProfileSection* section = FindSection(profile_, name);
    if (section == nullptr) {
      if (when_missing != nullptr) Warn(kIni, 0, name, "", when_missing);
      return;
    }
    listing_sections_.push_back(section);
    for (const ProfileEntry& entry : section->entries) {
      if (entry.key.empty()) {
        Warn(kIni, entry.line, section->name, "",
             "line has no key: the profile functions leave it out");
      } else if (entry.key[0] == ';') {
        Warn(kIni, entry.line, section->name, "",
             "comment inside a listing section: Wine leaves it out, but Windows may return it "
             "as a line, and a line without \"=\" ends the installer's walk");
      }
    }
    std::vector<const ProfileEntry*> listed = ListedEntries(section);
    if (listed.empty() && when_missing != nullptr) {
      Warn(kIni, section->line, section->name, "", when_missing);
    }
    Walk walk = WalkSection(section, buffer_size);

    // Entries from |intact| on do not reach the installer whole.
    size_t intact = 0;
    while (intact < listed.size() && intact < walk.texts.size() &&
           walk.texts[intact] == EntryText(*listed[intact])) {
      ++intact;
    }
    if (intact < listed.size()) {
      const ProfileEntry* e = listed[intact];
      Error(kIni, e->line, section->name, e->key,
            Format("the section needs %zu bytes as the installer reads it (key=value and a zero "
                   "byte per line, one more zero at the end), but the installer uses a buffer of "
                   "%zu bytes whole only up to %zu: this line and the %zu after it are lost",
                   SectionBytesNeeded(section), buffer_size, buffer_size - 1,
                   listed.size() - intact - 1));
    }
    if (walk.stopped && walk.stop_index < intact) {
      const ProfileEntry* e = listed[walk.stop_index];
      size_t hidden = intact - walk.stop_index - 1;
      if (hidden > 0) {
        Error(kIni, e->line, section->name, "",
              Format("line has no \"=\": the installer's walk of [%s] stops here, and the %zu "
                     "lines after it (lines %d to %d) are never used",
                     section->name.c_str(), hidden, listed[walk.stop_index + 1]->line,
                     listed[intact - 1]->line));
      } else {
        Warn(kIni, e->line, section->name, "",
             Format("line has no \"=\": the installer's walk of [%s] ends here",
                    section->name.c_str()));
      }
    }
    std::vector<const WalkLine*> seen;
    for (const WalkLine& line : walk.lines) {
      if (line.listed_index >= intact) break;
      const ProfileEntry& entry = *listed[line.listed_index];
      for (const WalkLine* before : seen) {
        if (!SameName(before->key, line.key)) continue;
        const ProfileEntry& first = *listed[before->listed_index];
        if (!value_matters || SameName(before->value, line.value)) {
          Warn(kIni, entry.line, section->name, entry.key,
               Format("repeats line %d: the same thing is done twice", first.line));
        } else {
          Error(kIni, entry.line, section->name, entry.key,
                Format("repeats the key of line %d with another value: both lines are used, "
                       "and this one overwrites what line %d installed",
                       first.line, first.line));
        }
        break;
      }
      seen.push_back(&line);
      visit(line, entry, section->name);
    }
  }

  // A file or folder name the installer creates from |name|.
  void CheckDestination(const std::string& name, const char* what, const ProfileEntry& entry,
                        const std::string& section) {
    bool refused = false;
    std::string why = RefusedDestination(name, &refused);
    if (!why.empty()) {
      Error(kIni, entry.line, section, entry.key,
            Format("%s %s %s: %s", what, Quoted(name).c_str(), why.c_str(),
                   refused ? "the installer refuses it" : "Windows cannot create it"));
    }
  }

  // A name the installer builds from a key in a buffer of |buffer| bytes.
  bool CheckBuiltName(const std::string& built, size_t buffer, const ProfileEntry& entry,
                      const std::string& section) {
    if (built.size() + 1 > buffer) {
      Error(kIni, entry.line, section, entry.key,
            Format("the name %s is %zu characters; the installer builds it in %zu bytes and "
                   "refuses it",
                   Quoted(built).c_str(), built.size(), buffer));
      return false;
    }
    return true;
  }

  void CheckFileGroups() {
    // Languages: one folder per display name, two members per code.
    CheckListing("Languages", kListingBuffer, true,
                 "no language lines: no language folder is installed",
                 [this](const WalkLine& line, const ProfileEntry& entry, const std::string& s) {
                   CheckDestination(line.key, "language folder", entry, s);
                   for (const char* file : kPerLanguageFiles) {
                     std::string member = line.value + "_" + file;
                     if (CheckBuiltName(member, kLanguageNameBuffer, entry, s)) {
                       Need(member, true, entry.line, s, entry.key, "language file");
                     }
                   }
                 });
    // Skin animations: two members per key, installed under their own names.
    CheckListing("Bichos", kListingBuffer, false, nullptr,
                 [this](const WalkLine& line, const ProfileEntry& entry, const std::string& s) {
                   for (const char* format : {"bicho_%s.bmp", "bicho_%s.seq"}) {
                     std::string member = Format(format, line.key.c_str());
                     if (CheckBuiltName(member, kKeyNameBuffer, entry, s)) {
                       CheckDestination(member, "file name", entry, s);
                       Need(member, true, entry.line, s, entry.key, "skin animation");
                     }
                   }
                 });
    // Skins: a folder each, its files listed in the section "Skin.<name>".
    CheckListing(
        "Skins", kSkinListingBuffer, true, "no skin lines: no skin folder is installed",
        [this](const WalkLine& line, const ProfileEntry& entry, const std::string& s) {
          CheckDestination(line.value, "skin folder", entry, s);
          std::string skin_section = "Skin." + line.key;
          if (!CheckBuiltName(skin_section, kKeyNameBuffer, entry, s)) return;
          CheckListing(skin_section, kSkinListingBuffer, true,
                       "the skin's section is missing or empty: its folder stays empty",
                       [this](const WalkLine& l, const ProfileEntry& e, const std::string& ss) {
                         CheckDestination(l.key, "file name", e, ss);
                         Need(l.value, true, e.line, ss, e.key, "skin file");
                       });
        });
    for (const char* group : {"Sounds", "Apps"}) {
      CheckListing(group, kListingBuffer, true, nullptr,
                   [this](const WalkLine& line, const ProfileEntry& entry, const std::string& s) {
                     CheckDestination(line.key, "file name", entry, s);
                     Need(line.value, true, entry.line, s, entry.key,
                          SameName(s, "Sounds") ? "sound" : "external-application file");
                   });
    }
  }

  // Repeated keys and lines without "=" in the sections read key by key.
  void CheckTextSections() {
    for (const char* name : {"Setup", "Referrer", "Servers", "Server.Default", "ZemtarSetup"}) {
      if (const ProfileSection* s = FindSection(profile_, name)) text_sections_.push_back(s);
    }
    for (const ProfileSection* section : text_sections_) {
      for (size_t i = 0; i < section->entries.size(); ++i) {
        const ProfileEntry& entry = section->entries[i];
        if (!IsListed(entry)) {
          if (entry.key.empty()) {
            Warn(kIni, entry.line, section->name, "", "line has no key: never read");
          }
          continue;
        }
        const ProfileEntry* first = FindEntry(section, entry.key);
        if (first != &entry) {
          if (!first->has_value) {
            Error(kIni, first->line, section->name, entry.key,
                  Format("line has no \"=\" and hides line %d: the profile functions find this "
                         "line first and return the default",
                         entry.line));
          } else if (entry.has_value && entry.value == first->value) {
            Warn(kIni, entry.line, section->name, entry.key,
                 Format("repeats line %d with the same value: only the first counts", first->line));
          } else {
            Error(kIni, entry.line, section->name, entry.key,
                  Format("repeats the key of line %d: only the first counts, this value is "
                         "never read",
                         first->line));
          }
          continue;
        }
        if (!entry.has_value && FindLaterWithValue(*section, i) == nullptr) {
          Warn(kIni, entry.line, section->name, entry.key,
               "line has no \"=\": the profile functions never return it");
        }
      }
      CheckKnownKeys(*section);
    }
  }

  const ProfileEntry* FindLaterWithValue(const ProfileSection& section, size_t index) {
    for (size_t j = index + 1; j < section.entries.size(); ++j) {
      if (SameName(section.entries[j].key, section.entries[index].key)) return &section.entries[j];
    }
    return nullptr;
  }

  void CheckKnownKeys(const ProfileSection& section) {
    for (const ProfileEntry* entry : ListedEntries(&section)) {
      bool known;
      if (SameName(section.name, "Setup")) {
        known = InList(kSetupKeys, entry->key);
      } else if (SameName(section.name, "Referrer")) {
        known = InList(kReferrerKeys, entry->key);
      } else if (SameName(section.name, "Servers")) {
        known = InList(kServersKeys, entry->key);
      } else if (SameName(section.name, "Server.Default")) {
        known = InList(kServerKeys, entry->key);
      } else if (SameName(section.name, "ZemtarSetup")) {
        known = InList(kZemtarSetupKeys, entry->key);
      } else {
        continue;  // language sections are checked with their own key list
      }
      if (!known) {
        Warn(kIni, entry->line, section.name, entry->key, "key is not one the installer reads");
      }
    }
  }

  void CheckUnknownSections() {
    for (size_t i = 1; i < profile_.sections.size(); ++i) {
      const ProfileSection* s = &profile_.sections[i];
      if (s->name.empty() || FindSection(profile_, s->name) != s) continue;
      bool known = false;
      for (const ProfileSection* t : text_sections_) known = known || t == s;
      for (const ProfileSection* t : listing_sections_) known = known || t == s;
      if (known) continue;
      if (s->name.size() > 5 && SameName(s->name.substr(0, 5), "Lang.")) {
        Warn(kIni, s->line, s->name, "",
             "the installer's languages are en, es, de, pt, se and nl; this section is never read");
      } else if (s->name.size() > 5 && SameName(s->name.substr(0, 5), "Skin.")) {
        Warn(kIni, s->line, s->name, "", "no [Skins] line names this skin; never read");
      } else {
        Warn(kIni, s->line, s->name, "", "section is never read by the installer");
      }
    }
  }

  void CheckUnused() {
    for (size_t i = 0; i < payload_.members.size(); ++i) {
      if (used_[i]) continue;
      Warn(payload_.path, 0, "", "",
           Format("member %s is never used by the installer",
                  Quoted(payload_.members[i].name).c_str()));
    }
  }

  const Payload& payload_;
  Report* report_;
  std::vector<bool> used_;
  Profile profile_;
  std::vector<const ProfileSection*> text_sections_;
  std::vector<const ProfileSection*> listing_sections_;
};

}  // namespace

std::string RefusedDestination(const std::string& name, bool* installer_refuses) {
  // The installer's own rule: one plain name directly inside the folder.
  *installer_refuses = true;
  if (name.empty()) return "is empty";
  if (name.find('\\') != std::string::npos || name.find('/') != std::string::npos) {
    return "contains a path separator";
  }
  if (name.find(':') != std::string::npos) return "contains \":\"";
  if (name.find("..") != std::string::npos) return "contains \"..\"";
  // Names the installer passes on but Windows does not create as given.
  *installer_refuses = false;
  for (unsigned char c : name) {
    if (c < 0x20 || strchr("<>\"|?*", c) != nullptr) {
      return c < 0x20 ? std::string("contains a control character")
                      : Format("contains \"%c\", which Windows file names cannot hold", c);
    }
  }
  if (name.back() == '.' || name.back() == ' ') return "ends in a dot or blank";
  std::string base = name.substr(0, name.find('.'));
  for (const char* device : {"CON", "PRN", "AUX", "NUL"}) {
    if (SameName(base, device)) return "is a device name";
  }
  if (base.size() == 4 && base[3] >= '1' && base[3] <= '9' &&
      (SameName(base.substr(0, 3), "COM") || SameName(base.substr(0, 3), "LPT"))) {
    return "is a device name";
  }
  return "";
}

void CheckPayload(const Payload& payload, Report* report) {
  Checker checker(payload, report);
  checker.Run();
}

}  // namespace zmtpack
