// Removal of the client: its folders, autostart values, setting keys,
// uninstall entry and shortcuts; and the folder helpers both products use.
#include "common/run_log.h"
#include "common/text.h"
#include "remover/registry_links.h"
#include "remover/remover_app.h"

const char kMarkerFileName[] = "This folder may be deleted.gid";

namespace {

const char kGroupFolder[] = "\\Zemtar Messaging System";

// File-system path of a shell folder into |path| (MAX_PATH bytes), without a
// trailing backslash; the item list is freed with the shell allocator.
bool ShellFolderPath(const RemoverApp& app, int csidl, char* path) {
  path[0] = '\0';
  LPITEMIDLIST items = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(app.dialog, csidl, &items)) || items == nullptr) {
    return false;
  }
  BOOL ok = SHGetPathFromIDListA(items, path);
  app.shell_allocator->Free(items);
  if (!ok) path[0] = '\0';
  zt::StripTrailingBackslash(path);
  return path[0] != '\0';
}

// Deletes the shortcut named by |format| ("%s\\Name.lnk") in |group|.
void DeleteLink(const char* group, const char* format) {
  char path[MAX_PATH];
  if (zt::FormatText(path, format, group)) DeleteFileA(path);
}

// Deletes "Client" or "Server" below a product key: its "CurrentVersion"
// subkey first, then the key itself (each only when it has no subkeys left
// on the Windows NT family).
void DeleteProductSubkey(HKEY product_key, const char* name) {
  if (product_key == nullptr) return;
  HKEY key = nullptr;
  // Links are deleted as links, never followed.
  if (RegOpenKeyExA(product_key, name, NoFollowOption(), KEY_ALL_ACCESS, &key) ==
      ERROR_SUCCESS) {
    if (!IsLinkKey(key)) DeleteKeyNoFollow(key, "CurrentVersion");
    RegCloseKey(key);
  }
  DeleteKeyNoFollow(product_key, name);
}

}  // namespace

bool ReadFolderValue(HKEY key, const char* name, char* folder) {
  if (key == nullptr) return false;
  DWORD type = 0;
  DWORD size = MAX_PATH;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(folder), &size) !=
      ERROR_SUCCESS) {
    return false;
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  // A text stored without its terminator is terminated here; one that fills
  // the whole buffer has no room for it and is refused.
  if (size == 0 || size > MAX_PATH) return false;
  if (folder[size - 1] != '\0') {
    if (size == MAX_PATH) return false;
    folder[size] = '\0';
  }
  // Shorter texts, such as a bare drive root, are refused.
  if (zt::TextLength(folder) < 4) return false;
  DWORD attributes = GetFileAttributesA(folder);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void WriteMarkerFile(const char* folder) {
  char path[MAX_PATH];
  if (!zt::FormatText(path, "%s\\%s", folder, kMarkerFileName)) return;
  HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

void RemoveClientFiles(RemoverApp& app, const RemovalRun& run) {
  if (!run.remove_client) return;
  char data[MAX_PATH];
  char root[MAX_PATH];
  bool has_root = ReadFolderValue(app.machine_client_key, "RootDir", root);
  // A data folder inside the installation folder is emptied here and removed
  // with the installation folder's contents next. One that holds the
  // installation folder holds more than the client's data.
  if (ReadFolderValue(app.machine_client_key, "DataDir", data)) {
    GuardedFolder held;
    if (AdmitFolder(app, data, &held)) {
      if (has_root && FolderGuard::HoldsFolder(held, root)) {
        zt::LogLine("Left untouched: \"%s\" (it holds the installation folder)", data);
      } else {
        EmptyGuardedFolder(app, &held, false);
      }
    }
  }
  if (has_root) EmptyInstallationFolder(app, root, true);
  if (run.machine_run_key != nullptr) RegDeleteValueA(run.machine_run_key, "Zemtar");
  if (run.user_run_key != nullptr) RegDeleteValueA(run.user_run_key, "Zemtar");
  app.deletion_list.DeleteKeySubtree(app.machine_client_key);
  app.deletion_list.DeleteKeySubtree(app.user_client_key);
  if (run.uninstall_key != nullptr) RegDeleteKeyA(run.uninstall_key, "Zemtar Client");
}

void RemoveShortcuts(RemoverApp& app, const RemovalRun& run) {
  if (!app.has_shell_objects()) return;
  char common_group[MAX_PATH] = "";
  char path[MAX_PATH];
  if (ShellFolderPath(app, CSIDL_COMMON_PROGRAMS, path) && zt::AppendText(path, kGroupFolder)) {
    zt::CopyText(common_group, path);
    DeleteLink(common_group, "%s\\Zemtar Admin.lnk");
    if (run.remove_servers) {
      DeleteLink(common_group, "%s\\Zemtar Messaging Server.lnk");
      DeleteLink(common_group, "%s\\Zemtar Data Server.lnk");
      DeleteLink(common_group, "%s\\Server Configuration Utility.lnk");
    }
    if (run.remove_client) DeleteLink(common_group, "%s\\Zemtar Client.lnk");
    // The shared group goes only when no product that stays still uses it.
    bool remove_group =
        (run.remove_client && run.remove_servers) ||
        (run.remove_servers && !run.remove_client && app.machine_client_key == nullptr) ||
        (run.remove_client && !run.remove_servers && app.machine_server_key == nullptr);
    if (remove_group) RemoveDirectoryA(common_group);
  }
  if (!run.remove_client) return;

  // The installer puts the client's group shortcut into the current user's
  // programs folder; that group holds nothing of the servers, so it is
  // removed once empty.
  if (ShellFolderPath(app, CSIDL_PROGRAMS, path) && zt::AppendText(path, kGroupFolder) &&
      lstrcmpiA(path, common_group) != 0) {
    DeleteLink(path, "%s\\Zemtar Client.lnk");
    RemoveDirectoryA(path);
  }

  if (ShellFolderPath(app, CSIDL_COMMON_DESKTOPDIRECTORY, path) &&
      zt::AppendText(path, "\\Zemtar.lnk")) {
    DeleteFileA(path);
  }
}

void RemoveClientKeys(RemoverApp& app, const RemovalRun& run) {
  if (!run.remove_client) return;
  if (app.machine_client_key != nullptr) RegCloseKey(app.machine_client_key);
  app.machine_client_key = nullptr;
  DeleteProductSubkey(app.machine_product_key, "Client");
  if (app.user_product_key != nullptr && app.user_client_key != nullptr) {
    RegCloseKey(app.user_client_key);
    app.user_client_key = nullptr;
    DeleteProductSubkey(app.user_product_key, "Client");
  }
}

void RemoveServerKeys(RemoverApp& app, const RemovalRun& run) {
  if (!run.remove_servers) return;
  if (app.machine_server_key != nullptr) RegCloseKey(app.machine_server_key);
  app.machine_server_key = nullptr;
  DeleteProductSubkey(app.machine_product_key, "Server");
}
