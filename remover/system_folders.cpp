#include "remover/system_folders.h"

#include <shlobj.h>

#include "common/text.h"
#include "remover/protected_paths.h"

namespace {

const char* const kProfileListValues[] = {"Public", "Default", "AllUsersProfile"};
const char* const kRecycleBinNames[] = {"$Recycle.Bin", "RECYCLER", "RECYCLED"};

// Shell folders whose contents belong to the user or to Windows.
const int kSpecialFolders[] = {
    CSIDL_DESKTOP,             CSIDL_DESKTOPDIRECTORY,   CSIDL_COMMON_DESKTOPDIRECTORY,
    CSIDL_PERSONAL,            CSIDL_COMMON_DOCUMENTS,   CSIDL_PROGRAMS,
    CSIDL_COMMON_PROGRAMS,     CSIDL_STARTMENU,          CSIDL_COMMON_STARTMENU,
    CSIDL_STARTUP,             CSIDL_COMMON_STARTUP,     CSIDL_APPDATA,
    CSIDL_COMMON_APPDATA,      CSIDL_LOCAL_APPDATA,      CSIDL_PROFILE,
    CSIDL_WINDOWS,             CSIDL_SYSTEM,             CSIDL_SYSTEMX86,
    CSIDL_PROGRAM_FILES,       CSIDL_PROGRAM_FILESX86,   CSIDL_PROGRAM_FILES_COMMON,
    CSIDL_PROGRAM_FILES_COMMONX86, CSIDL_FAVORITES,      CSIDL_COMMON_FAVORITES,
    CSIDL_MYMUSIC,             CSIDL_MYPICTURES,         CSIDL_MYVIDEO,
    CSIDL_COMMON_MUSIC,        CSIDL_COMMON_PICTURES,    CSIDL_COMMON_VIDEO,
    CSIDL_TEMPLATES,           CSIDL_COMMON_TEMPLATES,   CSIDL_SENDTO,
    CSIDL_RECENT,              CSIDL_NETHOOD,            CSIDL_PRINTHOOD,
    CSIDL_FONTS,               CSIDL_COOKIES,            CSIDL_HISTORY,
    CSIDL_INTERNET_CACHE,      CSIDL_ADMINTOOLS,         CSIDL_COMMON_ADMINTOOLS,
    CSIDL_RESOURCES,
};

// Environment variables that name system areas.
const char* const kEnvironmentFolders[] = {
    "%SystemRoot%",        "%windir%",           "%ProgramFiles%",
    "%ProgramFiles(x86)%", "%ProgramW6432%",     "%CommonProgramFiles%",
    "%CommonProgramFiles(x86)%", "%CommonProgramW6432%", "%USERPROFILE%",
    "%ALLUSERSPROFILE%",   "%PUBLIC%",           "%ProgramData%",
    "%APPDATA%",           "%LOCALAPPDATA%",     "%HOMEDRIVE%%HOMEPATH%",
};

// Values of the machine Windows key that name Program Files folders.
const char* const kWindowsKeyFolders[] = {
    "ProgramFilesDir", "ProgramFilesDir (x86)", "ProgramW6432Dir",
    "CommonFilesDir",  "CommonFilesDir (x86)",  "CommonW6432Dir",
};

typedef DWORD(WINAPI* GetLongPathNameFn)(LPCSTR, LPSTR, DWORD);
typedef UINT(WINAPI* GetSystemWow64DirectoryFn)(LPSTR, UINT);
typedef BOOL(WINAPI* GetProfilesDirectoryFn)(LPSTR, LPDWORD);

}  // namespace

bool FullLongPath(const char* path, char* out) {
  char full[MAX_PATH];
  DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full) return false;
  // Not on the first Windows 95 release; the full path then stands as it is.
  static GetLongPathNameFn get_long = reinterpret_cast<GetLongPathNameFn>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetLongPathNameA"));
  if (get_long != nullptr) {
    n = get_long(full, out, MAX_PATH);
    if (n != 0 && n < MAX_PATH) return true;
  }
  return zt::CopyText(out, MAX_PATH, full);
}

namespace {

void AddFolder(ProtectedFolders* folders, const char* path,
               ProtectedFolders::Kind kind = ProtectedFolders::kFolder) {
  char full[MAX_PATH];
  if (path[0] != '\0' && FullLongPath(path, full)) folders->Add(full, kind);
}

// A path value of |key| into |path| (MAX_PATH bytes); an expandable one is
// expanded. False when missing, of another type or too long.
bool ReadPathValue(HKEY key, const char* name, char* path) {
  char text[MAX_PATH];
  DWORD type = 0;
  DWORD size = sizeof text - 1;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
          ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return false;
  }
  text[size] = '\0';
  if (type == REG_SZ) return zt::CopyText(path, MAX_PATH, text);
  DWORD n = ExpandEnvironmentStringsA(text, path, MAX_PATH);
  return n != 0 && n <= MAX_PATH;
}

// Every profile the machine lists, and its Public and Default profiles.
void AddListedProfiles(ProtectedFolders* folders) {
  HKEY list = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList", 0, KEY_READ,
                    &list) != ERROR_SUCCESS) {
    return;
  }
  char path[MAX_PATH];
  for (const char* name : kProfileListValues) {
    if (ReadPathValue(list, name, path)) AddFolder(folders, path, ProtectedFolders::kProfile);
  }
  char sid[MAX_PATH];
  for (DWORD index = 0;; ++index) {
    DWORD length = sizeof sid;
    if (RegEnumKeyExA(list, index, sid, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    HKEY profile = nullptr;
    if (RegOpenKeyExA(list, sid, 0, KEY_READ, &profile) != ERROR_SUCCESS) continue;
    if (ReadPathValue(profile, "ProfileImagePath", path)) {
      AddFolder(folders, path, ProtectedFolders::kProfile);
    }
    RegCloseKey(profile);
  }
  RegCloseKey(list);
}

// The recycle bin folders of every drive (each Windows family has its own
// name for them).
void AddRecycleBins(ProtectedFolders* folders) {
  DWORD drives = GetLogicalDrives();
  for (int letter = 0; letter < 26; ++letter) {
    if (!(drives & (1u << letter))) continue;
    for (const char* name : kRecycleBinNames) {
      char path[16];
      if (zt::FormatText(path, "%c:\\%s", 'A' + letter, name)) {
        folders->Add(path, ProtectedFolders::kTree);
      }
    }
  }
}

bool SpecialFolderPath(HWND owner, int csidl, char* path) {
  path[0] = '\0';
  LPITEMIDLIST items = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(owner, csidl, &items)) || items == nullptr) return false;
  BOOL ok = SHGetPathFromIDListA(items, path);
  IMalloc* allocator = nullptr;
  if (SUCCEEDED(SHGetMalloc(&allocator)) && allocator != nullptr) {
    allocator->Free(items);
    allocator->Release();
  }
  if (!ok) path[0] = '\0';
  return ok && path[0] != '\0';
}

// The folder that holds the user profiles, or an empty text.
void FindProfilesRoot(HWND owner, char* root) {
  root[0] = '\0';
  HMODULE userenv = LoadLibraryA("userenv.dll");
  if (userenv != nullptr) {
    GetProfilesDirectoryFn get_profiles = reinterpret_cast<GetProfilesDirectoryFn>(
        GetProcAddress(userenv, "GetProfilesDirectoryA"));
    DWORD size = MAX_PATH;
    if (get_profiles == nullptr || !get_profiles(root, &size)) root[0] = '\0';
    FreeLibrary(userenv);
  }
  if (root[0] != '\0') return;
  // Otherwise the folder above the user's own profile, unless that is a
  // drive root or the Windows folder (systems without profiles).
  char profile[MAX_PATH];
  if (!SpecialFolderPath(owner, CSIDL_PROFILE, profile)) {
    DWORD n = ExpandEnvironmentStringsA("%USERPROFILE%", profile, sizeof profile);
    if (n == 0 || n > sizeof profile || profile[0] == '%') return;
  }
  char full[MAX_PATH];
  if (!FullLongPath(profile, full)) return;
  char* slash = nullptr;
  for (char* p = full; *p != '\0'; ++p) {
    if (*p == '\\') slash = p;
  }
  if (slash == nullptr) return;
  *slash = '\0';
  char parent[ProtectedFolders::kPathSize];
  char windows[MAX_PATH];
  char windows_norm[ProtectedFolders::kPathSize];
  if (!NormaliseFolderPath(full, parent, sizeof parent) || IsRootPath(parent)) return;
  UINT n = GetWindowsDirectoryA(windows, sizeof windows);
  if (n != 0 && n < sizeof windows && NormaliseFolderPath(windows, windows_norm, sizeof windows_norm) &&
      zt::CompareNoCase(parent, windows_norm) == 0) {
    return;
  }
  zt::CopyText(root, MAX_PATH, full);
}

}  // namespace

void CollectSystemFolders(HWND owner, HKEY windows_key, ProtectedFolders* folders) {
  char path[MAX_PATH];
  UINT n = GetWindowsDirectoryA(path, sizeof path);
  if (n != 0 && n < sizeof path) {
    // Nothing in the Windows tree belongs to an installation.
    AddFolder(folders, path, ProtectedFolders::kTree);
    // The 64-bit system folder as a 32-bit program on 64-bit Windows sees it.
    if (zt::AppendText(path, "\\Sysnative")) AddFolder(folders, path, ProtectedFolders::kTree);
  }
  n = GetSystemDirectoryA(path, sizeof path);
  if (n != 0 && n < sizeof path) AddFolder(folders, path, ProtectedFolders::kTree);
  GetSystemWow64DirectoryFn get_wow64 = reinterpret_cast<GetSystemWow64DirectoryFn>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetSystemWow64DirectoryA"));
  if (get_wow64 != nullptr) {
    n = get_wow64(path, sizeof path);
    if (n != 0 && n < sizeof path) AddFolder(folders, path, ProtectedFolders::kTree);
  }
  for (int csidl : kSpecialFolders) {
    if (SpecialFolderPath(owner, csidl, path)) AddFolder(folders, path);
  }
  if (SpecialFolderPath(owner, CSIDL_PROFILE, path)) {
    AddFolder(folders, path, ProtectedFolders::kProfile);
  }
  for (const char* variable : kEnvironmentFolders) {
    DWORD size = ExpandEnvironmentStringsA(variable, path, sizeof path);
    // An unknown variable stays as written, with its percent signs.
    if (size != 0 && size <= sizeof path && zt::FindNoCase(path, "%") == nullptr) {
      AddFolder(folders, path);
    }
  }
  if (windows_key != nullptr) {
    for (const char* name : kWindowsKeyFolders) {
      if (ReadPathValue(windows_key, name, path)) AddFolder(folders, path);
    }
  }
  AddListedProfiles(folders);
  AddRecycleBins(folders);
  char root[MAX_PATH];
  FindProfilesRoot(owner, root);
  if (root[0] != '\0' && FullLongPath(root, path)) folders->AddProfilesRoot(path);
}

bool IsSystemFolder(HWND owner, HKEY windows_key, const char* folder) {
  char target[MAX_PATH];
  if (!FullLongPath(folder, target)) return true;
  ProtectedFolders* folders = new ProtectedFolders;
  CollectSystemFolders(owner, windows_key, folders);
  bool covered = folders->Covers(target);
  delete folders;
  return covered;
}
