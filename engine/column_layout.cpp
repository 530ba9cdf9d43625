#include "engine/column_layout.h"

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

#include "engine/periodic.h"

namespace tavrimesh {
namespace {

u16 Spaces(std::size_t n) { return u16(n, u' '); }

// Spaces in front until the line is w cells wide.
void PadLeft(u16& line, std::size_t w) {
  const std::size_t cells = CellCount(line);
  if (cells < w) line.insert(0, w - cells, u' ');
}

void PadRight(u16& line, std::size_t w) {
  const std::size_t cells = CellCount(line);
  if (cells < w) line.append(w - cells, u' ');
}

void UnderlineAll(u16& line) { line = UnderlineFrom(line, 1, static_cast<long long>(line.size())); }

// A cell of an aligned operand: a space is an empty place, worth 0.
int CellDigit(char16_t c) {
  if (c == u' ') return 0;
  if (c < u'0' || c > u'9') throw std::logic_error("column layout: misaligned operands");
  return c - u'0';
}

std::size_t DecimalDigits(u16v text) {
  const std::size_t p = text.find(u'.');
  return p == u16v::npos ? 0 : text.size() - p - 1;
}

u16 CommaToPoint(u16v text) {
  u16 s(text);
  std::replace(s.begin(), s.end(), u',', u'.');
  return s;
}

u16 WithoutPoints(u16v text) {
  u16 s(text);
  std::erase(s, u'.');
  return s;
}

bool HasNonZeroDigit(u16v text) { return text.find_first_of(u"123456789") != u16v::npos; }

// The sign in front of the canonical magnitude; zero carries none.
u16 SignedNumber(bool negative, u16v magnitude) {
  u16 n = NormalizeNumberText(magnitude);
  return negative && n != u"0" ? u"-" + n : n;
}

TArithmeticsInColumn Failed() {
  TArithmeticsInColumn r;
  r.ErrorFlag = true;
  return r;
}

// Checks both operands and gives them in canonical form with "." as the point.
bool PrepareOperands(u16v A, u16v B, bool allowMinus, u16& a, u16& b) {
  if (!IsColumnNumber(A, MaxColumnDigits, allowMinus) ||
      !IsColumnNumber(B, MaxColumnDigits, allowMinus))
    return false;
  a = NormalizeNumberText(CommaToPoint(A));
  b = NormalizeNumberText(CommaToPoint(B));
  return true;
}

// 0.5, 0.25 -> 0.50, 0.25; 12, 0.5 -> 12.0, 0.5
void EqualiseDecimals(u16& a, u16& b) {
  const std::size_t fa = DecimalDigits(a), fb = DecimalDigits(b);
  if (fa == fb) return;
  u16& fewer = fa < fb ? a : b;
  if (fewer.find(u'.') == u16::npos) fewer += u'.';
  fewer.append(fa < fb ? fb - fa : fa - fb, u'0');
}

}  // namespace

TArithmeticsInColumn ColumnAddition(u16v A, u16v B) {
  u16 a, b;
  if (!PrepareOperands(A, B, false, a, b)) return Failed();
  EqualiseDecimals(a, b);
  const bool bOnTop = b.size() > a.size();
  u16 top = bOnTop ? b : a, bottom = bOnTop ? a : b;
  bottom.insert(0, top.size() - bottom.size(), u' ');
  // The points stand at the same place in both, so the sum copies them.
  u16 sum(top.size(), u'0');
  int carry = 0;
  for (std::size_t i = top.size(); i-- > 0;) {
    if (top[i] == u'.') {
      sum[i] = u'.';
      continue;
    }
    const int s = CellDigit(top[i]) + CellDigit(bottom[i]) + carry;
    sum[i] = static_cast<char16_t>(u'0' + s % 10);
    carry = s / 10;
  }
  if (carry != 0) sum.insert(0, 1, u'1');

  const std::size_t w = std::max({CellCount(sum), CellCount(top) + 1, CellCount(bottom)});
  top.insert(0, 1, u'+');
  PadLeft(top, w);
  PadLeft(bottom, w);
  PadLeft(sum, w);
  UnderlineAll(bottom);
  TArithmeticsInColumn r;
  r.Answer = NormalizeNumberText(sum);
  r.Column = {std::move(top), std::move(bottom), std::move(sum)};
  return r;
}

TArithmeticsInColumn ColumnSubtraction(u16v A, u16v B) {
  u16 a, b;
  if (!PrepareOperands(A, B, false, a, b)) return Failed();
  EqualiseDecimals(a, b);
  // The larger number goes on top; the texts are canonical and have equal decimals, so the
  // longer is larger, and of equally long ones the first greater digit decides.
  bool negative = a.size() < b.size();
  if (a.size() == b.size()) {
    const auto [pa, pb] = std::mismatch(a.begin(), a.end(), b.begin());
    negative = pa != a.end() && *pb > *pa;
  }
  u16 top = negative ? b : a, bottom = negative ? a : b;
  bottom.insert(0, top.size() - bottom.size(), u' ');
  // 123 - 45 gives the digits 078: leading zeros stay in the layout.
  u16 digits(top.size(), u'0');
  int borrow = 0;
  for (std::size_t i = top.size(); i-- > 0;) {
    if (top[i] == u'.') {
      digits[i] = u'.';
      continue;
    }
    int d = CellDigit(top[i]) - CellDigit(bottom[i]) - borrow;
    borrow = d < 0 ? 1 : 0;
    if (d < 0) d += 10;
    digits[i] = static_cast<char16_t>(u'0' + d);
  }
  u16 result = (negative ? u"-" : u"") + digits;

  const std::size_t w = std::max({CellCount(result), CellCount(top) + 1, CellCount(bottom)});
  top.insert(0, 1, u'-');
  PadLeft(top, w);
  PadLeft(bottom, w);
  PadLeft(result, w);
  UnderlineAll(bottom);
  TArithmeticsInColumn r;
  r.Answer = SignedNumber(negative, digits);
  r.Column = {std::move(top), std::move(bottom), std::move(result)};
  return r;
}

namespace {

// One factor of a column multiplication.
struct Factor {
  u16 text;    // the number as written in its line
  u16 digits;  // significant digits: no sign, no trailing zeros, later no point
  bool negative = false;
  std::size_t fraction = 0;  // digits after the point
  std::size_t zeros = 0;     // trailing zeros, written to the right of the work
  std::size_t pad = 0;       // spaces after the text that align the last significant digits
};

Factor ReadFactor(const u16& text) {
  Factor f;
  f.text = text;
  f.negative = text[0] == u'-';
  f.digits = f.negative ? text.substr(1) : text;
  f.fraction = DecimalDigits(text);
  while (f.zeros < f.digits.size() && (f.digits[f.digits.size() - 1 - f.zeros] == u'0' ||
                                       f.digits[f.digits.size() - 1 - f.zeros] == u'.'))
    ++f.zeros;
  f.digits.erase(f.digits.size() - f.zeros);
  return f;
}

}  // namespace

TArithmeticsInColumn ColumnMultiplication(u16v A, u16v B) {
  u16 a, b;
  if (!PrepareOperands(A, B, true, a, b)) return Failed();
  Factor s = ReadFactor(a), t = ReadFactor(b);
  const bool negative = s.negative != t.negative;
  // The factor with more significant digits goes on top.
  if (CellCount(s.digits) < CellCount(t.digits)) std::swap(s, t);
  if (t.zeros > s.zeros) s.pad = t.zeros - s.zeros;
  if (s.zeros > t.zeros) t.pad = s.zeros - t.zeros;
  s.digits = WithoutPoints(s.digits);
  t.digits = WithoutPoints(t.digits);
  const std::size_t sCells = s.digits.size() + (s.negative ? 1 : 0);
  const std::size_t tCells = t.digits.size() + (t.negative ? 1 : 0);
  if (sCells < tCells) s.text.insert(0, tCells - sCells, u' ');
  if (tCells < sCells) t.text.insert(0, sCells - tCells, u' ');
  std::vector<u16> lines{s.text + Spaces(s.pad), t.text + Spaces(t.pad)};

  // One partial product per digit of the bottom factor, from the right, each one cell
  // further left; the trailing zeros of both factors stand out to the right of them.
  const std::size_t zeroColumns = std::max(s.zeros, t.zeros);
  u16 acc = u"0";
  bool carried = false;
  std::size_t w = 0;
  for (std::size_t k = 0; k < t.digits.size(); ++k) {
    const u16 p = MultiplyByDigit(s.digits, t.digits[t.digits.size() - 1 - k]);
    acc = AddDigitStrings(acc, p + u16(k, u'0'), carried);
    lines.push_back(p + Spaces(zeroColumns + k));
    w = std::max(w, lines.back().size());
  }
  w += (carried ? 1 : 0) + (negative ? 1 : 0);
  for (u16& line : lines) PadLeft(line, w);

  u16 product = acc + u16(s.zeros + t.zeros, u'0');
  if (const std::size_t fraction = s.fraction + t.fraction; fraction > 0) {
    if (product.size() <= fraction) product.insert(0, fraction + 1 - product.size(), u'0');
    product.insert(product.size() - fraction, 1, u'.');
  }
  product = SignedNumber(negative, product);
  lines.push_back(product);

  // The multiplication sign takes the empty cell before the top factor, or a new column.
  u16& topLine = lines.front();
  const std::size_t firstMark = topLine.find_first_not_of(u' ');
  if (firstMark != 0 && firstMark != u16::npos) {
    topLine[firstMark - 1] = u'X';
  } else {
    for (u16& line : lines) line.insert(0, 1, u' ');
    topLine[0] = u'X';
  }

  // The lines below the top factor get one width, so that the rules span all of them.
  std::size_t w2 = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) w2 = std::max(w2, CellCount(lines[i]));
  for (std::size_t i = 1; i < lines.size(); ++i) PadRight(lines[i], w2);
  // The rules under the bottom factor and under the last partial product (one line when
  // there is no partial product).
  UnderlineAll(lines[1]);
  if (lines.size() - 2 != 1) UnderlineAll(lines[lines.size() - 2]);
  // A single partial product repeats the product.
  if (t.digits.size() == 1) lines.erase(lines.begin() + 2);

  TArithmeticsInColumn r;
  r.Answer = std::move(product);
  r.Column = std::move(lines);
  return r;
}

TArithmeticsInColumn ColumnSquare(u16v A) { return ColumnMultiplication(A, A); }

TArithmeticsInColumn ColumnCube(u16v A) {
  const TArithmeticsInColumn square = ColumnMultiplication(A, A);
  if (square.ErrorFlag) return Failed();
  const TArithmeticsInColumn cube = ColumnMultiplication(A, square.Answer);
  if (cube.ErrorFlag) return Failed();
  std::size_t w = 0;
  for (const u16& line : square.Column) w = std::max(w, CellCount(line));
  w += 2;
  TArithmeticsInColumn r;
  const std::size_t rows = std::max(square.Column.size(), cube.Column.size());
  for (std::size_t i = 0; i < rows; ++i) {
    u16 line = i < square.Column.size() ? square.Column[i] : u16();
    PadRight(line, w);
    if (i < cube.Column.size()) line += cube.Column[i];
    r.Column.push_back(std::move(line));
  }
  return r;
}

namespace {

enum class DivisionForm { Rus, USA };

u16 PeriodicQuotient(u16 digits, long long integerDigits, std::size_t periodStart);
TArithmeticsInColumn FinishDivision(std::vector<u16> lines, u16 remainderLine,
                                    std::size_t dividendCells, std::size_t workColumn,
                                    DivisionForm form, const u16& answer);

TArithmeticsInColumn LongDivision(u16v Dividend, u16v Divisor, DivisionForm form) {
  u16 a = NormalizeNumberText(CommaToPoint(Dividend));
  u16 b = NormalizeNumberText(CommaToPoint(Divisor));
  if (!IsColumnNumber(a, MaxColumnDigits, true) || !IsColumnNumber(b, MaxColumnDigits, true))
    return Failed();
  if (!HasNonZeroDigit(a) || !HasNonZeroDigit(b)) return Failed();
  // 1200 : 30 -> 120 : 3. Both hold a non-zero digit, so neither runs empty.
  while (a.back() == u'0' && b.back() == u'0') {
    a.pop_back();
    b.pop_back();
  }
  const u16 sa = a[0] == u'-' ? u"-" : u"";
  const u16 sb = b[0] == u'-' ? u"-" : u"";
  a.erase(0, sa.size());
  b.erase(0, sb.size());
  const bool negative = sa.size() != sb.size();

  // The dividend gets more significant digits than the divisor: 1 : 3 -> 1.0 : 3. The
  // zeros of its leading run of "0" and "." carry no value.
  std::size_t z = 0;
  for (char16_t c : a) {
    if (c == u'0')
      ++z;
    else if (c != u'.')
      break;
  }
  while (CellCount(b) + z >= CellCount(a)) a += a.find(u'.') != u16::npos ? u"0" : u".0";
  long long e = static_cast<long long>(DecimalDigits(b)) - static_cast<long long>(DecimalDigits(a));

  u16 dividendPart = sa + a;
  u16 divisorPart =
      form == DivisionForm::Rus
          ? UnderlineFrom(sb + b + u" ", 1, static_cast<long long>(b.size() + sb.size() + 1))
          : sb + b;
  PadRight(dividendPart, CellCount(divisorPart));
  const std::size_t dividendCells = CellCount(dividendPart);
  std::vector<u16> lines{form == DivisionForm::Rus ? dividendPart + u"|" + divisorPart
                                                   : divisorPart + u"|" + dividendPart};

  // In the US form the work stands under the dividend, right of the divisor.
  const std::size_t workColumn = form == DivisionForm::USA ? CellCount(sb + b) : 0;
  u16 indent = Spaces(workColumn + sa.size());
  const u16 ds = WithoutPoints(a), dv = WithoutPoints(b);
  std::size_t next = 0;  // the next digit of ds to bring down
  long long j = 1;
  u16 quotient, cur;
  TdivResult step;
  bool firstStep = true;
  // Quotient digit i stands for dividend digit i: the point follows digit len(ds) + e.
  const long long integerDigits = static_cast<long long>(ds.size()) + e;
  // Every pass adds one quotient digit. Past the limit and the integer part, a non-zero cur
  // reaches dv (below 10^17) within 17 passes, and the next step ends the loop.
  const std::size_t maxPasses = ds.size() + 4 * (MaxColumnDigits + 1);
  // Past the point, with only zeros left to bring down, the partial dividend decides every
  // later digit: when one comes back, the digits since its first time repeat for ever.
  std::map<u16, std::size_t> seen;  // partial dividend -> the quotient digit it starts
  std::optional<std::size_t> periodStart;
  for (std::size_t pass = 0;; ++pass) {
    if (pass > maxPasses) throw std::logic_error("long division does not end");
    if (!cur.empty() && static_cast<long long>(quotient.size()) >= integerDigits &&
        IsAllZeros(u16v(ds).substr(next))) {
      if (auto it = seen.find(cur); it != seen.end()) {
        if (static_cast<long long>(quotient.size()) - std::max(integerDigits, 0LL) <=
            MaxPeriodicFractionDigits) {
          periodStart = it->second;
          break;
        }
      } else {
        seen.emplace(cur, quotient.size());
      }
    }
    if (next < ds.size()) {
      cur += ds[next++];
      ++j;
    } else {
      cur += u'0';
    }
    if (IntTextLess(cur, dv)) {
      quotient += u'0';
      continue;
    }
    step = DivideIntTexts(cur, dv);  // cur < 10 * dv: one quotient digit
    // The first partial dividend is part of the dividend line.
    if (!firstStep) lines.push_back(indent + cur);
    firstStep = false;
    lines.push_back(indent + Spaces(cur.size() - step.celoe.size()) + step.celoe);
    indent += Spaces(cur.size() - step.ostatok.size());
    quotient += step.chasnoe;
    if (step.ostatok == u"0" && IsAllZeros(u16v(ds).substr(next))) break;
    // Cut at the digit limit, but never inside the integer part, whose digits the limit
    // does not bound (the leading zeros of the quotient count among the 17).
    const long long digits = static_cast<long long>(quotient.size());
    if (digits >= MaxColumnDigits && digits >= integerDigits) break;
    cur = step.ostatok;
  }

  // What is left of ds are zeros (a dividend has at most 17 digits of its own): the last
  // digits of an exact quotient, or zeros after the point of a cut-off one.
  const u16 rest = ds.substr(next);
  if (periodStart) {
    u16 answer = PeriodicQuotient(quotient, integerDigits, *periodStart);
    if (negative) answer.insert(0, 1, u'-');
    return FinishDivision(std::move(lines), indent + step.ostatok, dividendCells, workColumn, form,
                          answer);
  }
  if (IsAllZeros(rest)) {
    quotient += rest;
    e += static_cast<long long>(rest.size());
  }
  long long pos = j + e;
  if (pos < 1) {
    quotient.insert(0, static_cast<std::size_t>(1 - pos), u'0');
    pos = 1;
  }
  // An exact quotient whose point lies past its digits ends in zeros (1234 : 0.2 = 6170).
  const long long length = static_cast<long long>(quotient.size());
  if (pos > length + 1) quotient.append(static_cast<std::size_t>(pos - length - 1), u'0');
  quotient.insert(static_cast<std::size_t>(pos - 1), 1, u'.');
  const u16 answer = SignedNumber(negative, quotient);
  return FinishDivision(std::move(lines), indent + step.ostatok, dividendCells, workColumn, form,
                        answer);
}

// The quotient digits with the point after integerDigits of them and the digits from
// periodStart on in brackets, shortened as far as it goes: 0.3(3) is 0.(3).
u16 PeriodicQuotient(u16 digits, long long integerDigits, std::size_t periodStart) {
  if (integerDigits < 1) {
    const std::size_t zeros = static_cast<std::size_t>(1 - integerDigits);
    digits.insert(0, zeros, u'0');
    periodStart += zeros;
    integerDigits = 1;
  }
  const std::size_t point = static_cast<std::size_t>(integerDigits);
  u16 whole = digits.substr(0, point);
  u16 pre = digits.substr(point, periodStart - point);
  u16 period = digits.substr(periodStart);
  while (!pre.empty() && pre.back() == period.back()) {
    period.insert(period.begin(), period.back());
    period.pop_back();
    pre.pop_back();
  }
  const std::size_t nonZero = whole.find_first_not_of(u'0');
  whole = nonZero == u16::npos ? u16(u"0") : whole.substr(nonZero);
  return whole + u"." + pre + u"(" + period + u")";
}

TArithmeticsInColumn FinishDivision(std::vector<u16> lines, u16 remainderLine,
                                    std::size_t dividendCells, std::size_t workColumn,
                                    DivisionForm form, const u16& answer) {
  lines.push_back(std::move(remainderLine));
  // The subtracted amounts are underlined from their first digit.
  for (std::size_t i = 1; i < lines.size(); i += 2) {
    const std::size_t firstDigit = lines[i].find_first_not_of(u' ');
    lines[i] = UnderlineFrom(lines[i], static_cast<long long>(firstDigit) + 1,
                             static_cast<long long>(lines[i].size()));
  }
  PadRight(lines[1], dividendCells);
  if (form == DivisionForm::Rus) {
    lines[1] += u"|" + answer;
  } else {
    lines.insert(
        lines.begin(),
        Spaces(workColumn) + UnderlineFrom(answer, 1, static_cast<long long>(answer.size())));
  }
  TArithmeticsInColumn r;
  r.Answer = answer;
  r.Column = std::move(lines);
  return r;
}

}  // namespace

TArithmeticsInColumn LongDivisionRus(u16v Dividend, u16v Divisor) {
  return LongDivision(Dividend, Divisor, DivisionForm::Rus);
}

TArithmeticsInColumn LongDivisionUSA(u16v Dividend, u16v Divisor) {
  return LongDivision(Dividend, Divisor, DivisionForm::USA);
}

TLongDivisionFunc LongDivisionFuncFor(TLongDivisionKind kind) {
  return kind == ldkUSA ? &LongDivisionUSA : &LongDivisionRus;
}

}  // namespace tavrimesh
