// Walks a section block as the private-profile section reader fills it: one
// "key=value" line after another, each ended by a zero byte, the block ended
// by an empty line. Pure: no Windows header, so it builds for the host tests.
#ifndef ZEMTAR_INSTALL_SECTION_WALK_H_
#define ZEMTAR_INSTALL_SECTION_WALK_H_

#include <stddef.h>

struct SectionLine {
  const char* key;    // text before the first "="
  const char* value;  // text after it; the key itself when the value began with "*"
};

class SectionWalk {
 public:
  // |block| holds |size| bytes, of which the reader reported |filled|
  // characters (its result: every line with its terminator, the final empty
  // line not counted). A reader that ran out of room cuts its last line,
  // possibly in the middle of a name, and does not count that line's
  // terminator; a line not ended inside the counted characters is therefore
  // not walked, so a cut name is never used.
  SectionWalk(char* block, size_t size, size_t filled);

  // The next line, split at its first "=" (the "=" becomes a terminator).
  // False at the empty line that ends the block, at the end of the block, and
  // at a line without "=", which ends the walk: the lines after it are not
  // used.
  bool Next(SectionLine* line);

 private:
  char* position_;
  char* end_;  // one past the last byte that may belong to a walked line
};

#endif  // ZEMTAR_INSTALL_SECTION_WALK_H_
