// The packer checks setup.ini against a model of the private-profile
// functions. Here the model meets the real GetPrivateProfileSectionA of Wine:
// every section of the sample setup.ini and a file of odd lines (blanks
// around "=", comments, a line without a key, a "#" line, no-break spaces
// and Ctrl-Z at the ends of a line),
// each read whole and into buffers that cut it, must give the same bytes and
// the same result.
#include <gtest/gtest.h>

#include <string>

#include "tests/win/support/test_support.h"
#include "tools/zmtpack/profile.h"

namespace {

using testing_support::ReadWholeFile;
using testing_support::ScopedTempDir;
using testing_support::WriteWholeFile;

// The host path the build gave, as Wine names it.
std::string WinePath(const std::string& host) {
  std::string path = "Z:" + host;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

void ExpectModelMatchesWine(const std::string& path) {
  std::string text = ReadWholeFile(path);
  ASSERT_FALSE(text.empty()) << path;
  zmtpack::Profile profile = zmtpack::ParseProfile(text);
  ASSERT_GT(profile.sections.size(), 1u);
  for (size_t i = 1; i < profile.sections.size(); ++i) {
    const zmtpack::ProfileSection& section = profile.sections[i];
    if (zmtpack::FindSection(profile, section.name) != &section) continue;  // never read
    size_t needed = zmtpack::SectionBytesNeeded(&section);
    for (size_t size : {size_t(4096), needed + 1, needed, needed - 1, needed / 2, size_t(3)}) {
      if (size < 3) continue;
      SCOPED_TRACE("[" + section.name + "] into " + std::to_string(size) + " bytes");
      zmtpack::SectionBuffer model = zmtpack::FillSectionBuffer(&section, size);
      std::string wine(size, '\x7f');
      DWORD result = GetPrivateProfileSectionA(section.name.c_str(), &wine[0],
                                               static_cast<DWORD>(size), path.c_str());
      EXPECT_EQ(model.reported, result);
      // Bytes after the list's final zero are not part of the result.
      size_t used = std::min(size, static_cast<size_t>(result) + 1);
      EXPECT_EQ(model.bytes.substr(0, used), wine.substr(0, used));
    }
  }
}

TEST(ProfileModel, SampleSetupIniReadsAsWineReadsIt) {
  ExpectModelMatchesWine(WinePath(ZT_SAMPLE_INI));
}

TEST(ProfileModel, OddLinesReadAsWineReadsThem) {
  ScopedTempDir dir;
  std::string path = dir.Join("odd.ini");
  ASSERT_TRUE(WriteWholeFile(path,
                             "[Sounds]\r\n"
                             "a.wav = b.wav\r\n"
                             "  c.wav\t=\td.wav  \r\n"
                             "; a comment\r\n"
                             "# not a comment\r\n"
                             "=keyless.wav\r\n"
                             "e.wav=*\r\n"
                             "bare line\r\n"
                             "\xA0" "f.wav=g.wav\xA0\r\n"
                             "\x1A" "i.wav=j.wav\x1A\r\n"
                             "[Apps]\r\n"
                             ";only=comment\r\n"
                             "h.ini=\r\n"
                             "[Skin.default]\r\n"
                             "x.bmp=y.bmp\r\n"));
  ExpectModelMatchesWine(path);
}

}  // namespace
