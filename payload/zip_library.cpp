// Run-time binding of zlibc.dll: fifteen entry points bound by name, all or
// nothing, and a user count that loads on the first Acquire and unloads on
// the last Release.
#include "payload/zip_library.h"

#include "common/text.h"

namespace {

// Looks up one export into a typed pointer; false when it is missing.
template <typename Pointer>
bool BindEntry(HMODULE module, const char* name, Pointer* entry) {
  *entry = reinterpret_cast<Pointer>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return *entry != nullptr;
}

}  // namespace

ZipLibrary::ZipLibrary(const char* path) {
  size_t length = zt::TextLength(path) + 1;
  library_path_ = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, length));
  if (library_path_ != nullptr) zt::CopyText(library_path_, length, path);
}

ZipLibrary::~ZipLibrary() {
  Unbind();
  if (library_path_ != nullptr) HeapFree(GetProcessHeap(), 0, library_path_);
  library_path_ = nullptr;
}

bool ZipLibrary::Bind() {
  if (library_path_ == nullptr) return false;
  module_ = LoadLibraryA(library_path_);
  if (module_ == nullptr) return false;
  bool ok = BindEntry(module_, "zipOpen", &zipOpen_) &&
            BindEntry(module_, "zipClose", &zipClose_) &&
            BindEntry(module_, "zipOpenNewFileInZip", &zipOpenNewFileInZip_) &&
            BindEntry(module_, "zipWriteInFileInZip", &zipWriteInFileInZip_) &&
            BindEntry(module_, "zipCloseFileInZip", &zipCloseFileInZip_) &&
            BindEntry(module_, "unzOpen", &unzOpen_) &&
            BindEntry(module_, "unzGetGlobalInfo", &unzGetGlobalInfo_) &&
            BindEntry(module_, "unzGoToFirstFile", &unzGoToFirstFile_) &&
            BindEntry(module_, "unzGoToNextFile", &unzGoToNextFile_) &&
            BindEntry(module_, "unzLocateFile", &unzLocateFile_) &&
            BindEntry(module_, "unzOpenCurrentFile", &unzOpenCurrentFile_) &&
            BindEntry(module_, "unzGetCurrentFileInfo", &unzGetCurrentFileInfo_) &&
            BindEntry(module_, "unzReadCurrentFile", &unzReadCurrentFile_) &&
            BindEntry(module_, "unzCloseCurrentFile", &unzCloseCurrentFile_) &&
            BindEntry(module_, "unzClose", &unzClose_);
  if (!ok) Unbind();
  return ok;
}

void ZipLibrary::Unbind() {
  if (module_ != nullptr) {
    FreeLibrary(module_);
    module_ = nullptr;
  }
}

bool ZipLibrary::Acquire() {
  if (user_count_ == 0 && !Bind()) return false;
  ++user_count_;
  return true;
}

void ZipLibrary::Release() {
  if (user_count_ > 0 && --user_count_ == 0) Unbind();
}
