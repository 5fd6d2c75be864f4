#include "install/section_walk.h"

SectionWalk::SectionWalk(char* block, size_t size, size_t filled)
    : position_(block), end_(block) {
  if (block == nullptr || size == 0) return;
  size_t limit = filled < size ? filled : size - 1;
  if (size >= 2 && filled >= size - 2) {
    // The reader ran out of room: drop the line that reaches the cut. Lines
    // that ended before it are complete.
    size_t start = 0;
    for (size_t i = 0; i < limit; ++i) {
      if (block[i] == '\0') start = i + 1;
    }
    limit = start;
  }
  end_ = block + limit;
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
    position_ = end_;  // a line not ended inside the block is not used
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
