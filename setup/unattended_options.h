// The installer's unattended switches: /S (or /SILENT), /DIR=, /LANG=, /INI=,
// /DATADIR=, /TEMPDIR=, /NOAUTORUN, /NODESKTOP, /NOLAUNCH and /LOG=, in any
// order and case, values quoted when they hold blanks. Plain text logic.
#ifndef ZEMTAR_SETUP_UNATTENDED_OPTIONS_H_
#define ZEMTAR_SETUP_UNATTENDED_OPTIONS_H_

#include <stddef.h>

struct UnattendedOptions {
  bool silent;
  bool no_autorun;
  bool no_desktop;
  bool no_launch;
  // Value switches: empty when not given.
  char dir[260];
  char lang[48];
  char ini[260];
  char data_dir[260];
  char temp_dir[260];
  char log[260];
  // The first word refused (cut to fit) when the parse fails.
  char refused[128];
};

// The text listing the switches, shown when an interactive run is given a
// bad command line.
extern const char kUnattendedUsage[];

// Parses |command_line| into |options| (cleared first). Returns false when the
// command line is bad: an unknown switch; a flag given a value; a value switch
// without "=", with an empty value or with one too long for its buffer; a
// switch given twice. "-Ini" words (the classic switch, read on its own) are
// passed over. Other words are refused in a silent run and, as always, ignored
// in an interactive one. Without /S only /LOG= and /INI= may be given: the
// other switches describe a silent run and are refused. After a refused word
// the parse goes on, so that /S and /LOG= are known all the same; |refused|
// holds the first word refused.
bool ParseUnattendedOptions(const char* command_line, UnattendedOptions* options);

#endif  // ZEMTAR_SETUP_UNATTENDED_OPTIONS_H_
