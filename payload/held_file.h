// Files that the elevated installer writes into its working folder and then
// reads, loads or copies for the rest of the run. Another program of the
// user must never make such a write land in a file of its choosing, nor
// change, rename or replace the file between its writing and its last use.
#ifndef ZEMTAR_PAYLOAD_HELD_FILE_H_
#define ZEMTAR_PAYLOAD_HELD_FILE_H_

#include <windows.h>
#include <stdint.h>

#include "common/sha256.h"

// True on the Windows 95 family: no access lists, no other users, no links.
bool Windows95Family();

// FILE_FLAG_OPEN_REPARSE_POINT where the system knows it (the Windows NT
// family): a link at the name is opened itself, never followed.
DWORD NoFollowFlag();

// Creates |path| as a new file for reading and writing, shared for reading
// only. A name that already exists (a file, a hard link, a symbolic link,
// also one that points nowhere) makes it fail: nothing is ever written
// through a name someone else made. INVALID_HANDLE_VALUE on failure.
HANDLE CreateFreshFile(const char* path, DWORD extra_flags = 0);

// The digest of the whole file behind |file|, read from its first byte.
bool DigestOfFile(HANDLE file, uint8_t digest[zt::kSha256Size]);

// Turns the writing handle of a file made by CreateFreshFile into a hold:
// a read-only handle shared for reading only, under which nobody can write,
// rename or delete the file, while readers that share reading (the loader,
// the profile reader, the C runtime, CopyFileA) still open it by name.
// The name stays bound to the file throughout: every handle in between
// denies delete sharing, so the file can be neither renamed nor replaced.
// Writing access can only be won in the moment between the bridge handle and
// the hold, so the held content is compared with |digest| (what was
// written). Closes |writer| in every case; INVALID_HANDLE_VALUE on failure.
HANDLE HoldWrittenFile(HANDLE writer, const char* path, const uint8_t digest[zt::kSha256Size]);

// Volume serial number and file index: which file a handle is open on.
struct FileIdentity {
  DWORD volume = 0;
  DWORD index_high = 0;
  DWORD index_low = 0;
};
bool IdentifyFile(HANDLE file, FileIdentity* identity);
bool SameFile(const FileIdentity& a, const FileIdentity& b);

#endif  // ZEMTAR_PAYLOAD_HELD_FILE_H_
