// Escapes in setup.ini texts.
#ifndef ZEMTAR_SETUP_ESCAPES_H_
#define ZEMTAR_SETUP_ESCAPES_H_

// Resolves escapes in place, left to right, in one pass: backslash-n becomes a
// line feed, backslash-t a tab, a backslash before any other character becomes
// that character, and a trailing lone backslash is dropped.
void ResolveEscapes(char* text);

#endif  // ZEMTAR_SETUP_ESCAPES_H_
