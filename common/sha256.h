// SHA-256 (FIPS 180-4) over bytes fed in any number of pieces. Pure code,
// shared by the installer (checking the expanded compression library) and
// the host tools and tests.
#ifndef ZEMTAR_COMMON_SHA256_H_
#define ZEMTAR_COMMON_SHA256_H_

#include <stddef.h>
#include <stdint.h>

namespace zt {

constexpr size_t kSha256Size = 32;  // digest bytes

class Sha256 {
 public:
  Sha256();
  // Adds |length| bytes to the message.
  void Update(const void* data, size_t length);
  // Writes the 32-byte digest of everything added. The object must not be
  // updated afterwards; Reset() starts a new message.
  void Final(uint8_t digest[kSha256Size]);
  void Reset();

 private:
  void Block(const uint8_t* block);

  uint32_t state_[8];
  uint64_t total_bytes_;
  uint8_t pending_[64];
  size_t pending_length_;
};

// Digest of one buffer.
void Sha256Digest(const void* data, size_t length, uint8_t digest[kSha256Size]);

}  // namespace zt

#endif  // ZEMTAR_COMMON_SHA256_H_
