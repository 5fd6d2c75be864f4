// The installer stub: a built zmtsetup.exe without payload, and the one
// payload marker in its data whose digits the packer fills in.
#ifndef ZEMTAR_TOOLS_ZMTPACK_STUB_H_
#define ZEMTAR_TOOLS_ZMTPACK_STUB_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "tools/zmtpack/report.h"

namespace zmtpack {

// Finds the marker in |image|: the tag "ZEMTAR_SETUP_DATA[" must occur
// exactly once, followed by eight hexadecimal digits, a comma, eight digits
// and "]", all digits zero (a stub that already carries a payload is
// refused). Sets |position| to the marker's first byte. Problems go to
// |report| under |label|.
bool FindStubMarker(const std::string& image, const std::string& label, size_t* position,
                    Report* report);

// The certificate table (Authenticode signature) named by the security entry
// of a PE image's data directory: its file offset and size, both 0 when the
// image is unsigned. False when |image| is no PE image (PE32 or PE32+).
bool ReadCertificateTable(const std::string& image, uint32_t* offset, uint32_t* size);

// Refuses (false, |report|) a stub that carries a signature: appending the
// payload would put it after the signature and break it. The finished
// installer is what gets signed.
bool CheckStubUnsigned(const std::string& image, const std::string& label, Report* report);

// The marker of a finished installer: the first tag in the image, and the
// offset and size its digits give. False without a marker or payload.
bool ReadInstallerMarker(const std::string& image, uint32_t* offset, uint32_t* size);

// Builds the finished installer: |image| with the marker at |position|
// rewritten for |archive| appended at the end of the image, then the
// archive. Refuses (false, |report|) an image or archive of 3 MiB or more.
bool BuildInstaller(const std::string& image, size_t position, const std::string& archive,
                    const std::string& label, std::string* installer, Report* report);

}  // namespace zmtpack

#endif  // ZEMTAR_TOOLS_ZMTPACK_STUB_H_
