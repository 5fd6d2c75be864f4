#include "tools/zmtpack/profile.h"

#include <string.h>

#include <algorithm>

namespace zmtpack {

namespace {

bool IsProfileSpace(unsigned char c) {
  // C white space and Ctrl-Z, the old end-of-file mark. The no-break space
  // of code page 1252 (0xA0) is kept: Wine returns it as part of the text.
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' ||
         c == 0x1A;
}

char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

Profile ParseProfile(const std::string& text) {
  Profile profile;
  profile.sections.emplace_back();
  size_t start = 0;
  int line = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    ++line;
    size_t first = start, last = end;
    while (first < last && IsProfileSpace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && IsProfileSpace(static_cast<unsigned char>(text[last - 1]))) --last;
    start = next;
    if (first >= last) continue;

    if (text[first] == '[') {
      size_t close = text.rfind(']', last - 1);
      if (close != std::string::npos && close > first) {
        ProfileSection section;
        section.line = line;
        section.name = text.substr(first + 1, close - first - 1);
        profile.sections.push_back(section);
        continue;
      }
      profile.broken_headers.push_back(line);
    }

    ProfileEntry entry;
    entry.line = line;
    size_t equals = text.find('=', first);
    if (equals != std::string::npos && equals < last) {
      size_t key_end = equals;
      while (key_end > first && IsProfileSpace(static_cast<unsigned char>(text[key_end - 1]))) --key_end;
      size_t value_start = equals + 1;
      while (value_start < last && IsProfileSpace(static_cast<unsigned char>(text[value_start]))) {
        ++value_start;
      }
      entry.key = text.substr(first, key_end - first);
      entry.has_value = true;
      entry.blanks_at_equals = key_end != equals || value_start != equals + 1;
      entry.value = text.substr(value_start, last - value_start);
    } else {
      entry.key = text.substr(first, last - first);
    }
    profile.sections.back().entries.push_back(entry);
  }
  return profile;
}

const ProfileSection* FindSection(const Profile& profile, const std::string& name) {
  for (size_t i = 1; i < profile.sections.size(); ++i) {
    if (!profile.sections[i].name.empty() && SameName(profile.sections[i].name, name)) {
      return &profile.sections[i];
    }
  }
  return nullptr;
}

const ProfileEntry* FindEntry(const ProfileSection* section, const std::string& key) {
  if (section == nullptr) return nullptr;
  for (const ProfileEntry& entry : section->entries) {
    if (SameName(entry.key, key)) return &entry;
  }
  return nullptr;
}

bool IsListed(const ProfileEntry& entry) { return entry.key.empty() || entry.key[0] != ';'; }

std::vector<const ProfileEntry*> ListedEntries(const ProfileSection* section) {
  std::vector<const ProfileEntry*> listed;
  if (section == nullptr) return listed;
  for (const ProfileEntry& entry : section->entries) {
    if (IsListed(entry)) listed.push_back(&entry);
  }
  return listed;
}

TextValue ReadText(const ProfileSection* section, const std::string& key, size_t capacity,
                   const std::string& fallback) {
  TextValue result;
  const ProfileEntry* entry = FindEntry(section, key);
  std::string value = fallback;
  if (entry != nullptr && entry->has_value) {
    result.entry = entry;
    value = entry->value;
  }
  // One pair of enclosing quotes is removed, as for the default too.
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
    value = value.substr(1, value.size() - 2);
    result.quotes_removed = result.entry != nullptr;
  }
  result.stored = value;
  result.cut = capacity > 0 && value.size() > capacity - 1;
  result.value = result.cut ? value.substr(0, capacity - 1) : value;
  return result;
}

std::string EntryText(const ProfileEntry& entry) {
  return entry.has_value ? entry.key + "=" + entry.value : entry.key;
}

size_t SectionBytesNeeded(const ProfileSection* section) {
  size_t needed = 1;
  for (const ProfileEntry* entry : ListedEntries(section)) needed += EntryText(*entry).size() + 1;
  return needed;
}

SectionBuffer FillSectionBuffer(const ProfileSection* section, size_t size) {
  // The profile functions copy entry after entry while more than two bytes
  // are left, each part cut to leave room for its terminator and the list's
  // final zero; when one byte or none is left at the end, the last text is
  // ended early so that the buffer still ends with two zero bytes, and the
  // result is size - 2.
  SectionBuffer result;
  result.bytes.assign(size, '\0');
  if (size <= 2) return result;
  std::string& buffer = result.bytes;
  size_t pos = 0;
  size_t left = size;
  auto copy = [&buffer, &pos, &left](const std::string& part) {
    size_t n = std::min(part.size(), left - 2);
    memcpy(&buffer[pos], part.data(), n);
    buffer[pos + n] = '\0';
    pos += n + 1;
    left -= n + 1;
  };
  for (const ProfileEntry* entry : ListedEntries(section)) {
    if (left <= 2) break;
    copy(entry->key);
    if (left < 2) break;
    if (entry->has_value) {
      buffer[pos - 1] = '=';
      copy(entry->value);
    }
  }
  buffer[pos] = '\0';
  if (left <= 1) {
    buffer[pos - 1] = '\0';
    result.reported = size - 2;
  } else {
    result.reported = pos;
  }
  return result;
}

Walk WalkSection(const ProfileSection* section, size_t buffer_size) {
  Walk walk;
  SectionBuffer filled = FillSectionBuffer(section, buffer_size);
  const std::string& buffer = filled.bytes;
  size_t limit = std::min(filled.reported, buffer_size > 0 ? buffer_size - 1 : 0);
  if (buffer_size >= 2 && filled.reported >= buffer_size - 2) {
    size_t start = 0;
    for (size_t i = 0; i < limit; ++i) {
      if (buffer[i] == '\0') start = i + 1;
    }
    limit = start;
  }
  size_t pos = 0;
  while (pos < limit && buffer[pos] != '\0') {
    size_t end = buffer.find('\0', pos);
    if (end == std::string::npos || end >= limit) break;
    walk.texts.push_back(buffer.substr(pos, end - pos));
    pos = end + 1;
  }
  for (size_t index = 0; index < walk.texts.size(); ++index) {
    const std::string& text = walk.texts[index];
    size_t equals = text.find('=');
    if (equals == std::string::npos) {
      walk.stopped = true;
      walk.stop_index = index;
      break;
    }
    WalkLine line;
    line.listed_index = index;
    line.text = text;
    line.key = text.substr(0, equals);
    line.value = text.substr(equals + 1);
    if (!line.value.empty() && line.value[0] == '*') line.value = line.key;
    walk.lines.push_back(line);
  }
  return walk;
}

}  // namespace zmtpack
