// The installer's walk of a listing section, in blocks of the installer's
// sizes (1024 bytes for a listing, 512 for [Skins] and a skin's section).
//
// Twice per input: the input's bytes as a raw block with any reported fill
// (what the walk may meet whatever the profile reader does), and the input
// as setup.ini text filled in the way the packer models the profile reader,
// where the installer's walk and the packer's account of it must agree line
// for line (the packer's listing checks rest on that account).
#include <vector>

#include "common/text.h"
#include "install/dest_name.h"
#include "install/section_walk.h"
#include "tests/fuzz/targets/fuzz_support.h"
#include "tools/zmtpack/profile.h"

namespace {

const size_t kBlockSizes[] = {1024, 512};

struct Line {
  std::string key, value;
};

// Walks |block| (|size| bytes, the reader's result |filled|) as the
// installer does, with the names it builds from each line.
std::vector<Line> Walk(char* block, size_t size, size_t filled) {
  std::vector<Line> lines;
  SectionWalk walk(block, size, filled);
  SectionLine line;
  while (walk.Next(&line)) {
    FUZZ_EXPECT(line.key >= block && line.key < block + size);
    FUZZ_EXPECT(line.value >= block && line.value < block + size);
    FUZZ_EXPECT(memchr(line.key, 0, block + size - line.key) != nullptr);
    FUZZ_EXPECT(memchr(line.value, 0, block + size - line.value) != nullptr);
    IsPlainName(line.key);
    IsPlainName(line.value);
    char name[128];
    zt::FormatText(name, "bicho_%s.bmp", line.key);
    zt::FormatText(name, "Skin.%s", line.key);
    char member[64];
    zt::FormatText(member, "%s_%s", line.value, "setup.txt");
    lines.push_back({line.key, line.value});
  }
  return lines;
}

void RawBlock(const uint8_t* data, size_t size) {
  if (size < 2) return;
  size_t filled = static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8;
  data += 2;
  size -= 2;
  for (size_t block_size : kBlockSizes) {
    // The block is reused between listings, so bytes past what the reader
    // wrote are left over from before: never zero here.
    char* block = static_cast<char*>(malloc(block_size));
    memset(block, 'x', block_size);
    memcpy(block, data, size < block_size ? size : block_size);
    Walk(block, block_size, filled % (block_size + 8));
    free(block);
  }
}

void ProfileText(const uint8_t* data, size_t size) {
  zmtpack::Profile profile =
      zmtpack::ParseProfile(std::string(reinterpret_cast<const char*>(data), size));
  for (size_t i = 1; i < profile.sections.size(); ++i) {
    const zmtpack::ProfileSection* section = &profile.sections[i];
    for (size_t block_size : kBlockSizes) {
      zmtpack::SectionBuffer filled = zmtpack::FillSectionBuffer(section, block_size);
      FUZZ_EXPECT(filled.bytes.size() == block_size);
      FUZZ_EXPECT(filled.reported <= block_size - 2);
      char* block = static_cast<char*>(malloc(block_size));
      memcpy(block, filled.bytes.data(), block_size);
      std::vector<Line> walked = Walk(block, block_size, filled.reported);
      free(block);
      zmtpack::Walk model = zmtpack::WalkSection(section, block_size);
      FUZZ_EXPECT(walked.size() == model.lines.size());
      for (size_t n = 0; n < walked.size(); ++n) {
        FUZZ_EXPECT(walked[n].key == model.lines[n].key);
        FUZZ_EXPECT(walked[n].value == model.lines[n].value);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RawBlock(data, size);
  ProfileText(data, size);
  return 0;
}
