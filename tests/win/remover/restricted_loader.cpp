// Child program of the dependency test: restricts its DLL search as the
// uninstaller does at entry, then loads the library named on its command line
// either through ServiceLibrary ("service") or with a plain LoadLibraryA
// ("plain"). Exit code 0 when the library loaded, 1 when not, 2 on misuse.
#include <windows.h>

#include <string.h>

#include "common/dll_search.h"
#include "remover/service_library.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  RestrictDllSearch();
  if (strcmp(argv[1], "plain") == 0) return LoadLibraryA(argv[2]) != nullptr ? 0 : 1;
  if (strcmp(argv[1], "service") == 0) {
    ServiceLibrary library;
    bool loaded = library.Load(argv[2]);
    library.Unload();
    return loaded ? 0 : 1;
  }
  return 2;
}
