/*
 * Makes Ed25519 key pairs as PEM text and appends the marker and signature to content, all through
 * OpenSSL. Every OpenSSL object goes straight into a unique_ptr whose deleter calls the matching
 * free function, so an early return releases whatever exists by then. A step that fails ends the
 * call with an empty optional, never with a partial result.
 */
#include "common/signing.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <limits>
#include <memory>

#include "common/signed_file.h"

namespace tavrimesh {
namespace {

struct TBioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct TKeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct TMdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using TBio = std::unique_ptr<BIO, TBioFree>;

// The BIO still owns the bytes that BIO_get_mem_data points at, so they are copied out before the
// caller's BIO is freed.
std::optional<std::string> BioText(BIO* bio) {
  char* data = nullptr;
  long size = BIO_get_mem_data(bio, &data);
  if (size <= 0 || !data) return std::nullopt;
  return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

std::optional<TKeyPair> GenerateKeyPair() {
  std::unique_ptr<EVP_PKEY, TKeyFree> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
  if (!key) return std::nullopt;
  TBio priv(BIO_new(BIO_s_mem())), pub(BIO_new(BIO_s_mem()));
  if (!priv || !pub) return std::nullopt;
  if (PEM_write_bio_PrivateKey(priv.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
    return std::nullopt;
  if (PEM_write_bio_PUBKEY(pub.get(), key.get()) != 1) return std::nullopt;
  auto privText = BioText(priv.get());
  auto pubText = BioText(pub.get());
  if (!privText || !pubText) return std::nullopt;
  return TKeyPair{*privText, *pubText};
}

std::optional<std::vector<std::uint8_t>> SignContent(std::span<const std::uint8_t> content,
                                                     std::string_view privatePem) {
  // BIO_new_mem_buf takes an int length and treats a negative one as "use strlen", which a
  // string_view without a closing NUL cannot support.
  if (privatePem.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return std::nullopt;
  TBio bio(BIO_new_mem_buf(privatePem.data(), static_cast<int>(privatePem.size())));
  if (!bio) return std::nullopt;
  std::unique_ptr<EVP_PKEY, TKeyFree> key(
      PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  // The PEM reader accepts private keys of other types too, so the type is checked before signing.
  if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, TMdCtxFree> ctx(EVP_MD_CTX_new());
  // Ed25519 does its own hashing, so the digest argument has to be null.
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
    return std::nullopt;
  std::uint8_t signature[SignatureSize];
  std::size_t signatureSize = sizeof(signature);
  // signatureSize goes in as the room available and comes back as the length written.
  if (EVP_DigestSign(ctx.get(), signature, &signatureSize, content.data(), content.size()) != 1 ||
      signatureSize != SignatureSize)
    return std::nullopt;
  std::vector<std::uint8_t> out(content.begin(), content.end());
  out.insert(out.end(), SignatureMarker.begin(), SignatureMarker.end());
  out.insert(out.end(), signature, signature + SignatureSize);
  return out;
}

}  // namespace tavrimesh
