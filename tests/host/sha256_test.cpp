// SHA-256 against the FIPS 180-4 example messages, fed whole and in pieces.
#include <gtest/gtest.h>

#include <string>

#include "common/sha256.h"

namespace {

std::string Hex(const uint8_t* digest) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < zt::kSha256Size; ++i) {
    text += kDigits[digest[i] >> 4];
    text += kDigits[digest[i] & 15];
  }
  return text;
}

std::string DigestOf(const std::string& message) {
  uint8_t digest[zt::kSha256Size];
  zt::Sha256Digest(message.data(), message.size(), digest);
  return Hex(digest);
}

struct Vector {
  std::string message;
  const char* digest;
};

TEST(Sha256, KnownMessages) {
  const Vector vectors[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Vector& v : vectors) {
    EXPECT_EQ(v.digest, DigestOf(v.message)) << "message of " << v.message.size() << " bytes";
  }
}

// Lengths around the padding boundaries (55, 56, 63, 64 bytes) fed in pieces of
// every size from 1 to 70 give the same digest as one piece.
TEST(Sha256, PiecesGiveTheSameDigestAsOneBuffer) {
  for (size_t length : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 200u}) {
    std::string message;
    for (size_t i = 0; i < length; ++i) message += static_cast<char>(i * 7 + 3);
    std::string whole = DigestOf(message);
    for (size_t piece = 1; piece <= 70; ++piece) {
      zt::Sha256 hash;
      for (size_t at = 0; at < length; at += piece) {
        hash.Update(message.data() + at, std::min(piece, length - at));
      }
      uint8_t digest[zt::kSha256Size];
      hash.Final(digest);
      ASSERT_EQ(whole, Hex(digest)) << "length " << length << ", pieces of " << piece;
    }
  }
}

TEST(Sha256, ResetStartsANewMessage) {
  zt::Sha256 hash;
  hash.Update("xyz", 3);
  uint8_t first[zt::kSha256Size];
  hash.Final(first);
  hash.Reset();
  hash.Update("abc", 3);
  uint8_t digest[zt::kSha256Size];
  hash.Final(digest);
  EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", Hex(digest));
  EXPECT_NE(Hex(first), Hex(digest));
}

}  // namespace
