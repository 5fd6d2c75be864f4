// Whole-payload verification at start-up: every member of the open payload
// is inflated in memory, without writing anything, so that a damaged
// download is found before the wizard opens and not halfway through an
// installation that has already written files.
#ifndef ZEMTAR_PAYLOAD_VERIFY_PAYLOAD_H_
#define ZEMTAR_PAYLOAD_VERIFY_PAYLOAD_H_

#include "payload/zip_library.h"

// True when every member of |archive| can be opened and read to its end,
// gives exactly the size its directory entry states, and matches its CRC-32.
// The archive must be idle; it is left idle with no member open, and the
// archive's transfer buffer serves as the scratch space.
bool VerifyPayload(ZipLibrary* library, ZipArchive* archive);

#endif  // ZEMTAR_PAYLOAD_VERIFY_PAYLOAD_H_
