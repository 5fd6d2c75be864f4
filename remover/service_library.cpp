#include "remover/service_library.h"

#include "common/dll_search.h"

namespace {

template <typename Fn>
bool Bind(HMODULE module, const char* name, Fn* entry) {
  *entry = reinterpret_cast<Fn>(GetProcAddress(module, name));
  return *entry != nullptr;
}

}  // namespace

bool ServiceLibrary::Load(const char* path) {
  if (module_ != nullptr) return true;
  HMODULE module = LoadLibraryFromFolder(path);
  if (module == nullptr) return false;
  bool bound = Bind(module, "open_sc_manager", &open_sc_manager_) &&
               Bind(module, "enum_services", &enum_services_) &&
               Bind(module, "create_service", &create_service_) &&
               Bind(module, "open_service", &open_service_) &&
               Bind(module, "get_service_info", &get_service_info_) &&
               Bind(module, "set_service_info", &set_service_info_) &&
               Bind(module, "delete_service", &delete_service_) &&
               Bind(module, "close_service", &close_service_);
  if (!bound) {
    FreeLibrary(module);
    open_sc_manager_ = nullptr;
    enum_services_ = nullptr;
    create_service_ = nullptr;
    open_service_ = nullptr;
    get_service_info_ = nullptr;
    set_service_info_ = nullptr;
    delete_service_ = nullptr;
    close_service_ = nullptr;
    return false;
  }
  module_ = module;
  return true;
}

bool ServiceLibrary::OpenManager(DWORD access) {
  if (module_ == nullptr || manager_ != nullptr) return false;
  manager_ = open_sc_manager_(access);
  return manager_ != nullptr;
}

ServiceHandle ServiceLibrary::OpenNamedService(const char* name, DWORD access) {
  if (manager_ == nullptr) return nullptr;
  return open_service_(manager_, name, access);
}

int ServiceLibrary::RemoveService(ServiceHandle service) {
  if (manager_ == nullptr) return 0;
  return delete_service_(service);
}

void ServiceLibrary::ReleaseService(ServiceHandle service) {
  if (manager_ != nullptr) close_service_(service);
}

void ServiceLibrary::CloseManager() {
  if (manager_ == nullptr) return;
  close_service_(manager_);
  manager_ = nullptr;
}

void ServiceLibrary::Unload() {
  if (module_ == nullptr) return;
  CloseManager();
  FreeLibrary(module_);
  module_ = nullptr;
}
