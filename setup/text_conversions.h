// Which localised texts may be used as formats, and for which arguments.
//
// A few texts of setup.ini are formats that the installer fills with a folder
// or a file name. setup.ini is outside the installer's control, so a text is
// used as a format only when its conversions are exactly those its key is
// filled with; anything else would make the formatter read arguments that
// were never passed. Plain text logic: it builds natively for the host tests.
#ifndef ZEMTAR_SETUP_TEXT_CONVERSIONS_H_
#define ZEMTAR_SETUP_TEXT_CONVERSIONS_H_

// The conversions the installer fills for the text |key|, as a string of
// conversion letters in order: "s" for the three folder messages, "ss" for
// "ExpandFail" (file, then folder), "" for every other key. Keys match
// without regard to case, as the private-profile functions match them.
const char* TextKeyConversions(const char* key);

// True when |text|, read as zt::FormatText reads a format, holds exactly the
// conversions of |conversions| in that order, each written as '%' and its
// letter alone (no flag, no width), and no other '%' but "%%". Such a text
// consumes exactly the arguments the caller passes.
bool FormatFitsConversions(const char* text, const char* conversions);

#endif  // ZEMTAR_SETUP_TEXT_CONVERSIONS_H_
