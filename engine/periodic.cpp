/*
 * Reads decimals whose period stands between the two marks, turns them into exact fractions or
 * floating values, and writes a fraction back as such a decimal. Split does the reading for the
 * conversions and for IsPeriodicText, so one grammar decides what counts as periodic.
 * PeriodicResult joins the two directions: both operands become integer fractions, these are
 * multiplied or divided and reduced, and PeriodicDecimalText then looks for the period by long
 * division. Failure comes back as false or an empty optional, and a std::overflow_error from the
 * arithmetic in PeriodicResult is turned into an empty optional too.
 */
#include "engine/periodic.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace tavrimesh {
namespace {

bool IsDigitChar(char16_t c) { return c >= u'0' && c <= u'9'; }

std::size_t DigitRun(u16v text, std::size_t from) {
  std::size_t i = from;
  while (i < text.size() && IsDigitChar(text[i])) ++i;
  return i - from;
}

// The three digit groups of a periodic number: whole part, digits before the period, period.
struct TParts {
  bool Negative = false;
  u16v Whole, Pre, Period;
};

// The three groups are views into text, so text must outlive p. Negative is set but not cleared,
// and a failed call can leave p half filled, so pass a fresh TParts and read it only after true.
// The group before the period may be empty; the whole part and the period may not.
bool Split(u16v text, TParts& p) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == u'-') {
    p.Negative = true;
    ++i;
  }
  const std::size_t w = DigitRun(text, i);
  if (w == 0) return false;
  p.Whole = text.substr(i, w);
  i += w;
  if (i >= text.size() || text[i] != u'.') return false;
  ++i;
  const std::size_t b = DigitRun(text, i);
  p.Pre = text.substr(i, b);
  i += b;
  if (i >= text.size() || text[i] != ch::PeriodOpen) return false;
  ++i;
  const std::size_t c = DigitRun(text, i);
  if (c == 0) return false;
  p.Period = text.substr(i, c);
  i += c;
  return i + 1 == text.size() && text[i] == ch::PeriodClose;
}

// An integer of at most 18 digits.
bool ToInt(u16v digits, std::int64_t& v) {
  // The largest 18-digit value is below 10^18 and fits std::int64_t, so the loop needs no overflow
  // check of its own.
  if (digits.empty() || digits.size() > 18) return false;
  v = 0;
  for (char16_t c : digits) v = v * 10 + (c - u'0');
  return true;
}

}  // namespace

bool IsPeriodicText(u16v text) {
  TParts p;
  return Split(text, p);
}

u16 MarkPeriods(u16v text) {
  if (text.find(u'(') == u16v::npos || text.find(u'.') == u16v::npos) return u16(text);
  u16 out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] != u'(') continue;
    // Left of the bracket: digits, ".", digits, and no second point before them (1.2.(3)).
    // A name may stand before them: 2root0.(4) is the root of 0.(4).
    std::size_t k = i;
    while (k > 0 && IsDigitChar(out[k - 1])) --k;
    if (k == 0 || out[k - 1] != u'.') continue;
    std::size_t w = k - 1;
    while (w > 0 && IsDigitChar(out[w - 1])) --w;
    if (w == k - 1) continue;  // no digit before the point
    if (w > 0 && out[w - 1] == u'.') continue;
    const std::size_t c = DigitRun(out, i + 1);
    if (c == 0 || i + 1 + c >= out.size() || out[i + 1 + c] != u')') continue;
    out[i] = ch::PeriodOpen;
    out[i + 1 + c] = ch::PeriodClose;
    // This puts i on the closing mark just written, and the loop's own step then moves past it.
    i += c + 1;
  }
  return out;
}

void UnmarkPeriod(char16_t& c) {
  if (c == ch::PeriodOpen) c = u'(';
  if (c == ch::PeriodClose) c = u')';
}

bool PeriodicToNumFraction(u16v text, const TNumberConstants& nc, TNumFraction& n) {
  TParts p;
  if (!Split(text, p)) return false;
  // W.B(C) = (WBC - WB) / (9..9 0..0): as many nines as C has digits, zeros as B has.
  const u16 all = u16(p.Whole) + u16(p.Pre) + u16(p.Period);
  const u16 head = u16(p.Whole) + u16(p.Pre);
  const u16 den = u16(p.Period.size(), u'9') + u16(p.Pre.size(), u'0');
  const std::size_t limit = static_cast<std::size_t>(std::max(nc.MaxIntLen, 0));
  std::int64_t a = 0, b = 0, d = 0;
  if (!ToInt(all, a) || !ToInt(head, b) || !ToInt(den, d)) return false;
  // For 2.1(6) the texts are 216, 21 and 90, so the fraction is (216-21)/90 = 195/90. The digits
  // of head begin those of all, so num is not negative here and the sign is applied only when n is
  // filled.
  std::int64_t num = a - b;
  if (DigitCount(num) > static_cast<int>(limit) || den.size() > limit) return false;
  n = {p.Negative ? -num : num, d};
  return true;
}

bool PeriodicToFloat(u16v text, long double& value) {
  TParts p;
  // Split refuses an empty period, and the padding loop below relies on this: with no digits to
  // add it would not end.
  if (!Split(text, p)) return false;
  // Enough repetitions of the period for every digit of a long double.
  u16 plain = (p.Negative ? u"-" : u"") + u16(p.Whole) + u"." + u16(p.Pre);
  while (plain.size() < 40) plain += p.Period;
  return TryStrToFloat(plain, value);
}

std::optional<u16> PeriodicDecimalText(TNumFraction value) {
  if (value.Denomenator == 0) return std::nullopt;
  if (value.Denomenator < 0) {
    value.Numerator = CheckedNeg(value.Numerator);
    value.Denomenator = CheckedNeg(value.Denomenator);
  }
  const bool negative = value.Numerator < 0;
  const std::int64_t num = negative ? CheckedNeg(value.Numerator) : value.Numerator;
  const std::int64_t den = value.Denomenator;
  // rem * 10 must stay in range.
  if (den > 100000000000000000LL) return std::nullopt;
  // Long division: the remainder alone fixes all later digits, so the first remainder seen twice
  // starts the period. For 5/12 the remainders 5, 2, 8 give the digits 4, 1, 6 and then 8 returns;
  // it was stored at index 2, so the text is 0.41(6).
  std::int64_t rem = num % den;
  u16 digits;
  std::map<std::int64_t, std::size_t> seen;  // remainder -> the digit it starts
  while (rem != 0 && !seen.contains(rem)) {
    // The loop condition is tested first, so an expansion of exactly MaxPeriodicFractionDigits
    // digits still passes when its next remainder repeats.
    if (static_cast<int>(digits.size()) >= MaxPeriodicFractionDigits) return std::nullopt;
    seen[rem] = digits.size();
    rem *= 10;
    digits += static_cast<char16_t>(u'0' + rem / den);
    rem %= den;
  }
  if (rem == 0) return std::nullopt;  // it terminates
  const std::size_t start = seen[rem];
  u16 text = negative ? u"-" : u"";
  text += IntToStr(num / den) + u"." + digits.substr(0, start) + ch::PeriodOpen +
          digits.substr(start) + ch::PeriodClose;
  return text;
}

std::optional<u16> PeriodicResult(u16v a, u16v b, bool Multiply) {
  TNumberConstants nc;
  nc.MaxIntLen = 18;
  nc.MaxFracLen = MaxPeriodicFractionDigits;
  TNumFraction x, y, r;
  try {
    if (!FractionToNumFraction(TFraction::Plain(a), nc, x) ||
        !FractionToNumFraction(TFraction::Plain(b), nc, y))
      return std::nullopt;
    if (!(Multiply ? MultiplyNumFractions(x, y, nc, r) : DivideNumFractions(x, y, nc, r)))
      return std::nullopt;
    if (r.Denomenator == 0) return std::nullopt;
    ReduceNumFraction(r);
    if (auto periodic = PeriodicDecimalText(r)) return periodic;
    // A periodic operand with a result that terminates: 0.(3)*3 = 1 exactly.
    if (!IsPeriodicText(a) && !IsPeriodicText(b)) return std::nullopt;
    const TFraction written = NumFractionToFraction(r, nc);
    if (!written.Simple) return std::nullopt;
    return written.Numerator;
  } catch (const std::overflow_error&) {
    return std::nullopt;
  }
}

}  // namespace tavrimesh
