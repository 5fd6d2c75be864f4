// The installer's message box and its two choosers. The choosers work on an
// edit control of the calling dialog: they start from its text and write the
// confirmed choice back into it; a cancelled chooser leaves it unchanged.
#include "setup/setup_app.h"

#include <commdlg.h>
#include <stddef.h>
#include <string.h>

#include "common/dll_search.h"
#include "common/text.h"

namespace {

// Description of the file-open dialog's one filter: the product's name.
constexpr char kFilterName[] = "Zemtar";

// The file-open structure is passed in its version 4.00 size (up to and
// including the template name), which every Windows version accepts.
constexpr DWORD kOpenFileNameSize =
    offsetof(OPENFILENAMEA, lpTemplateName) + sizeof(OPENFILENAMEA::lpTemplateName);
#ifndef _WIN64
static_assert(kOpenFileNameSize == 76, "OPENFILENAMEA 4.00 is 76 bytes");
#endif

// The file-open dialog, bound from the system folder's comdlg32.dll when a
// file is first chosen. Not imported: loading comdlg32 (with the printing
// libraries it brings) costs about 5 MiB of working set under Wine, in every
// run, also the unattended one that shows no window. Null when it cannot be
// bound; the library stays loaded to the end of the run.
decltype(&GetOpenFileNameA) OpenFileDialog() {
  static decltype(&GetOpenFileNameA) function = nullptr;
  if (function == nullptr) {
    HMODULE library = LoadSystemLibrary("comdlg32.dll");
    if (library != nullptr) {
      function = reinterpret_cast<decltype(&GetOpenFileNameA)>(
          reinterpret_cast<void*>(GetProcAddress(library, "GetOpenFileNameA")));
    }
  }
  return function;
}

}  // namespace

int SetupApp::ShowMessage(const char* text, UINT type) {
  return AskUser(owner_window, text, type);
}

void SetupApp::BrowseForFolder(HWND dialog, int edit_id, const char* title_key) {
  if (shell_malloc == nullptr) return;
  char* buffer = static_cast<char*>(shell_malloc->Alloc(kPathSize));
  if (buffer == nullptr) return;
  GetDlgItemTextA(dialog, edit_id, buffer, kPathSize);

  BROWSEINFOA info;
  memset(&info, 0, sizeof info);
  info.hwndOwner = dialog;
  info.pidlRoot = nullptr;  // top of the shell namespace, nothing preselected
  info.pszDisplayName = buffer;
  info.lpszTitle = Text(title_key);
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = nullptr;
  info.lParam = 0;
  LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
  if (chosen != nullptr) {
    if (SHGetPathFromIDListA(chosen, buffer)) SetDlgItemTextA(dialog, edit_id, buffer);
    shell_malloc->Free(chosen);
  }
  shell_malloc->Free(buffer);
}

void SetupApp::ChooseConfigFile(HWND dialog, int edit_id, const char* pattern) {
  char file[kPathSize];
  GetDlgItemTextA(dialog, edit_id, file, sizeof file);
  // The initial folder: the text up to its last backslash; a text without a
  // backslash is used whole.
  char folder[kPathSize];
  zt::CopyText(folder, file);
  char* last_backslash = strrchr(folder, '\\');
  if (last_backslash != nullptr) *last_backslash = '\0';

  // Description, NUL, pattern, NUL, NUL.
  char filter[sizeof kFilterName + 64 + 1];
  const size_t pattern_length = zt::TextLength(pattern);
  if (pattern_length + 1 > sizeof filter - sizeof kFilterName - 1) return;
  memcpy(filter, kFilterName, sizeof kFilterName);
  memcpy(filter + sizeof kFilterName, pattern, pattern_length + 1);
  filter[sizeof kFilterName + pattern_length + 1] = '\0';

  OPENFILENAMEA request;
  memset(&request, 0, sizeof request);
  request.lStructSize = kOpenFileNameSize;
  request.hwndOwner = dialog;
  request.lpstrFilter = filter;
  request.lpstrCustomFilter = nullptr;
  request.nFilterIndex = 0;
  request.lpstrFile = file;
  request.nMaxFile = sizeof file;
  request.lpstrFileTitle = nullptr;
  request.lpstrInitialDir = folder;
  request.lpstrTitle = Text("File");
  request.lpstrDefExt = nullptr;
  request.Flags = OFN_READONLY | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                  OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_LONGNAMES;
  decltype(&GetOpenFileNameA) open_file = OpenFileDialog();
  if (open_file != nullptr && open_file(&request)) SetDlgItemTextA(dialog, edit_id, file);
}
