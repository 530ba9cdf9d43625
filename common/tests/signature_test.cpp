/*
 * Signs content with freshly made keys and checks that the verifier accepts it only when content,
 * marker, signature and key all match. The damaged variants are copies of one good file with a
 * single change each, so a wrong result points at the part that was not checked. A second test
 * feeds unsuitable keys to the verifier and the signer.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <string>
#include <vector>

#include "common/signed_file.h"
#include "common/signing.h"

namespace tavrimesh {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// A valid PEM public key of the wrong type, so that its refusal comes from the type check and not
// from unreadable text.
std::string EcPublicPem() {
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PUBKEY(bio, key);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  EVP_PKEY_free(key);
  return pem;
}

class Signature : public ::testing::Test {
 protected:
  void SetUp() override {
    auto a = GenerateKeyPair();
    auto b = GenerateKeyPair();
    // A fatal failure in SetUp keeps the test body from running, and it returns before the empty
    // optionals are dereferenced.
    ASSERT_TRUE(a && b);
    Maker = *a;
    Other = *b;
  }
  TKeyPair Maker, Other;
};

TEST_F(Signature, AcceptsOnlyTheMakersUntouchedFile) {
  // The literal is split because 'E' is a hex digit and would otherwise be read as part of the
  // \x7f escape.
  auto content = Bytes(
      "\x7f"
      "ELF pretend program\n");
  auto good = *SignContent(content, Maker.PrivatePem);
  auto byOther = *SignContent(content, Other.PrivatePem);
  auto badContent = good;
  // Flips one bit of the fourth byte, turning 'F' into 'G'.
  badContent[3] ^= 1;
  auto badSignature = good;
  // The sixth byte of the signature, which starts right after the marker.
  badSignature[content.size() + SignatureMarker.size() + 5] ^= 0x80;
  auto badMarker = good;
  badMarker[content.size() + 2] = 'x';
  auto extraByte = good;
  extraByte.push_back(0);
  // 83 is the 19-byte marker plus the 64-byte signature. This has the shape of a signed empty
  // file, but the signature was made for other content; the properly signed empty content above is
  // accepted.
  std::vector<std::uint8_t> onlyTail(good.end() - 83, good.end());

  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    bool ok;
  };
  const Case cases[] = {
      {"signed by the maker", good, true},
      {"signed by another key", byOther, false},
      {"content changed", badContent, false},
      {"signature changed", badSignature, false},
      {"marker changed", badMarker, false},
      {"a byte after the signature", extraByte, false},
      {"unsigned", content, false},
      {"empty", {}, false},
      {"signed empty content", *SignContent({}, Maker.PrivatePem), true},
      {"marker and signature of another content", onlyTail, false},
  };
  auto verifier = TSignatureVerifier::FromPem(Maker.PublicPem);
  ASSERT_TRUE(verifier);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(verifier->Verify(c.data), c.ok);
  }
  auto parts = SplitSignedFile(good);
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->Content.size(), content.size());
}

TEST_F(Signature, KeyMustBeAnEd25519PublicKey) {
  EXPECT_TRUE(TSignatureVerifier::FromPem(Maker.PublicPem));
  EXPECT_FALSE(TSignatureVerifier::FromPem(EcPublicPem()));
  EXPECT_FALSE(TSignatureVerifier::FromPem(Maker.PrivatePem));
  EXPECT_FALSE(TSignatureVerifier::FromPem("-----BEGIN PUBLIC KEY-----\nAAAA\n"));
  EXPECT_FALSE(TSignatureVerifier::FromPem(""));
  EXPECT_FALSE(TSignatureVerifier::FromPemFile("/nonexistent/key.pem"));
  // A public key PEM holds no private key, so there is nothing to sign with.
  EXPECT_FALSE(SignContent(Bytes("x"), Maker.PublicPem));
}

}  // namespace
}  // namespace tavrimesh
