// The six file groups of an installation: each makes its folder below the
// installation folder and extracts its members from the payload, from a fixed
// table or from a listing section of setup.ini.
//
// Names that a listing gives for files and folders are joined to a group
// folder only when they name one entry directly inside it (IsPlainName) and
// the joined path fits in 259 characters; names built from keys must fit
// their buffers whole. A line that fails either rule is refused with the
// group's usual message ("ExpandFail" for a member, "DirCreateFail" for a
// folder) and fails the group; nothing is written for it.
#include "common/run_log.h"
#include "common/text.h"
#include "install/dest_name.h"
#include "install/section_walk.h"
#include "setup/setup_app.h"

namespace {

const MemberRow kSupportFiles[] = {
    {"zmttpl.dll", 1}, {"zmtpost.exe", 1}, {"zmthook.dll", 0}, {nullptr, 0}};
const MemberRow kCommonLanguageFiles[] = {
    {"country.txt", 1}, {"language.txt", 1}, {nullptr, 0}};
// Each is taken from the member "<language code>_<file>".
const char* const kPerLanguageFiles[] = {"setup.txt", "table.txt"};
// Two members per [Bichos] key, into the skins folder under their own names.
const char* const kAnimationFormats[] = {"bicho_%s.bmp", "bicho_%s.seq"};

// Listing buffer. [Skins] is walked in the first half while the current skin's
// section is read into the second half.
constexpr DWORD kListingSize = 1024;
constexpr DWORD kSkinListingSize = 512;
char g_listing[kListingSize];

// Names built from keys: member and section names, language member names.
constexpr size_t kBuiltNameSize = 128;
constexpr size_t kLanguageMemberSize = 64;

// A member line that is refused: reported like a failed extraction.
bool RefuseMember(HWND owner, const char* name, const char* folder) {
  if (owner != nullptr && g_app->report_extract_failures) {
    char message[1100];
    g_app->FormatKeyText(message, "ExpandFail", name, folder);
    g_app->AskUser(owner, message, MB_ICONERROR);
  }
  return false;
}

// A folder line that is refused: reported like a folder that cannot be made.
bool RefuseFolder(HWND owner, const char* folder, const char* name) {
  char path[520];
  zt::FormatText(path, "%s\\%s", folder, name);
  char message[1100];
  g_app->FormatKeyText(message, "DirCreateFail", path);
  g_app->AskUser(owner, message, MB_ICONERROR);
  return false;
}

// Makes the folder |name| inside |base| (no question) and leaves its path in
// |out|. A path too long for 259 characters is refused by EnsureFolder.
bool MakeFolder(HWND owner, char (&out)[520], const char* base, const char* name) {
  if (!IsPlainName(name)) return RefuseFolder(owner, base, name);
  zt::FormatText(out, "%s\\%s", base, name);
  return g_app->EnsureFolder(owner, out, false);
}

// Extracts |member| into |folder| under the listed file name |name|.
bool ExtractNamed(HWND owner, const char* member, const char* folder, const char* name) {
  char path[kPathSize];
  if (!IsPlainName(name) || !zt::FormatText(path, "%s\\%s", folder, name)) {
    return RefuseMember(owner, name, folder);
  }
  return g_app->ExtractMember(owner, member, folder, name, nullptr);
}

// Reads |section| of setup.ini into |buffer| for a walk.
SectionWalk ReadListing(const char* section, char* buffer, DWORD size) {
  DWORD filled = GetPrivateProfileSectionA(section, buffer, size, g_app->config_path);
  return SectionWalk(buffer, size, filled);
}

// A group whose listing has a destination file name as key and a member name
// as value ("*": the same name), all into one folder below the installation.
bool InstallListing(HWND owner, const char* folder_name, const char* section) {
  char folder[520];
  if (!MakeFolder(owner, folder, g_app->install_folder, folder_name)) return false;
  SectionWalk walk = ReadListing(section, g_listing, kListingSize);
  SectionLine line;
  while (walk.Next(&line)) {
    if (!ExtractNamed(owner, line.value, folder, line.key)) return false;
  }
  return true;
}

}  // namespace

// The client program under the [Setup] Exe name, and the uninstaller. The
// installation folder itself has been made by the run.
bool SetupApp::InstallCoreFiles(HWND owner) {
  if (!ExtractNamed(owner, "zemtar.exe", install_folder, client_exe)) return false;
  return ExtractMember(owner, "zmtremov.exe", install_folder, nullptr, nullptr);
}

// lang\country.txt and lang\language.txt, then one folder per [Languages]
// line, named by the display name (the key), holding setup.txt and table.txt
// from the members "<code>_setup.txt" and "<code>_table.txt".
bool SetupApp::InstallLanguageFiles(HWND owner) {
  char lang[520];
  if (!MakeFolder(owner, lang, install_folder, "lang")) return false;
  if (!ExtractMemberList(owner, kCommonLanguageFiles, lang)) return false;
  SectionWalk walk = ReadListing("Languages", g_listing, kListingSize);
  SectionLine line;
  while (walk.Next(&line)) {
    char folder[520];
    if (!MakeFolder(owner, folder, lang, line.key)) return false;
    for (const char* file : kPerLanguageFiles) {
      char member[kLanguageMemberSize];
      if (!zt::FormatText(member, kLanguageMemberSize, "%s_%s", line.value, file)) {
        return RefuseMember(owner, file, folder);
      }
      if (!ExtractMember(owner, member, folder, file, nullptr)) return false;
    }
  }
  return true;
}

// skins\about.bmp, the skin animations "bicho_<key>.bmp" and ".seq" of every
// [Bichos] key, then one folder per [Skins] line (value: the folder name,
// "*": the skin name) filled from the section "Skin.<skin name>", whose lines
// have the file name as key and the member as value.
bool SetupApp::InstallSkinFiles(HWND owner) {
  char skins[520];
  if (!MakeFolder(owner, skins, install_folder, "skins")) return false;
  if (!ExtractMember(owner, "about.bmp", skins, nullptr, nullptr)) return false;

  SectionWalk bichos = ReadListing("Bichos", g_listing, kListingSize);
  SectionLine line;
  while (bichos.Next(&line)) {
    for (const char* format : kAnimationFormats) {
      char name[kBuiltNameSize];
      if (!zt::FormatText(name, kBuiltNameSize, format, line.key)) {
        return RefuseMember(owner, name, skins);
      }
      if (!ExtractNamed(owner, name, skins, name)) return false;
    }
  }

  SectionWalk skin_lines = ReadListing("Skins", g_listing, kSkinListingSize);
  while (skin_lines.Next(&line)) {
    char section[kBuiltNameSize];
    if (!zt::FormatText(section, kBuiltNameSize, "Skin.%s", line.key)) {
      return RefuseFolder(owner, skins, line.value);
    }
    char folder[520];
    if (!MakeFolder(owner, folder, skins, line.value)) return false;
    SectionWalk files = ReadListing(section, g_listing + kSkinListingSize, kSkinListingSize);
    SectionLine file;
    while (files.Next(&file)) {
      if (!ExtractNamed(owner, file.value, folder, file.key)) return false;
    }
  }
  return true;
}

bool SetupApp::InstallSoundFiles(HWND owner) { return InstallListing(owner, "sounds", "Sounds"); }

// bin\zmttpl.dll, bin\zmtpost.exe, the optional bin\zmthook.dll, and the
// compression library the installer expanded and loaded, as bin\zlib.dll.
// A failed copy of the library fails the group without a message.
bool SetupApp::InstallSupportFiles(HWND owner) {
  char bin[520];
  if (!MakeFolder(owner, bin, install_folder, "bin")) return false;
  if (!ExtractMemberList(owner, kSupportFiles, bin)) return false;
  char library[520];
  if (!zt::FormatText(library, "%s\\zlib.dll", bin)) return false;
  if (!CopyFileA(zip_library_path, library, FALSE)) {
    zt::LogLine("could not copy %s -> %s (error %u)", zip_library_path, library,
                static_cast<unsigned>(GetLastError()));
    return false;
  }
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (GetFileAttributesExA(library, GetFileExInfoStandard, &data)) {
    installed_bytes += (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    zt::LogLine("copied %s -> %s (%u bytes)", zip_library_path, library,
                static_cast<unsigned>(data.nFileSizeLow));
  }
  return true;
}

bool SetupApp::InstallAppFiles(HWND owner) { return InstallListing(owner, "apps", "Apps"); }
