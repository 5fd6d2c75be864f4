// Control program: loads each DLL named on its command line by plain name and
// exits 0. With "--restricted" first it restricts its DLL search the way both
// programs do at entry before loading.
#include <windows.h>

#include <string.h>

#include "common/dll_search.h"

int main(int argc, char** argv) {
  int first = 1;
  if (argc > 1 && strcmp(argv[1], "--restricted") == 0) {
    RestrictDllSearch();
    first = 2;
  }
  for (int i = first; i < argc; ++i) LoadLibraryA(argv[i]);
  return 0;
}
