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
#include <span>
#include <string>
#include <vector>

#include "common/option_table.h"
#include "common/signed_file.h"
#include "common/signing.h"
#include "tavrimesh_version.h"

namespace {

// Ends with the options heading because main prints the table's help right after it, then
// ExitStatuses.
constexpr const char* Usage =
    "Usage: tavrimesh-sign keygen PRIVATE_KEY PUBLIC_KEY\n"
    "  or:  tavrimesh-sign sign [--updater-version VERSION] PRIVATE_KEY INPUT OUTPUT\n"
    "  or:  tavrimesh-sign verify PUBLIC_KEY FILE\n"
    "Makes Ed25519 key pairs, and signs or checks the files the update service and the\n"
    "internet installer accept (the signature is appended to the file).\n"
    "\n"
    "Options:\n";

constexpr const char* ExitStatuses =
    "\n"
    "Exit status:\n"
    "  0  done (verify: the signature verifies)\n"
    "  1  a file could not be read or written, or the signature does not verify\n"
    "  2  bad usage\n";

// Filled by the option handlers and by the callback for plain words in main; nothing is acted on
// until the whole command line has been parsed.
struct TSignArguments {
  bool Help = false;
  bool Version = false;
  std::string UpdaterVersion;  // sign: the version record inside the signed part
  std::vector<std::string> Words;
};

// Each handler stores its value and returns an empty string, or returns the text of the problem.
const tavrimesh::TOption<TSignArguments> kOptions[] = {
    {"help", 'h', "", "print this help and exit",
     [](TSignArguments& a, std::string_view) -> std::string {
       a.Help = true;
       return {};
     }},
    {"version", 0, "", "print the version and exit",
     [](TSignArguments& a, std::string_view) -> std::string {
       a.Version = true;
       return {};
     }},
    {"updater-version", 0, "VERSION",
     "with sign: end the signed content with this version record (the service starts only "
     "an updater newer than the installed program)",
     [](TSignArguments& a, std::string_view v) -> std::string {
       // CompareVersions gives a value only when both sides parse, so comparing the text with
       // itself is a pure syntax check: "1.2.3" passes, "1..2" and "1.2.3.4.5" do not. An empty
       // value fails too, which lets main read an empty UpdaterVersion as "not given".
       if (!tavrimesh::CompareVersions(std::string(v), std::string(v)))
         return "not a dotted version: " + std::string(v);
       a.UpdaterVersion = std::string(v);
       return {};
     }},
};

int BadUsage(const std::string& what) {
  std::cerr << "tavrimesh-sign: " << what
            << "\nTry 'tavrimesh-sign --help' for more information.\n";
  return 2;
}

// An empty file gives an empty vector, distinct from the nullopt of a file that cannot be opened.
std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Creates or replaces `path` with `mode`; a private key must never be readable by others.
bool WriteFile(const std::string& path, const void* data, std::size_t size, mode_t mode) {
  // O_NOFOLLOW makes the open fail if the path itself is a symbolic link. Old content is gone from
  // here on, so a later failure leaves a short file behind.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return false;
  // open applies its mode only to a new file, and reduced by the umask. Setting it here, before
  // the first byte, means an existing 0644 file is already 0600 when a private key goes in.
  bool ok = ::fchmod(fd, mode) == 0;
  const auto* p = static_cast<const char*>(data);
  // write may take fewer bytes than asked, so the loop moves on by what was accepted.
  while (ok && size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n <= 0) {
      ok = false;
    } else {
      p += n;
      size -= static_cast<std::size_t>(n);
    }
  }
  // close comes first in the expression so that it runs even after a failed write, and an error it
  // reports also counts as failure.
  return ::close(fd) == 0 && ok;
}

int Fail(const std::string& what) {
  std::cerr << "tavrimesh-sign: " << what << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tavrimesh;
  TSignArguments parsed;
  const std::string error = ParseOptionTable(std::span<const TOption<TSignArguments>>(kOptions),
                                             std::vector<std::string>(argv + 1, argv + argc),
                                             parsed, [&](std::string_view w) {
                                               // Takes every plain word without complaint; the
                                               // command name and the number of words are checked
                                               // further down.
                                               parsed.Words.emplace_back(w);
                                               return std::string();
                                             });
  if (!error.empty()) return BadUsage(error);
  if (parsed.Help) {
    std::cout << Usage << OptionTableHelp(std::span<const TOption<TSignArguments>>(kOptions))
              << ExitStatuses;
    return 0;
  }
  if (parsed.Version) {
    std::cout << "tavrimesh-sign " TAVRIMESH_VERSION "\n";
    return 0;
  }
  const std::vector<std::string>& args = parsed.Words;
  if (args.size() == 3 && args[0] == "keygen") {
    auto pair = GenerateKeyPair();
    if (!pair) return Fail("cannot make a key pair");
    // The private key is written first, so if the public key cannot be written, the private file
    // stays behind.
    if (!WriteFile(args[1], pair->PrivatePem.data(), pair->PrivatePem.size(), 0600))
      return Fail("cannot write " + args[1]);
    if (!WriteFile(args[2], pair->PublicPem.data(), pair->PublicPem.size(), 0644))
      return Fail("cannot write " + args[2]);
    return 0;
  }
  // The version record an updater must carry, inside the signed part.
  const std::string& version = parsed.UpdaterVersion;
  // Checked ahead of verify's own branch so that the option is refused there instead of silently
  // ignored.
  if (!version.empty() && (args.empty() || args[0] != "sign"))
    return BadUsage("--updater-version goes with sign");
  if (args.size() == 4 && args[0] == "sign") {
    auto key = ReadFile(args[1]);
    auto content = ReadFile(args[2]);
    if (!key || !content) return Fail("cannot read the key or the input");
    // The record goes in before signing, so the signature covers it, and at the very end, where
    // ContentVersion looks for it.
    if (!version.empty()) *content = WithVersionRecord(*content, version);
    auto signedFile = SignContent(
        *content, std::string_view(reinterpret_cast<const char*>(key->data()), key->size()));
    if (!signedFile) return Fail("not an Ed25519 private key: " + args[1]);
    // The input was read completely before this, so OUTPUT may name the same file. The mode is
    // 0755 whatever the input had.
    if (!WriteFile(args[3], signedFile->data(), signedFile->size(), 0755))
      return Fail("cannot write " + args[3]);
    return 0;
  }
  if (args.size() == 3 && args[0] == "verify") {
    auto verifier = TSignatureVerifier::FromPemFile(args[1]);
    // An unreadable key file ends here as well, since FromPemFile returns nothing in both cases.
    if (!verifier) return Fail("not an Ed25519 public key: " + args[1]);
    auto data = ReadFile(args[2]);
    if (!data) return Fail("cannot read " + args[2]);
    if (!verifier->Verify(*data)) return Fail("signature does not verify: " + args[2]);
    std::cout << "signature verifies\n";
    return 0;
  }
  return BadUsage(args.empty() ? "a command is missing"
                               : "unknown command or wrong number of arguments: " + args[0]);
}
