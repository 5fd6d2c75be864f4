// Stand-in for the client's template library "zmttpl.dll" (bin folder).
// It loads, and answers the two questions the client asks of it: the
// version of its template set and the name of a template.
#include <windows.h>

extern "C" {

// Version of the template set, in the product's hexadecimal version form.
__declspec(dllexport) DWORD ZmtTemplateVersion(void) { return 0x1703; }

// Copies the name of template |index| (0 to 2) into |buffer| (|size| bytes,
// terminator included). Returns FALSE for an unknown index or no room.
__declspec(dllexport) BOOL ZmtTemplateName(int index, char* buffer, int size) {
  static const char* const kNames[] = {"message", "notice", "file"};
  if (index < 0 || index > 2 || buffer == nullptr || size <= 0) return FALSE;
  const char* name = kNames[index];
  if (lstrlenA(name) >= size) return FALSE;
  lstrcpynA(buffer, name, size);
  return TRUE;
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
