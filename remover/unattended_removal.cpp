// The unattended removal: the dialog's removal run without the dialog.
#include "common/run_log.h"
#include "remover/remover_app.h"

int RemoverApp::RemoveUnattended(bool client, bool servers) {
  OpenKeys();
  zt::LogLine("installed: client %s, servers %s", machine_client_key != nullptr ? "yes" : "no",
              machine_server_key != nullptr ? "yes" : "no");
  if (machine_product_key == nullptr || machine_windows_key == nullptr) {
    zt::LogLine("nothing to remove: no product key");
    CloseKeys();
    return 1;
  }
  OSVERSIONINFOA version;
  ZeroMemory(&version, sizeof version);
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);

  RemovalRun run;
  run.platform = version.dwPlatformId;
  run.remove_client = client && machine_client_key != nullptr;
  run.remove_servers = servers && machine_server_key != nullptr;
  zt::LogLine("removing: client %s, servers %s", run.remove_client ? "yes" : "no",
              run.remove_servers ? "yes" : "no");
  RunPhases(run);
  CloseKeys();
  if (!run.remove_client && !run.remove_servers) {
    zt::LogLine("nothing to remove: none of the products asked for is installed");
    return 1;
  }
  return service_library_failed ? 2 : 0;
}
