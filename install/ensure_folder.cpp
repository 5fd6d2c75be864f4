// Making sure that a folder exists, level by level, with the optional
// questions before a missing folder is created or an existing one reused.
#include <string.h>

#include "common/run_log.h"
#include "common/text.h"
#include "setup/setup_app.h"

namespace {

// Formats the localised text |key| with the path into a message and shows it
// in a box owned by |owner|, titled with the application name.
int ShowFolderMessage(HWND owner, const char* key, const char* path, UINT type) {
  char message[1100];  // a text of up to 799 characters and a path of 259
  g_app->FormatKeyText(message, key, path);
  return g_app->AskUser(owner, message, type);
}

bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

// True when the folder exists at the end (or already existed and, when asked,
// the user agreed to reuse it). Every failure but a No answer is reported with
// "DirCreateFail".
bool SetupApp::EnsureFolder(HWND owner, const char* path, bool ask) {
  char folder[kPathSize];
  bool whole = zt::CopyText(folder, path != nullptr ? path : "");
  zt::StripTrailingBackslash(folder);
  if (whole) {
    DWORD attributes = GetFileAttributesA(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      if (ask && ShowFolderMessage(owner, "DirCreateAsk", folder,
                                   MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return false;
      }
      // Skip the drive ("C:") or the two backslashes of a network path: the
      // first level tested is the first one below the root, or the share.
      char* level = zt::TextLength(folder) < 3 ? nullptr : strchr(folder + 2, '\\');
      while (level != nullptr) {
        char* next = strchr(level + 1, '\\');
        if (next != nullptr) *next = '\0';
        bool made = Exists(folder);
        if (!made) {
          made = CreateDirectoryA(folder, nullptr) != FALSE;
          DWORD error = made ? ERROR_SUCCESS : GetLastError();
          if (made) {
            zt::LogLine("created folder %s", folder);
          } else {
            zt::LogLine("could not create folder %s (error %u)", folder,
                        static_cast<unsigned>(error));
          }
        }
        if (next != nullptr) *next = '\\';
        if (!made) break;
        if (next == nullptr) return true;
        level = next;
      }
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (ask && ShowFolderMessage(owner, "DirReplaceAsk", folder,
                                   MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return false;
      }
      return true;
    }
  }
  // Not created, a path that names a file, or a path too long to be used.
  ShowFolderMessage(owner, "DirCreateFail", folder, MB_ICONERROR);
  return false;
}
