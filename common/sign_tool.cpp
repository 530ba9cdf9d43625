// tavrimesh-sign: makes Ed25519 key pairs and signs or checks files in the signed-file
// format the service and the installer accept.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/signed_file.h"
#include "common/signing.h"

namespace {

constexpr const char* Usage =
    "usage: tavrimesh-sign keygen PRIVATE_KEY PUBLIC_KEY\n"
    "       tavrimesh-sign sign [--version VERSION] PRIVATE_KEY INPUT OUTPUT\n"
    "       tavrimesh-sign verify PUBLIC_KEY FILE\n";

std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Creates or replaces `path` with `mode`; a private key must never be readable by others.
bool WriteFile(const std::string& path, const void* data, std::size_t size, mode_t mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, mode) == 0;
  const auto* p = static_cast<const char*>(data);
  while (ok && size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n <= 0) {
      ok = false;
    } else {
      p += n;
      size -= static_cast<std::size_t>(n);
    }
  }
  return ::close(fd) == 0 && ok;
}

int Fail(const std::string& what) {
  std::cerr << "tavrimesh-sign: " << what << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tavrimesh;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "keygen") {
    auto pair = GenerateKeyPair();
    if (!pair) return Fail("cannot make a key pair");
    if (!WriteFile(args[1], pair->PrivatePem.data(), pair->PrivatePem.size(), 0600))
      return Fail("cannot write " + args[1]);
    if (!WriteFile(args[2], pair->PublicPem.data(), pair->PublicPem.size(), 0644))
      return Fail("cannot write " + args[2]);
    return 0;
  }
  // --version adds the version record an updater must carry (inside the signed part).
  std::string version;
  if (args.size() == 6 && args[0] == "sign" && args[1] == "--version") {
    version = args[2];
    args.erase(args.begin() + 1, args.begin() + 3);
    if (!CompareVersions(version, version)) return Fail("not a dotted version: " + version);
  }
  if (args.size() == 4 && args[0] == "sign") {
    auto key = ReadFile(args[1]);
    auto content = ReadFile(args[2]);
    if (!key || !content) return Fail("cannot read the key or the input");
    if (!version.empty()) *content = WithVersionRecord(*content, version);
    auto signedFile =
        SignContent(*content, std::string_view(reinterpret_cast<const char*>(key->data()),
                                               key->size()));
    if (!signedFile) return Fail("not an Ed25519 private key: " + args[1]);
    if (!WriteFile(args[3], signedFile->data(), signedFile->size(), 0755))
      return Fail("cannot write " + args[3]);
    return 0;
  }
  if (args.size() == 3 && args[0] == "verify") {
    auto verifier = TSignatureVerifier::FromPemFile(args[1]);
    if (!verifier) return Fail("not an Ed25519 public key: " + args[1]);
    auto data = ReadFile(args[2]);
    if (!data) return Fail("cannot read " + args[2]);
    if (!verifier->Verify(*data)) return Fail("signature does not verify: " + args[2]);
    std::cout << "signature verifies\n";
    return 0;
  }
  std::cerr << Usage;
  return 2;
}
