// The payload check: every problem the installer would meet with this
// payload, found before it ships. Errors are what would stop an installation,
// install something other than meant, or show "??" or a damaged text;
// warnings are what the installer passes over (unused members, a missing
// optional member, lines it never reads).
#ifndef ZEMTAR_TOOLS_ZMTPACK_CHECK_H_
#define ZEMTAR_TOOLS_ZMTPACK_CHECK_H_

#include <string>

#include "tools/zmtpack/payload.h"
#include "tools/zmtpack/report.h"

namespace zmtpack {

void CheckPayload(const Payload& payload, Report* report);

// What is wrong with |name| as the name of a file or folder the installer
// creates directly inside one of its folders; empty when it is fine. The
// installer itself refuses (|installer_refuses| true) a name that is empty or
// holds "\", "/", ":" or ".."; Windows then refuses characters its file
// names cannot hold, device names, and quietly drops a final dot or blank.
std::string RefusedDestination(const std::string& name, bool* installer_refuses);

}  // namespace zmtpack

#endif  // ZEMTAR_TOOLS_ZMTPACK_CHECK_H_
