// zmtpack info: what a finished installer holds (stub, payload and its
// members, a signature after it, the payload's check), and the one-line
// summary of a payload's check that every command prints.
#ifndef ZEMTAR_TOOLS_ZMTPACK_INFO_H_
#define ZEMTAR_TOOLS_ZMTPACK_INFO_H_

#include <stdio.h>

#include <string>

#include "tools/zmtpack/payload.h"
#include "tools/zmtpack/report.h"

namespace zmtpack {

// "zmtpack: PATH: N members, archive N bytes: N errors, N warnings".
void PrintSummary(FILE* out, const Payload& payload, const Report& report);

// Prints what the installer |image| (the bytes of the file |path|) holds to
// |out|, and why it is not an installer to |err|. |strict| makes warnings of
// the payload's check errors. Returns the exit status: 0 when it is a whole
// installer whose payload has no errors, else 1.
int PrintInstallerInfo(const char* path, const std::string& image, bool strict, FILE* out,
                       FILE* err);

}  // namespace zmtpack

#endif  // ZEMTAR_TOOLS_ZMTPACK_INFO_H_
