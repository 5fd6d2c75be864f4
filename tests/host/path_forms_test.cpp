// The forms of folder values and listed names that the uninstaller acts on.
#include <gtest/gtest.h>

#include "remover/path_forms.h"

namespace {

TEST(FolderForms, OnlyFullyQualifiedDrivePathsAndPlainSharesAreAccepted) {
  struct Case {
    const char* path;
    bool accepted;
  } const kCases[] = {
      {"C:\\Program Files\\Zemtar", true},
      {"d:\\Zemtar\\", true},
      {"C:\\Zemtar Data\\\xE4", true},
      {"\\\\fileserver\\apps\\Zemtar", true},
      {"\\\\10.0.0.5\\apps\\Zemtar\\data", true},
      // Relative texts depend on the current folder (the system folder when
      // started from the control panel).
      {"drivers", false},
      {"..\\Temp", false},
      {"Zemtar\\data", false},
      {"C:Zemtar", false},
      {"\\Zemtar", false},
      // Device and long-path forms.
      {"\\\\?\\C:\\Windows", false},
      {"\\\\.\\C:\\Zemtar", false},
      {"\\\\?\\UNC\\localhost\\C$\\Users", false},
      {"\\\\?\\Volume{0a1b2c3d-0000-0000-0000-100000000000}\\Users", false},
      {"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume2\\Users", false},
      {"\\\\.\\pipe\\x", false},
      // Administrative shares of any server.
      {"\\\\localhost\\C$\\Program Files", false},
      {"\\\\127.0.0.1\\c$\\Zemtar", false},
      {"\\\\localhost\\ADMIN$\\Temp", false},
      {"\\\\host\\ipc$\\x", false},
      // Roots, empty and odd parts.
      {"C:\\", false},
      {"\\\\server\\share", false},
      {"\\\\server\\share\\", false},
      {"\\\\server", false},
      {"C:\\Zemtar\\..\\Windows", false},
      {"C:\\.\\Windows", false},
      {"C:\\Zemtar\\\\data", false},
      {"C:/Zemtar", false},
      {"C:\\Zemtar/..", false},
      {"C:\\Zemtar:stream", false},
      {"C:\\Zem*", false},
      {"C:\\Zemtar?", false},
      {"", false},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.accepted, IsAcceptedFolderForm(c.path)) << c.path;
  EXPECT_FALSE(IsAcceptedFolderForm(nullptr));
}

TEST(ListedNames, NamesTheFileSystemCannotHoldAreRefused) {
  struct Case {
    const char* name;
    bool usable;
  } const kCases[] = {
      {"zemtar.exe", true},
      {".cache", true},
      {"...", true},
      {"R\xE9sum\xE9.txt", true},
      {"a b", true},
      // What best fit makes of fullwidth \ / . : and of unmappable characters.
      {"a\\..\\..\\..\\Users", false},
      {"x/y", false},
      {".", false},
      {"..", false},
      {"C:", false},
      {"??.txt", false},
      {"a*b", false},
      {"a\"b", false},
      {"a<b", false},
      {"a>b", false},
      {"a|b", false},
      {"tab\there", false},
      {"", false},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.usable, IsUsableListedName(c.name)) << c.name;
  EXPECT_FALSE(IsUsableListedName(nullptr));
}

}  // namespace
