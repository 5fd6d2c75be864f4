/* A DLL of the server product's own that its zmtsvc.dll depends on; it lies
 * beside zmtsvc.dll in the server folder, not in the system folder. */
#include <windows.h>

__declspec(dllexport) int __cdecl zmtsvc_helper(void) { return 42; }
