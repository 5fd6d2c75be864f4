// Shortcuts to the installed client: the program group entry and, when the
// user asked for it, the desktop entry of all users. Written through the
// shell-link object; no failure here stops the installation.
#include "common/run_log.h"
#include "common/text.h"
#include "setup/setup_app.h"

namespace {

const char kGroupFolder[] = "\\Zemtar Messaging System";
const char kGroupLinkName[] = "Zemtar Client";
const char kDesktopLinkName[] = "Zemtar";
const char kLinkDescription[] = "Zemtar Messenger";

}  // namespace

// The program group goes below the programs folder of all users, beside the
// desktop entry (also for all users) and the server product's shortcuts in
// the same group, and where the uninstaller removes it, whoever runs it.
// Only a system without an all-users programs folder gets the group below the
// current user's programs folder.
void SetupApp::CreateShortcuts(HWND owner) {
  if (!CreateLinkObjects()) return;
  char* folder = scratch_path;
  if (GetSpecialFolderPath(CSIDL_COMMON_PROGRAMS, folder) ||
      GetSpecialFolderPath(CSIDL_PROGRAMS, folder)) {
    zt::StripTrailingBackslash(folder);
    if (zt::AppendText(folder, kPathSize, kGroupFolder) && EnsureFolder(owner, folder, false)) {
      CreateLink(paths.client_path, paths.client_path, 0, folder, kGroupLinkName);
    }
  }
  if (DesktopShortcutWanted() && GetSpecialFolderPath(CSIDL_COMMON_DESKTOPDIRECTORY, folder)) {
    zt::StripTrailingBackslash(folder);
    CreateLink(paths.client_path, paths.client_path, 0, folder, kDesktopLinkName);
  }
  ReleaseLinkObjects();
}

// The shell link and its persist-file interface, with the description that
// both shortcuts carry. Needs the shell allocator of the start-up.
bool SetupApp::CreateLinkObjects() {
  if (shell_malloc == nullptr) return false;
  void* object = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              &object))) {
    return false;
  }
  shell_link = static_cast<IShellLinkA*>(object);
  object = nullptr;
  if (FAILED(shell_link->QueryInterface(IID_IPersistFile, &object))) {
    shell_link->Release();
    shell_link = nullptr;
    return false;
  }
  link_file = static_cast<IPersistFile*>(object);
  shell_link->SetDescription(kLinkDescription);
  return true;
}

void SetupApp::ReleaseLinkObjects() {
  if (link_file != nullptr) link_file->Release();
  if (shell_link != nullptr) shell_link->Release();
  link_file = nullptr;
  shell_link = nullptr;
}

// The file-system path of a special folder into |buffer| (260 bytes). False
// when the folder is not known or has no file-system path.
bool SetupApp::GetSpecialFolderPath(int csidl, char* buffer) {
  if (link_file == nullptr) return false;
  buffer[0] = '\0';
  LPITEMIDLIST items = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(owner_window, csidl, &items))) return false;
  SHGetPathFromIDListA(items, buffer);
  shell_malloc->Free(items);
  return buffer[0] != '\0';
}

// Writes "<folder>\<name>.lnk" pointing at |target|, with its icon. An
// existing file of that name is replaced.
bool SetupApp::CreateLink(const char* target, const char* icon_file, int icon_index,
                          const char* folder, const char* name) {
  if (link_file == nullptr) return false;
  shell_link->SetPath(target);
  shell_link->SetIconLocation(icon_file, icon_index);
  char file[kPathSize];
  if (!zt::FormatText(file, "%s\\%s.lnk", folder, name)) return false;
  WCHAR wide[kPathSize];
  if (MultiByteToWideChar(CP_ACP, 0, file, -1, wide, kPathSize) == 0) return false;
  HRESULT saved = link_file->Save(wide, TRUE);
  if (SUCCEEDED(saved)) {
    zt::LogLine("shortcut %s -> %s", file, target);
  } else {
    zt::LogLine("could not write shortcut %s (error 0x%08x)", file, static_cast<unsigned>(saved));
  }
  return SUCCEEDED(saved);
}
