/*
 * Carries a value between plain text, a TFraction of texts and a TNumFraction of two 64-bit
 * integers, and does exact arithmetic on the last. Text is split by StrToFraction, read into
 * integers by FractionToNumFraction, combined, and goes back through NumFractionToFraction and
 * FractionToStr. Multiplying, dividing and adding return false when a result is longer than
 * MaxIntLen digits. They leave their results unreduced, so ReduceNumFraction is a separate step.
 * AddSubNumFractions can also throw, since it works through the Checked functions.
 */
#include "engine/fraction.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/periodic.h"

namespace tavrimesh {
namespace {

u16 StripOuter(u16v t) { return IsBracketed(t) ? u16(t.substr(1, t.size() - 2)) : u16(t); }

[[noreturn]] void Overflow() { throw std::overflow_error("Integer overflow"); }

// The limit counts characters, so a sign and leading zeros use up room in it, unlike in
// DigitCount. On failure v keeps its old value.
bool TextFitsAndConverts(u16v text, const TNumberConstants& nc, std::int64_t& v) {
  long long x = 0;
  if (static_cast<int>(text.size()) > nc.MaxIntLen || !TryStrToInt64(text, x)) return false;
  v = x;
  return true;
}

}  // namespace

std::int64_t CheckedMul(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) Overflow();
  return r;
}
std::int64_t CheckedAdd(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_add_overflow(a, b, &r)) Overflow();
  return r;
}
std::int64_t CheckedSub(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_sub_overflow(a, b, &r)) Overflow();
  return r;
}
std::int64_t CheckedNeg(std::int64_t a) { return CheckedSub(0, a); }
std::int64_t CheckedDiv(std::int64_t a, std::int64_t b) {
  if (b == 0) throw std::domain_error("Division by zero");
  if (a == INT64_MIN && b == -1) Overflow();
  return a / b;
}

bool IsFractionText(u16v text) {
  // Most factors hold neither bar; then neither can be found at top level.
  if (std::none_of(text.begin(), text.end(),
                   [](char16_t c) { return c == ch::FractionBar || c == ch::MixedSeparator; }))
    return false;
  if (HasTopLevelOperator(text, TOperatorClass::AlmostAll)) return false;
  std::size_t bars = 0;
  // Counts separators at every depth, so one at top level and another nested in brackets together
  // make the text no fraction.
  for (char16_t c : text) bars += c == ch::MixedSeparator;
  if (bars > 1) return false;
  return FindTopLevel(text, ch::FractionBar) != u16v::npos ||
         FindTopLevel(text, ch::MixedSeparator) != u16v::npos;
}

// Never reports failure: a text that is no fraction comes back whole in Numerator with Simple left
// true. The mixed separator is looked for first, then the bar in what follows it: 2 1//3 gives 2,
// 1 and 3.
TFraction StrToFraction(u16v text) {
  TFraction f;
  if (!IsFractionText(text)) {
    f.Numerator = u16(text);
    return f;
  }
  u16 rest;
  auto mixed = FindTopLevel(text, ch::MixedSeparator);
  if (mixed != u16v::npos) {
    f.WholePart = StripOuter(text.substr(0, mixed));
    rest = u16(text.substr(mixed + 1));
  } else {
    rest = u16(text);
  }
  // The fraction behind the separator may stand in brackets, which would hide its bar from the
  // top-level search below. They come off only when no bar is found outside them.
  if (IsBracketed(rest) && FindTopLevel(rest, ch::FractionBar) == u16v::npos)
    rest = rest.substr(1, rest.size() - 2);
  auto bar = FindTopLevel(rest, ch::FractionBar);
  if (bar == u16v::npos) {
    // A space without a fraction after it (0.5 2, assembled in a step before it is read as
    // a sum): kept whole, as typed. Read as a mixed number it would print with an empty
    // denominator, 0.5 2//, which no longer reads as an expression.
    return TFraction::Plain(text);
  }
  f.Simple = false;
  f.Numerator = StripOuter(u16v(rest).substr(0, bar));
  f.Denomenator = StripOuter(u16v(rest).substr(bar + 1));
  return f;
}

u16 FractionToStr(const TFraction& f) {
  if (f.Simple) return f.Numerator;
  const bool whole = !f.WholePart.empty();
  const bool wrapWhole = whole && HasTopLevelOperator(f.WholePart, u"\u00A6", 1);
  const bool wrapNum = HasTopLevelOperator(f.Numerator, u"\u00A5", 1);
  const bool wrapDen = HasTopLevelOperator(f.Denomenator, u"\u00A5", 2);
  // Written straight into one text: fractions are printed with nearly every factor.
  u16 out;
  out.reserve(f.WholePart.size() + f.Numerator.size() + f.Denomenator.size() + 8);
  auto append = [&out](const u16& part, bool wrap) {
    if (wrap) out += u'(';
    out += part;
    if (wrap) out += u')';
  };
  if (whole) {
    append(f.WholePart, wrapWhole);
    out += ch::MixedSeparator;
  }
  append(f.Numerator, wrapNum);
  out += ch::FractionBar;
  append(f.Denomenator, wrapDen);
  return out;
}

TFraction::TFraction(u16v text) : TFraction(StrToFraction(text)) {}
TFraction::operator u16() const { return FractionToStr(*this); }
u16 TFraction::ToString() const { return FractionToStr(*this); }

// Writes n on failure too, so only the return value tells whether it may be used: x//3 returns
// false and leaves {0, 3}. Mixed numbers are refused. Two integer parts are taken unreduced and
// even with a zero denominator, so a caller that divides must test for it.
bool FractionToNumFraction(const TFraction& f, const TNumberConstants& nc, TNumFraction& n) {
  n = {-1, -1};
  if (!f.Simple) {
    if (!f.WholePart.empty()) return false;
    long long a = 0, b = 0;
    bool okA = TryStrToInt64(f.Numerator, a), okB = TryStrToInt64(f.Denomenator, b);
    n = {okA ? a : 0, okB ? b : 0};
    if (okA && okB)
      return static_cast<int>(f.Numerator.size()) <= nc.MaxIntLen &&
             static_cast<int>(f.Denomenator.size()) <= nc.MaxIntLen;
    // 1//1.8 and 1.9//2.125: decimal parts are exact fractions too, (1*10)//(18*1).
    TNumFraction top, bottom;
    // Plain parts are Simple, so the recursion goes one level deep. For 1.9//2.125 the parts are
    // 19/10 and 2125/1000, which gives 19*1000 over 10*2125, or 19000/21250. A zero bottom part is
    // refused.
    if (!FractionToNumFraction(TFraction::Plain(f.Numerator), nc, top) ||
        !FractionToNumFraction(TFraction::Plain(f.Denomenator), nc, bottom) ||
        bottom.Numerator == 0)
      return false;
    std::int64_t num, den;
    if (__builtin_mul_overflow(top.Numerator, bottom.Denomenator, &num) ||
        __builtin_mul_overflow(top.Denomenator, bottom.Numerator, &den) ||
        DigitCount(num) > nc.MaxIntLen || DigitCount(den) > nc.MaxIntLen)
      return false;
    n = {num, den};
    return true;
  }
  const u16& t = f.Numerator;
  if (IsPeriodicText(t)) return PeriodicToNumFraction(t, nc, n);
  // A whole number, maybe signed, is read as an integer or not at all: one too long to be a
  // long double is far too long for MaxIntLen as well.
  const std::size_t lead = !t.empty() && (t[0] == u'-' || t[0] == u'+');
  // The test of lead keeps out an empty text and a lone sign, since all_of is true for an empty
  // range.
  if (lead < t.size() && std::all_of(t.begin() + static_cast<std::ptrdiff_t>(lead), t.end(),
                                     [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
    std::int64_t v;
    if (!TextFitsAndConverts(t, nc, v)) return false;
    n = {v, 1};
    return true;
  }
  long double ignored;
  if (!TryStrToFloat(t, ignored)) return false;
  auto e = t.find_first_of(u"eE");
  u16 numText, denText;
  if (e != u16::npos) {
    // m E-n is m / 10^n; a positive exponent is not an exact fraction of short integers.
    if (e + 1 >= t.size() || t[e + 1] != u'-') return false;
    long long exponent = 0;
    // Limits the zeros written next to MaxIntLen - 1. For 1.5E-3 the denominator starts as 1000,
    // the one decimal place adds a zero, and the result is 15/10000.
    if (!TryStrToInt64(u16v(t).substr(e + 2), exponent) || exponent < 0 || exponent >= nc.MaxIntLen)
      return false;
    denText = u"1" + u16(static_cast<std::size_t>(exponent), u'0');
    numText = t.substr(0, e);
    auto point = numText.find(u'.');
    if (point != u16::npos) {
      denText.append(numText.size() - point - 1, u'0');
      numText.erase(point, 1);
    }
  } else if (auto point = t.find(u'.'); point != u16::npos) {
    // One zero for each decimal place: 0.25 becomes 025 over 100, that is 25/100.
    denText = u"1" + u16(t.size() - point - 1, u'0');
    numText = t;
    numText.erase(point, 1);
  } else {
    std::int64_t v;
    if (!TextFitsAndConverts(t, nc, v)) return false;
    n = {v, 1};
    return true;
  }
  std::int64_t a, b;
  if (!TextFitsAndConverts(numText, nc, a) || !TextFitsAndConverts(denText, nc, b)) return false;
  n = {a, b};
  return true;
}

// Prefers an integer, then a decimal with at most MaxFracLen places, and otherwise keeps the bar.
// 3/4 becomes 0.75 if two places are allowed. A zero denominator is never divided by and is
// printed as a fraction.
TFraction NumFractionToFraction(const TNumFraction& n, const TNumberConstants& nc) {
  TFraction f;
  if (n.Denomenator == 1) {
    f.Numerator = IntToStr(n.Numerator);
    return f;
  }
  const long double value =
      n.Denomenator == 0 ? 0.0L : static_cast<long double>(n.Numerator) / n.Denomenator;
  long double whole;
  const u16 t = FloatToStr(std::fabs(std::modf(value, &whole)));
  if (n.Denomenator == 0 || nc.MaxFracLen < static_cast<int>(t.size()) - 2) {
    f.Simple = false;
    f.Numerator = IntToStr(n.Numerator);
    f.Denomenator = IntToStr(n.Denomenator);
    return f;
  }
  f.Numerator = FloatToStr(value);
  return f;
}

// The sign is not counted, and 0 has one digit. Unsigned arithmetic is needed because the
// magnitude of INT64_MIN does not fit a signed 64-bit integer.
int DigitCount(std::int64_t x) {
  // Exact count: log10 of large values rounds up at 10^k - 1.
  std::uint64_t m = x < 0 ? 0 - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x);
  int d = 1;
  while (m >= 10) m /= 10, ++d;
  return d;
}

std::int64_t GreatestCommonDivisor(std::int64_t a, std::int64_t b) {
  // 1 for a unit, and for a zero or negative smaller value: such pairs are never reduced.
  if (a == 1 || b == 1) return 1;
  if (std::min(a, b) <= 0) return 1;
  while (b != 0) {
    std::int64_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

// Arguments past the 32-bit range have no finite factorial in extended precision either.
long double Factorial(std::int64_t n) {
  if (n > INT32_MAX) return HUGE_VALL;
  const auto k = static_cast<std::int32_t>(n);
  long double r = 1;
  for (std::int32_t i = 2; i <= k && std::isfinite(r); ++i) r *= i;
  return r;
}

long double DoubleFactorial(std::int64_t n) {
  if (n > INT32_MAX) return HUGE_VALL;
  const auto k = static_cast<std::int32_t>(n);
  long double r = 1;
  for (std::int32_t i = k; i >= 2 && std::isfinite(r); i -= 2) r *= i;
  return r;
}

// False means n was left alone, either for want of a common factor or because a part is zero or
// negative. -6/4 therefore stays, so a sign has to be taken out before reducing.
bool ReduceNumFraction(TNumFraction& n) {
  std::int64_t g = GreatestCommonDivisor(n.Numerator, n.Denomenator);
  if (g == 1) return false;
  n.Numerator /= g;
  n.Denomenator /= g;
  return true;
}

void InvertNumFraction(TNumFraction& n) { std::swap(n.Numerator, n.Denomenator); }

namespace {

// A product that does not fit 64 bits is no result: the caller keeps the texts.
bool ExactProduct(std::int64_t a, std::int64_t b, std::int64_t& r) {
  return !__builtin_mul_overflow(a, b, &r);
}

bool ProductFits(const TNumFraction& r, const TNumberConstants& nc) {
  return DigitCount(r.Numerator) <= nc.MaxIntLen && DigitCount(r.Denomenator) <= nc.MaxIntLen;
}

}  // namespace

bool MultiplyNumFractions(const TNumFraction& a, const TNumFraction& b, const TNumberConstants& nc,
                          TNumFraction& r) {
  if (!ExactProduct(a.Numerator, b.Numerator, r.Numerator) ||
      !ExactProduct(a.Denomenator, b.Denomenator, r.Denomenator))
    return false;
  return ProductFits(r, nc);
}

// Multiplies by b turned over. r may be the same object as a but not as b, because r.Numerator is
// written before b.Numerator is read. A zero b yields a zero denominator and is not refused, so
// the caller must test b first.
bool DivideNumFractions(const TNumFraction& a, const TNumFraction& b, const TNumberConstants& nc,
                        TNumFraction& r) {
  if (!ExactProduct(a.Numerator, b.Denomenator, r.Numerator) ||
      !ExactProduct(a.Denomenator, b.Numerator, r.Denomenator))
    return false;
  return ProductFits(r, nc);
}

bool AddSubNumFractions(const TNumFraction& a, const TNumFraction& b, bool add, bool& negative,
                        TNumFraction& r, const TNumberConstants& nc) {
  negative = false;
  // The least common multiple serves as denominator. For 1/6 - 3/4 it is 24/2 = 12, the numerators
  // become 2 and 9, and the result is 7/12 with negative set.
  std::int64_t l = a.Denomenator == b.Denomenator
                       ? a.Denomenator
                       : CheckedDiv(CheckedMul(a.Denomenator, b.Denomenator),
                                    GreatestCommonDivisor(a.Denomenator, b.Denomenator));
  if (DigitCount(l) > nc.MaxIntLen) return false;
  // These calls throw std::overflow_error when a value leaves 64 bits and std::domain_error for a
  // zero denominator, so false stands only for a result longer than MaxIntLen.
  std::int64_t left = CheckedDiv(CheckedMul(l, a.Numerator), a.Denomenator);
  std::int64_t right = CheckedDiv(CheckedMul(l, b.Numerator), b.Denomenator);
  std::int64_t num = add ? CheckedAdd(left, right) : CheckedSub(left, right);
  if (num < 0) {
    num = CheckedNeg(num);
    negative = true;
  }
  r = {num, l};
  return DigitCount(num) <= nc.MaxIntLen;
}

namespace {

constexpr long double kInt64Limit = 9223372036854775807.0L;

bool NearInteger(long double x, std::int64_t& rounded, const TNumberConstants& nc) {
  // The negated comparison turns away NaN as well. It must come before the cast, which is
  // undefined for values out of range.
  if (!(x < kInt64Limit)) return false;
  long double r = std::nearbyint(x);
  if (std::fabs(x - r) >= 1e-10L) return false;
  rounded = static_cast<std::int64_t>(r);
  return DigitCount(rounded) <= nc.MaxIntLen;
}

}  // namespace

// Rewrites both arguments in place, and true does not promise that the exponent is now 1, so the
// caller must read it afterwards. (4/9)^(3/2) first becomes (2/3)^3 through the square roots and
// then 8/27 with exponent 1/1.
bool PowerNumFraction(TNumFraction& base, TNumFraction& exponent, const TNumberConstants& nc) {
  // (-1)^n with an integer n is 1 or -1, and so is (-1)^(n/q) with an odd q (an odd root).
  if (base.Numerator == -1 && base.Denomenator == 1 &&
      (exponent.Denomenator == 1 || (exponent.Denomenator > 0 && exponent.Denomenator % 2 != 0))) {
    if (exponent.Numerator % 2 == 0) base.Numerator = 1;
    exponent = {1, 1};
    return true;
  }
  if (base.Numerator <= 0) return false;
  bool result = true;
  if (exponent.Denomenator != 1) {
    // (a/b)^(p/q): take the q-th root first when both parts have an exact one.
    result = false;
    if (exponent.Denomenator > 0 && base.Denomenator > 0) {
      const long double q = static_cast<long double>(exponent.Denomenator);
      std::int64_t r1, r2;
      if (NearInteger(std::pow(static_cast<long double>(base.Numerator), 1 / q), r1, nc) &&
          NearInteger(std::pow(static_cast<long double>(base.Denomenator), 1 / q), r2, nc)) {
        base = {r1, r2};
        exponent.Denomenator = 1;
        result = true;
      }
    }
  }
  const std::int64_t p = exponent.Numerator;
  if (p == 1) return result;
  // A negative power is left to the caller; its value stays as it is.
  if (p < 0) return result;
  const long double n = std::pow(static_cast<long double>(base.Numerator), p);
  const long double d = std::pow(static_cast<long double>(base.Denomenator), p);
  if (!(n < kInt64Limit) || !(d < kInt64Limit)) return result;
  const auto rn = static_cast<std::int64_t>(std::nearbyint(n));
  const auto rd = static_cast<std::int64_t>(std::nearbyint(d));
  if (DigitCount(rn) > nc.MaxIntLen || DigitCount(rd) > nc.MaxIntLen) return result;
  base = {rn, rd};
  // The exponent's denominator stays as it is. 2^(2/3) has no exact root, so it leaves here as 4
  // with exponent 1/3, and the result is still true.
  exponent.Numerator = 1;
  return true;
}

namespace {

bool SmallFactorial(long double x, const TNumberConstants& nc, TNumFraction& r) {
  // Infinity fails here too. 12! = 479001600 passes this test and 13! = 6227020800 does not.
  if (!(x < 2147483647.0L)) return false;
  r = {static_cast<std::int64_t>(std::nearbyint(x)), 1};
  return DigitCount(r.Numerator) <= nc.MaxIntLen;
}

}  // namespace

// Only the numerator is read, so the caller has to make sure that n is whole.
bool FactorialNumFraction(const TNumFraction& n, const TNumberConstants& nc, TNumFraction& r) {
  return SmallFactorial(Factorial(n.Numerator), nc, r);
}

bool DoubleFactorialNumFraction(const TNumFraction& n, const TNumberConstants& nc,
                                TNumFraction& r) {
  return SmallFactorial(DoubleFactorial(n.Numerator), nc, r);
}

}  // namespace tavrimesh
