// The 256-byte messages between the calculator and the update service, both directions.
// Byte 0 is the request code (request) or the result code (reply); bytes 1..255 carry a
// text (UTF-8 here) ending at the first zero byte or at the end of the message, zero-filled
// after it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrimesh {

inline constexpr std::size_t ServiceMessageSize = 256;
inline constexpr std::size_t ServiceMessageTextMax = ServiceMessageSize - 1;

// Request codes the service acts on; any other code is echoed.
enum class TServiceRequest : std::uint8_t {
  srUpdateCheckDue = 10,
  srStartUpdater = 20,
  srInstallationId = 30,
  srProgramDir = 40,
};
using enum TServiceRequest;

constexpr std::uint8_t CodeOf(TServiceRequest r) { return static_cast<std::uint8_t>(r); }

// Result codes of replies. rcNoAnswer is what a client reports when no reply arrived.
inline constexpr std::uint8_t rcRefused = 0;
inline constexpr std::uint8_t rcDone = 1;
inline constexpr std::uint8_t rcNoAnswer = 255;

// The protocol version the service reports in its installation identifier.
inline constexpr std::string_view ServiceProtocolVersion = "sver=500";

struct TServiceMessage {
  std::array<std::uint8_t, ServiceMessageSize> Bytes{};

  std::uint8_t Code() const { return Bytes[0]; }
  void SetCode(std::uint8_t code) { Bytes[0] = code; }
  // The bytes from 1 up to the first zero byte (or the end of the message).
  std::string Text() const;
  // Replaces bytes 1..255 with `text` and zeros; false (message unchanged) when the text
  // is longer than 255 bytes or holds a zero byte.
  bool SetText(std::string_view text);

  friend bool operator==(const TServiceMessage&, const TServiceMessage&) = default;
};

// A message with the given code and text; nothing when the text does not fit.
std::optional<TServiceMessage> MakeServiceMessage(std::uint8_t code, std::string_view text = {});

}  // namespace tavrimesh
