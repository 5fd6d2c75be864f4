// The payload check: every problem the installer would meet with this
// payload, found before it ships. Errors are what would stop an installation,
// install a wrong or missing file, or leave files behind after removal;
// warnings are cosmetic or passed over (a text shown as "??" in a language
// other than English, unused members, a missing optional member, lines the
// installer never reads).
#ifndef ZEMTAR_TOOLS_ZMTPACK_CHECK_H_
#define ZEMTAR_TOOLS_ZMTPACK_CHECK_H_

#include <string>

#include "tools/zmtpack/payload.h"
#include "tools/zmtpack/report.h"

namespace zmtpack {

// The stable entry to the checks: every finding for |payload| goes to
// |report| (which may already hold findings, and may be strict). A payload
// made in memory (members with their data, readable set) is checked as one
// loaded from disk.
void CheckPayload(const Payload& payload, Report* report);

// What is wrong with |name| as the name of a file or folder the installer
// creates directly inside one of its folders; empty when it is fine. The
// installer itself refuses (|installer_refuses| true) a name that is empty or
// holds "\", "/", ":" or ".."; Windows then refuses characters its file
// names cannot hold, device names, and quietly drops a final dot or blank.
std::string RefusedDestination(const std::string& name, bool* installer_refuses);

}  // namespace zmtpack

#endif  // ZEMTAR_TOOLS_ZMTPACK_CHECK_H_
