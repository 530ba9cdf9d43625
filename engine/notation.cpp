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
  if (cls == u":") cls = u"/";
  if (!cls.empty() &&
      (cls[0] == ch::Div || cls[0] == ch::Mod || cls[0] == ch::Root || cls[0] == ch::Log))
    return kTwoOperandFunctionClass;
  if (cls == u"+-") return u"+-";
  if (cls == u"*/") return u"*/";
  if (cls == u"+-*/") return u"+-*/";
  if (cls == u"!" || cls == u"\u00A2") return u"+-*/:^\u00A5\u00A6\u0006\u0005\u00A1\u0011%!\u00A2";
  if (cls == u"%") return side == 2 ? u"+-*/:^%\u00A5\u00A6" : u"+-*/:^\u00A5\u00A6";
  if (cls == u"*") return side == 2 ? u"+-%\u00A5\u0005\u0006" : u"+-%\u00A5";
  if (cls == u"+") {
    if (side != 2) return u"";
    return (!text.empty() && text[0] == u'-') ? u"-%" : u"%";
  }
  if (cls == u"-") return side == 2 ? u"+-%" : u"";
  if (cls == u"/") return side == 2 ? u"+-*/:%\u00A5\u0005\u0006" : u"+-%\u00A5";
  if (cls == u"^") return kPowerClass;
  if (cls == u"\u00A5") return u"+-*/:^%\u00A5\u00A6\u0006\u0005\u00A1\u0011";
  if (cls == u"\u00A6") return u"+-*/:^%\u0005\u0006";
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
  auto plain = [](char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
           c == u'.';
  };
  int balance = 0;
  bool found = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'(') {
      ++balance;
    } else if (c == u')') {
      --balance;
    } else if (!found && i >= start && balance == 0 && !plain(c) && list.find(c) != u16v::npos &&
               !exponentMinus(i)) {
      found = true;
    }
  }
  return found && balance == 0;
}

}  // namespace

bool HasTopLevelOperator(u16v text, u16v operatorClass, int side) {
  if (text.size() <= 1) return false;
  const std::size_t start = (operatorClass == u"/" || operatorClass == u":") && side == 1 ? 1 : 0;
  return HasTopLevelOf(text, OperatorList(operatorClass, side, text), start);
}

bool HasTopLevelOperator(u16v text, TOperatorClass operatorClass) {
  if (text.size() <= 1) return false;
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

bool TryStrToFloat(u16v text, long double& value) {
  // Every number, periodic ones included, starts with a digit or the point after a sign at
  // most; a long text (a whole expression) is turned away here without being copied.
  const std::size_t lead = !text.empty() && (text[0] == u'+' || text[0] == u'-');
  if (lead >= text.size() || !((text[lead] >= u'0' && text[lead] <= u'9') || text[lead] == u'.'))
    return false;
  std::string ascii;
  if (!NumberSyntax(text, ascii)) {
    // A periodic number has its point: 2*3 or 27*28 is none.
    if (text.find(u'.') == u16v::npos) return false;
    if (PeriodicToFloat(text, value)) return true;
    // Answers are readable texts, where a period stands in round brackets: -1.(3).
    const u16 marked = MarkPeriods(text);
    return marked != text && PeriodicToFloat(marked, value);
  }
  // A whole number of up to 18 digits is exact in a long double: no need for the general
  // reader (which gives the same value, -0 included).
  const bool negative = !ascii.empty() && ascii[0] == '-';
  const std::size_t digits = ascii.size() - negative;
  if (digits <= 18 && ascii.find_first_not_of("0123456789", negative) == std::string::npos) {
    unsigned long long n = 0;
    for (std::size_t i = negative; i < ascii.size(); ++i) n = n * 10 + unsigned(ascii[i] - '0');
    value = negative ? -static_cast<long double>(n) : static_cast<long double>(n);
    return true;
  }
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
  std::size_t i = 0;
  std::string ascii;
  if (!text.empty() && (text[0] == u'+' || text[0] == u'-')) {
    if (text[0] == u'-') ascii += '-';
    i = 1;
  }
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    ascii += char(text[i]);
  }
  long long v = 0;
  auto [p, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
  if (ec != std::errc() || p != ascii.data() + ascii.size()) return false;
  value = v;
  return true;
}

u16 FloatToStr(long double value) {
  if (std::isnan(value)) return u"NAN";
  if (std::isinf(value)) return value < 0 ? u"-INF" : u"INF";
  if (value == 0) return u"0";
  // A whole number below 10^15 prints as its digits in the %.15Lg form.
  if (std::fabs(value) < 1e15L && value == std::trunc(value))
    return IntToStr(static_cast<long long>(value));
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
  u16 out;
  out.reserve(text.size());
  std::size_t i = 0, n = text.size();
  auto cont = [&](std::size_t k) {
    return k < n && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80;
  };
  while (i < n) {
    unsigned char b = text[i];
    char32_t cp;
    std::size_t len;
    if (b < 0x80)
      cp = b, len = 1;
    else if ((b & 0xE0) == 0xC0 && cont(i + 1))
      cp = b & 0x1F, len = 2;
    else if ((b & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2))
      cp = b & 0x0F, len = 3;
    else if ((b & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3))
      cp = b & 0x07, len = 4;
    else {
      out += u'\uFFFD';  // a broken byte becomes the replacement character
      ++i;
      continue;
    }
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
    i += len;
    bool overlong =
        (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out += u'\uFFFD';
    } else if (cp >= 0x10000) {
      cp -= 0x10000;
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
  }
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
