#include "common/command_words.h"

#include "common/text.h"

namespace zt {

bool NextWord(const char** cursor, char* word, size_t capacity, bool* cut) {
  const char* p = *cursor;
  *cut = false;
  if (capacity > 0) word[0] = '\0';
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '\0') {
    *cursor = p;
    return false;
  }
  size_t n = 0;
  bool quoted = false;
  for (; *p != '\0'; ++p) {
    if (*p == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && (*p == ' ' || *p == '\t')) break;
    if (n + 1 < capacity) {
      word[n++] = *p;
    } else {
      *cut = true;
    }
  }
  if (capacity > 0) word[n] = '\0';
  *cursor = p;
  return true;
}

bool MatchSwitch(const char* word, const char* name, const char** value) {
  if (word[0] != '/') return false;
  const char* p = word + 1;
  for (; *name != '\0'; ++name, ++p) {
    if (UpperAscii(*p) != UpperAscii(*name)) return false;
  }
  if (*p == '\0') {
    *value = nullptr;
    return true;
  }
  if (*p != '=') return false;
  *value = p + 1;
  return true;
}

}  // namespace zt
