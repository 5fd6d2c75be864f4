// Registry keys opened and deleted without following registry symbolic
// links. A user can make a key in HKEY_CURRENT_USER a link to any key of the
// machine; opened the ordinary way, the uninstaller would walk and delete
// the subkeys of that other key.
#ifndef ZEMTAR_REMOVER_REGISTRY_LINKS_H_
#define ZEMTAR_REMOVER_REGISTRY_LINKS_H_

#include <windows.h>

// The option that opens a link key itself: REG_OPTION_OPEN_LINK on the
// Windows NT family, 0 on the Windows 95 family, which has no links and
// wants 0 there.
DWORD NoFollowOption();

// True when |key| (opened with REG_OPTION_OPEN_LINK) is a link itself.
bool IsLinkKey(HKEY key);

// Opens the subkey |path| of |parent| ("A\\B" allowed) part by part with
// REG_OPTION_OPEN_LINK. A link before the last part fails the open; a link
// as the last part is opened as the link itself, which has no subkeys.
// Returns a Windows error code.
LONG OpenKeyNoFollow(HKEY parent, const char* path, REGSAM access, HKEY* key);

// Deletes the subkey |name| of |parent|; when it is a link, the link itself
// goes and what it points to stays. Returns a Windows error code.
LONG DeleteKeyNoFollow(HKEY parent, const char* name);

#endif  // ZEMTAR_REMOVER_REGISTRY_LINKS_H_
