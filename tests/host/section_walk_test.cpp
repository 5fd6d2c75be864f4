// Host tests of the walk over a section block as the profile reader fills it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "install/section_walk.h"

namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// Walks |block| (as the section reader leaves it) and collects the lines.
Lines Walk(std::string block, size_t size, size_t filled) {
  block.resize(size, '\0');
  SectionWalk walk(&block[0], size, filled);
  Lines lines;
  SectionLine line;
  while (walk.Next(&line)) lines.emplace_back(line.key, line.value);
  return lines;
}

// A whole block: lines, each ended by a zero, then the empty line.
std::string Block(const std::vector<std::string>& lines) {
  std::string block;
  for (const std::string& l : lines) block += l + '\0';
  return block;
}

TEST(SectionWalk, SplitsAtFirstEqualsAndStarMeansKey) {
  std::string block = Block({"notice.wav=*", "a.wav=b.wav", "x=y=z", "k=*ignored", "e="});
  Lines lines = Walk(block, 1024, block.size());
  Lines expected = {{"notice.wav", "notice.wav"}, {"a.wav", "b.wav"}, {"x", "y=z"},
                    {"k", "k"}, {"e", ""}};
  EXPECT_EQ(expected, lines);
}

TEST(SectionWalk, EmptyBlockAndLineWithoutEqualsEndTheWalk) {
  EXPECT_TRUE(Walk("", 1024, 0).empty());
  std::string block = Block({"a=1", "no separator", "b=2"});
  Lines expected = {{"a", "1"}};
  EXPECT_EQ(expected, Walk(block, 1024, block.size()));
}

TEST(SectionWalk, CutBlockDropsTheLineThatReachesTheCut) {
  // What the reader leaves in 50 bytes for a longer section: two whole lines,
  // the third cut after its "=", result 48 (size - 2).
  std::string block = Block({"key00=value_value_00", "key01=value_value_01", "key02="});
  Lines expected = {{"key00", "value_value_00"}, {"key01", "value_value_01"}};
  EXPECT_EQ(expected, Walk(block, 50, 48));
  // Cut inside a value: the cut name is never handed out.
  block = Block({"a.wav=a.wav", "readme.txt=app_rea"});
  Lines first = {{"a.wav", "a.wav"}};
  EXPECT_EQ(first, Walk(block, block.size() + 1, block.size() - 1));
}

TEST(SectionWalk, NeverReadsPastTheBlock) {
  // A line not ended inside the block is not used.
  std::string block = "a=1";
  block += '\0';
  block += "b=22222";
  Lines expected = {{"a", "1"}};
  EXPECT_EQ(expected, Walk(block, block.size(), 100));
}

}  // namespace
