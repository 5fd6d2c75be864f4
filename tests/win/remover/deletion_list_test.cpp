// Two-pass deletion of folder trees and key trees, on real folders and keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "remover/deletion_list.h"
#include "tests/win/remover/remover_test_util.h"
#include "tests/win/support/test_support.h"

namespace {

using remover_test::KeyExists;
using remover_test::MakeFile;
using remover_test::MakeFolders;
using remover_test::MakeKey;
using remover_test::TreeOf;
using testing_support::FileExists;
using testing_support::FolderExists;
using testing_support::ScopedTempDir;

std::vector<std::string> Entries(const DeletionList& list) {
  std::vector<std::string> entries;
  for (int i = 0; i < list.count(); ++i) entries.push_back(list.entry(i));
  return entries;
}

std::vector<std::string> ListFolder(DeletionList* list, const std::string& folder) {
  list->Clear();
  EXPECT_TRUE(list->SetBaseFolder(folder.c_str()));
  list->ListFolderTree(nullptr, nullptr);
  std::vector<std::string> entries = Entries(*list);
  list->Clear();
  return entries;
}

// Every D entry stands after every entry below that folder.
void ExpectPostOrder(const std::vector<std::string>& entries) {
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i][0] != 'D') continue;
    std::string below = entries[i].substr(1) + "\\";
    for (size_t j = i + 1; j < entries.size(); ++j) {
      EXPECT_NE(0, entries[j].compare(1, below.size(), below))
          << entries[j] << " listed after its folder " << entries[i];
    }
  }
}

struct FolderCase {
  const char* name;
  std::vector<std::string> files;      // created with content
  std::vector<std::string> folders;    // created empty
  std::vector<std::string> read_only;  // files made read-only
  std::vector<std::string> left;       // TreeOf() after the deletion
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class FolderDeletion : public ::testing::TestWithParam<FolderCase> {};

TEST_P(FolderDeletion, LeavesExactlyWhatCannotOrMustNotGo) {
  const FolderCase& c = GetParam();
  ScopedTempDir dir;
  std::string base = dir.Join("inst");
  MakeFolders(base);
  for (const std::string& f : c.folders) MakeFolders(base + "\\" + f);
  for (const std::string& f : c.files) MakeFile(base + "\\" + f);
  for (const std::string& f : c.read_only) {
    MakeFile(base + "\\" + f);
    SetFileAttributesA((base + "\\" + f).c_str(), FILE_ATTRIBUTE_READONLY);
  }
  DeletionList list;
  ExpectPostOrder(ListFolder(&list, base));
  list.DeleteFolderContents(base.c_str());
  EXPECT_EQ(0, list.count());
  EXPECT_TRUE(FolderExists(base)) << "the base folder itself stays";
  EXPECT_EQ(c.left, TreeOf(base));
  for (const std::string& f : c.read_only) {
    SetFileAttributesA((base + "\\" + f).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Trees, FolderDeletion,
    ::testing::Values(
        FolderCase{"Empty", {}, {}, {}, {}},
        FolderCase{"Nested", {"a\\b\\c.txt", "top.dat", ".profile"}, {"e\\f"}, {}, {}},
        FolderCase{"DotFolderKeptWithParents",
                   {"x\\y\\.cache\\blob.bin", "x\\y\\gone.txt", "x\\gone.txt", "z\\gone.txt"},
                   {"w\\.git"},
                   {},
                   {"w\\", "w\\.git\\", "x\\", "x\\y\\", "x\\y\\.cache\\",
                    "x\\y\\.cache\\blob.bin"}},
        FolderCase{"ReadOnlyFileKeptWithParents",
                   {"r\\s\\other.txt", "r\\t.txt", "q\\u.txt"},
                   {},
                   {"r\\s\\locked.txt"},
                   {"r\\", "r\\s\\", "r\\s\\locked.txt"}}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST(FolderListing, ListsFileThenFoldersDeepestFirst) {
  ScopedTempDir dir;
  MakeFile(dir.Join("a\\b\\c.txt"));
  DeletionList list;
  EXPECT_EQ((std::vector<std::string>{"Fa\\b\\c.txt", "Da\\b", "Da"}),
            ListFolder(&list, dir.path()));
}

TEST(FolderListing, StopsAtTheCapAndKeepsTheRest) {
  ScopedTempDir dir;
  const int kFiles = DeletionList::kCap + 40;
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    snprintf(name, sizeof name, "many\\f%05d.txt", i);
    MakeFile(dir.Join(name));
  }
  DeletionList list;
  std::vector<std::string> entries = ListFolder(&list, dir.path());
  ASSERT_EQ(static_cast<size_t>(DeletionList::kCap), entries.size());
  for (const std::string& e : entries) {
    EXPECT_NE("Dmany", e) << "the folder holding the unlisted rest is not listed";
  }
  list.DeleteFolderContents(dir.path().c_str());
  std::vector<std::string> left = TreeOf(dir.path());
  EXPECT_EQ(41u, left.size()) << "40 files and the folder holding them";
  EXPECT_TRUE(FolderExists(dir.Join("many")));
  // Exactly the listed files went.
  std::set<std::string> listed;
  for (const std::string& e : entries) listed.insert(e.substr(1));
  for (const std::string& l : left) EXPECT_EQ(0u, listed.count(l)) << l;
}

TEST(FolderListing, PathsBeyondMaxPathStayWithoutOverflow) {
  ScopedTempDir dir;
  std::string base = dir.Join("deep");
  MakeFolders(base);
  MakeFile(base + "\\short.txt");
  // A chain of folders whose full paths pass 260 characters, made on the host.
  std::string chain;
  for (int i = 0; i < 6; ++i) chain += std::string(50, static_cast<char>('a' + i)) + "/";
  std::string unix_base = remover_test::UnixPath(base);
  ASSERT_FALSE(unix_base.empty());
  ASSERT_EQ(0, remover_test::RunHostShell("mkdir -p '" + unix_base + "/" + chain +
                                           "' && touch '" + unix_base + "/" + chain + "end.txt'"));
  DeletionList list;
  std::vector<std::string> entries = ListFolder(&list, base);
  for (const std::string& e : entries) EXPECT_LT(e.size(), static_cast<size_t>(MAX_PATH)) << e;
  list.DeleteFolderContents(base.c_str());
  EXPECT_FALSE(FileExists(base + "\\short.txt"));
  EXPECT_EQ(0, remover_test::RunHostShell("test -f '" + unix_base + "/" + chain + "end.txt'"))
      << "the file beyond the path limit stays";
  remover_test::RunHostShell("rm -rf '" + unix_base + "/aaaaaaaaaa'*");
}

TEST(FolderListing, LinkedFolderIsRemovedAsALinkNotFollowed) {
  ScopedTempDir dir;
  std::string target = dir.Join("precious");
  MakeFile(target + "\\doc1.txt", "one");
  MakeFile(target + "\\sub\\doc2.txt", "two");
  std::string base = dir.Join("inst");
  MakeFile(base + "\\zemtar.exe");
  ASSERT_TRUE(remover_test::MakeHostSymlink("../precious", base + "\\linked"));
  DWORD attributes = GetFileAttributesA((base + "\\linked").c_str());
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
  ASSERT_TRUE(attributes & FILE_ATTRIBUTE_REPARSE_POINT) << "Wine shows the link as a reparse point";

  DeletionList list;
  std::vector<std::string> entries = ListFolder(&list, base);
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ((std::vector<std::string>{"Dlinked", "Fzemtar.exe"}), entries);

  list.DeleteFolderContents(base.c_str());
  EXPECT_FALSE(FileExists(base + "\\zemtar.exe"));
  EXPECT_EQ((std::vector<std::string>{"doc1.txt", "sub\\", "sub\\doc2.txt"}), TreeOf(target));
  EXPECT_EQ("one", testing_support::ReadWholeFile(target + "\\doc1.txt"));
  // Wine's RemoveDirectoryA works on the link's target, which is not empty, so
  // the link stays here; Windows removes the link itself.
  remover_test::RunHostShell("rm -f '" + remover_test::UnixPath(base) + "/linked'");
}

// Names that the ANSI find functions return through the best-fit table. They
// are made with the wide functions, which Wine stores as UTF-8 names on the
// host, as a user's program (or a host tool) would make them.
struct HostNameCase {
  const char* name;
  std::wstring item;  // relative to the base folder; ends in "\\" for a folder
};

void PrintTo(const HostNameCase& c, std::ostream* out) { *out << c.name; }

class BestFitNames : public ::testing::TestWithParam<HostNameCase> {};

std::wstring Wide(const std::string& text) {
  wchar_t wide[MAX_PATH * 2];
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide, MAX_PATH * 2);
  return wide;
}

TEST_P(BestFitNames, ReachedByTheirShortNamesNeverOutsideTheTree) {
  const HostNameCase& c = GetParam();
  ScopedTempDir dir;
  // The folder the names try to reach, beside the one being emptied.
  std::string victim = dir.Join("victim");
  MakeFile(victim + "\\keep.txt", "keep");
  MakeFile(victim + "\\sub\\deep.txt", "deep");
  std::string base = dir.Join("inst");
  MakeFolders(base + "\\nest");
  MakeFile(base + "\\zemtar.exe");
  std::wstring item = Wide(base) + L"\\" + c.item;
  if (item.back() == L'\\') {
    item.pop_back();
    ASSERT_TRUE(CreateDirectoryW(item.c_str(), nullptr)) << GetLastError();
    item += L"\\inner.txt";
  }
  HANDLE file = CreateFileW(item.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file) << GetLastError();
  CloseHandle(file);

  DeletionList list;
  for (const std::string& e : ListFolder(&list, base)) {
    EXPECT_EQ(std::string::npos, e.find("..")) << e;
    EXPECT_EQ(std::string::npos, e.find('?')) << e;
  }
  list.DeleteFolderContents(base.c_str());
  EXPECT_EQ((std::vector<std::string>{"keep.txt", "sub\\", "sub\\deep.txt"}), TreeOf(victim));
  EXPECT_EQ("keep", testing_support::ReadWholeFile(victim + "\\keep.txt"));
  EXPECT_TRUE(TreeOf(base).empty()) << "the item went by its short name";
}

INSTANTIATE_TEST_SUITE_P(
    Names, BestFitNames,
    ::testing::Values(
        // Listed as "x\..\..\..\victim": three levels up from nest is dir.
        HostNameCase{"FolderClimbingOut", L"nest\\x\xFF3C..\xFF3C..\xFF3C..\xFF3Cvictim\\"},
        // Listed as "y\..\..\victim\keep.txt".
        HostNameCase{"FileClimbingOut", L"y\xFF3C..\xFF3C..\xFF3Cvictim\xFF3Ckeep.txt"},
        HostNameCase{"FullwidthSolidusAndColon", L"nest\\a\xFF0F..\xFF1A" L"b.txt"},
        // Listed as "..", which would otherwise be taken for the parent.
        HostNameCase{"FullwidthDots", L"nest\\\xFF0E\xFF0E\\"},
        // Characters without a mapping come back as "?", a wildcard.
        HostNameCase{"UnmappableFolder", L"\x65E5\x672C\\"},
        HostNameCase{"UnmappableFile", L"nest\\\x30C7\x30FC\x30BF.txt"}),
    [](const ::testing::TestParamInfo<HostNameCase>& info) {
      return std::string(info.param.name);
    });

// ---------------------------------------------------------------- keys -----

class KeyTree : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\K", 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key_, nullptr));
  }
  void TearDown() override {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  void Make(const std::string& path) { MakeKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\K\\" + path); }
  bool Has(const std::string& path) { return KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\K\\" + path); }
  std::vector<std::string> List() {
    list_.Clear();
    list_.ListKeyTree(key_, nullptr);
    std::vector<std::string> entries = Entries(list_);
    return entries;
  }

  testing_support::RegistrySandbox sandbox_;
  HKEY key_ = nullptr;
  DeletionList list_;
};

TEST_F(KeyTree, ListsDeepestFirstAndReplaysIt) {
  Make("P");
  Make("Q\\R");
  testing_support::WriteRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\K", "RootDir", "C:\\x");
  EXPECT_EQ((std::vector<std::string>{"-P", ">Q", "-R", "<Q", "-Q"}), List());
  list_.Clear();
  list_.DeleteKeySubtree(key_);
  EXPECT_EQ(0, list_.count());
  EXPECT_FALSE(Has("P"));
  EXPECT_FALSE(Has("Q"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\K"));
  EXPECT_EQ("C:\\x",
            testing_support::ReadRegValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\K", "RootDir").text());
}

TEST_F(KeyTree, DeepTreeGoesLevelByLevel) {
  Make("A\\B\\C\\D");
  Make("A\\B2");
  EXPECT_EQ((std::vector<std::string>{">A", ">B", ">C", "-D", "<C", "-C", "<B", "-B", "-B2", "<A",
                                      "-A"}),
            List());
  list_.DeleteKeySubtree(key_);
  EXPECT_FALSE(Has("A"));
}

TEST_F(KeyTree, ValuesOnlyOrNoKeyListNothing) {
  testing_support::WriteRegDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\K", "Version", 5968);
  EXPECT_TRUE(List().empty());
  list_.DeleteKeySubtree(key_);
  EXPECT_EQ(5968u,
            testing_support::ReadRegValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\K", "Version").dword());
  list_.DeleteKeySubtree(nullptr);
  EXPECT_EQ(0, list_.count());
}

TEST_F(KeyTree, SubkeyThatCannotBeReopenedHasItsStepsSkipped) {
  Make("P");
  Make("Q\\R");
  std::vector<std::string> listed = List();
  ASSERT_EQ((std::vector<std::string>{"-P", ">Q", "-R", "<Q", "-Q"}), listed);
  // Between listing and replay Q vanishes and an unrelated K\R appears: the
  // step "-R" listed for Q must not reach K.
  RegDeleteKeyA(key_, "Q\\R");
  RegDeleteKeyA(key_, "Q");
  Make("R");
  list_.set_position(0);
  while (list_.position() < list_.count()) list_.ReplayKeyList(key_);
  EXPECT_FALSE(Has("P"));
  EXPECT_TRUE(Has("R")) << "steps of a subkey that could not be entered were applied to its parent";
  list_.Clear();
}

TEST_F(KeyTree, FlatTreeStopsAtTheCap) {
  const int kKeys = DeletionList::kCap + 50;
  for (int i = 0; i < kKeys; ++i) {
    char name[16];
    snprintf(name, sizeof name, "k%05d", i);
    HKEY sub;
    RegCreateKeyExA(key_, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
    RegCloseKey(sub);
  }
  std::vector<std::string> entries = List();
  EXPECT_EQ(static_cast<size_t>(DeletionList::kCap - 2), entries.size());
  list_.DeleteKeySubtree(key_);
  DWORD left = 0;
  RegQueryInfoKeyA(key_, nullptr, nullptr, nullptr, &left, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr);
  EXPECT_EQ(52u, left);
}

TEST_F(KeyTree, ClosingEntriesBeyondTheCapStayBalancedAndInStorage) {
  // N holds many subkeys with one subkey each: the cap is reached two levels
  // down, and the closing entries go beyond it.
  HKEY n;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(key_, "N", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &n,
                                           nullptr));
  for (int i = 0; i < 700; ++i) {
    char name[32];
    snprintf(name, sizeof name, "s%04d\\t", i);
    HKEY sub;
    RegCreateKeyExA(n, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
    RegCloseKey(sub);
  }
  RegCloseKey(n);
  std::vector<std::string> entries = List();
  ASSERT_GT(entries.size(), static_cast<size_t>(DeletionList::kCap));
  ASSERT_LE(entries.size(), static_cast<size_t>(DeletionList::kStorage));
  std::vector<std::string> open;
  for (const std::string& e : entries) {
    if (e[0] == '>') open.push_back(e.substr(1));
    if (e[0] == '<') {
      ASSERT_FALSE(open.empty());
      EXPECT_EQ(open.back(), e.substr(1));
      open.pop_back();
    }
  }
  EXPECT_TRUE(open.empty());
  list_.DeleteKeySubtree(key_);
  // The listed subkeys went, N and the unlisted rest stay.
  EXPECT_TRUE(Has("N"));
  EXPECT_FALSE(Has("N\\s0000"));
  EXPECT_TRUE(Has("N\\s0699\\t"));
}

}  // namespace
