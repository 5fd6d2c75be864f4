#include "install/dest_name.h"

bool IsPlainName(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c == '\\' || *c == '/' || *c == ':') return false;
    if (c[0] == '.' && c[1] == '.') return false;
  }
  return true;
}
