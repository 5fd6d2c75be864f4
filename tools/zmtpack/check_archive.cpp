// The archive and its members: their form, the members the installer needs
// by fixed name, and the members nothing uses.
#include "tools/zmtpack/checker.h"

#include <string.h>

namespace zmtpack {
namespace checks {

namespace {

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

bool IsFolderName(const std::string& name) {
  return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

}  // namespace

// The member the installer finds for |name|: the first one in archive
// order whose stored name matches without regard to case.
const Member* Checker::Find(const std::string& name, size_t* index) {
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
const Member* Checker::Need(const std::string& name, bool required, int line,
                            const std::string& section, const std::string& key, const char* use,
                            const char* consequence) {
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

const Member* Checker::CheckNeededMembers() {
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
  return ini;
}

void Checker::CheckArchive() {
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

void Checker::CheckUnused() {
  for (size_t i = 0; i < payload_.members.size(); ++i) {
    if (used_[i]) continue;
    Warn(payload_.path, 0, "", "",
         Format("member %s is never used by the installer",
                Quoted(payload_.members[i].name).c_str()));
  }
}

}  // namespace checks
}  // namespace zmtpack
