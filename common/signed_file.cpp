/*
 * Takes apart and checks files laid out as content, marker, signature, and handles the version
 * record that may end the content. Verify splits the file first and then checks the signature over
 * the content alone, so the marker itself is not signed. Version texts all pass through
 * VersionParts, which decides what counts as a version both for reading a record and for
 * comparing.
 */
#include "common/signed_file.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <string_view>
#include <vector>

namespace tavrimesh {
namespace {

struct TBioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct TMdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

}  // namespace

// The parts are views into data, so the caller must keep that buffer alive. A file of exactly the
// tail's length gives empty content.
std::optional<TSignedParts> SplitSignedFile(std::span<const std::uint8_t> data) {
  const std::size_t tail = SignatureMarker.size() + SignatureSize;
  if (data.size() < tail) return std::nullopt;
  auto marker = data.subspan(data.size() - tail, SignatureMarker.size());
  if (!std::equal(marker.begin(), marker.end(), SignatureMarker.begin(),
                  [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }))
    return std::nullopt;
  return TSignedParts{data.first(data.size() - tail), data.last(SignatureSize)};
}

namespace {

// Up to four parts of at most five digits each.
std::optional<std::vector<unsigned>> VersionParts(std::string_view v) {
  std::vector<unsigned> parts;
  std::size_t i = 0;
  while (true) {
    std::size_t digits = 0;
    unsigned value = 0;
    // Reading a sixth digit is what reveals an overlong part, as in "123456", and stopping there
    // keeps value from overflowing.
    while (i < v.size() && v[i] >= '0' && v[i] <= '9' && digits < 6) {
      value = value * 10 + static_cast<unsigned>(v[i] - '0');
      ++i;
      ++digits;
    }
    if (digits == 0 || digits > 5) return std::nullopt;
    parts.push_back(value);
    if (i == v.size()) break;
    // A dot after the fourth part is refused here; a trailing dot, as in "1.", fails on the next
    // round with no digits.
    if (v[i] != '.' || parts.size() == 4) return std::nullopt;
    ++i;
  }
  return parts;
}

}  // namespace

// Does not check version; text that VersionParts refuses would give a record ContentVersion cannot
// read.
std::vector<std::uint8_t> WithVersionRecord(std::span<const std::uint8_t> content,
                                            std::string_view version) {
  std::vector<std::uint8_t> out(content.begin(), content.end());
  out.insert(out.end(), VersionRecordPrefix.begin(), VersionRecordPrefix.end());
  out.insert(out.end(), version.begin(), version.end());
  out.push_back('\n');
  return out;
}

std::optional<std::string> ContentVersion(std::span<const std::uint8_t> content) {
  const std::string_view text(reinterpret_cast<const char*>(content.data()), content.size());
  if (text.empty() || text.back() != '\n') return std::nullopt;
  // The last prefix counts, so a record appended later overrides an earlier one.
  const std::size_t start = text.rfind(VersionRecordPrefix);
  if (start == std::string_view::npos) return std::nullopt;
  // The length leaves out the final newline; anything else after the version stays in and makes
  // the parse fail.
  const std::string_view version = text.substr(
      start + VersionRecordPrefix.size(), text.size() - 1 - start - VersionRecordPrefix.size());
  if (!VersionParts(version)) return std::nullopt;
  return std::string(version);
}

std::optional<int> CompareVersions(std::string_view a, std::string_view b) {
  auto pa = VersionParts(a), pb = VersionParts(b);
  if (!pa || !pb) return std::nullopt;
  pa->resize(4, 0);
  pb->resize(4, 0);
  return *pa < *pb ? -1 : *pa > *pb ? 1 : 0;
}

std::optional<TSignatureVerifier> TSignatureVerifier::FromPem(std::string_view pem) {
  if (pem.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  std::unique_ptr<BIO, TBioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) return std::nullopt;
  EVP_PKEY* key = PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr);
  if (!key) return std::nullopt;
  // Ownership starts before the type check so that a key of another type is freed on the early
  // return. Copies of the verifier share the one key.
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
  // A shorter file sets the stream's fail state, so the byte count tells what was read.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return FromPem(text);
}

bool TSignatureVerifier::Verify(std::span<const std::uint8_t> signedFile) const {
  auto parts = SplitSignedFile(signedFile);
  if (!parts || !FKey) return false;
  std::unique_ptr<EVP_MD_CTX, TMdCtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx) return false;
  auto* key = static_cast<EVP_PKEY*>(FKey.get());
  // No digest is named because Ed25519 does its own hashing; it also needs the one-shot call below
  // in place of incremental updates.
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key) != 1) return false;
  // Only 1 means a match; a mismatch gives 0 and other errors may be negative, so a plain truth
  // test would accept them.
  return EVP_DigestVerify(ctx.get(), parts->Signature.data(), parts->Signature.size(),
                          parts->Content.data(), parts->Content.size()) == 1;
}

}  // namespace tavrimesh
