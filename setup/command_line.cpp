#include "setup/command_line.h"

#include "common/text.h"

bool ParseIniSwitch(const char* command_line, char* value, size_t capacity) {
  if (capacity == 0) return false;
  value[0] = '\0';
  const char* found = zt::FindNoCase(command_line, "-Ini");
  if (found == nullptr) return false;
  const char* p = found + 4;
  char end = ' ';
  if (*p == '"') {
    end = '"';
    ++p;
  }
  size_t n = 0;
  while (p[n] != '\0' && p[n] != end && n + 1 < capacity) {
    value[n] = p[n];
    ++n;
  }
  value[n] = '\0';
  return n > 0;
}
