// Lookups by name in the built library against minizip's own search, which
// walks the directory from the first member on every call
// (zlibc_reference.dll, built from the released sources): on archives with
// thousands of members, equal names, names differing only in case, overlong
// names and damaged central directories, both must give the same results and
// leave the same current member, step by step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payload/zip_library.h"
#include "setup/setup_app.h"
#include "tests/win/payload/payload_helpers.h"

namespace {

using payload_test::Fixture;
using testing_support::ReadWholeFile;
using testing_support::ScopedTempDir;

// The reading entry points of one library.
struct Reader {
  HMODULE module = nullptr;
  decltype(&::unzOpen) open = nullptr;
  decltype(&::unzClose) close = nullptr;
  decltype(&::unzLocateFile) locate = nullptr;
  decltype(&::unzGoToFirstFile) first = nullptr;
  decltype(&::unzGoToNextFile) next = nullptr;
  decltype(&::unzGetCurrentFileInfo) info = nullptr;
  decltype(&::unzOpenCurrentFile) open_member = nullptr;
  decltype(&::unzReadCurrentFile) read_member = nullptr;
  decltype(&::unzCloseCurrentFile) close_member = nullptr;

  explicit Reader(const std::string& path) {
    module = LoadLibraryA(path.c_str());
    if (module == nullptr) return;
    Bind(&open, "unzOpen");
    Bind(&close, "unzClose");
    Bind(&locate, "unzLocateFile");
    Bind(&first, "unzGoToFirstFile");
    Bind(&next, "unzGoToNextFile");
    Bind(&info, "unzGetCurrentFileInfo");
    Bind(&open_member, "unzOpenCurrentFile");
    Bind(&read_member, "unzReadCurrentFile");
    Bind(&close_member, "unzCloseCurrentFile");
  }
  ~Reader() {
    if (module != nullptr) FreeLibrary(module);
  }
  template <typename F>
  void Bind(F* function, const char* name) {
    *function = reinterpret_cast<F>(GetProcAddress(module, name));
    EXPECT_NE(nullptr, *function) << name;
  }

  // The current member as the library reports it: result and stored name.
  std::string Current(unzFile file) const {
    unz_file_info file_info;
    char name[400] = {};
    int result = info(file, &file_info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
    return std::to_string(result) + ":" + name;
  }
  // The current member's data, after its open result.
  std::string Data(unzFile file) const {
    int opened = open_member(file);
    std::string data;
    if (opened == UNZ_OK) {
      char buffer[64];
      int got = read_member(file, buffer, sizeof buffer);
      if (got > 0) data.assign(buffer, got);
      close_member(file);
    }
    return std::to_string(opened) + ":" + data;
  }
};

// One step of a session: L locates (with a case sensitivity), F and N go to
// the first and next member, R reads the current member.
struct Op {
  char kind;
  std::string name;
  int sensitivity;
};

// What a session shows, one line per step; "open failed" when the archive
// does not open.
std::string Session(const Reader& reader, const std::string& archive, const std::vector<Op>& ops) {
  unzFile file = reader.open(Fixture(archive).c_str());
  if (file == nullptr) return "open failed";
  std::string trace;
  for (const Op& op : ops) {
    int result = 0;
    switch (op.kind) {
      case 'L': result = reader.locate(file, op.name.c_str(), op.sensitivity); break;
      case 'F': result = reader.first(file); break;
      case 'N': result = reader.next(file); break;
      case 'R': trace += "R " + reader.Data(file) + "\n"; continue;
    }
    std::string shown = op.name.size() > 12 ? op.name.substr(0, 3) + "..(" +
                                                  std::to_string(op.name.size()) + ")"
                                            : op.name;
    trace += std::string(1, op.kind) + " " + shown + "/" + std::to_string(op.sensitivity) +
             " -> " + std::to_string(result) + " current " + reader.Current(file) + "\n";
  }
  EXPECT_EQ(UNZ_OK, reader.close(file));
  return trace;
}

class LocateTest : public ::testing::Test {
 protected:
  LocateTest() : built_(Fixture("zlibc.dll")), walking_(Fixture("zlibc_reference.dll")) {}
  // Runs |ops| with both libraries; they must agree. Returns the trace.
  std::string Both(const std::string& archive, const std::vector<Op>& ops) {
    std::string walked = Session(walking_, archive, ops);
    std::string indexed = Session(built_, archive, ops);
    EXPECT_EQ(walked, indexed) << archive;
    return indexed;
  }
  Reader built_;
  Reader walking_;
};

TEST_F(LocateTest, ThousandsOfMembersEqualNamesAndCaseLikeTheWalk) {
  std::vector<Op> ops = {
      {'L', "dup.txt", 2},   {'R', "", 0},  {'L', "DUP.TXT", 1},  {'R', "", 0},
      {'L', "dup.txt", 1},   {'R', "", 0},  {'L', "Dup.Txt", 1},  {'L', "Dup.Txt", 0},
      {'L', "CASE.TXT", 2},  {'R', "", 0},  {'L', "case.txt", 1}, {'R', "", 0},
      {'L', "f2998.TXT", 2}, {'N', "", 0},  {'R', "", 0},         {'N', "", 0},
      {'L', "f0000.txt", 2}, {'L', "F2500.txt", 2}, {'L', "nothere.txt", 2},
      {'L', std::string(255, 'l'), 2}, {'L', std::string(255, 'L'), 1},
      {'L', std::string(255, 'm'), 2}, {'L', std::string(255, 'N'), 2},
      {'L', std::string(256, 'M'), 2}, {'L', "", 2}, {'F', "", 0}, {'L', "f1499.txt", 2},
      {'R', "", 0},
  };
  std::string trace = Both("lookup_many.zip", ops);
  // The first of equal names, in the case asked for or in any case.
  EXPECT_NE(std::string::npos, trace.find("L dup.txt/2 -> 0 current 0:dup.txt\nR 0:member 1000\n"))
      << trace;
  EXPECT_NE(std::string::npos, trace.find("L DUP.TXT/1 -> 0 current 0:DUP.TXT\nR 0:member 2000\n"));
  EXPECT_NE(std::string::npos, trace.find("L CASE.TXT/2 -> 0 current 0:Case.txt\nR 0:member 1500"));
  EXPECT_NE(std::string::npos, trace.find("L case.txt/1 -> 0 current 0:case.txt\nR 0:member 1501"));
  // Not found: the current member stays where it was.
  EXPECT_NE(std::string::npos, trace.find("L nothere.txt/2 -> -100 current 0:f2500.txt"))
      << trace;
}

TEST_F(LocateTest, DamagedDirectoriesLikeTheWalk) {
  std::vector<Op> ops = {
      {'L', "m03.txt", 2}, {'R', "", 0}, {'L', "M20.TXT", 2}, {'R', "", 0},
      {'L', "m03.txt", 2}, {'N', "", 0}, {'F', "", 0},        {'L', "m07.txt", 2},
      {'L', "m29.txt", 2}, {'L', "m26.txt", 2}, {'L', "m24.txt", 2}, {'N', "", 0},
      {'L', "m05.txt", 2}, {'L', "m06.txt", 2}, {'L', "m04.txt", 2}, {'R', "", 0},
  };
  for (const char* archive : {"lookup_bad_middle.zip", "lookup_bad_first.zip",
                              "lookup_bad_name.zip", "lookup_count_high.zip",
                              "lookup_count_low.zip"}) {
    Both(archive, ops);
  }
  // Past a damaged entry the search gives up with the error it met, and
  // from then on every search fails until the first member is gone to again.
  std::string trace = Both("lookup_bad_middle.zip", ops);
  EXPECT_NE(std::string::npos, trace.find("L M20.TXT/2 -> -103 current 0:m03.txt\n")) << trace;
  EXPECT_NE(std::string::npos, trace.find("L m03.txt/2 -> -100 current 0:m03.txt\n")) << trace;
  EXPECT_NE(std::string::npos, trace.find("F /0 -> 0 current 0:m00.txt\nL m07.txt/2 -> 0"))
      << trace;
  // Members the end record does not count are not found.
  trace = Both("lookup_count_low.zip", ops);
  EXPECT_NE(std::string::npos, trace.find("L m26.txt/2 -> -100")) << trace;
  EXPECT_NE(std::string::npos, trace.find("L m24.txt/2 -> 0 current 0:m24.txt")) << trace;
}

TEST_F(LocateTest, EveryMemberOfThousandsIsFound) {
  // Last to first, so that no search could profit from the one before.
  unzFile file = built_.open(Fixture("lookup_many.zip").c_str());
  ASSERT_NE(nullptr, file);
  std::vector<std::string> names;
  for (int result = built_.first(file); result == UNZ_OK; result = built_.next(file)) {
    std::string current = built_.Current(file);
    names.push_back(current.substr(current.find(':') + 1));
  }
  ASSERT_EQ(3000u, names.size());
  int found = 0;
  for (int n = 2999; n >= 0; --n) {
    if (names[n].size() >= 256) {
      EXPECT_EQ(UNZ_PARAMERROR, built_.locate(file, names[n].c_str(), 2));
      continue;
    }
    ASSERT_EQ(UNZ_OK, built_.locate(file, names[n].c_str(), 1)) << n;
    std::string data = built_.Data(file);
    // Equal names give the first of them.
    int expected = names[n] == "dup.txt" ? 1000 : n;
    ASSERT_EQ("0:member " + std::to_string(expected) + "\n", data) << n;
    ++found;
  }
  EXPECT_EQ(2998, found);
  EXPECT_EQ(UNZ_OK, built_.close(file));
}

TEST(LocateExtract, InstallerExtractsTheFirstOfEqualNamesInAnyCase) {
  ScopedTempDir out;
  SetupApp app(GetModuleHandleA(nullptr), "");
  std::string library = Fixture("zlibc.dll");
  app.zip_library = new ZipLibrary(library.c_str());
  ASSERT_TRUE(app.zip_library->Acquire());
  app.payload = app.zip_library->OpenArchive(Fixture("lookup_many.zip").c_str(), 8192);
  ASSERT_NE(nullptr, app.payload);
  EXPECT_EQ(3000, app.payload->member_count);
  struct Case {
    const char* member;
    const char* data;
  } cases[] = {{"Dup.TXT", "member 1000\n"}, {"case.TXT", "member 1500\n"},
               {"F2999.TXT", nullptr}, {"f0042.txt", "member 42\n"}, {"f2998.txt", "member 2998\n"}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.data != nullptr, app.ExtractMember(nullptr, c.member, out.path().c_str(), "out.txt",
                                                   nullptr))
        << c.member;
    if (c.data != nullptr) {
      EXPECT_EQ(c.data, ReadWholeFile(out.Join("out.txt"))) << c.member;
    }
  }
}

}  // namespace
