// Section structure and the sections read key by key: [Setup], [Referrer]
// and the private-server sections.
#include "tools/zmtpack/checker.h"

namespace zmtpack {
namespace checks {

namespace {

// Keys of the other sections the installer (or the private-server reading
// of setup.ini) knows.
const char* const kSetupKeys[] = {"App", "Exe", "RootDir", "DataDir", "TempDir", "Version"};
// Each list is matched against one section name in CheckKnownKeys; a key found in none of them is
// only warned about, never reported as an error.
const char* const kReferrerKeys[] = {"ID", "Name", "URL"};
const char* const kServersKeys[] = {"Default"};
// Used for the section named "Server.Default", while the one-key list above serves "Servers".
const char* const kServerKeys[] = {"Host",  "TcpPort",   "UdpPort",  "Protocol",
                                   "Socks", "SocksHost", "SocksPort"};
const char* const kZemtarSetupKeys[] = {"Version"};

}  // namespace

void Checker::CheckStructure() {
  // Section 0 collects the lines before any header; every other loop over sections starts at index
  // 1 and so skips it.
  for (const ProfileEntry& entry : profile_.sections[0].entries) {
    if (!IsListed(entry)) continue;
    Warn(kIni, entry.line, "", "", "line before the first section header: never read");
  }
  for (int line : profile_.broken_headers) {
    Error(kIni, line, "", "",
          "line begins with \"[\" but has no \"]\": it is no section header and is read as "
          "a line of the section before it");
  }
  // FindSection gives the first section of a name, so a different address means this header
  // repeats an earlier one; an empty name is reported on its own and skips that test.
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
TextValue Checker::CheckedText(const std::string& section_name, const std::string& key,
                               size_t buffer, const std::string& fallback, bool cut_is_error) {
  const ProfileSection* section = FindSection(profile_, section_name);
  TextValue text = ReadText(section, key, buffer, fallback);
  if (text.entry != nullptr) {
    if (text.cut) {
      // A buffer of N bytes keeps N - 1 characters and the closing zero: with a 64-byte buffer, a
      // 70-character value is reported as keeping 63.
      std::string what = Format("value is %zu characters; the installer keeps only the first %zu",
                                text.stored.size(), buffer - 1);
      // CheckLanguages passes false, so a cut language text is only a warning.
      if (cut_is_error) {
        Error(kIni, text.entry->line, section->name, key, what);
      } else {
        Warn(kIni, text.entry->line, section->name, key, what);
      }
    }
    if (text.quotes_removed) {
      Warn(kIni, text.entry->line, section->name, key,
           "value is enclosed in quotes, which the profile functions remove");
    }
  }
  // The result is returned even when cut or absent, so callers test entry before they use value.
  return text;
}

void Checker::CheckSetup() {
  if (FindSection(profile_, "Setup") == nullptr) {
    Warn(kIni, 0, "Setup", "",
         "no [Setup] section: the installer uses App \"Zemtar\" and Exe \"zemtar.exe\"");
  }
  // App and Exe are kept for the tests below; the three folder keys go straight to
  // CheckFolderValue, and Version is read only for its cut warning.
  TextValue app = CheckedText("Setup", "App", kAppBuffer, "Zemtar");
  TextValue exe = CheckedText("Setup", "Exe", kExeBuffer, "zemtar.exe");
  CheckFolderValue(CheckedText("Setup", "RootDir", kPathBuffer, ""), "RootDir");
  CheckFolderValue(CheckedText("Setup", "DataDir", kPathBuffer, ""), "DataDir");
  CheckFolderValue(CheckedText("Setup", "TempDir", kPathBuffer, ""), "TempDir");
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
  // Compared with SameName, so a spelling in other letter case is caught as well.
  if (exe.entry != nullptr && SameName(exe.value, "zmtremov.exe")) {
    Error(kIni, exe.entry->line, "Setup", "Exe",
          Format("client program name %s is the uninstaller's: the uninstaller, extracted "
                 "after the client into the same folder, replaces it",
                 Quoted(exe.value).c_str()));
  }
  if (app.entry != nullptr) {
    if (app.value.empty()) {
      Warn(kIni, app.entry->line, "Setup", "App",
           "empty application name: captions are empty and the proposed installation folder "
           "ends in a backslash");
    } else {
      // A nonempty App name goes through the same destination test as Exe, but any finding is only
      // a warning.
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

// RootDir, DataDir and TempDir propose folders. The installer uses RootDir
// only when it is longer than 3 characters; the uninstaller finds the folders
// by the registry values written from them, which it does not expand.
void Checker::CheckFolderValue(const TextValue& value, const char* key) {
  // Absent or empty values return at once, and each test below returns after its warning, so one
  // value gets at most one report.
  if (value.entry == nullptr || value.value.empty()) return;
  const std::string& v = value.value;
  const int line = value.entry->line;
  // For example, "C:\" has 3 characters and is warned about, while "C:\Z" has 4 and goes on to the
  // tests below.
  if (SameName(key, "RootDir") && v.size() <= 3) {
    Warn(kIni, line, "Setup", key,
         Format("%s has %zu characters; the installer uses RootDir only when it is longer than "
                "3 and proposes its own folder instead",
                Quoted(v).c_str(), v.size()));
    return;
  }
  // Any two "%" signs count as a reference: "%TEMP%\x" is warned about, and "50%\x" with one sign
  // is not.
  size_t percent = v.find('%');
  if (percent != std::string::npos && v.find('%', percent + 1) != std::string::npos) {
    Warn(kIni, line, "Setup", key,
         Format("%s holds an environment reference: the registry keeps it as written and the "
                "uninstaller, which does not expand it, never finds the folder, so it stays "
                "after removal",
                Quoted(v).c_str()));
    return;
  }
  // A full path is a letter, ":" and "\" (as in "d:\Games"), or it starts with two backslashes;
  // "Games\x" and "\Games" both get the warning.
  bool drive = v.size() >= 3 && ((v[0] >= 'A' && v[0] <= 'Z') || (v[0] >= 'a' && v[0] <= 'z')) &&
               v[1] == ':' && v[2] == '\\';
  bool unc = v.size() >= 3 && v[0] == '\\' && v[1] == '\\';
  if (!drive && !unc) {
    Warn(kIni, line, "Setup", key,
         Format("%s is no full path (a drive letter and \":\\\" or \"\\\\server\"): it is "
                "taken relative to whatever folder the installer and the uninstaller run in",
                Quoted(v).c_str()));
  }
}

void Checker::CheckReferrer() {
  if (FindSection(profile_, "Referrer") == nullptr) {
    Warn(kIni, 0, "Referrer", "",
         "no [Referrer] section: the installer uses ID 0, Name \"Zemtar\" and its own web "
         "address");
  }
  CheckedText("Referrer", "Name", kReferrerNameBuffer, "Zemtar");
  CheckedText("Referrer", "URL", kReferrerUrlBuffer, "");
  const ProfileSection* section = FindSection(profile_, "Referrer");
  // Only the ID line is tested here, and only when it has "="; a line without "=" is left to
  // CheckTextSections.
  const ProfileEntry* id = FindEntry(section, "ID");
  if (id != nullptr && id->has_value) {
    const std::string& v = id->value;
    // One leading sign is allowed, and at least one digit must follow: "-12" passes, while "+"
    // alone (i becomes 1, equal to the size) and "12a" are warned about.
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

// Repeated keys and lines without "=" in the sections read key by key.
void Checker::CheckTextSections() {
  // Language sections are already in text_sections_ when CheckLanguages has run first; the fixed
  // sections are appended here, and CheckUnknownSections later treats everything in this list as
  // read.
  for (const char* name : {"Setup", "Referrer", "Servers", "Server.Default", "ZemtarSetup"}) {
    if (const ProfileSection* s = FindSection(profile_, name)) text_sections_.push_back(s);
  }
  for (const ProfileSection* section : text_sections_) {
    // Another text than meant in a language section is cosmetic, except in
    // English, where the installer starts.
    const bool cosmetic = section->name.size() > 5 &&
                          SameName(section->name.substr(0, 5), "Lang.") &&
                          !SameName(section->name, "Lang.en");
    // For example, "Lang.de" gets warnings, while "Lang.en" and the fixed sections get errors; a
    // bare "Lang." is too short to count as a language section.
    auto fault = [this, cosmetic](int line, const std::string& s, const std::string& key,
                                  const std::string& text) {
      if (cosmetic) {
        Warn(kIni, line, s, key, text);
      } else {
        Error(kIni, line, s, key, text);
      }
    };
    for (size_t i = 0; i < section->entries.size(); ++i) {
      const ProfileEntry& entry = section->entries[i];
      if (entry.key.empty()) {
        Warn(kIni, entry.line, section->name, "", "line has no key: never read");
        continue;
      }
      if (!IsListed(entry)) continue;
      // FindEntry returns the first entry of the key, so only later repeats reach this branch, and
      // each repeat is judged against that first line.
      const ProfileEntry* first = FindEntry(section, entry.key);
      if (first != &entry) {
        // When the first line lacks "=", the report goes to that first line rather than to the
        // repeat, because the profile functions stop there.
        if (!first->has_value) {
          fault(first->line, section->name, entry.key,
                Format("line has no \"=\" and hides line %d: the profile functions find this "
                       "line first and return the default",
                       entry.line));
        } else if (entry.has_value && entry.value == first->value) {
          Warn(kIni, entry.line, section->name, entry.key,
               Format("repeats line %d with the same value: only the first counts", first->line));
        } else {
          // Also reached when this repeat has no "=" while the first line has a value.
          fault(entry.line, section->name, entry.key,
                Format("repeats the key of line %d: only the first counts, this value is "
                       "never read",
                       first->line));
        }
        continue;
      }
      // A line without "=" is warned about here only when no later line shares its key; otherwise
      // the later line's pass reports it through the hiding branch above.
      if (!entry.has_value && FindLaterWithValue(*section, i) == nullptr) {
        Warn(kIni, entry.line, section->name, entry.key,
             "line has no \"=\": the profile functions never return it");
      }
    }
    CheckKnownKeys(*section);
  }
}

// Scans forward from index + 1 and returns the first entry whose key matches by SameName, or null
// when the section ends.
const ProfileEntry* Checker::FindLaterWithValue(const ProfileSection& section, size_t index) {
  for (size_t j = index + 1; j < section.entries.size(); ++j) {
    if (SameName(section.entries[j].key, section.entries[index].key)) return &section.entries[j];
  }
  return nullptr;
}

void Checker::CheckKnownKeys(const ProfileSection& section) {
  for (const ProfileEntry* entry : ListedEntries(&section)) {
    if (entry->key.empty()) continue;  // reported as a line without a key
    bool known;
    // The section name selects the key list case by case; a section outside these five is skipped
    // without a report.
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

void Checker::CheckUnknownSections() {
  // Starts at 1 to skip the lines before the first header; empty names and repeated headers are
  // passed over because CheckStructure reports them.
  for (size_t i = 1; i < profile_.sections.size(); ++i) {
    const ProfileSection* s = &profile_.sections[i];
    if (s->name.empty() || FindSection(profile_, s->name) != s) continue;
    bool known = false;
    // Known means this very section object was pushed by a text or listing check, so a "Skin."
    // section that no [Skins] line reached stays unknown.
    for (const ProfileSection* t : text_sections_) known = known || t == s;
    for (const ProfileSection* t : listing_sections_) known = known || t == s;
    if (known) continue;
    // The prefix only picks the wording: every section that is not known gets exactly one warning,
    // never an error.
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

}  // namespace checks
}  // namespace zmtpack
