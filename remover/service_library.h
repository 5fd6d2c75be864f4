// Run-time binding of the server product's service-control library
// (zmtsvc.dll, loaded from the server installation folder on the Windows NT
// family). Eight entry points are bound by name, all or nothing; four of them
// are called. Every entry point uses the cdecl calling convention.
#ifndef ZEMTAR_REMOVER_SERVICE_LIBRARY_H_
#define ZEMTAR_REMOVER_SERVICE_LIBRARY_H_

#include <windows.h>

// Handles of the library are opaque pointer-sized values; zero means none.
typedef void* ServiceHandle;

typedef ServiceHandle(__cdecl* OpenScManagerFn)(DWORD access);
typedef ServiceHandle(__cdecl* OpenServiceFn)(ServiceHandle manager, const char* name,
                                              DWORD access);
typedef int(__cdecl* DeleteServiceFn)(ServiceHandle service);
typedef void(__cdecl* CloseServiceFn)(ServiceHandle handle);
// enum_services, create_service, get_service_info and set_service_info are
// required to exist but never called; their parameters are not relied on.
typedef int(__cdecl* UncalledEntryFn)(void);

class ServiceLibrary {
 public:
  ServiceLibrary() = default;
  ~ServiceLibrary() { Unload(); }
  ServiceLibrary(const ServiceLibrary&) = delete;
  ServiceLibrary& operator=(const ServiceLibrary&) = delete;

  // True at once when a library is loaded. Otherwise loads |path| and binds
  // the eight entry points; when one is missing the library is freed again.
  bool Load(const char* path);
  // Opens the service manager; false without a library, with a manager
  // already open, or when open_sc_manager gives zero.
  bool OpenManager(DWORD access);
  // A service handle, or zero without a manager or when the service cannot
  // be opened.
  ServiceHandle OpenNamedService(const char* name, DWORD access);
  // delete_service's result; zero without a manager.
  int RemoveService(ServiceHandle service);
  // Closes a service handle (only while a manager is open).
  void ReleaseService(ServiceHandle service);
  // Closes the manager handle, if one is open.
  void CloseManager();
  // Closes the manager and frees the library, if one is loaded.
  void Unload();

  bool loaded() const { return module_ != nullptr; }
  ServiceHandle manager() const { return manager_; }

 private:
  ServiceHandle manager_ = nullptr;
  HMODULE module_ = nullptr;
  OpenScManagerFn open_sc_manager_ = nullptr;
  UncalledEntryFn enum_services_ = nullptr;
  UncalledEntryFn create_service_ = nullptr;
  OpenServiceFn open_service_ = nullptr;
  UncalledEntryFn get_service_info_ = nullptr;
  UncalledEntryFn set_service_info_ = nullptr;
  DeleteServiceFn delete_service_ = nullptr;
  CloseServiceFn close_service_ = nullptr;
};

#endif  // ZEMTAR_REMOVER_SERVICE_LIBRARY_H_
