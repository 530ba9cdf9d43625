/*
 * Packs a text into the bytes after the code and reads it back, so that whatever SetText accepts
 * comes out of Text unchanged.
 */
#include "common/service_message.h"

#include <algorithm>

namespace tavrimesh {

std::string TServiceMessage::Text() const {
  auto first = Bytes.begin() + 1;
  auto end = std::find(first, Bytes.end(), std::uint8_t{0});
  return std::string(first, end);
}

bool TServiceMessage::SetText(std::string_view text) {
  if (text.size() > ServiceMessageTextMax) return false;
  if (text.find('\0') != std::string_view::npos) return false;
  // Clearing first removes the tail of a longer earlier text, which Text would otherwise read.
  std::fill(Bytes.begin() + 1, Bytes.end(), std::uint8_t{0});
  std::copy(text.begin(), text.end(), Bytes.begin() + 1);
  return true;
}

std::optional<TServiceMessage> MakeServiceMessage(std::uint8_t code, std::string_view text) {
  TServiceMessage m;
  m.SetCode(code);
  if (!m.SetText(text)) return std::nullopt;
  return m;
}

}  // namespace tavrimesh
