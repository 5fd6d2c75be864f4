// The payload check's internals, shared by the files that hold its rules:
// the installer's buffers and tables, and the Checker that walks a payload
// once and reports to a Report. Callers use check.h.
//
//   check.cpp           the entry point, the walk's order, destination names
//   check_archive.cpp   the archive and its members, used and unused
//   check_encoding.cpp  code page 1252 and nothing else
//   check_sections.cpp  section structure, [Setup], [Referrer], keys read one by one
//   check_languages.cpp the language sections: missing texts, placeholders, escapes
//   check_listings.cpp  the listing sections and the file groups they name
#ifndef ZEMTAR_TOOLS_ZMTPACK_CHECKER_H_
#define ZEMTAR_TOOLS_ZMTPACK_CHECKER_H_

#include <stddef.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/zmtpack/check.h"
#include "tools/zmtpack/payload.h"
#include "tools/zmtpack/profile.h"
#include "tools/zmtpack/report.h"

namespace zmtpack {
namespace checks {

extern const char kIni[];  // "setup.ini"

// Buffers of the installer, in bytes (terminator included).
constexpr size_t kAppBuffer = 64, kExeBuffer = 32, kPathBuffer = 260, kVersionBuffer = 16;
constexpr size_t kReferrerNameBuffer = 64, kReferrerUrlBuffer = 128;
constexpr size_t kTextBuffer = 800;
constexpr size_t kListingBuffer = 1024, kSkinListingBuffer = 512;
constexpr size_t kKeyNameBuffer = 128;       // "bicho_%s.bmp", "Skin.%s"
constexpr size_t kLanguageNameBuffer = 64;   // "%s_%s"

std::string Quoted(const std::string& text);

template <size_t N>
bool InList(const char* const (&list)[N], const std::string& key) {
  for (const char* known : list) {
    if (SameName(key, known)) return true;
  }
  return false;
}

using ListingVisit =
    std::function<void(const WalkLine&, const ProfileEntry&, const std::string&)>;

class Checker {
 public:
  Checker(const Payload& payload, Report* report)
      : payload_(payload), report_(report), used_(payload.members.size(), false) {}

  void Run();

 private:
  void Error(const std::string& file, int line, const std::string& section,
             const std::string& key, const std::string& text) {
    report_->Error(file, line, section, key, text);
  }
  void Warn(const std::string& file, int line, const std::string& section,
            const std::string& key, const std::string& text) {
    report_->Warning(file, line, section, key, text);
  }

  // check_archive.cpp
  // The member the installer finds for |name|: the first one in archive
  // order whose stored name matches without regard to case.
  const Member* Find(const std::string& name, size_t* index = nullptr);
  const Member* Need(const std::string& name, bool required, int line,
                     const std::string& section, const std::string& key, const char* use,
                     const char* consequence =
                         "the installation stops with \"Could not copy file\"");
  void CheckArchive();
  // The members needed by fixed name; returns setup.ini when there is one.
  const Member* CheckNeededMembers();
  void CheckUnused();

  // check_encoding.cpp
  bool CheckEncoding(const std::string& text);

  // check_sections.cpp
  void CheckStructure();
  // Reads a text key the way the installer does and reports a cut value
  // (an error, or a warning where a cut text is still shown).
  TextValue CheckedText(const std::string& section_name, const std::string& key, size_t buffer,
                        const std::string& fallback, bool cut_is_error = true);
  void CheckSetup();
  void CheckFolderValue(const TextValue& value, const char* key);
  void CheckReferrer();
  void CheckTextSections();
  const ProfileEntry* FindLaterWithValue(const ProfileSection& section, size_t index);
  void CheckKnownKeys(const ProfileSection& section);
  void CheckUnknownSections();

  // check_languages.cpp
  void CheckLanguages();

  // check_listings.cpp
  void CheckListing(const std::string& name, size_t buffer_size, bool value_matters,
                    const char* when_missing, const ListingVisit& visit);
  void CheckDestination(const std::string& name, const char* what, const ProfileEntry& entry,
                        const std::string& section);
  void CheckHiddenFolder(const std::string& name, const char* what, const ProfileEntry& entry,
                         const std::string& section);
  bool CheckBuiltName(const std::string& built, size_t buffer, const ProfileEntry& entry,
                      const std::string& section);
  void CheckFileGroups();

  const Payload& payload_;
  Report* report_;
  std::vector<bool> used_;
  Profile profile_;
  std::vector<const ProfileSection*> text_sections_;
  std::vector<const ProfileSection*> listing_sections_;
};

}  // namespace checks
}  // namespace zmtpack

#endif  // ZEMTAR_TOOLS_ZMTPACK_CHECKER_H_
