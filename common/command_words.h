// Words of a command line and the "/NAME" and "/NAME=value" switches made of
// them, for the unattended switches of both programs. Plain text logic.
#ifndef ZEMTAR_COMMON_COMMAND_WORDS_H_
#define ZEMTAR_COMMON_COMMAND_WORDS_H_

#include <stddef.h>

namespace zt {

// Takes the next word from |*cursor| into |word| (|capacity| bytes) and moves
// the cursor past it. Words are separated by blanks and tabs; a double quote
// starts or ends a quoted stretch in which blanks belong to the word, and the
// quotes themselves are dropped (so /DIR="C:\a b" gives /DIR=C:\a b).
// Returns false when no word is left. |*cut| becomes true when the word did
// not fit and was shortened; the cursor still moves past the whole word.
bool NextWord(const char** cursor, char* word, size_t capacity, bool* cut);

// Matches |word| against the switch |name| (given without the slash): the
// word must be "/" followed by the name, letters compared without regard to
// case, and then either its end (|*value| becomes null) or "=" (|*value|
// points at the text after it, possibly empty).
bool MatchSwitch(const char* word, const char* name, const char** value);

}  // namespace zt

#endif  // ZEMTAR_COMMON_COMMAND_WORDS_H_
