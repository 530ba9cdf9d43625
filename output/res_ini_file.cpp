#include "output/res_ini_file.h"

#include <algorithm>
#include <sstream>
#include <string>

namespace tavrimesh {
namespace {

// Space, tab and every control character; U+00A0 stays.
bool IsTrimmed(char16_t c) { return c <= 32; }

u16v Trim(u16v s) {
  while (!s.empty() && IsTrimmed(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsTrimmed(s.back())) s.remove_suffix(1);
  return s;
}

u16 DecodeUtf16(std::string_view bytes, bool bigEndian) {
  u16 out;
  out.reserve(bytes.size() / 2);
  // An odd last byte is half a code unit and is dropped.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto first = static_cast<unsigned char>(bytes[i]);
    auto second = static_cast<unsigned char>(bytes[i + 1]);
    out += bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
  }
  return out;
}

}  // namespace

u16 DecodeIniBytes(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return FromUtf8(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return DecodeUtf16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return DecodeUtf16(bytes.substr(2), true);
  return FromUtf8(bytes);
}

TResIniFile::TResIniFile(std::istream* Stream) : FStream(Stream) { LoadValues(); }

void TResIniFile::LoadValues() {
  FSections.clear();
  if (!FStream) return;
  // Copied from the stream's buffer in blocks, not character by character.
  std::ostringstream bytes;
  if (FStream->rdbuf()) bytes << FStream->rdbuf();
  SetText(DecodeIniBytes(bytes.view()));
}

void TResIniFile::SetText(u16v text) {
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::size_t section = none;  // lines before the first section are ignored
  std::size_t pos = 0;
  while (pos < text.size()) {
    // A line ends at CR LF, CR or LF.
    std::size_t end = pos;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    u16v line = Trim(text.substr(pos, end - pos));
    pos = end;
    if (pos < text.size()) pos += text.substr(pos, 2) == u"\r\n" ? 2 : 1;

    if (line.empty() || line.front() == u';') continue;
    if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
      u16v name = Trim(line.substr(1, line.size() - 2));
      section = none;
      for (std::size_t i = 0; i < FSections.size() && section == none; ++i)
        if (FSections[i].Name == name) section = i;  // a repeated header reopens its section
      if (section == none) {
        section = FSections.size();
        FSections.push_back(TSection{u16(name), {}});
      }
      continue;
    }
    if (section == none) continue;
    auto& values = FSections[section].Values;
    std::size_t eq = line.find(u'=');
    if (eq == u16v::npos) {
      values.emplace_back(u16(line), u16());
    } else {
      values.emplace_back(u16(Trim(line.substr(0, eq))), u16(Trim(line.substr(eq + 1))));
    }
  }
}

u16 TResIniFile::ReadString(u16v Section, u16v Key, u16v Default) const {
  for (const auto& s : FSections) {
    if (s.Name != Section) continue;
    for (const auto& [key, value] : s.Values)
      if (key == Key) return value;
    break;
  }
  return u16(Default);
}

}  // namespace tavrimesh
