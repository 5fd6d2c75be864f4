#include "remover/removal_options.h"

#include <string.h>

#include "common/command_words.h"
#include "common/text.h"

bool ParseRemovalOptions(const char* command_line, RemovalOptions* options) {
  memset(options, 0, sizeof *options);
  if (command_line == nullptr) return true;
  char word[1024];
  bool cut = false;
  bool ok = true;
  for (const char* cursor = command_line; zt::NextWord(&cursor, word, sizeof word, &cut);) {
    const char* value = nullptr;
    bool* flag = nullptr;
    if (zt::MatchSwitch(word, "S", &value)) {
      flag = &options->silent;
    } else if (zt::MatchSwitch(word, "CLIENT", &value)) {
      flag = &options->client;
    } else if (zt::MatchSwitch(word, "SERVER", &value)) {
      flag = &options->servers;
    } else if (zt::MatchSwitch(word, "LOG", &value)) {
      if (cut || value == nullptr || value[0] == '\0' || options->log[0] != '\0' ||
          !zt::CopyText(options->log, value)) {
        options->log[0] = '\0';
        ok = false;
      }
      continue;
    } else {
      ok = false;  // unknown switch or a stray word
      continue;
    }
    if (value != nullptr || *flag) ok = false;
    *flag = true;
  }
  if (!options->silent) return true;
  return ok && (options->client || options->servers);
}
