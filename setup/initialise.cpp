// Start-up: the wait dialog (dialog 2) prepares the run — temporary folder
// and the run's working folder in it, compression library, payload copy,
// about.bmp and setup.ini, the settings the banner shows — and asks a
// running client to close.
#include <new>

#include "common/text.h"
#include "payload/embedded_file.h"
#include "payload/library_block.h"
#include "payload/setup_ini.h"
#include "payload/verify_payload.h"
#include "payload/zip_library.h"
#include "resources/resource_ids.h"
#include "setup/setup_app.h"

namespace {

// The fixed English messages of start-up, shown before setup.ini is there.
const char kTempMessage[] =
    "TEMP path invalid or inaccesible!\nPlease check your TEMP environment variable.";
const char kUncompressMessage[] = "Failed to uncompress initialization files";
const char kEngineMessage[] = "Failed to initialize compression engine";
const char kLocateMessage[] = "Setup could not LOCATE the required data files";
const char kAccessMessage[] = "Setup could not ACCESS the required data files";
const char kReadMessage[] = "Setup could not READ the required data files";

const char kBannerFormat[] =
    "%s\nVersion %u.%u.%u-%u\nExtraNet - Intranet\n\n%s\n%s\n\nO/S: %u\nVersion:%u.%u\n\n";

constexpr char kLibraryName[] = "zlibc.dll";
constexpr uint32_t kArchiveBufferSize = 8192;  // bytes

// The running client's main window and the request that closes it.
constexpr char kClientClass[] = "Zemtar";
constexpr int kClientAttempts = 4;
constexpr int kClientPolls = 5;       // per attempt
constexpr DWORD kClientPollMs = 150;  // 4 x 5 x 150 ms = 3 s at most

// The temporary folder: TMP/TEMP as the system reports it, one trailing
// backslash removed, environment references expanded; it must be an existing
// folder that is not read-only.
bool FindTempFolder(char* folder, DWORD capacity) {
  char raw[260];
  DWORD length = GetTempPathA(sizeof raw, raw);
  if (length <= 1 || length >= sizeof raw) return false;
  zt::StripTrailingBackslash(raw);
  DWORD expanded = ExpandEnvironmentStringsA(raw, folder, capacity);
  if (expanded <= 1 || expanded > capacity) return false;
  DWORD attributes = GetFileAttributesA(folder);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

}  // namespace

// Asks a running client to close: up to four times, post the request to the
// window of class "Zemtar" and wait up to 5 x 150 ms for it to go away.
void AskClientToClose() {
  for (int attempt = 0; attempt < kClientAttempts; ++attempt) {
    HWND client = FindWindowA(kClientClass, nullptr);
    if (client == nullptr || !IsWindow(client)) continue;
    PostMessageA(client, kMsgClientClose, 0, 0);
    for (int poll = 0; poll < kClientPolls; ++poll) {
      Sleep(kClientPollMs);
      if (!IsWindow(client)) break;
    }
  }
}

bool SetupApp::Initialise(const char** message) {
  SelectLanguage(0);
  zt::CopyText(caption, "Setup");
  if (FAILED(SHGetMalloc(&shell_malloc))) shell_malloc = nullptr;

  // The run's files go into a new folder of its own below it.
  if (!FindTempFolder(temp_folder, sizeof temp_folder) || !MakeWorkFolder()) {
    *message = kTempMessage;
    return false;
  }

  // The block is the length word followed by that many bytes; a word larger
  // than what the data carry would make the write read past the block.
  const BYTE* word = g_zip_library_block;
  DWORD block_length = DWORD(word[0]) | (DWORD(word[1]) << 8) | (DWORD(word[2]) << 16) |
                       (DWORD(word[3]) << 24);
  if (block_length > g_zip_library_block_length ||
      !ExpandEmbeddedFile(zip_library_path, kLibraryName, g_zip_library_block + 4,
                          block_length) ||
      !FileMatchesDigest(library_lock, g_zip_library_sha256)) {
    // Only the library the build made is loaded (read through the handle
    // that keeps the file unchanged until the end of the run).
    *message = kUncompressMessage;
    return false;
  }

  zip_library = new (std::nothrow) ZipLibrary(zip_library_path);
  if (zip_library == nullptr || !zip_library->Acquire()) {
    *message = kEngineMessage;
    return false;
  }

  if (!CopyPayload()) {
    *message = kLocateMessage;
    return false;
  }

  payload = zip_library->OpenArchive(payload_copy_path, kArchiveBufferSize);
  if (payload == nullptr) {
    *message = kAccessMessage;
    return false;
  }

  // A damaged payload (a cut or altered download) is refused here, before
  // anything is installed, not when its damaged member is reached. Both
  // members are read by name for the rest of the run, so both are held.
  if (!VerifyPayload(zip_library, payload) ||
      !ExtractHeldMember(setup_ini::kMemberAbout, banner.bitmap_path, &about_lock) ||
      !ExtractHeldMember(setup_ini::kMemberSetupIni, config_path, &config_lock)) {
    *message = kReadMessage;
    return false;
  }

  using namespace setup_ini;
  referrer_id = GetPrivateProfileIntA(kReferrerSection, kReferrerIdKey, kReferrerIdDefault,
                                      config_path);
  GetPrivateProfileStringA(kReferrerSection, kReferrerNameKey, kReferrerNameDefault,
                           referrer_name, sizeof referrer_name, config_path);
  GetPrivateProfileStringA(kReferrerSection, kReferrerUrlKey, kReferrerUrlDefault,
                           referrer_url, sizeof referrer_url, config_path);
  GetPrivateProfileStringA(kSetupSection, kExeKey, kExeDefault, client_exe,
                           sizeof client_exe, config_path);
  GetPrivateProfileStringA(kSetupSection, kAppKey, kAppDefault, caption, sizeof caption,
                           config_path);
  static_assert(sizeof(referrer_name) == kReferrerNameSize, "referrer name buffer");
  static_assert(sizeof(referrer_url) == kReferrerUrlSize, "referrer address buffer");
  static_assert(sizeof(client_exe) == kExeSize, "client program name buffer");
  static_assert(sizeof(caption) == kAppSize, "caption buffer");

  zt::FormatText(g_default_folder_suffix, "\\%s", caption);

  zt::FormatText(banner.banner_text, kBannerFormat, caption, kVersionMajor, kVersionMinor,
                 kVersionRelease, kVersionBuild, referrer_name, referrer_url,
                 static_cast<unsigned>(os_version.dwPlatformId),
                 static_cast<unsigned>(os_version.dwMajorVersion),
                 static_cast<unsigned>(os_version.dwMinorVersion));
  banner.banner_text_length = static_cast<unsigned>(zt::TextLength(banner.banner_text));

  banner.Load();
  return true;
}

INT_PTR CALLBACK InitDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessageA(dialog, IDC_PROGRESS_HEADLINE, WM_SETFONT,
                          reinterpret_cast<WPARAM>(g_app->large_font), FALSE);
      PostMessageA(dialog, kMsgStart, 0, 0);
      return TRUE;
    case kMsgStart: {
      // Painted once before the long work; not repainted during it.
      UpdateWindow(dialog);
      const char* failure = nullptr;
      if (g_app->Initialise(&failure)) {
        PostMessageA(dialog, kMsgContinue, 0, 0);
      } else {
        g_app->AskUser(dialog, failure, MB_ICONERROR);
        EndDialog(dialog, 2);
      }
      return TRUE;
    }
    case kMsgContinue:
      AskClientToClose();
      EndDialog(dialog, 1);
      return TRUE;
    default:
      return FALSE;
  }
}
