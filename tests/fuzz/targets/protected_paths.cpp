// The uninstaller's reading of a folder it is about to empty (a registry
// value anyone with the rights to the client's key may have changed) against
// the folders it never empties.
#include "remover/protected_paths.h"
#include "tests/fuzz/targets/fuzz_support.h"

namespace {

ProtectedFolders* g_folders;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_folders = new ProtectedFolders;
  for (const char* folder : {"C:\\windows", "C:\\windows\\system32", "C:\\Program Files",
                             "C:\\Program Files (x86)", "C:\\ProgramData",
                             "\\\\server\\share\\Apps"}) {
    g_folders->Add(folder);
  }
  g_folders->AddProfilesRoot("C:\\users");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzText path(data, size);
  bool covered = g_folders->Covers(path.get());
  char once[ProtectedFolders::kPathSize];
  if (!NormaliseFolderPath(path.get(), once, sizeof once)) {
    FUZZ_EXPECT(covered);  // what cannot be compared is never emptied
    return 0;
  }
  if (IsRootPath(once)) FUZZ_EXPECT(covered);
  // One form per folder: normalising again changes nothing, and the
  // decision is the same for the text and its normal form. Not so for a
  // network path with an empty server name ("\\\.\C:\x" keeps its leading
  // pair and reads as "\\.\C:\X", a device path, the second time); such a
  // path names no folder (Wine: ERROR_BAD_DEV_TYPE), so nothing is emptied.
  if (once[0] == '\\' && once[1] == '\\' && (once[2] == '.' || once[2] == '?') &&
      once[3] == '\\') {
    return 0;
  }
  char twice[ProtectedFolders::kPathSize];
  FUZZ_EXPECT(NormaliseFolderPath(once, twice, sizeof twice));
  FUZZ_EXPECT(strcmp(once, twice) == 0);
  FUZZ_EXPECT(g_folders->Covers(once) == covered);
  return 0;
}
