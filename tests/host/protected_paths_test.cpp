// Normalisation and matching of the folders the uninstaller never empties.
#include <gtest/gtest.h>

#include <string>

#include "remover/protected_paths.h"

namespace {

std::string Normalised(const char* path) {
  char out[260];
  EXPECT_TRUE(NormaliseFolderPath(path, out, sizeof out)) << path;
  return out;
}

TEST(ProtectedPaths, NormalisesSeparatorsPrefixesAndCase) {
  struct Case {
    const char* in;
    const char* out;
  } const kCases[] = {
      {"C:\\Windows", "C:\\WINDOWS"},
      {"c:/windows/", "C:\\WINDOWS"},
      {"C:\\Windows\\\\\\", "C:\\WINDOWS"},
      {"C:\\\\Program Files\\\\Zemtar", "C:\\PROGRAM FILES\\ZEMTAR"},
      {"\\\\?\\C:\\Windows", "C:\\WINDOWS"},
      {"\\\\.\\C:\\Windows\\", "C:\\WINDOWS"},
      {"\\\\?\\UNC\\server\\share\\dir", "\\\\SERVER\\SHARE\\DIR"},
      {"\\\\server\\\\share\\", "\\\\SERVER\\SHARE"},
      {"C:\\", "C:"},
      {"C:\\Dokumente\\\xE4\xF6\xFC\xFF", "C:\\DOKUMENTE\\\xC4\xD6\xDC\x9F"},
      {"C:\\x\xF7y", "C:\\X\xF7Y"},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.out, Normalised(c.in)) << c.in;
}

TEST(ProtectedPaths, TooLongTextIsRefusedNotCut) {
  std::string path = "C:\\" + std::string(300, 'a');
  char out[260];
  EXPECT_FALSE(NormaliseFolderPath(path.c_str(), out, sizeof out));
  ProtectedFolders folders;
  EXPECT_TRUE(folders.Covers(path.c_str())) << "what cannot be compared is not emptied";
}

TEST(ProtectedPaths, RootsOfDrivesAndShares) {
  for (const char* root : {"", "\\", "C:", "\\\\SERVER", "\\\\SERVER\\SHARE"}) {
    EXPECT_TRUE(IsRootPath(root)) << root;
  }
  for (const char* folder : {"C:\\A", "\\\\SERVER\\SHARE\\A", "\\A"}) {
    EXPECT_FALSE(IsRootPath(folder)) << folder;
  }
}

TEST(ProtectedPaths, CoversFoldersTheirHoldersAndProfiles) {
  ProtectedFolders folders;
  folders.Add("C:\\Windows");
  folders.Add("C:\\Users\\root\\AppData\\Roaming");
  folders.Add("C:\\Program Files\\");
  folders.Add("C:\\");  // a root is protected anyway, not stored
  folders.AddProfilesRoot("C:\\Users");
  EXPECT_EQ(4, folders.count());
  struct Case {
    const char* folder;
    bool covered;
  } const kCases[] = {
      {"C:\\", true},
      {"D:", true},
      {"\\\\server\\share", true},
      {"c:\\windows\\", true},
      {"C:\\WINDOWS", true},
      {"C:\\Windows\\Temp\\Zemtar", false},
      {"C:\\Windows2", false},
      {"C:\\Users\\root\\AppData", true},           // holds Roaming
      {"C:\\Users\\root\\AppData\\Roaming", true},
      {"C:\\Users\\root\\AppData\\Roaming\\Zemtar", false},
      {"C:\\Users", true},                          // the profiles root
      {"C:\\Users\\someone", true},                 // a profile
      {"C:\\Users\\someone\\Zemtar", true},         // directly inside a profile
      {"C:\\Users\\someone\\Downloads", true},
      {"C:\\Users\\someone\\AppData\\Zemtar", false},
      {"C:\\Program Files", true},
      {"C:\\Program Files\\Zemtar", false},
      {"C:\\Program Files Zemtar", false},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.covered, folders.Covers(c.folder)) << c.folder;
}

TEST(ProtectedPaths, TreesAndProfilesProtectWhatLiesInThem) {
  ProtectedFolders folders;
  folders.Add("C:\\Windows", ProtectedFolders::kTree);
  folders.Add("D:\\$Recycle.Bin", ProtectedFolders::kTree);
  folders.Add("E:\\Home\\ann", ProtectedFolders::kProfile);
  struct Case {
    const char* folder;
    bool covered;
  } const kCases[] = {
      {"C:\\Windows\\Temp\\Zemtar", true},
      {"c:\\windows\\system32\\drivers", true},
      {"C:\\Windows2\\Zemtar", false},
      {"D:\\$Recycle.Bin\\S-1-5-21\\$R0001", true},
      {"D:\\Zemtar", false},
      {"E:\\Home", true},                     // holds a profile
      {"E:\\Home\\ann", true},                // the profile
      {"E:\\Home\\ann\\OneDrive", true},      // directly inside it
      {"E:\\Home\\ann\\Apps\\Zemtar", false},
      {"E:\\Home\\bob", false},               // not listed as a profile
  };
  for (const Case& c : kCases) EXPECT_EQ(c.covered, folders.Covers(c.folder)) << c.folder;
}

}  // namespace
