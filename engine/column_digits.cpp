/*
 * Does decimal arithmetic on digit texts and tidies number texts for column layouts. Multiplying
 * by a digit and adding work character by character from the right, so their length is not bound
 * by a machine integer. Comparing and dividing convert to 64-bit integers first and throw when a
 * text does not convert. Nothing here keeps state between calls.
 */
#include "engine/column_digits.h"

#include <limits>
#include <stdexcept>

namespace tavrimesh {
namespace {

bool IsDecoration(char16_t c) { return c == u',' || c == u'.' || c == u'_' || c == u'|'; }
bool IsSeparator(char16_t c) { return c == u'.' || c == u','; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Signs, separators and spaces throw too, so callers strip them before doing digit arithmetic.
int DigitValue(char16_t c) {
  if (!IsDigit(c)) throw std::invalid_argument("column arithmetic: not a decimal digit");
  return c - u'0';
}

long long ReadInt64(u16v text) {
  long long v = 0;
  if (!TryStrToInt64(text, v))
    throw std::invalid_argument("column arithmetic: not a 64-bit integer text");
  return v;
}

}  // namespace

std::size_t CellCount(u16v Text) {
  std::size_t n = 0;
  for (char16_t c : Text)
    if (!IsDecoration(c)) ++n;
  return n;
}

bool IsAllZeros(u16v Text) { return Text.find_first_not_of(u'0') == u16v::npos; }

u16 NormalizeNumberText(u16v Text) {
  u16 s;
  s.reserve(Text.size());
  for (char16_t c : Text)
    if (c != u' ') s += c;
  // 000 -> 0
  if (IsAllZeros(s)) return u"0";
  // A minus sign is not a zero, so "-05" loses nothing at the front. Trailing zeros go only when
  // there is a separator: "100" stays, while "100.00" becomes "100." and loses the point below.
  if (s.size() > 1) {
    // 007.50 -> 7.50; not all zeros, so a non-zero character exists
    s.erase(0, s.find_first_not_of(u'0'));
    // 7.50 -> 7.5
    if (s.find_first_of(u".,") != u16::npos) s.erase(s.find_last_not_of(u'0') + 1);
  }
  // 12. -> 12
  if (!s.empty() && IsSeparator(s.back())) s.pop_back();
  // 0.000 -> . -> empty: the value was zero
  if (s.empty()) return u"0";
  // .5 -> 0.5
  if (IsSeparator(s.front())) s.insert(0, 1, u'0');
  // -0.0 -> -0 -> 0
  if (s == u"0,0" || s == u"-0" || s == u"-00") return u"0";
  return s;
}

bool IsColumnNumber(u16v Text, int MaxDigits, bool AllowMinus) {
  if (Text.empty()) return false;
  const std::size_t cells = CellCount(Text);
  const std::size_t digits = Text[0] == u'-' ? cells - 1 : cells;  // "-" is one cell
  // The test for a negative MaxDigits has to come before the cast, which would turn it into a huge
  // limit. A lone "-" has one cell and so no digits.
  if (digits == 0 || MaxDigits < 0 || digits > static_cast<std::size_t>(MaxDigits)) return false;
  int separators = 0;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char16_t c = Text[i];
    if (IsDigit(c)) continue;
    // A separator needs something after it, so "5." is refused while ".5" passes.
    if (IsSeparator(c) && i + 1 < Text.size()) {
      ++separators;
      continue;
    }
    if (c == u'-' && i == 0 && AllowMinus) continue;
    return false;
  }
  return separators <= 1;
}

// "78" times 6: 48 writes 8 and carries 4, then 42 + 4 = 46 writes 6 and carries 4, which goes in
// front to give "468".
u16 MultiplyByDigit(u16v Digits, char16_t D) {
  const int d = DigitValue(D);
  u16 result(Digits.size(), u'0');
  int carry = 0;  // at most 8: 9 * 9 + 8 = 89
  for (std::size_t i = Digits.size(); i-- > 0;) {
    const int value = carry + d * DigitValue(Digits[i]);
    result[i] = static_cast<char16_t>(u'0' + value % 10);
    carry = value / 10;
  }
  if (carry != 0) result.insert(0, 1, static_cast<char16_t>(u'0' + carry));
  return result;
}

// The shorter text counts as having zeros in front. "95" + "7": 12 writes 2 and carries 1, then 9
// + 0 + 1 = 10 writes 0 and carries 1, giving "102" with Carry set.
u16 AddDigitStrings(u16v A, u16v B, bool& Carry) {
  const std::size_t n = A.size() > B.size() ? A.size() : B.size();
  u16 result(n, u'0');
  int carry = 0;
  for (std::size_t k = 0; k < n; ++k) {  // k-th digit from the right
    const int a = k < A.size() ? DigitValue(A[A.size() - 1 - k]) : 0;
    const int b = k < B.size() ? DigitValue(B[B.size() - 1 - k]) : 0;
    const int sum = a + b + carry;
    result[n - 1 - k] = static_cast<char16_t>(u'0' + sum % 10);
    carry = sum / 10;
  }
  // A column adds up to at most 9 + 9 + 1 = 19, so the carry is never more than 1.
  Carry = carry != 0;
  if (Carry) result.insert(0, 1, u'1');
  return result;
}

// The values are compared, not the characters: as text "10" would sort before "9", and leading
// zeros would count.
bool IntTextLess(u16v A, u16v B) { return ReadInt64(A) < ReadInt64(B); }

// 17 and 5 give "3", "2" and "15". Truncation is toward zero, so -7 and 2 give "-3", "-1" and
// "-6".
TdivResult DivideIntTexts(u16v A, u16v B) {
  const long long a = ReadInt64(A), b = ReadInt64(B);
  // This check and the next must precede the division, since both cases are undefined behaviour in
  // C++.
  if (b == 0) throw std::domain_error("column arithmetic: division by zero");
  // INT64_MIN div -1 is the one quotient that does not fit
  if (b == -1 && a == std::numeric_limits<long long>::min())
    throw std::overflow_error("column arithmetic: quotient out of range");
  const long long q = a / b;
  // |q * b| <= |a| for a truncating quotient, so the product cannot overflow
  return {IntToStr(q), IntToStr(a % b), IntToStr(q * b)};
}

// "  12" with From 3 and Limit 4 becomes "  1_2_". A From beyond the last position marks nothing,
// and the text comes back unchanged.
u16 UnderlineFrom(u16v Text, long long From, long long Limit) {
  if (From < 1) From = 1;
  const long long length = static_cast<long long>(Text.size());
  const long long last = Limit < length ? Limit : length;
  u16 result;
  result.reserve(Text.size() * 2);
  for (long long i = 1; i <= length; ++i) {
    result += Text[static_cast<std::size_t>(i - 1)];
    if (From <= i && i <= last) result += u'_';
  }
  return result;
}

}  // namespace tavrimesh
