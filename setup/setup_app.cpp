// Construction and destruction of the installer's central object.
#include "setup/setup_app.h"

#include <initializer_list>

#include "common/text.h"
#include "payload/zip_library.h"
#include "setup/command_line.h"

// The single SetupApp the dialog procedures and installer steps reach; it is null until one is
// created and stored here.
SetupApp* g_app = nullptr;
char g_default_folder_suffix[66];

// The size written into dwOSVersionInfoSize below must be that of the ANSI record (five DWORDs and
// a 128-character string); the build stops if the header defines it otherwise.
static_assert(sizeof(OSVERSIONINFOA) == 148, "OSVERSIONINFOA is 148 bytes");

// Every pointer starts null and every lock handle starts as INVALID_HANDLE_VALUE, so the
// destructor can tell which resources were actually obtained and release only those.
SetupApp::SetupApp(HINSTANCE instance_handle, const char* command_line)
    : instance(instance_handle),
      owner_window(nullptr),
      temp_folder{},
      install_folder{},
      config_path{},
      explicit_config_given(0),
      explicit_config_path{},
      client_exe{},
      caption{},
      client_key_read_only(0),
      installed_before(0),
      bold_font(nullptr),
      large_font(nullptr),
      language_index(0),
      language_section{},
      referrer_id(0),
      referrer_name{},
      referrer_url{},
      report_extract_failures(1),
      payload_copy_path{},
      zip_library_path{},
      zip_library(nullptr),
      payload(nullptr),
      shell_malloc(nullptr),
      shell_link(nullptr),
      link_file(nullptr),
      option_flags(0),
      os_version{},
      wizard{},
      paths{},
      server{},
      scratch_path{},
      library_lock(INVALID_HANDLE_VALUE),
      payload_lock(INVALID_HANDLE_VALUE),
      unattended{},
      installed_bytes(0),
      work_folder{},
      work_folder_lock(INVALID_HANDLE_VALUE),
      about_lock(INVALID_HANDLE_VALUE),
      config_lock(INVALID_HANDLE_VALUE) {
  zt::CopyText(caption, "Setup");
  // COM stays initialised for the object's whole life and is released by the CoUninitialize in the
  // destructor; its result is not checked.
  CoInitialize(nullptr);
  // Negative heights ask for a character height of 21 and 11 logical units; weight 400 is normal
  // and 600 semibold.
  large_font = CreateFontA(-21, 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           0, 4, PROOF_QUALITY, 0, "Arial");
  bold_font = CreateFontA(-11, 0, 0, 0, 600, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          0, 4, PROOF_QUALITY, 0, "Arial");
  // GetVersionExA reads this size field to know which record it was given, so it must be set
  // first.
  os_version.dwOSVersionInfoSize = sizeof os_version;
  GetVersionExA(&os_version);
  // A null command line is parsed as an empty one; the flag becomes 1 only when ParseIniSwitch
  // reports success.
  explicit_config_given =
      ParseIniSwitch(command_line != nullptr ? command_line : "",
                     explicit_config_path, sizeof explicit_config_path)
          ? 1
          : 0;
}

SetupApp::~SetupApp() {
  // The archive is closed through the library object, so it must go before the library is deleted.
  if (zip_library != nullptr) {
    if (payload != nullptr) {
      zip_library->CloseArchive(payload);
      payload = nullptr;
    }
    delete zip_library;
    zip_library = nullptr;
  }
  if (bold_font != nullptr) DeleteObject(bold_font);
  if (large_font != nullptr) DeleteObject(large_font);
  bold_font = large_font = nullptr;
  CoUninitialize();
  // The locks keep the temporary files unchanged while they are used; they
  // go just before the payload copy is deleted.
  for (HANDLE* lock : {&library_lock, &payload_lock, &about_lock, &config_lock}) {
    if (*lock != INVALID_HANDLE_VALUE) CloseHandle(*lock);
    *lock = INVALID_HANDLE_VALUE;
  }
  // The payload lock denies deletion, which is why it is closed in the loop above before
  // DeleteFileA is tried.
  if (payload_copy_path[0] != '\0') DeleteFileA(payload_copy_path);
  // The working folder stays with the library, about.bmp and setup.ini (the
  // client may read setup.ini as its private-server file).
  if (work_folder_lock != INVALID_HANDLE_VALUE) CloseHandle(work_folder_lock);
  // Only the handle is closed: the folder itself is not removed.
  work_folder_lock = INVALID_HANDLE_VALUE;
  client_key.Close();
  windows_key.Close();
  banner.Release();
}
