// The payload check: the walk over a payload in a fixed order, and the rule
// for names the installer creates inside its folders.
#include "tools/zmtpack/check.h"

#include <string.h>

#include "tools/zmtpack/checker.h"

namespace zmtpack {
namespace checks {

const char kIni[] = "setup.ini";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

void Checker::Run() {
  CheckArchive();
  const Member* ini = CheckNeededMembers();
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

}  // namespace checks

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
  checks::Checker checker(payload, report);
  checker.Run();
}

}  // namespace zmtpack
