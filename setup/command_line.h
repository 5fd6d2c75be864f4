// The installer's one command-line switch, "-Ini".
#ifndef ZEMTAR_SETUP_COMMAND_LINE_H_
#define ZEMTAR_SETUP_COMMAND_LINE_H_

#include <stddef.h>

// Finds "-Ini" anywhere in |command_line| (any case; the first occurrence
// counts) and copies its value into |value| (|capacity| bytes, at most
// capacity - 1 characters kept). The value starts right after the switch: a
// leading double quote runs it to the next quote or the end, otherwise it
// runs to the next space or the end. Returns true when the value is not empty.
bool ParseIniSwitch(const char* command_line, char* value, size_t capacity);

#endif  // ZEMTAR_SETUP_COMMAND_LINE_H_
