// Making keys and signing files, for packaging and for tests; programs that only check
// signatures need signed_file.h alone.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrimesh {

struct TKeyPair {
  std::string PrivatePem;  // PKCS#8 "PRIVATE KEY"
  std::string PublicPem;   // "PUBLIC KEY"
};

// A fresh Ed25519 key pair; nothing when the crypto library fails.
std::optional<TKeyPair> GenerateKeyPair();

// `content` followed by the marker and the signature made with the Ed25519 private key.
std::optional<std::vector<std::uint8_t>> SignContent(std::span<const std::uint8_t> content,
                                                     std::string_view privatePem);

}  // namespace tavrimesh
