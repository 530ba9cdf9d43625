#include "engine/names.h"

#include <algorithm>

#include "engine/periodic.h"

namespace tavrimesh {
namespace {

char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// Replaces every occurrence of name (matched in lower case) by c, left to right. The
// replacement character belongs to no name, so it never joins its neighbours into a new
// occurrence: one left-to-right sweep equals replacing the first occurrence until none is left.
void ReplaceName(u16& text, u16& lower, u16v name, char16_t c) {
  if (lower.find(name) == u16::npos) return;
  u16 out, outLower;
  out.reserve(text.size());
  outLower.reserve(text.size());
  std::size_t pos = 0;
  for (std::size_t hit; (hit = lower.find(name, pos)) != u16::npos; pos = hit + name.size()) {
    out.append(text, pos, hit - pos);
    outLower.append(lower, pos, hit - pos);
    out += c;
    outLower += c;
  }
  out.append(text, pos);
  outLower.append(lower, pos);
  text = std::move(out);
  lower = std::move(outLower);
}

static_assert([] {
  for (const TNamePair& pair : NameTable)
    if (pair.Name.empty() || pair.Name[0] >= 128) return false;
  return true;
}());

// Whether a character begins a name, in either letter case.
constexpr std::array<bool, 128> NameStarts = [] {
  std::array<bool, 128> starts{};
  for (const TNamePair& pair : NameTable) {
    const char16_t c = pair.Name[0];
    starts[c] = true;
    if (c >= u'a' && c <= u'z') starts[c - 32] = true;
  }
  return starts;
}();

u16 NamesToChars(u16v source) {
  // Most texts a calculation passes on hold no name at all.
  if (std::none_of(source.begin(), source.end(),
                   [](char16_t c) { return c < NameStarts.size() && NameStarts[c]; }))
    return MarkPeriods(source);
  u16 text = MarkPeriods(source), lower = text;
  // Every name begins with an ASCII character, and replacing only removes them: a name whose
  // first character is not in the text cannot occur in it.
  std::array<bool, 128> present{};
  for (char16_t& c : lower) {
    c = AsciiLower(c);
    if (c < present.size()) present[c] = true;
  }
  for (const TNamePair& pair : NameTable)
    if (present[pair.Name[0]]) ReplaceName(text, lower, pair.Name, pair.Char);
  return text;
}

// For every character below 256, the index of its first pair in the name table, or -1.
constexpr std::array<signed char, 256> FirstNameIndex = [] {
  std::array<signed char, 256> index{};
  index.fill(-1);
  for (std::size_t i = NameTable.size(); i-- > 0;)
    if (NameTable[i].Char < index.size()) index[NameTable[i].Char] = static_cast<signed char>(i);
  return index;
}();

// The first name of a character, or an empty view when it has none.
u16v FirstName(char16_t c) {
  if (c < FirstNameIndex.size()) {
    const int i = FirstNameIndex[c];
    return i < 0 ? u16v() : NameTable[static_cast<std::size_t>(i)].Name;
  }
  for (const TNamePair& pair : NameTable)
    if (pair.Char == c) return pair.Name;
  return {};
}

u16 CharsToNames(u16v text) {
  u16 out;
  out.reserve(text.size() * 2);
  for (char16_t c : text) {
    if (c == ch::E) {
      out += u'e';
    } else if (c == ch::PeriodOpen || c == ch::PeriodClose) {
      UnmarkPeriod(c);
      out += c;
    } else if (u16v name = FirstName(c); !name.empty()) {
      out += name;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

bool NamesMayChange(u16v text) {
  return std::any_of(text.begin(), text.end(),
                     [](char16_t c) { return c < NameStarts.size() && NameStarts[c]; }) ||
         (text.find(u'(') != u16v::npos && text.find(u'.') != u16v::npos);
}

u16 TranslateNames(u16v text, bool toText) {
  return toText ? CharsToNames(text) : NamesToChars(text);
}

u16 EncodeAnswer(u16v text) {
  u16 out = NamesToChars(text);
  for (char16_t& c : out)
    if (c == u'e') c = ch::E;
  return out;
}

}  // namespace tavrimesh
