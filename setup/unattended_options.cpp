/*
 * Parses the installer's command line into an UnattendedOptions record by taking it word by word
 * with zt::NextWord. Each slash word is tried against the flag table, whose rows set a bool member
 * through a member pointer, and then against the value table, whose rows copy the value into a
 * char array found by offset and size. Stray non-slash words, and switches that only make sense in
 * a silent run, are only noted during the walk; they are judged at the end, once it is known
 * whether /S was given. Each refusal clears the result but lets the walk go on.
 */
#include "setup/unattended_options.h"

#include <string.h>

#include "common/command_words.h"
#include "common/text.h"

const char kUnattendedUsage[] =
    "Unknown switch or bad value on the command line.\n\n"
    "Unattended installation:\n"
    "  /S (or /SILENT)  no window and no question\n"
    "  /DIR=\"folder\"  installation folder\n"
    "  /LANG=name  language, e.g. English or Deutsch\n"
    "  /INI=\"file\"  private-server configuration file\n"
    "  /DATADIR=\"folder\"  /TEMPDIR=\"folder\"\n"
    "  /NOAUTORUN  /NODESKTOP  /NOLAUNCH\n"
    "  /LOG=\"file\"  log of the run (also without /S)\n\n"
    "Without /S only /LOG= and /INI= may be given.";

namespace {

// Offset and size locate one char array inside UnattendedOptions, so a single loop can fill any of
// the six value switches; size bounds the copy.
struct ValueSwitch {
  const char* name;
  size_t offset;
  size_t size;
  bool interactive;  // allowed without /S
};

#define ZT_FIELD(f) offsetof(UnattendedOptions, f), sizeof(UnattendedOptions::f)
const ValueSwitch kValueSwitches[] = {
    {"DIR", ZT_FIELD(dir), false},         {"LANG", ZT_FIELD(lang), false},
    {"INI", ZT_FIELD(ini), true},          {"DATADIR", ZT_FIELD(data_dir), false},
    {"TEMPDIR", ZT_FIELD(temp_dir), false}, {"LOG", ZT_FIELD(log), true},
};
#undef ZT_FIELD

// /S and /SILENT point at the same member, so giving both counts as giving one switch twice.
struct FlagSwitch {
  const char* name;
  bool UnattendedOptions::*flag;
};
const FlagSwitch kFlagSwitches[] = {
    {"S", &UnattendedOptions::silent},
    {"SILENT", &UnattendedOptions::silent},
    {"NOAUTORUN", &UnattendedOptions::no_autorun},
    {"NODESKTOP", &UnattendedOptions::no_desktop},
    {"NOLAUNCH", &UnattendedOptions::no_launch},
};

// Only the prefix's length is compared, so "-Ini", "-INI" and "-inifile" all match "-Ini"; a
// shorter text fails when its terminator meets a prefix letter.
bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix != '\0'; ++prefix, ++text) {
    if (zt::UpperAscii(*text) != zt::UpperAscii(*prefix)) return false;
  }
  return true;
}

// Keeps the first refused word; the parse goes on, so that /S and /LOG= are
// known however the command line is wrong.
void Refuse(UnattendedOptions* options, bool* ok, const char* word) {
  if (*ok) zt::CopyText(options->refused, word);
  *ok = false;
}

}  // namespace

bool ParseUnattendedOptions(const char* command_line, UnattendedOptions* options) {
  // Clearing makes every absent value switch an empty string and every flag false; with no command
  // line at all there is nothing to refuse.
  memset(options, 0, sizeof *options);
  if (command_line == nullptr) return true;
  char word[1024];
  bool cut = false;
  bool stray = false;
  char stray_word[128] = "";
  bool silent_only = false;
  char silent_only_word[128] = "";
  // Tracked apart from options->silent so that /S after /SILENT, or either given twice, is refused
  // as a repeat.
  bool seen_silent = false;
  bool ok = true;
  for (const char* cursor = command_line; zt::NextWord(&cursor, word, sizeof word, &cut);) {
    if (word[0] != '/') {
      if (StartsWithNoCase(word, "-Ini")) continue;
      // An empty quoted word ("") is named as typed, so the refusal says what.
      if (!stray) zt::CopyText(stray_word, word[0] != '\0' ? word : "\"\"");
      stray = true;
      continue;
    }
    // A word that NextWord had to cut is refused whole, so a truncated switch or value is never
    // matched or stored.
    if (cut) {
      Refuse(options, &ok, word);
      continue;
    }
    const char* value = nullptr;
    bool known = false;
    for (const FlagSwitch& s : kFlagSwitches) {
      if (!zt::MatchSwitch(word, s.name, &value)) continue;
      known = true;
      bool is_silent = s.flag == &UnattendedOptions::silent;
      // A flag written with a value, such as /NOLAUNCH=1, or a flag already set is refused.
      if (value != nullptr || (is_silent ? seen_silent : options->*s.flag)) {
        Refuse(options, &ok, word);
        break;
      }
      if (is_silent) {
        seen_silent = true;
      } else if (!silent_only) {
        silent_only = true;
        zt::CopyText(silent_only_word, word);
      }
      options->*s.flag = true;
      break;
    }
    if (known) continue;
    for (const ValueSwitch& s : kValueSwitches) {
      if (!zt::MatchSwitch(word, s.name, &value)) continue;
      known = true;
      char* field = reinterpret_cast<char*>(options) + s.offset;
      // A non-empty field means the switch came before: with /DIR=a /DIR=b the second word is
      // refused and dir keeps "a".
      if (value == nullptr || value[0] == '\0' || field[0] != '\0') {
        Refuse(options, &ok, word);
        break;
      }
      if (!zt::CopyText(field, s.size, value)) {
        field[0] = '\0';  // a cut value names something else
        Refuse(options, &ok, word);
        break;
      }
      // DIR, LANG, DATADIR and TEMPDIR mark the run as needing /S; INI and LOG do not.
      if (!s.interactive && !silent_only) {
        silent_only = true;
        zt::CopyText(silent_only_word, word);
      }
      break;
    }
    if (!known) Refuse(options, &ok, word);
  }
  // Example: "/LOG=x.txt /NOLAUNCH" without /S ends refused with "/NOLAUNCH" in refused, yet log
  // still holds "x.txt".
  if (options->silent && stray) Refuse(options, &ok, stray_word);
  if (!options->silent && silent_only) Refuse(options, &ok, silent_only_word);
  return ok;
}
