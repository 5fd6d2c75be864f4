/* A stand-in for the server product's service-control library, for tests.
 *
 * Exports the eight entry points by their plain names with the cdecl
 * convention. It keeps a fake table of services in a text file (one name a
 * line) and appends every call, with its arguments and result, to a log file:
 *   ZMTSVC_TABLE     path of the table file (default: two Zemtar services,
 *                    kept in memory only)
 *   ZMTSVC_LOG       path of the log file (no log when unset)
 *   ZMTSVC_SENTINEL  a file whose presence is logged when the library is
 *                    unloaded ("unload sentinel=present" or "=absent")
 *   ZMTSVC_NO_MANAGER  when set, open_sc_manager fails (returns zero)
 * Built once with all eight entry points and once (ZMTSVC_PARTIAL) without
 * set_service_info. */
#include <windows.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#define EXPORT __declspec(dllexport)
#define MAX_SERVICES 16
#define MANAGER_HANDLE ((void*)(ULONG_PTR)0x5C0)
#define SERVICE_HANDLE_BASE 0x100

static char g_services[MAX_SERVICES][128];
static int g_service_count;
static char g_log[MAX_PATH];
static char g_table[MAX_PATH];

static void Log(const char* format, ...) {
  char line[512];
  va_list args;
  HANDLE file;
  DWORD written;
  int n;
  if (g_log[0] == '\0') return;
  va_start(args, format);
  n = vsnprintf(line, sizeof line - 2, format, args);
  va_end(args);
  if (n < 0 || n > (int)sizeof line - 3) n = (int)sizeof line - 3;
  line[n++] = '\r';
  line[n++] = '\n';
  file = CreateFileA(g_log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return;
  WriteFile(file, line, (DWORD)n, &written, NULL);
  CloseHandle(file);
}

static void LoadTable(void) {
  char data[4096];
  DWORD got = 0;
  HANDLE file;
  char* p;
  g_service_count = 0;
  if (g_table[0] == '\0') {
    strcpy(g_services[g_service_count++], "Zemtar Main Server (default)");
    strcpy(g_services[g_service_count++], "Zemtar Data Server (default)");
    return;
  }
  file = CreateFileA(g_table, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                     OPEN_EXISTING, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) return;
  ReadFile(file, data, sizeof data - 1, &got, NULL);
  CloseHandle(file);
  data[got] = '\0';
  for (p = strtok(data, "\r\n"); p != NULL && g_service_count < MAX_SERVICES;
       p = strtok(NULL, "\r\n")) {
    lstrcpynA(g_services[g_service_count++], p, sizeof g_services[0]);
  }
}

static void SaveTable(void) {
  HANDLE file;
  DWORD written;
  int i;
  if (g_table[0] == '\0') return;
  file = CreateFileA(g_table, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) return;
  for (i = 0; i < g_service_count; ++i) {
    if (g_services[i][0] == '\0') continue;
    WriteFile(file, g_services[i], (DWORD)strlen(g_services[i]), &written, NULL);
    WriteFile(file, "\r\n", 2, &written, NULL);
  }
  CloseHandle(file);
}

static int ServiceIndex(void* handle) {
  ULONG_PTR value = (ULONG_PTR)handle;
  if (value < SERVICE_HANDLE_BASE || value >= SERVICE_HANDLE_BASE + MAX_SERVICES) return -1;
  return (int)(value - SERVICE_HANDLE_BASE);
}

EXPORT void* __cdecl open_sc_manager(unsigned long access) {
  void* manager = GetEnvironmentVariableA("ZMTSVC_NO_MANAGER", NULL, 0) ? NULL : MANAGER_HANDLE;
  Log("open_sc_manager access=0x%lX -> 0x%lX", access, (unsigned long)(ULONG_PTR)manager);
  return manager;
}

EXPORT int __cdecl enum_services(void) {
  Log("enum_services");
  return 0;
}

EXPORT int __cdecl create_service(void) {
  Log("create_service");
  return 0;
}

EXPORT void* __cdecl open_service(void* manager, const char* name, unsigned long access) {
  void* service = NULL;
  int i;
  if (manager == MANAGER_HANDLE) {
    for (i = 0; i < g_service_count; ++i) {
      if (g_services[i][0] != '\0' && lstrcmpiA(g_services[i], name) == 0) {
        service = (void*)(ULONG_PTR)(SERVICE_HANDLE_BASE + i);
        break;
      }
    }
  }
  Log("open_service manager=0x%lX name=%s access=0x%lX -> 0x%lX",
      (unsigned long)(ULONG_PTR)manager, name, access, (unsigned long)(ULONG_PTR)service);
  return service;
}

EXPORT int __cdecl get_service_info(void) {
  Log("get_service_info");
  return 0;
}

#ifndef ZMTSVC_PARTIAL
EXPORT int __cdecl set_service_info(void) {
  Log("set_service_info");
  return 0;
}
#endif

EXPORT int __cdecl delete_service(void* service) {
  int i = ServiceIndex(service);
  int result = 0;
  if (i >= 0 && i < g_service_count && g_services[i][0] != '\0') {
    Log("delete_service service=0x%lX (%s) -> 1", (unsigned long)(ULONG_PTR)service,
        g_services[i]);
    g_services[i][0] = '\0';
    SaveTable();
    return 1;
  }
  Log("delete_service service=0x%lX -> %d", (unsigned long)(ULONG_PTR)service, result);
  return result;
}

EXPORT void __cdecl close_service(void* handle) {
  Log("close_service handle=0x%lX", (unsigned long)(ULONG_PTR)handle);
}

#ifdef ZMTSVC_NEEDS_HELPER
/* The variant that depends on a DLL of its own, shipped beside it. */
__declspec(dllimport) int __cdecl zmtsvc_helper(void);
#endif

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  char sentinel[MAX_PATH];
  DWORD n;
  (void)instance;
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    n = GetEnvironmentVariableA("ZMTSVC_LOG", g_log, sizeof g_log);
    if (n == 0 || n >= sizeof g_log) g_log[0] = '\0';
    n = GetEnvironmentVariableA("ZMTSVC_TABLE", g_table, sizeof g_table);
    if (n == 0 || n >= sizeof g_table) g_table[0] = '\0';
    LoadTable();
#ifdef ZMTSVC_NEEDS_HELPER
    Log("load helper=%d", zmtsvc_helper());
#else
    Log("load");
#endif
  } else if (reason == DLL_PROCESS_DETACH) {
    n = GetEnvironmentVariableA("ZMTSVC_SENTINEL", sentinel, sizeof sentinel);
    if (n != 0 && n < sizeof sentinel) {
      Log("unload sentinel=%s",
          GetFileAttributesA(sentinel) != INVALID_FILE_ATTRIBUTES ? "present" : "absent");
    } else {
      Log("unload");
    }
  }
  return TRUE;
}
