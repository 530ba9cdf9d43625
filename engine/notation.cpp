#include "engine/notation.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/periodic.h"

namespace tavrimesh {
namespace {

constexpr std::array<signed char, 48> kPriorities{
    1, 1, 2, 2, 0, 2, 6,                    // + - * / ( : ^
    5, 5, 5, 5,                             // sin cos tan ctg
    2, 2,                                   // div mod
    5, 5, 5, 5,                             // arcsin arccos arctan arcctg
    6, 6,                                   // ln lg
    5, 5, 5, 5,                             // sinh cosh tanh ctgh
    6,                                      // root
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,  // trunc .. sech
    7, 5, 5, 5,                             // ! arcsech csch arccsch
    6, 7, 1, 4, 3, 5, 5                     // log !! % ¥ ¦ floor ceil
};
static_assert(OperatorAlphabet.size() == 48);

bool InRange(char16_t c, char16_t lo, char16_t hi) { return c >= lo && c <= hi; }

// The classes that end in the unary function group of the bracket test (\u0001 .. \u00A9).
constexpr u16v kPowerClass =
    u"+-*/:^%\u00A5\u00A6\u0005\u0006\u00A1\u0011!\u00A2"
    u"\u0001\u0002\u0003\u0004\u0007\u0008\u0009\u000A\u000D\u000E\u000F\u0010\u0012\u0013"
    u"\u0014\u0015\u0016\u0017\u0018\u0019\u001A\u001B\u001C\u001D\u001E\u009C\u009D\u009E"
    u"\u00A7\u00A9";
constexpr u16v kAllClass =
    u"+-*/:^\u0005\u0006\u0011\u00A1\u00A5\u00A6"
    u"\u0001\u0002\u0003\u0004\u0007\u0008\u0009\u000A\u000D\u000E\u000F\u0010\u0012\u0013"
    u"\u0014\u0015\u0016\u0017\u0018\u0019\u001A\u001B\u001C\u001D\u001E\u009C\u009D\u009E"
    u"\u00A7\u00A9";
// The operands of div, mod, root and log: every operator of "All" and the percentage,
// whose priority is lower than theirs.
constexpr u16v kTwoOperandFunctionClass =
    u"+-*/:^%\u0005\u0006\u0011\u00A1\u00A5\u00A6"
    u"\u0001\u0002\u0003\u0004\u0007\u0008\u0009\u000A\u000D\u000E\u000F\u0010\u0012\u0013"
    u"\u0014\u0015\u0016\u0017\u0018\u0019\u001A\u001B\u001C\u001D\u001E\u009C\u009D\u009E"
    u"\u00A7\u00A9";
constexpr u16v kAlmostAllClass =
    u"+-*/:^\u0005\u0006\u0011\u00A1"
    u"\u0001\u0002\u0003\u0004\u0007\u0008\u0009\u000A\u000D\u000E\u000F\u0010\u0012\u0013"
    u"\u0014\u0015\u0016\u0017\u0018\u0019\u001A\u001B\u001C\u001D\u001E\u009C\u009D\u009E"
    u"\u00A7\u00A9";

u16v NamedClassList(TOperatorClass cls) {
  switch (cls) {
    case TOperatorClass::All:
      return kAllClass;
    case TOperatorClass::AlmostAll:
      return kAlmostAllClass;
    case TOperatorClass::TwoOperandFunction:
      return kTwoOperandFunctionClass;
    case TOperatorClass::ExpandMult:
      return u"^\u0005\u0006\u0011\u00A1";
    case TOperatorClass::MultSeparators:
      return u"\u0005\u0006\u0011\u00A1%\u00A5";
    case TOperatorClass::FindFractionBar:
      return u"\u00A5";
    case TOperatorClass::FindMixedFraction:
      return u"\u00A6";
    case TOperatorClass::FindDivisionBar:
      return u"/";
    case TOperatorClass::FindRootChar:
      return u"\u0011";
  }
  return u"";
}

// Operator characters of each class of the bracket test. Side matters only for %, *, +, -
// and /. An operand of an operator keeps its brackets for every operator of lower priority
// in it, and on the right for every operator of the same priority: the percentage (as low as
// +) and div and mod (as high as *) included, so that the text reads back as it was meant.
// The lists are static: the test runs for nearly every operand printed.
u16v OperatorList(u16v cls, int side, u16v text) {
  // A class of one character: that operator's list.
  if (cls.size() == 1) {
    switch (cls[0]) {
      case ch::Div:
      case ch::Mod:
      case ch::Root:
      case ch::Log:
        return kTwoOperandFunctionClass;
      case u'!':
      case u'\u00A2':
        return u"+-*/:^\u00A5\u00A6\u0006\u0005\u00A1\u0011%!\u00A2";
      case u'%':
        return side == 2 ? u"+-*/:^%\u00A5\u00A6" : u"+-*/:^\u00A5\u00A6";
      case u'*':
        return side == 2 ? u"+-%\u00A5\u0005\u0006" : u"+-%\u00A5";
      case u'+':
        if (side != 2) return u"";
        return (!text.empty() && text[0] == u'-') ? u"-%" : u"%";
      case u'-':
        return side == 2 ? u"+-%" : u"";
      case u':':
      case u'/':
        return side == 2 ? u"+-*/:%\u00A5\u0005\u0006" : u"+-%\u00A5";
      case u'^':
        return kPowerClass;
      case u'\u00A5':
        return u"+-*/:^%\u00A5\u00A6\u0006\u0005\u00A1\u0011";
      case u'\u00A6':
        return u"+-*/:^%\u0005\u0006";
      default:
        break;
    }
  }
  if (!cls.empty() &&
      (cls[0] == ch::Div || cls[0] == ch::Mod || cls[0] == ch::Root || cls[0] == ch::Log))
    return kTwoOperandFunctionClass;
  if (cls == u"+-") return u"+-";
  if (cls == u"*/") return u"*/";
  if (cls == u"+-*/") return u"+-*/";
  if (const auto named = OperatorClassByName(cls)) return NamedClassList(*named);
  return u"";
}

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// Validates the number syntax: [sign] digits [. digits] [e|E [sign] digits], at least one
// digit in the mantissa. Returns the text without a leading '+' for from_chars.
bool NumberSyntax(u16v t, std::string& ascii) {
  std::size_t i = 0, n = t.size();
  ascii.clear();
  if (i < n && (t[i] == u'+' || t[i] == u'-')) {
    if (t[i] == u'-') ascii += '-';
    ++i;
  }
  std::size_t digits = 0;
  while (i < n && t[i] >= u'0' && t[i] <= u'9') ascii += char(t[i++]), ++digits;
  if (i < n && t[i] == u'.') {
    ascii += '.';
    ++i;
    while (i < n && t[i] >= u'0' && t[i] <= u'9') ascii += char(t[i++]), ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (t[i] == u'e' || t[i] == u'E')) {
    ascii += 'e';
    ++i;
    if (i < n && (t[i] == u'+' || t[i] == u'-')) {
      if (t[i] == u'-') ascii += '-';
      ++i;
    }
    std::size_t expDigits = 0;
    while (i < n && t[i] >= u'0' && t[i] <= u'9') ascii += char(t[i++]), ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == n;
}

}  // namespace

// The priority of every character below 256 (the whole alphabet lies there); -1 for none.
constexpr std::array<signed char, 256> kPriorityOf = [] {
  std::array<signed char, 256> table{};
  table.fill(-1);
  for (std::size_t i = 0; i < OperatorAlphabet.size(); ++i)
    table[OperatorAlphabet[i]] = kPriorities[i];
  return table;
}();
static_assert(std::all_of(OperatorAlphabet.begin(), OperatorAlphabet.end(),
                          [](char16_t c) { return c < 256; }));

int OperatorPriority(char16_t c) { return c < kPriorityOf.size() ? kPriorityOf[c] : -1; }
bool IsOperatorChar(char16_t c) { return OperatorPriority(c) >= 0; }

bool IsUnaryFunctionGroup(char16_t c) {
  return InRange(c, 0x01, 0x04) || InRange(c, 0x07, 0x0A) || InRange(c, 0x0D, 0x10) ||
         InRange(c, 0x12, 0x1E) || InRange(c, 0x9C, 0x9E) || c == ch::Floor || c == ch::Ceil;
}
bool IsTwoOperandFunction(char16_t c) {
  return c == ch::Div || c == ch::Mod || c == ch::Root || c == ch::Percent || c == ch::Log;
}
bool IsPostfixFunction(char16_t c) { return c == ch::Factorial || c == ch::DoubleFactorial; }
bool IsPrefixFunction(char16_t c) {
  return InRange(c, 0x01, 0x04) || InRange(c, 0x07, 0x10) || InRange(c, 0x12, 0x1E) ||
         c == ch::Factorial || InRange(c, 0x9C, 0x9E) || c == ch::DoubleFactorial ||
         c == ch::Floor || c == ch::Ceil;
}

namespace {

bool IsPlainCharacter(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
         c == u'.';
}

// A number or a name alone (no class lists a bracket either): most operands the bracket
// test sees are such, and need neither the class's list nor a scan of the brackets.
bool OnlyPlainCharacters(u16v text) {
  return std::all_of(text.begin(), text.end(), IsPlainCharacter);
}

// Is one of List's characters at top level in Text, from Start on?
bool HasTopLevelOf(u16v text, u16v list, std::size_t start) {
  if (list.empty()) return false;
  // A character is at top level when the balance before it is 0 and the balance from it to
  // the end is 0 too; both hold only when the whole text is balanced, which the end of one
  // scan tells.
  // The minus of a decimal exponent (1E-5) is no operator. Every "e-" counts: a factor may
  // hold two such numbers (1E-5%1E-5), and reading the second minus as an operator bracketed
  // the factor again on every pass, without end.
  auto exponentMinus = [&](std::size_t i) {
    return i > 0 && text[i] == u'-' && Lower(text[i - 1]) == u'e';
  };
  // No class lists a digit, a Latin letter or the decimal point: most characters of a text
  // are passed over without searching the list.
  int balance = 0;
  bool found = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'(') {
      ++balance;
    } else if (c == u')') {
      --balance;
    } else if (!found && i >= start && balance == 0 && !IsPlainCharacter(c) &&
               list.find(c) != u16v::npos && !exponentMinus(i)) {
      found = true;
    }
  }
  return found && balance == 0;
}

}  // namespace

bool HasTopLevelOperator(u16v text, u16v operatorClass, int side) {
  if (text.size() <= 1 || OnlyPlainCharacters(text)) return false;
  const std::size_t start = (operatorClass == u"/" || operatorClass == u":") && side == 1 ? 1 : 0;
  return HasTopLevelOf(text, OperatorList(operatorClass, side, text), start);
}

bool HasTopLevelOperator(u16v text, TOperatorClass operatorClass) {
  if (text.size() <= 1 || OnlyPlainCharacters(text)) return false;
  return HasTopLevelOf(text, NamedClassList(operatorClass), 0);
}

std::optional<TOperatorClass> OperatorClassByName(u16v name) {
  for (const auto& [cls, n] : kOperatorClassNames)
    if (n == name) return cls;
  return std::nullopt;
}

bool IsBracketed(u16v text) {
  return text.size() >= 2 && text.front() == u'(' && text.back() == u')';
}

bool EnclosedInOneBracketPair(u16v text) {
  if (!IsBracketed(text)) return false;
  int balance = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    balance += (text[i] == u'(') - (text[i] == u')');
    if (balance == 0) return false;
  }
  return true;
}

std::size_t FindTopLevel(u16v text, char16_t c) {
  int total = 0;
  for (char16_t x : text) total += (x == u'(') - (x == u')');
  if (total != 0) return u16v::npos;
  int balance = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == c && balance == 0) return i;
    balance += (text[i] == u'(') - (text[i] == u')');
  }
  return u16v::npos;
}

namespace {

// 10^k for k = 0..27: every one of them is exact in a long double (5^27 < 2^64).
constexpr std::array<long double, 28> kExactPowersOf10 = [] {
  std::array<long double, 28> p{};
  long double x = 1;
  for (long double& v : p) v = x, x *= 10;
  return p;
}();

// A number of at most 19 significant digits whose decimal exponent (after moving the point
// behind the last digit) lies within 27 of 0 is the quotient or product of two exact long
// doubles. One rounded division or multiplication gives exactly what the general reader
// gives, -0 included. `ascii` has passed NumberSyntax. False: the general reader is needed.
bool ShortDecimalValue(const std::string& ascii, long double& value) {
  const bool negative = !ascii.empty() && ascii[0] == '-';
  std::uint64_t m = 0;
  int significant = 0, scale = 0;
  std::size_t i = negative;
  bool point = false;
  for (; i < ascii.size(); ++i) {
    const char c = ascii[i];
    if (c == '.') {
      point = true;
      continue;
    }
    if (c == 'e') break;
    if (m != 0 || c != '0') {
      if (++significant > 19) return false;
      m = m * 10 + unsigned(c - '0');
    }
    if (point) --scale;
  }
  if (i < ascii.size()) {
    ++i;
    const bool minus = i < ascii.size() && ascii[i] == '-';
    i += minus;
    int e = 0;
    for (; i < ascii.size(); ++i) {
      if (e > 1000) return false;
      e = e * 10 + (ascii[i] - '0');
    }
    scale += minus ? -e : e;
  }
  long double v = static_cast<long double>(m);
  if (m != 0) {
    if (scale < -27 || scale > 27) return false;
    v = scale < 0 ? v / kExactPowersOf10[-scale] : v * kExactPowersOf10[scale];
  }
  value = negative ? -v : v;
  return true;
}

// The %.15Lg text (before the exponent is rewritten) of a finite |value| from 10^-4 up to
// below 10^15, written without the general formatter. False when the value lies so close to
// the middle between two 15-digit neighbours that one rounding of the scaled value could
// tip it: the general formatter decides those.
bool FixedFifteenDigits(long double value, u16& out) {
  const bool negative = std::signbit(value);
  const long double a = std::fabs(value);
  if (!(a >= 1e-4L && a < 1e15L)) return false;
  // The decimal exponent X of a (10^X <= a < 10^(X+1)), guessed from the binary one (it is
  // that or one less), then made sure of through the scaled value.
  const int binary = std::ilogb(a);
  int x = binary >= 0 ? binary * 30103 / 100000 : -((-binary * 30103 + 99999) / 100000);
  std::uint64_t m = 0;
  for (int tries = 0;; ++tries) {
    if (tries == 4 || x < -4 || x > 14) return false;
    // a * 10^(14-X) lies in [10^14, 10^15): one rounding, less than 2^-13 from the exact
    // product there.
    const long double scaled = a * kExactPowersOf10[14 - x];
    if (scaled < 1e14L) {
      --x;
      continue;
    }
    if (scaled >= 1e15L) {
      ++x;
      continue;
    }
    const long double whole = std::floor(scaled);
    const long double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5L) < 1e-3L) return false;
    m = static_cast<std::uint64_t>(whole) + (fraction > 0.5L);
    if (m == 1000000000000000ULL) m /= 10, ++x;
    break;
  }
  if (x > 14) return false;  // rounded up to 10^15: the exponent form
  char16_t digits[15];
  for (int k = 14; k >= 0; --k) digits[k] = char16_t(u'0' + m % 10), m /= 10;
  int last = 14;  // the last digit kept: trailing zeros after the point go
  while (last > x && last > 0 && digits[last] == u'0') --last;
  char16_t buffer[24];
  std::size_t n = 0;
  if (negative) buffer[n++] = u'-';
  if (x >= 0) {
    for (int k = 0; k <= x; ++k) buffer[n++] = digits[k];
    if (last > x) buffer[n++] = u'.';
    for (int k = x + 1; k <= last; ++k) buffer[n++] = digits[k];
  } else {
    buffer[n++] = u'0';
    buffer[n++] = u'.';
    for (int k = x + 1; k < 0; ++k) buffer[n++] = u'0';
    for (int k = 0; k <= last; ++k) buffer[n++] = digits[k];
  }
  out.assign(buffer, n);
  return true;
}

}  // namespace

bool TryStrToFloat(u16v text, long double& value) {
  // Every number, periodic ones included, starts with a digit or the point after a sign at
  // most; a long text (a whole expression) is turned away here without being copied.
  const std::size_t lead = !text.empty() && (text[0] == u'+' || text[0] == u'-');
  if (lead >= text.size() || !((text[lead] >= u'0' && text[lead] <= u'9') || text[lead] == u'.'))
    return false;
  std::string ascii;
  if (!NumberSyntax(text, ascii)) {
    // A periodic number has its point and, besides, only digits and the period's brackets:
    // 2*3 or 27*28 is none, and neither is a long product of numbers and names.
    const auto periodic = [](char16_t c) {
      return (c >= u'0' && c <= u'9') || c == u'.' || c == u'(' || c == u')' ||
             c == ch::PeriodOpen || c == ch::PeriodClose;
    };
    if (!std::all_of(text.begin() + static_cast<std::ptrdiff_t>(lead), text.end(), periodic) ||
        text.find(u'.') == u16v::npos)
      return false;
    if (PeriodicToFloat(text, value)) return true;
    // Answers are readable texts, where a period stands in round brackets: -1.(3).
    const u16 marked = MarkPeriods(text);
    return marked != text && PeriodicToFloat(marked, value);
  }
  if (ShortDecimalValue(ascii, value)) return true;
  long double v = 0;
  auto [p, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as 0, overflow as no number.
    bool negativeExponent = ascii.find("e-") != std::string::npos;
    if (!negativeExponent) return false;
    v = 0;
  } else if (ec != std::errc() || p != ascii.data() + ascii.size()) {
    return false;
  }
  if (!std::isfinite(v)) return false;
  value = v;
  return true;
}

bool TryStrToInt64(u16v text, long long& value) {
  const bool negative = !text.empty() && text[0] == u'-';
  std::size_t i = !text.empty() && (negative || text[0] == u'+');
  if (i == text.size()) return false;
  // Accumulated towards its sign, so that the lowest value fits as well.
  long long v = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < u'0' || c > u'9') return false;
    const int digit = c - u'0';
    if (__builtin_mul_overflow(v, 10, &v) ||
        (negative ? __builtin_sub_overflow(v, digit, &v) : __builtin_add_overflow(v, digit, &v)))
      return false;
  }
  value = v;
  return true;
}

std::optional<long long> ShortNatural(u16v text, std::size_t maxDigits) {
  if (text.empty() || text.size() > maxDigits || text[0] == u'0') return std::nullopt;
  long long v = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    v = v * 10 + (c - u'0');
  }
  return v;
}

u16 FloatToStr(long double value) {
  if (std::isnan(value)) return u"NAN";
  if (std::isinf(value)) return value < 0 ? u"-INF" : u"INF";
  if (value == 0) return u"0";
  // A whole number below 10^15 prints as its digits in the %.15Lg form.
  if (std::fabs(value) < 1e15L && value == std::trunc(value))
    return IntToStr(static_cast<long long>(value));
  if (u16 fixed; FixedFifteenDigits(value, fixed)) return fixed;
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  std::string s(buf, ec == std::errc() ? p : buf);
  // %g writes e-05 / e+20; the notation writes E-5 / E20.
  auto e = s.find('e');
  if (e != std::string::npos) {
    std::string mant = s.substr(0, e);
    std::size_t i = e + 1;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    while (i + 1 < s.size() && s[i] == '0') ++i;
    s = mant + "E" + (neg ? "-" : "") + s.substr(i);
  }
  return u16(s.begin(), s.end());
}

u16 IntToStr(long long value) {
  char buf[24];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return u16(buf, p);
}

u16 FromUtf8(std::string_view text) {
  // At most one code unit per byte: written through a pointer, then cut to its length.
  u16 out(text.size(), u'\0');
  char16_t* w = out.data();
  std::size_t i = 0, n = text.size();
  auto cont = [&](std::size_t k) {
    return k < n && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80;
  };
  while (i < n) {
    unsigned char b = text[i];
    if (b < 0x80) {
      *w++ = b;
      ++i;
      continue;
    }
    char32_t cp;
    std::size_t len;
    if ((b & 0xE0) == 0xC0 && cont(i + 1))
      cp = b & 0x1F, len = 2;
    else if ((b & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2))
      cp = b & 0x0F, len = 3;
    else if ((b & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3))
      cp = b & 0x07, len = 4;
    else {
      *w++ = u'\uFFFD';  // a broken byte becomes the replacement character
      ++i;
      continue;
    }
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
    i += len;
    bool overlong =
        (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      *w++ = u'\uFFFD';
    } else if (cp >= 0x10000) {
      cp -= 0x10000;
      *w++ = char16_t(0xD800 + (cp >> 10));
      *w++ = char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      *w++ = char16_t(cp);
    }
  }
  out.resize(static_cast<std::size_t>(w - out.data()));
  return out;
}

std::string ToUtf8(u16v text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace tavrimesh
