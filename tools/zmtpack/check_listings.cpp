// The listing sections as the installer walks them, and the file groups
// they name: folders, members and destination names.
#include "tools/zmtpack/checker.h"

namespace zmtpack {
namespace checks {

namespace {

const char kPerLanguageFiles[][10] = {"setup.txt", "table.txt"};

}  // namespace

// Walks a listing section as the installer does. Reports the entries the
// buffer loses, a line without "=" that ends the walk early, lines the
// profile functions drop, and repeated keys; calls |visit| for every line
// the installer uses in full.
void Checker::CheckListing(const std::string& name, size_t buffer_size, bool value_matters,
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
    // Where the profile readers may differ from what is checked here: Wine
    // leaves comments out and returns "key = value" as "key=value"; a reader
    // that returns the line as written hands the installer a line without
    // "=" or a key and value with blanks at their ends.
    if (!entry.key.empty() && entry.key[0] == ';') {
      Warn(kIni, entry.line, section->name, "",
           "comment inside a listing section: Wine leaves it out, but Windows may return it "
           "as a line, and a line without \"=\" ends the installer's walk");
    } else if (entry.blanks_at_equals) {
      Warn(kIni, entry.line, section->name, entry.key,
           Format("blanks around \"=\": Wine returns the line as %s, but a profile reader "
                  "that keeps them gives the installer names with blanks at their ends; "
                  "write the line without them",
                  Quoted(EntryText(entry)).c_str()));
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
void Checker::CheckDestination(const std::string& name, const char* what, const ProfileEntry& entry,
                               const std::string& section) {
  bool refused = false;
  std::string why = RefusedDestination(name, &refused);
  if (!why.empty()) {
    Error(kIni, entry.line, section, entry.key,
          Format("%s %s %s: %s", what, Quoted(name).c_str(), why.c_str(),
                 refused ? "the installer refuses it" : "Windows cannot create it"));
  }
}

// The uninstaller never lists folders whose names begin with ".": such a
// folder, and every folder above it, stays after removal.
void Checker::CheckHiddenFolder(const std::string& name, const char* what,
                                const ProfileEntry& entry, const std::string& section) {
  if (!name.empty() && name[0] == '.') {
    Error(kIni, entry.line, section, entry.key,
          Format("%s %s begins with \".\": the uninstaller never lists such folders, so it "
                 "and the folders above it stay after removal",
                 what, Quoted(name).c_str()));
  }
}

// A name the installer builds from a key in a buffer of |buffer| bytes.
bool Checker::CheckBuiltName(const std::string& built, size_t buffer, const ProfileEntry& entry,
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

void Checker::CheckFileGroups() {
  // Languages: one folder per display name, two members per code.
  CheckListing("Languages", kListingBuffer, true,
               "no language lines: no language folder is installed",
               [this](const WalkLine& line, const ProfileEntry& entry, const std::string& s) {
                 CheckDestination(line.key, "language folder", entry, s);
                 CheckHiddenFolder(line.key, "language folder", entry, s);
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
  std::vector<std::pair<std::string, int>> skin_folders;  // folder, line
  // Skins: a folder each, its files listed in the section "Skin.<name>".
  CheckListing(
      "Skins", kSkinListingBuffer, true, "no skin lines: no skin folder is installed",
      [this, &skin_folders](const WalkLine& line, const ProfileEntry& entry,
                            const std::string& s) {
        CheckDestination(line.value, "skin folder", entry, s);
        CheckHiddenFolder(line.value, "skin folder", entry, s);
        for (const auto& before : skin_folders) {
          if (SameName(before.first, line.value)) {
            Warn(kIni, entry.line, s, entry.key,
                 Format("skin folder %s is also the folder of line %d (names match without "
                        "regard to case): both skins install into one folder",
                        Quoted(line.value).c_str(), before.second));
            break;
          }
        }
        skin_folders.emplace_back(line.value, entry.line);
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

}  // namespace checks
}  // namespace zmtpack
