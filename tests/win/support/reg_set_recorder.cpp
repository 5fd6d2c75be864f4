/*
 * The constructor finds this program's import slot for RegSetValueExA, saves the address in it and
 * writes Record's address there instead. Record appends each call to the live recorder's list and
 * then calls the saved address. The destructor writes that address back. The two globals let the
 * static Record reach both the recorder and the real function.
 */
#include "tests/win/support/reg_set_recorder.h"

#include <string.h>

namespace testing_support {

namespace {

using RegSetValueExAFn = decltype(&RegSetValueExA);
RegSetValueRecorder* g_recorder = nullptr;
RegSetValueExAFn g_original = nullptr;

// The import address table slot of advapi32's RegSetValueExA in this program.
void** FindImportSlot() {
  BYTE* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // A program with no import directory has no slot, so the recorder stays uninstalled.
  if (dir.VirtualAddress == 0) return nullptr;
  for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
       import->Name != 0; ++import) {
    if (_stricmp(reinterpret_cast<const char*>(base + import->Name), "advapi32.dll") != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
    // The name table and the address table run in step, so the slot at the index of the entry
    // named RegSetValueExA is the one to redirect; ordinal imports carry no name and are skipped.
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* by_name = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (strcmp(reinterpret_cast<const char*>(by_name->Name), "RegSetValueExA") == 0) {
        return reinterpret_cast<void**>(&slots->u1.Function);
      }
    }
  }
  return nullptr;
}

void Store(void** slot, void* value) {
  DWORD old;
  // Import tables are normally read-only, so the page is made writable for the one write and its
  // old protection is put back; when the change is refused nothing is written.
  if (VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old)) {
    *slot = value;
    VirtualProtect(slot, sizeof *slot, old, &old);
  }
}

}  // namespace

RegSetValueRecorder::RegSetValueRecorder() {
  // A second recorder made while one is installed keeps slot_ null, so its installed() is false
  // and its destructor restores nothing.
  if (g_recorder != nullptr) return;
  slot_ = FindImportSlot();
  if (slot_ == nullptr) return;
  original_ = *slot_;
  g_original = reinterpret_cast<RegSetValueExAFn>(original_);
  g_recorder = this;
  Store(slot_, reinterpret_cast<void*>(&RegSetValueRecorder::Record));
}

RegSetValueRecorder::~RegSetValueRecorder() {
  if (slot_ == nullptr) return;
  Store(slot_, original_);
  g_recorder = nullptr;
}

LSTATUS WINAPI RegSetValueRecorder::Record(HKEY key, LPCSTR name, DWORD reserved, DWORD type,
                                           const BYTE* data, DWORD size) {
  if (g_recorder != nullptr) {
    Write write{name != nullptr ? name : "", type, size, ""};
    if (type == REG_SZ && data != nullptr) write.text = reinterpret_cast<const char*>(data);
    g_recorder->writes_.push_back(write);
  }
  // The original is called with the same arguments whether or not anything was recorded.
  return g_original(key, name, reserved, type, data, size);
}

}  // namespace testing_support
