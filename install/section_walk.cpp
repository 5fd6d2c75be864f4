#include "install/section_walk.h"

SectionWalk::SectionWalk(char* block, size_t size, size_t filled)
    : position_(block), end_(block) {
  if (block == nullptr || size == 0) return;
  end_ = block + (filled < size ? filled : size - 1);
}

bool SectionWalk::Next(SectionLine* line) {
  if (position_ >= end_ || *position_ == '\0') {
    position_ = end_;
    return false;
  }
  char* text = position_;
  char* stop = text;
  while (stop < end_ && *stop != '\0') ++stop;
  if (stop == end_) {
    // Not ended inside the counted characters: the line the reader cut when
    // it ran out of room. Its names may be cut, so it is not used.
    position_ = end_;
    return false;
  }
  char* equals = text;
  while (equals < stop && *equals != '=') ++equals;
  if (equals == stop) {
    position_ = end_;  // a line without "=" ends the walk
    return false;
  }
  *equals = '\0';
  line->key = text;
  line->value = equals[1] == '*' ? text : equals + 1;
  position_ = stop + 1;
  return true;
}
