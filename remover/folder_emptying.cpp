// Emptying the installation and data folders named by registry values: the
// guard's decision, the log of what is left untouched and why, and the
// emptying itself.
#include "common/run_log.h"
#include "remover/remover_app.h"

namespace {

const char* const kFolderValues[] = {"RootDir", "DataDir"};

void LogUntouched(const char* folder, const char* reason) {
  zt::LogLine("Left untouched: \"%s\" (%s)", folder, reason);
}

// Reserves the installation and data folders named in |key| (null allowed).
void ReserveProductFolders(RemoverApp& app, HKEY key, const char* reason) {
  char folder[MAX_PATH];
  for (const char* name : kFolderValues) {
    if (ReadFolderValue(key, name, folder)) app.folder_guard.Reserve(folder, reason);
  }
}

}  // namespace

void PrepareFolderGuard(RemoverApp& app, const RemovalRun& run) {
  app.folder_guard.Collect(app.dialog, app.machine_windows_key);
  // The folders of a product that stays are not emptied for the other one.
  if (!run.remove_servers) {
    ReserveProductFolders(app, app.machine_server_key,
                          "it is, holds or lies inside a folder of the servers, which stay");
  }
  if (!run.remove_client) {
    ReserveProductFolders(app, app.machine_client_key,
                          "it is, holds or lies inside a folder of the client, which stays");
  }
}

bool AdmitFolder(RemoverApp& app, const char* folder, GuardedFolder* held) {
  const char* reason = nullptr;
  if (app.folder_guard.Admit(folder, held, &reason)) return true;
  LogUntouched(folder, reason);
  return false;
}

void EmptyGuardedFolder(RemoverApp& app, GuardedFolder* held, bool write_marker) {
  const char* reason = nullptr;
  if (!app.folder_guard.Recheck(*held, &reason)) {
    LogUntouched(held->path, reason);
    held->Close();
    return;
  }
  // A folder named twice (the data folder is the installation folder, or a
  // folder both products name) is emptied once.
  if (!app.folder_guard.WasEmptied(held->id)) {
    app.deletion_list.DeleteFolderContents(held->path);
    app.folder_guard.MarkEmptied(held->id);
  }
  if (write_marker) WriteMarkerFile(held->path);
  held->Close();
}

void EmptyInstallationFolder(RemoverApp& app, const char* folder, bool write_marker) {
  GuardedFolder held;
  if (AdmitFolder(app, folder, &held)) EmptyGuardedFolder(app, &held, write_marker);
}
