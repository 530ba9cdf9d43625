/*
 * Turns long double values into UTF-16 text and reads numbers back from the front of a text view.
 * The formatters first deal with NaN and infinity, then let printf round to the wanted significant
 * digits in exponent form, and pick the final layout from the exponent that results. The scanners
 * return how many characters they consumed; zero means no number was found and the output argument
 * is left untouched. The functions keep no state between calls.
 */
#include "output/formula_text.h"

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace tavrimesh::formula {

// Saturates instead of overflowing, so 2.5 gives 2, 3.5 gives 4 and 1e30 gives the largest int.
// The negated comparisons matter: NaN fails the first one and returns the smallest int, so it
// never reaches the cast.
int Round(long double v) {
  long double r = std::nearbyint(v);  // the default rounding mode sends halves to even
  if (!(r > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (!(r < std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(r);
}

namespace {

// Entry n is 10 to the power n. The last index is 18, so callers must bound the precision before
// indexing.
constexpr long double kPowersOfTen[19] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                          1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                          1e14L, 1e15L, 1e16L, 1e17L, 1e18L};

u16 Ascii(const char* s) {
  u16 r;
  for (; *s; ++s) r += static_cast<char16_t>(*s);
  return r;
}

// "1.5e+07" -> mantissa "1.5", exponent 7.
void SplitPrintf(const std::string& s, std::string& mantissa, int& exponent) {
  auto e = s.find_first_of("eE");
  mantissa = s.substr(0, e);
  exponent = e == std::string::npos ? 0 : std::atoi(s.c_str() + e + 1);
}

// Zeros are padded before the sign is added, so 7 with a forced sign and two digits gives "+07",
// and -7 gives "-07".
std::string ExponentText(int exponent, bool alwaysSign, int minDigits) {
  std::string digits = std::to_string(exponent < 0 ? -static_cast<long>(exponent) : exponent);
  while (static_cast<int>(digits.size()) < minDigits) digits.insert(digits.begin(), '0');
  if (exponent < 0) return "-" + digits;
  return (alwaysSign ? "+" : "") + digits;
}

// Writes text only when it returns true. Callers run it before printf, whose output for these
// values has no exponent to split.
bool NotFinite(long double v, u16& text) {
  if (std::isnan(v))
    text = u"NAN";
  else if (std::isinf(v))
    text = v < 0 ? u"-INF" : u"INF";
  else
    return false;
  return true;
}

}  // namespace

u16 FormatGeneral(long double v, int precision) {
  u16 special;
  if (NotFinite(v, special)) return special;
  if (v == 0) return u"0";
  // A whole number with fewer digits than the precision is written as its digits (what the
  // fixed form below gives, without the long double formatting).
  if (precision >= 1 && precision <= 18 && v == std::trunc(v) &&
      std::fabs(v) < kPowersOfTen[precision]) {
    char digits[24];
    // to_chars writes no terminator, so the returned end pointer bounds the string. The limit of
    // 18 digits keeps the cast within long long.
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(v)).ptr;
    return Ascii(std::string(digits, end).c_str());
  }
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.*Le", precision - 1, v);
  std::string mantissa;
  int exponent;
  SplitPrintf(buf, mantissa, exponent);
  // The exponent is read after rounding, so a carry is already counted: at precision 4, 9999.6
  // becomes 1.000e+04 and prints as "1E4", while 999.96 becomes 1.000e+03 and prints as "1000".
  if (exponent < -5 || exponent >= precision) {
    // Scientific: drop trailing zeros of the mantissa.
    if (mantissa.find('.') != std::string::npos) {
      while (mantissa.back() == '0') mantissa.pop_back();
      if (mantissa.back() == '.') mantissa.pop_back();
    }
    return Ascii((mantissa + "E" + ExponentText(exponent, false, 0)).c_str());
  }
  std::snprintf(buf, sizeof buf, "%.*Lf", std::max(0, precision - 1 - exponent), v);
  std::string fixed = buf;
  if (fixed.find('.') != std::string::npos) {
    while (fixed.back() == '0') fixed.pop_back();
    if (fixed.back() == '.') fixed.pop_back();
  }
  if (fixed == "-0") fixed = "0";
  return Ascii(fixed.c_str());
}

u16 FormatExponent(long double v, int precision, int expDigits) {
  u16 special;
  if (NotFinite(v, special)) return special;
  precision = std::clamp(precision, 1, 18);
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.*Le", precision - 1, v);
  std::string mantissa;
  int exponent;
  SplitPrintf(buf, mantissa, exponent);
  return Ascii((mantissa + "E" + ExponentText(exponent, true, expDigits)).c_str());
}

u16 FormatFixed(long double v, int precision, int digits) {
  u16 special;
  if (NotFinite(v, special)) return special;
  precision = std::clamp(precision, 1, 18);
  digits = std::clamp(digits, 0, 18);
  // Negative zero also compares equal to 0, so it prints without a sign.
  if (v == 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, 0.0);
    return Ascii(buf);
  }
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.*Le", precision - 1, v);
  std::string mantissa;
  int exponent;
  SplitPrintf(buf, mantissa, exponent);
  // With more integer digits than the precision, fixed form would show digits that were rounded
  // away: 12345 at precision 3 gives "1.23E4".
  if (exponent >= precision) return FormatGeneral(v, precision);
  // Reading the rounded text back makes the extra decimals zeros: 12.345 with precision 3 and 3
  // digits gives "12.300".
  long double rounded = std::strtold(buf, nullptr);
  std::snprintf(buf, sizeof buf, "%.*Lf", digits, rounded);
  return Ascii(buf);
}

std::size_t ScanNumber(u16v text, long double& value) {
  auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= u'0' && text[i] <= u'9'; };
  std::size_t i = 0;
  while (digit(i)) ++i;
  if (i == 0) return 0;
  if (i < text.size() && text[i] == u'.') {
    ++i;
    while (digit(i)) ++i;
  }
  if (i < text.size() && text[i] == u'E') {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) ++j;
    // The exponent is taken only if a digit follows, so "2E+" consumes just the "2".
    if (digit(j)) {
      while (digit(j)) ++j;
      i = j;
    }
  }
  // Up to 18 digits alone are exact in a long double: read without the general reader.
  if (i <= 18 && std::all_of(text.begin(), text.begin() + i,
                             [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
    unsigned long long n = 0;
    for (std::size_t k = 0; k < i; ++k) n = n * 10 + unsigned(text[k] - u'0');
    value = static_cast<long double>(n);
    return i;
  }
  // Back off while the prefix overflows (1E99999 reads as 1E999 followed by "99").
  for (std::size_t n = i; n > 0; --n) {
    std::string ascii(text.begin(), text.begin() + n);
    // strtold would ignore a dangling E or sign, yet n would count it as consumed.
    if (ascii.back() == 'E' || ascii.back() == '+' || ascii.back() == '-') continue;
    long double v = std::strtold(ascii.c_str(), nullptr);
    if (std::isfinite(v)) {
      value = v;
      return n;
    }
  }
  return 0;
}

std::size_t ScanInteger(u16v text, int& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  long long v = 0;
  std::size_t accepted = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    long long next = v * 10 + (text[i] - u'0');
    // Testing the signed value lets -2147483648 through, while "2147483648" stops at 214748364 and
    // leaves the final "8" unread.
    if ((negative ? -next : next) < std::numeric_limits<int>::min() ||
        (negative ? -next : next) > std::numeric_limits<int>::max())
      break;
    v = next;
    // Counts the sign too, so "-12" returns 3, but a sign alone leaves it at zero.
    accepted = i + 1;
  }
  if (accepted == 0) return 0;
  value = static_cast<int>(negative ? -v : v);
  return accepted;
}

}  // namespace tavrimesh::formula
