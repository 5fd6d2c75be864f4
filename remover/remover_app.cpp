#include "remover/remover_app.h"

#include "remover/registry_links.h"
#include "resources/resource_ids.h"

RemoverApp* g_remover = nullptr;

static_assert(sizeof(OSVERSIONINFOA) == 148, "OSVERSIONINFOA is 148 bytes");

namespace {

// Opens |subkey| of |parent| with full access; null when either fails.
HKEY OpenFullAccess(HKEY parent, const char* subkey) {
  if (parent == nullptr) return nullptr;
  HKEY key = nullptr;
  if (RegOpenKeyExA(parent, subkey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return nullptr;
  return key;
}

// The same for the product keys that the removal walks and deletes: opened
// without following registry links (see OpenKeyNoFollow).
HKEY OpenProductKey(HKEY parent, const char* subkey) {
  HKEY key = nullptr;
  if (OpenKeyNoFollow(parent, subkey, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return nullptr;
  return key;
}

void CloseKey(HKEY* key) {
  if (*key != nullptr) RegCloseKey(*key);
  *key = nullptr;
}

}  // namespace

RemoverApp::RemoverApp(HINSTANCE instance) : instance(instance) { g_remover = this; }

RemoverApp::~RemoverApp() {
  ReleaseShellObjects();
  CloseKeys();
  service_library.Unload();
  if (g_remover == this) g_remover = nullptr;
}

bool RemoverApp::AcquireShellObjects() {
  if (has_shell_objects()) return true;
  if (FAILED(SHGetMalloc(&shell_allocator)) || shell_allocator == nullptr) {
    shell_allocator = nullptr;
    return false;
  }
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&shell_link))) ||
      shell_link == nullptr ||
      FAILED(shell_link->QueryInterface(IID_IPersistFile,
                                        reinterpret_cast<void**>(&persist_file))) ||
      persist_file == nullptr) {
    persist_file = nullptr;
    ReleaseShellObjects();
    return false;
  }
  return true;
}

void RemoverApp::ReleaseShellObjects() {
  if (persist_file != nullptr) persist_file->Release();
  if (shell_link != nullptr) shell_link->Release();
  if (shell_allocator != nullptr) shell_allocator->Release();
  persist_file = nullptr;
  shell_link = nullptr;
  shell_allocator = nullptr;
}

INT_PTR RemoverApp::ShowDialog() {
  return DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_REMOVER), nullptr, RemoverDialogProc, 0);
}

void RemoverApp::InitialiseDialog(HWND window) {
  dialog = window;
  client_box = GetDlgItem(window, IDC_REM_CLIENT);
  servers_box = GetDlgItem(window, IDC_REM_SERVERS);
  language_list = GetDlgItem(window, IDC_REM_LANGUAGES);
  SendMessageA(window, WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(LoadIconA(instance, MAKEINTRESOURCEA(IDI_APP))));
  for (const RemoverLanguage& row : kRemoverLanguages) {
    SendMessageA(language_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.texts[0]));
  }
  language_index = 0;
  SendMessageA(language_list, LB_SETCURSEL, 0, 0);
  ApplyLanguage();

  OpenKeys();
  // A product counts as installed when its machine settings key opens with
  // full access; the user keys play no part in this.
  EnableWindow(client_box, machine_client_key != nullptr);
  SendMessageA(client_box, BM_SETCHECK, machine_client_key != nullptr ? BST_CHECKED : BST_UNCHECKED,
               0);
  EnableWindow(servers_box, machine_server_key != nullptr);
  SendMessageA(servers_box, BM_SETCHECK,
               machine_server_key != nullptr ? BST_CHECKED : BST_UNCHECKED, 0);
}

void RemoverApp::OpenKeys() {
  HKEY software = OpenFullAccess(HKEY_LOCAL_MACHINE, "SOFTWARE");
  if (software != nullptr) {
    machine_product_key = OpenProductKey(software, "ZEMTAR");
    machine_windows_key = OpenFullAccess(software, "Microsoft\\Windows\\CurrentVersion");
    RegCloseKey(software);
  }
  if (machine_product_key != nullptr) {
    machine_client_key = OpenProductKey(machine_product_key, "Client\\CurrentVersion");
    machine_server_key = OpenProductKey(machine_product_key, "Server\\CurrentVersion");
  }
  software = OpenFullAccess(HKEY_CURRENT_USER, "SOFTWARE");
  if (software != nullptr) {
    user_product_key = OpenProductKey(software, "ZEMTAR");
    user_windows_key = OpenFullAccess(software, "Microsoft\\Windows\\CurrentVersion");
    RegCloseKey(software);
  }
  if (user_product_key != nullptr) {
    user_client_key = OpenProductKey(user_product_key, "Client\\CurrentVersion");
  }
}

void RemoverApp::CloseKeys() {
  CloseKey(&machine_client_key);
  CloseKey(&user_client_key);
  CloseKey(&machine_server_key);
  CloseKey(&machine_product_key);
  CloseKey(&user_product_key);
  CloseKey(&machine_windows_key);
  CloseKey(&user_windows_key);
}

void RemoverApp::ApplyLanguage() {
  const RemoverLanguage& row = language();
  SetWindowTextA(dialog, row.texts[1]);
  for (int i = 0; i < 6; ++i) SetDlgItemTextA(dialog, kLanguageControls[i], row.texts[i + 2]);
}

void RemoverApp::SelectLanguage() {
  LRESULT selection = SendMessageA(language_list, LB_GETCURSEL, 0, 0);
  if (selection == LB_ERR || selection < 0 || selection >= kRemoverLanguageCount ||
      selection == language_index) {
    return;
  }
  language_index = static_cast<int>(selection);
  ApplyLanguage();
}

bool RemoverApp::RunRemoval() {
  OSVERSIONINFOA version;
  ZeroMemory(&version, sizeof version);
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);

  RemovalRun run;
  run.platform = version.dwPlatformId;
  run.remove_client = SendMessageA(client_box, BM_GETCHECK, 0, 0) == BST_CHECKED &&
                      machine_client_key != nullptr;
  run.remove_servers = SendMessageA(servers_box, BM_GETCHECK, 0, 0) == BST_CHECKED &&
                       machine_server_key != nullptr;

  for (int id : kBusyButtons) EnableWindow(GetDlgItem(dialog, id), FALSE);

  const RemoverLanguage& row = language();
  bool result = false;
  if (machine_product_key == nullptr || machine_windows_key == nullptr) {
    MessageBoxA(dialog, row.texts[8], row.texts[1], MB_ICONERROR);
  } else {
    RunPhases(run);
    MessageBoxA(dialog, row.texts[9], row.texts[1], MB_ICONINFORMATION);
    result = true;
  }

  for (int id : kBusyButtons) EnableWindow(GetDlgItem(dialog, id), TRUE);
  service_library.Unload();
  return result;
}

void RemoverApp::RunPhases(RemovalRun& run) {
  run.machine_run_key = OpenFullAccess(machine_windows_key, "Run");
  run.user_run_key = OpenFullAccess(user_windows_key, "Run");
  run.uninstall_key = OpenFullAccess(machine_windows_key, "Uninstall");
  PrepareFolderGuard(*this, run);
  if (run.remove_servers) RemoveServerFiles(*this, run);
  if (run.remove_client) RemoveClientFiles(*this, run);
  // Runs whatever the selections: one of its shortcuts belongs to neither.
  if (has_shell_objects()) RemoveShortcuts(*this, run);
  if (run.remove_client) RemoveClientKeys(*this, run);
  if (run.remove_servers) RemoveServerKeys(*this, run);
  CloseKey(&run.uninstall_key);
  CloseKey(&run.machine_run_key);
  CloseKey(&run.user_run_key);
  service_library.Unload();
}

INT_PTR CALLBACK RemoverDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  RemoverApp* app = g_remover;
  switch (message) {
    case WM_INITDIALOG:
      app->InitialiseDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDC_REM_LANGUAGES && HIWORD(wparam) == LBN_SELCHANGE) {
        app->SelectLanguage();
      } else if (HIWORD(wparam) == 0) {
        if (LOWORD(wparam) == IDOK) {
          if (app->RunRemoval()) EndDialog(dialog, IDOK);
        } else if (LOWORD(wparam) == IDCANCEL) {
          EndDialog(dialog, IDCANCEL);
        }
      }
      return TRUE;
    case WM_CLOSE:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case WM_DESTROY:
      app->CloseKeys();
      return TRUE;
    default:
      return FALSE;
  }
}
