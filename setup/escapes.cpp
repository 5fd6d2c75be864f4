#include "setup/escapes.h"

void ResolveEscapes(char* text) {
  char* out = text;
  for (const char* in = text; *in != '\0'; ++in) {
    if (*in != '\\') {
      *out++ = *in;
      continue;
    }
    ++in;
    if (*in == '\0') break;
    *out++ = (*in == 'n') ? '\n' : (*in == 't') ? '\t' : *in;
  }
  *out = '\0';
}
