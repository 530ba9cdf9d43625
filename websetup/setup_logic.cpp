/*
 * Holds the text and byte work of the setup, free of window and threads: finding the affiliate ids
 * inside an installer, summing an installer's bytes, parsing the version file and building the
 * query, paths and version strings. The ids from ReadAffiliateIds are in the form BuildQuery
 * takes, and FileByteSum masks the same ids, so installers that differ only there have equal sums.
 * The functions share no state and report bad input by an empty or zero result.
 */
#include "websetup/setup_logic.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <vector>

#include "common/unique_fd.h"

namespace tavrimesh::websetup {
namespace {

// Neither marker contains the other, because of the "s" in the second, so a search for one never
// stops at the other.
constexpr std::string_view AffIdMarker = "affid=";
constexpr std::string_view AffSubIdMarker = "affsid=";
constexpr std::size_t AffIdLength = 8;
// Both markers blank from six bytes after their start, nine bytes long.
constexpr std::size_t BlankOffset = 6;
// For "affid=", bytes 6 to 14 are the eight id characters and the byte after them. For "affsid=",
// one longer, they are the "=" and the eight id characters.
constexpr std::size_t BlankLength = 9;

// The view copies nothing and is valid only as long as the bytes are.
std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The eight characters after the first `marker`, with the marker in front; empty without it.
std::string MarkedId(std::string_view text, std::string_view marker) {
  const std::size_t at = text.find(marker);
  if (at == std::string_view::npos) return {};
  // substr stops at the end of the text, so a marker close to the end gives a shorter id and no
  // error.
  return std::string(marker) + std::string(text.substr(at + marker.size(), AffIdLength));
}

// The remainder after `key`, or nothing when the line does not start with it.
std::optional<std::string_view> Value(std::string_view line, std::string_view key) {
  if (!line.starts_with(key)) return std::nullopt;
  return line.substr(key.size());
}

// Accepts digits only and only if they fill the whole string: "12x", "-1", "+1" and " 1" all give
// nothing, and so does a number too large for T, such as 4294967296 for 32 bits.
template <typename T>
std::optional<T> Decimal(std::string_view s) {
  T v{};
  if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Splits at LF, CRLF or CR, like a text file read line by line.
std::vector<std::string_view> Lines(std::string_view text, std::size_t wanted) {
  std::vector<std::string_view> lines;
  // Stops after the wanted number of lines, so whatever follows them is not looked at.
  while (!text.empty() && lines.size() < wanted) {
    const std::size_t end = text.find_first_of("\r\n");
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    // A CR directly followed by LF is one line end: in "a\r\nb" end is 1 and next is 3. Stepping
    // by one there would add an empty line and shift the fields ParseVersionFile expects.
    const std::size_t next =
        (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? end + 2 : end + 1;
    text.remove_prefix(next);
  }
  return lines;
}

}  // namespace

// Gives for example "affid=AAAAAAAA&affsid=BBBBBBBB". The second part brings its own "&", and with
// neither marker present the result is empty.
std::string ReadAffiliateIds(std::span<const std::uint8_t> installer) {
  const std::string_view text = AsText(installer);
  std::string ids = MarkedId(text, AffIdMarker);
  if (std::string sub = MarkedId(text, AffSubIdMarker); !sub.empty()) ids += "&" + sub;
  return ids;
}

std::uint32_t FileByteSum(std::span<const std::uint8_t> bytes) {
  const std::string_view text = AsText(bytes);
  // Both markers are found in the original bytes, before any blanking.
  std::size_t blanks[2];
  std::size_t count = 0;
  for (std::string_view marker : {AffIdMarker, AffSubIdMarker})
    if (std::size_t at = text.find(marker); at != std::string_view::npos) blanks[count++] = at;
  // Marking bytes first and summing later means that a byte in both ranges is still counted once.
  std::vector<bool> blank(bytes.size(), false);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t from = std::min(bytes.size(), blanks[i] + BlankOffset);
    // The range is cut at the end of the data: with 100 bytes and a marker at 92 it runs from 98
    // to 100, not to 107.
    const std::size_t to = std::min(bytes.size(), from + BlankLength);
    std::fill(blank.begin() + static_cast<std::ptrdiff_t>(from),
              blank.begin() + static_cast<std::ptrdiff_t>(to), true);
  }
  // Unsigned arithmetic: the sum is meant to wrap modulo 2^32.
  std::uint32_t sum = 0;
  // A blanked byte counts as the character '0', 48, so a full range of nine adds 432 whatever ids
  // it holds.
  for (std::size_t i = 0; i < bytes.size(); ++i) sum += blank[i] ? std::uint8_t('0') : bytes[i];
  return sum;
}

// Zero stands for a file that cannot be opened or read, is empty or is not a regular file.
// O_NONBLOCK keeps the open from hanging on a pipe before the type check refuses it.
std::uint32_t FileByteSum(const std::string& path) {
  TUniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (!fd || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return 0;
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[64 * 1024];
  for (;;) {
    // Reads until end of file and does not rely on the size from fstat; a read interrupted by a
    // signal is repeated.
    ssize_t n = ::read(fd.Get(), buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return 0;
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return FileByteSum(bytes);
}

// The four fields must come in exactly this order, one per line; further lines are ignored.
std::optional<TVersionInfo> ParseVersionFile(std::string_view text) {
  const auto lines = Lines(text, 4);
  if (lines.size() < 4) return std::nullopt;
  const auto ver = Value(lines[0], "ver=");
  const auto size = Value(lines[1], "size=");
  const auto sum = Value(lines[2], "consum=");
  const auto address = Value(lines[3], "url=");
  if (!ver || !size || !sum || !address) return std::nullopt;
  TVersionInfo info;
  info.Version = std::string(*ver);
  info.PackedVersion = PackVersion(*ver);
  // A size that does not parse becomes 0 and is then refused together with a real 0.
  info.Size = Decimal<std::uint64_t>(*size).value_or(0);
  info.ByteSum = Decimal<std::uint32_t>(*sum).value_or(0);
  info.Address = std::string(*address);
  if (info.PackedVersion == 0 || info.Size == 0 || info.Address.empty()) return std::nullopt;
  return info;
}

std::string BuildQuery(std::uint32_t ownPackedVersion, std::string_view affiliateIds,
                       std::uint32_t random) {
  // Eight hex digits, the most 32 bits can need, and the terminating null. Version 0x01020304 with
  // "affid=AAAAAAAA" and 7 gives "?ISetupVer=01020304&affid=AAAAAAAA&rnd=7".
  char hex[9];
  std::snprintf(hex, sizeof(hex), "%08X", ownPackedVersion);
  return "?ISetupVer=" + std::string(hex) + "&" + std::string(affiliateIds) +
         "&rnd=" + std::to_string(random);
}

std::string InsertBeforeExtension(const std::string& path, std::string_view insert) {
  const std::size_t nameStart = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  // The last dot may belong to a folder: in "/a.b/setup" it lies before the name, so the text goes
  // at the end. "/a/setup.run" with "-2" becomes "/a/setup-2.run".
  const std::size_t dot = path.rfind('.');
  // A dot at the very start of the name begins a hidden file's name, not an extension.
  const std::size_t at = (dot == std::string::npos || dot <= nameStart) ? path.size() : dot;
  return path.substr(0, at) + std::string(insert) + path.substr(at);
}

std::string FourPartVersion(std::string_view version) {
  std::string out(version);
  for (auto dots = std::count(out.begin(), out.end(), '.'); dots < 3; ++dots) out += ".0";
  return out;
}

}  // namespace tavrimesh::websetup
