// setup.ini as the Windows private-profile functions read it: the file is
// split into lines at line feeds; each line is trimmed of white space
// (blank, tab, CR, the other C white-space characters and Ctrl-Z, but not
// the no-break space 0xA0, which Wine keeps); a line beginning with "[" and holding a "]" starts a section
// named by the text between "[" and the last "]"; any other line is an
// entry: the key up to the first "=", trimmed, and the value after it,
// trimmed, or a key alone when there is no "=". Section and key names match
// without regard to case (letters a to z); of two equal sections only the
// first is ever read, of two equal keys only the first is found.
#ifndef ZEMTAR_TOOLS_ZMTPACK_PROFILE_H_
#define ZEMTAR_TOOLS_ZMTPACK_PROFILE_H_

#include <stddef.h>

#include <string>
#include <vector>

namespace zmtpack {

struct ProfileEntry {
  int line = 0;           // 1-based line in the file
  std::string key;        // trimmed
  bool has_value = false; // the line had "="
  std::string value;      // trimmed; empty without "="
  bool blanks_at_equals = false;  // white space right before or after the "="
};

struct ProfileSection {
  int line = 0;           // line of the header; 0 for the lines before any header
  std::string name;       // between "[" and the last "]", as written
  std::vector<ProfileEntry> entries;
};

struct Profile {
  // sections[0] holds the entries before the first header (name empty,
  // never read by the installer); the others follow in file order.
  std::vector<ProfileSection> sections;
  // Lines (1-based numbers) that begin with "[" but have no "]": they are
  // read as entries of the section before them.
  std::vector<int> broken_headers;
};

Profile ParseProfile(const std::string& text);

bool SameName(const std::string& a, const std::string& b);

// The section the profile functions read for |name|: the first one of that
// name; nullptr when there is none.
const ProfileSection* FindSection(const Profile& profile, const std::string& name);

// The entry the profile functions find for |key|: the first one of that name
// in |section|; nullptr when there is none.
const ProfileEntry* FindEntry(const ProfileSection* section, const std::string& key);

// True when the entry is listed by GetPrivateProfileSectionA: comments (a
// key beginning with ";") are left out; a line "=value" with an empty key is
// listed as written, "=value" (as Wine 8 does; checked on Wine).
bool IsListed(const ProfileEntry& entry);

// What GetPrivateProfileStringA returns for |key| into a buffer of |capacity|
// bytes: the value with one pair of enclosing quotes (' or ") removed, cut to
// capacity - 1 characters; the default when the key is missing or has no "=".
struct TextValue {
  const ProfileEntry* entry = nullptr;  // nullptr: the default was returned
  std::string stored;                   // the value after quote removal, uncut
  std::string value;                    // what the caller receives
  bool quotes_removed = false;
  bool cut = false;
};
TextValue ReadText(const ProfileSection* section, const std::string& key, size_t capacity,
                   const std::string& fallback);

// GetPrivateProfileSectionA into a buffer of |size| bytes: the listed entries
// as "key=value\0" (or "key\0" without "="), then one more "\0". When the
// list does not fit, the entry that crosses the end is cut so that two zero
// bytes still end the buffer, and the entries after it are lost. |reported|
// is the function's result: the bytes written without the final zero, or
// size - 2 when the list did not fit or filled the buffer to its last byte.
struct SectionBuffer {
  std::string bytes;  // |size| bytes; bytes never written are zero
  size_t reported = 0;
};
SectionBuffer FillSectionBuffer(const ProfileSection* section, size_t size);

// Bytes GetPrivateProfileSectionA needs to return the whole section:
// the sum of (entry length + 1) over the listed entries, plus 1. The
// installer uses every line only when this is at most size - 1.
size_t SectionBytesNeeded(const ProfileSection* section);

// The installer's walk of a section buffer. A result of size - 2 may mean a
// cut last text, so the text that reaches the reported end is not used;
// every text before it is whole. The texts are taken one after the other up
// to the empty one; a text without "=" ends the walk.
struct WalkLine {
  size_t listed_index;  // index among the section's listed entries
  std::string text;     // the whole text as in the buffer
  std::string key;      // before the first "="
  std::string value;    // after it, a value beginning with "*" replaced by the key
};
struct Walk {
  std::vector<std::string> texts;  // every whole text the installer may use
  std::vector<WalkLine> lines;     // the texts walked, up to one without "="
  bool stopped = false;            // a text without "=" ended the walk
  size_t stop_index = 0;           // its index among the texts
};
Walk WalkSection(const ProfileSection* section, size_t buffer_size);

// The text GetPrivateProfileSectionA gives for |entry|: "key=value" or "key".
std::string EntryText(const ProfileEntry& entry);

// The listed entries of |section| (see IsListed), in order.
std::vector<const ProfileEntry*> ListedEntries(const ProfileSection* section);

}  // namespace zmtpack

#endif  // ZEMTAR_TOOLS_ZMTPACK_PROFILE_H_
