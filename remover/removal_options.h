// The uninstaller's unattended switches: /S with /CLIENT, /SERVER or both, and
// /LOG="file". Plain text logic.
#ifndef ZEMTAR_REMOVER_REMOVAL_OPTIONS_H_
#define ZEMTAR_REMOVER_REMOVAL_OPTIONS_H_

struct RemovalOptions {
  bool silent;
  bool client;
  bool servers;
  char log[260];  // empty when not given
};

// Parses |command_line| into |options| (cleared first). Returns false when a
// silent run's command line is bad: an unknown switch or any other word, a
// flag given a value, /LOG without a value or with one too long, a switch
// given twice, or /S without /CLIENT or /SERVER. Without /S the dialog runs
// as always: only /LOG= is taken and everything else is ignored (true).
bool ParseRemovalOptions(const char* command_line, RemovalOptions* options);

#endif  // ZEMTAR_REMOVER_REMOVAL_OPTIONS_H_
