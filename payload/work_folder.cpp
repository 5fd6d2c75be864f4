// The installer's working folder: a new folder of its own below the user's
// temporary folder, which holds the expanded library, the payload copy,
// about.bmp and setup.ini of one run.
//
// The user's temporary folder belongs to the user: any program of the user
// can put files, hard links or symbolic links there under the names the
// installer uses, and the files of earlier runs are still there. A folder
// that did not exist before has no such names; its access list lets only
// administrators and the system write in it (every user may read, so the
// client can read setup.ini when it is the private-server file); and while
// the installer holds it open, nobody can rename it away.
#include <windows.h>
#include <sddl.h>

#include "common/text.h"
#include "payload/held_file.h"
#include "setup/setup_app.h"

namespace {

// Protected (nothing inherited from the user's folder): full control for
// the system and administrators, read and list for users; inherited by the
// files made in it.
const char kWorkFolderAccess[] = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;GRGX;;;BU)";

constexpr unsigned kNameAttempts = 64;

// Creates |path| as a new folder with the access list above where the system
// has access lists; false when the name exists (in any form) or the folder
// cannot be made.
bool CreateNewFolder(const char* path) {
  using ConvertFn = decltype(&::ConvertStringSecurityDescriptorToSecurityDescriptorA);
  // Looked up at run time: the Windows 95 family has no access lists and no
  // such function (and Wine, reporting that family, refuses the list).
  HMODULE advapi = GetModuleHandleA("advapi32.dll");
  ConvertFn convert =
      advapi == nullptr
          ? nullptr
          : reinterpret_cast<ConvertFn>(reinterpret_cast<void*>(
                GetProcAddress(advapi, "ConvertStringSecurityDescriptorToSecurityDescriptorA")));
  if (convert == nullptr || Windows95Family()) return CreateDirectoryA(path, nullptr) != FALSE;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!convert(kWorkFolderAccess, SDDL_REVISION_1, &descriptor, nullptr)) return false;
  SECURITY_ATTRIBUTES attributes = {};
  attributes.nLength = sizeof attributes;
  attributes.lpSecurityDescriptor = descriptor;
  attributes.bInheritHandle = FALSE;
  BOOL made = CreateDirectoryA(path, &attributes);
  LocalFree(descriptor);
  return made != FALSE;
}

}  // namespace

bool SetupApp::MakeWorkFolder() {
  DWORD seed = GetTickCount() ^ (GetCurrentProcessId() << 12);
  for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
    unsigned number = (seed + attempt * 0x9E3779B1u) & 0xFFFFFu;
    if (!zt::FormatText(work_folder, "%s\\zmt%05X", temp_folder, number)) break;
    // An existing name of any kind is skipped, never entered.
    if (!CreateNewFolder(work_folder)) continue;
    // The Windows 95 family opens no folders as files, and has no other user
    // to guard against.
    if (Windows95Family()) return true;
    // Held without delete sharing: the folder cannot be renamed or replaced
    // while the run uses it. Whatever holds the name now must be a folder,
    // not a link to one.
    work_folder_lock = CreateFileA(work_folder, GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | NoFollowFlag(), nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    if (work_folder_lock != INVALID_HANDLE_VALUE &&
        GetFileInformationByHandle(work_folder_lock, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      return true;
    }
    if (work_folder_lock != INVALID_HANDLE_VALUE) CloseHandle(work_folder_lock);
    work_folder_lock = INVALID_HANDLE_VALUE;
    break;
  }
  work_folder[0] = '\0';
  return false;
}
