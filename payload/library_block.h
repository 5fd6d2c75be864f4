// The compression library carried in the installer's initialised data: a
// 4-byte little-endian length word, then a COMPRESS-format ("SZDD") file of
// that many bytes; and the SHA-256 digest of the expanded library, which the
// installer checks before loading it. Generated at build time.
#ifndef ZEMTAR_PAYLOAD_LIBRARY_BLOCK_H_
#define ZEMTAR_PAYLOAD_LIBRARY_BLOCK_H_

extern unsigned char g_zip_library_block[];       // length word + block
extern const unsigned int g_zip_library_block_length;  // bytes after the word
extern const unsigned char g_zip_library_sha256[32];

#endif  // ZEMTAR_PAYLOAD_LIBRARY_BLOCK_H_
