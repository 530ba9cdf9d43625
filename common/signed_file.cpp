#include "common/signed_file.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

namespace tavrimesh {
namespace {

struct TBioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct TMdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

}  // namespace

std::optional<TSignedParts> SplitSignedFile(std::span<const std::uint8_t> data) {
  const std::size_t tail = SignatureMarker.size() + SignatureSize;
  if (data.size() < tail) return std::nullopt;
  auto marker = data.subspan(data.size() - tail, SignatureMarker.size());
  if (!std::equal(marker.begin(), marker.end(), SignatureMarker.begin(),
                  [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }))
    return std::nullopt;
  return TSignedParts{data.first(data.size() - tail), data.last(SignatureSize)};
}

std::optional<TSignatureVerifier> TSignatureVerifier::FromPem(std::string_view pem) {
  if (pem.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  std::unique_ptr<BIO, TBioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) return std::nullopt;
  EVP_PKEY* key = PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr);
  if (!key) return std::nullopt;
  std::shared_ptr<void> owned(key, [](void* k) { EVP_PKEY_free(static_cast<EVP_PKEY*>(k)); });
  if (EVP_PKEY_get_base_id(key) != EVP_PKEY_ED25519) return std::nullopt;
  return TSignatureVerifier(std::move(owned));
}

std::optional<TSignatureVerifier> TSignatureVerifier::FromPemFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // A public key file is a few hundred bytes; anything far larger is not one.
  std::string text;
  text.resize(64 * 1024);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return FromPem(text);
}

bool TSignatureVerifier::Verify(std::span<const std::uint8_t> signedFile) const {
  auto parts = SplitSignedFile(signedFile);
  if (!parts || !FKey) return false;
  std::unique_ptr<EVP_MD_CTX, TMdCtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx) return false;
  auto* key = static_cast<EVP_PKEY*>(FKey.get());
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key) != 1) return false;
  return EVP_DigestVerify(ctx.get(), parts->Signature.data(), parts->Signature.size(),
                          parts->Content.data(), parts->Content.size()) == 1;
}

}  // namespace tavrimesh
