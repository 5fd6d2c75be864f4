// The payload marker: "ZEMTAR_SETUP_DATA[oooooooo,ssssssss]" in the
// installer's initialised data, giving the appended archive's file offset and
// size in hexadecimal. The build writes the digits after appending the archive.
#ifndef ZEMTAR_PAYLOAD_MARKER_H_
#define ZEMTAR_PAYLOAD_MARKER_H_

#include <stddef.h>
#include <stdint.h>

constexpr size_t kMarkerLength = 36;          // without the terminator
constexpr size_t kMarkerTagLength = 18;       // "ZEMTAR_SETUP_DATA["
constexpr size_t kMarkerOffsetDigits = 18;    // position of the offset digits
constexpr size_t kMarkerSizeDigits = 27;      // position of the size digits
constexpr uint32_t kPayloadLimit = 0x300000;  // offset and size stay below 3 MiB

// The marker in this program's data (36 characters and a terminator).
extern char g_payload_marker[kMarkerLength + 1];

// Reads offset and size at the fixed digit positions. Each number is converted
// as hexadecimal up to the first non-digit; the tag is not examined. Returns
// true when both are above 0 and below 3 MiB.
bool ReadMarker(const char* marker, uint32_t* offset, uint32_t* size);

// Writes offset and size as eight lower-case, zero-padded hexadecimal digits
// into a marker that starts with the tag.
void WriteMarkerDigits(char* marker, uint32_t offset, uint32_t size);

#endif  // ZEMTAR_PAYLOAD_MARKER_H_
