// Signed files: the file's own bytes, then SignatureMarker, then the 64-byte Ed25519
// signature of the bytes before the marker. One download carries both; a program may
// carry the tail unchanged, since loaders ignore bytes past the image.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrimesh {

inline constexpr std::string_view SignatureMarker = "\nTAVRIMESH-ED25519\n";
inline constexpr std::size_t SignatureSize = 64;

struct TSignedParts {
  std::span<const std::uint8_t> Content;
  std::span<const std::uint8_t> Signature;
};

// Nothing when the data is too short or the marker is not where it belongs.
std::optional<TSignedParts> SplitSignedFile(std::span<const std::uint8_t> data);

// An updater's signed content ends with its version record: VersionRecordPrefix, the
// version as dotted numbers ("1.2.0"), and a line break. Being signed, the version cannot
// be changed, so an old signed updater cannot be passed off as a new one.
inline constexpr std::string_view VersionRecordPrefix = "\nTAVRIMESH-VERSION ";
std::vector<std::uint8_t> WithVersionRecord(std::span<const std::uint8_t> content,
                                            std::string_view version);
// The version in the record at the end of `content`; nothing without a well-formed one.
std::optional<std::string> ContentVersion(std::span<const std::uint8_t> content);
// Dotted versions compared part by part, missing parts counting as 0: negative, zero or
// positive as a is older, the same or newer than b; nothing unless both are dotted numbers.
std::optional<int> CompareVersions(std::string_view a, std::string_view b);

// Checks signed files against one accepted Ed25519 public key. Ed25519 cannot be
// streamed, so a whole file is verified in memory.
class TSignatureVerifier {
 public:
  // A PEM "PUBLIC KEY" block holding an Ed25519 key; nothing for any other text or key type.
  static std::optional<TSignatureVerifier> FromPem(std::string_view pem);
  static std::optional<TSignatureVerifier> FromPemFile(const std::string& path);

  bool Verify(std::span<const std::uint8_t> signedFile) const;

 private:
  explicit TSignatureVerifier(std::shared_ptr<void> key) : FKey(std::move(key)) {}
  std::shared_ptr<void> FKey;  // the EVP_PKEY, kept opaque so callers need no OpenSSL header
};

}  // namespace tavrimesh
