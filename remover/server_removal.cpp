// Removal of the two servers: their Windows services (through the server
// product's service-control library), autostart values, installation folder,
// setting subkeys and uninstall entry.
#include "remover/remover_app.h"

#include <winsvc.h>

#include "common/run_log.h"
#include "common/text.h"

namespace {

const char* const kServiceNames[] = {
    "Zemtar Main Server (default)",
    "Zemtar Data Server (default)",
};

}  // namespace

void RemoveServerFiles(RemoverApp& app, const RemovalRun& run) {
  if (!run.remove_servers) return;
  char folder[MAX_PATH];
  if (!ReadFolderValue(app.machine_server_key, "RootDir", folder)) return;
  // Decided now and held until it is emptied, when it is checked again.
  GuardedFolder held;
  bool admitted = AdmitFolder(app, folder, &held);

  // Services exist only on the Windows NT family.
  bool services = run.platform >= VER_PLATFORM_WIN32_NT;
  if (services) {
    char library[MAX_PATH];
    if (zt::FormatText(library, "%s\\zmtsvc.dll", folder)) app.service_library.Load(library);
  }
  if (run.machine_run_key != nullptr) {
    for (const char* name : kServiceNames) RegDeleteValueA(run.machine_run_key, name);
  }
  bool manager = app.service_library.loaded() &&
                 app.service_library.OpenManager(SC_MANAGER_ALL_ACCESS);
  if (services && !manager) {
    app.service_library_failed = true;
    zt::LogLine("service library %s\\zmtsvc.dll could not be used; services not removed",
                folder);
  }
  if (manager) {
    for (const char* name : kServiceNames) {
      ServiceHandle service = app.service_library.OpenNamedService(name, SERVICE_ALL_ACCESS);
      if (service != nullptr) {
        app.service_library.RemoveService(service);
        app.service_library.ReleaseService(service);
      }
    }
  }
  // Unloaded (manager closed) before the folder is emptied, so that the
  // library's own file goes with the rest.
  app.service_library.Unload();

  if (admitted) EmptyGuardedFolder(app, &held, true);
  app.deletion_list.DeleteKeySubtree(app.machine_server_key);
  if (run.uninstall_key != nullptr) RegDeleteKeyA(run.uninstall_key, "Zemtar Server");
}
