// The installer's pure rules: version numbers, the version file, affiliate identifiers and
// the byte sum the server publishes. No Qt, no files except FileByteSum's path form.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavrimesh::websetup {

namespace detail {
// A decimal number of at most nine digits (so it fits in 32 bits), nothing else.
constexpr std::optional<std::uint32_t> ParsePart(std::string_view s) {
  if (s.empty() || s.size() > 9) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return v;
}
}  // namespace detail

// "a.b.c.d" -> a*2^24 + b*2^16 + c*2^8 + d, each part modulo 256; 0 for anything else.
// Callers compare the result as a signed 32-bit number, so 128.0.0.0 and above are negative.
constexpr std::uint32_t PackVersion(std::string_view text) {
  std::uint32_t packed = 0;
  for (int part = 0; part < 4; ++part) {
    const std::size_t dot = text.find('.');
    const bool last = part == 3;
    if (last != (dot == std::string_view::npos)) return 0;
    const auto value = detail::ParsePart(last ? text : text.substr(0, dot));
    if (!value) return 0;
    packed = (packed << 8) | (*value % 256);
    if (!last) text.remove_prefix(dot + 1);
  }
  return packed;
}

// The signed view of a packed version, used for every comparison.
constexpr std::int32_t SignedVersion(std::uint32_t packed) {
  return static_cast<std::int32_t>(packed);
}

// "affid=XXXXXXXX" when the installer carries that marker, then "&affsid=YYYYYYYY" when it
// carries that one; the eight characters after the first occurrence of each (fewer at the
// end of the data). Empty when neither occurs.
std::string ReadAffiliateIds(std::span<const std::uint8_t> installer);

// The sum of all bytes modulo 2^32, after the nine bytes starting six after the first
// "affid=" and the nine starting six after the first "affsid=" are counted as '0' (the
// server blanks the same bytes, so installers differing only in those identifiers share
// one sum). Bytes past the end of the data are not counted.
std::uint32_t FileByteSum(std::span<const std::uint8_t> bytes);
// 0 when the file does not exist, cannot be read or is empty.
std::uint32_t FileByteSum(const std::string& path);

// The server's four-line answer.
struct TVersionInfo {
  std::string Version;  // "a.b.c.d" as the server wrote it
  std::uint32_t PackedVersion = 0;
  std::uint64_t Size = 0;     // bytes of the installer as downloaded, signature included
  std::uint32_t ByteSum = 0;  // its FileByteSum
  std::string Address;        // the installer's address without the scheme
};

// Lines "ver=", "size=", "consum=", "url=" in this order (LF, CRLF or CR); lines after the
// fourth are ignored. Nothing when a line is missing or does not start with its key, when
// the version packs to 0, the size is 0 or not a number, or the address is empty. An
// unreadable byte sum counts as 0.
std::optional<TVersionInfo> ParseVersionFile(std::string_view text);

// The query string sent with both requests:
// "?ISetupVer=" + 8 upper-case hex digits + "&" + affiliate ids + "&rnd=" + random.
std::string BuildQuery(std::uint32_t ownPackedVersion, std::string_view affiliateIds,
                       std::uint32_t random);

// The path with `insert` placed before the extension of its file name ("a.b/Setup.exe" ->
// "a.b/Setup2.exe"); at the end when the file name has none.
std::string InsertBeforeExtension(const std::string& path, std::string_view insert);

// The program's own version in four parts, "1.2.3" -> "1.2.3.0".
std::string FourPartVersion(std::string_view version);

}  // namespace tavrimesh::websetup
