// Passes over polynomials: bracketed summands and factors opened, products and quotients of
// polynomials multiplied out or divided.
#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/expression.h"
#include "engine/names.h"

namespace tavrimesh {
namespace {

u16 WithoutSign(u16v t) { return u16(t.empty() ? t : t.substr(1)); }

}  // namespace

bool ExpandSummandsPassesOver(const TSummand& s) {
  // Whether the summand's text after its sign is one bracket pair around an operation.
  auto oneBracketPair = [](u16v t) {
    return EnclosedInOneBracketPair(t) && !HasTopLevelOperator(t, TOperatorClass::All);
  };
  if (s.Sign() == u'+' || s.Sign() == u'-') {
    // The summand's text after its sign begins with its first factor's (without its '*').
    if (s.Count() == 0) return true;
    const TMultiplier& m = s[0];
    if (m.Sign() != u'*') return true;
    // Two factors or more: the bracket of the first closes before the sign of the next.
    if (s.Count() >= 2) return true;
    // A percentage keeps its brackets in a summand: its text is looked at below.
    if (!(m.Func == ch::Percent && m.Degree == u16v(u"1"))) {
      u16 first;
      m.AppendString(first);
      return first.size() < 2 || first[1] != u'(' || !oneBracketPair(u16v(first).substr(1));
    }
  }
  return !oneBracketPair(WithoutSign(s.GetString()));
}

void TExpression::ExpandSummands() {
  if (!PassMayRun(stExpandSummands)) return;
  for (int i = 0; i < Count(); ++i) {
    const TSummand& s = FSummands[static_cast<std::size_t>(i)];
    if (ExpandSummandsPassesOver(s)) continue;
    const u16 t = WithoutSign(s.GetString());
    const u16 r = t.substr(1, t.size() - 2);
    // (1//2+x) stays: a fraction bar at the top of the bracket is kept together.
    if (HasTopLevelOperator(r, TOperatorClass::FindFractionBar)) continue;
    TExpression inner(r);
    if (inner.Count() == 0 || SolvingProcess().StopSimplify()) continue;
    // +(10%90) is a percentage in its brackets, not a sum to open.
    if (inner.Count() == 1 && FindTopLevel(r, ch::Percent) != u16::npos) continue;
    // -(a-b) -> -a+b
    if (s.Sign() == u'-')
      for (int k = 0; k < inner.Count(); ++k) inner[k].ChangeSign();
    const u16 before = GetString();
    SetSummand(i, inner[0]);
    for (int k = 1; k < inner.Count(); ++k) InsertSummand(inner[k], i + k);
    RecordChange(stExpandSummands, before, GetString());
  }
}

void TSummand::ExpandMultipliers() {
  if (!PassMayRun(stExpandMultipliers)) return;
  for (int i = 0; i < Count();) {
    const TMultiplier& m = FMultipliers[static_cast<std::size_t>(i)];
    const u16 t = WithoutSign(m.GetString());
    if (!EnclosedInOneBracketPair(t) || HasTopLevelOperator(t, TOperatorClass::ExpandMult)) {
      ++i;
      continue;
    }
    const u16 r = t.substr(1, t.size() - 2);
    // x*(-1//2) -> -x*(1//2): the minus of a negative fraction goes to the summand, where
    // the fraction passes reach the fraction.
    u16v negated = r.size() > 1 && r[0] == u'-' ? u16v(r).substr(1) : u16v();
    if (EnclosedInOneBracketPair(negated)) negated = negated.substr(1, negated.size() - 2);
    if (!negated.empty() && m.Func == ch::None && IsFractionText(negated)) {
      if (Stopped()) return;
      const u16 before = TextWithoutPlus();
      FMultipliers[static_cast<std::size_t>(i)].Base = TFraction(negated);
      ChangeSign();
      RecordChange(stExpandMultipliers, before, TextWithoutPlus());
      ++i;
      continue;
    }
    // Only products are opened: (a+b), (-a+b) and (1//2) stay.
    if (r.empty() || HasTopLevelOperator(r, u"/", 1) || Stopped()) {
      ++i;
      continue;
    }
    TSummand inner(r[0] == u'-' ? r : u"+" + r);
    if (inner.Count() == 0) {
      ++i;
      continue;
    }
    const u16 before = TextWithoutPlus();
    // x/(2*y) -> x/2/y
    if (m.Sign().IsDivisor())
      for (TMultiplier& f : inner.Multipliers()) f.ChangeSign();
    // x*(-a*b) -> -x*a*b
    if (r[0] == u'-') ChangeSign();
    FMultipliers[static_cast<std::size_t>(i)] = inner[0];
    for (int k = 1; k < inner.Count(); ++k) InsertMultiplier(inner[k], i + k);
    i += inner.Count();
    DeleteMeaninglessParts();
    RecordChange(stExpandMultipliers, before, TextWithoutPlus());
  }
}

// ---------------------------------------------------------------------------------------
// Division of expressions

namespace {

// A long division whose quotient needs more terms than this is taken as impossible: with
// symbolic exponents (x^a/(x+1)) the quotient is an endless series.
constexpr int MaxQuotientTerms = 64;

u16 ValueOfLine(const u16& line) {
  const auto eq = line.find(u'=');
  return eq == u16::npos ? u16() : line.substr(eq + 1);
}
u16 NameOfLine(const u16& line) { return line.substr(0, line.find(u'=')); }

// The variable by which E1 is divided by the sum E2; empty when there is none.
u16 DivisionVariable(const TExpression& E1, const TExpression& E2) {
  const TStringList v1 = E1.GetVarList(true), v2 = E2.GetVarList(true);
  if (v1.empty()) return {};
  for (const u16& b : v2) {
    const bool found = std::any_of(v1.begin(), v1.end(),
                                   [&](const u16& a) { return NameOfLine(a) == NameOfLine(b); });
    if (!found) return {};  // (x+1)/(y+1): y is not in the dividend
  }
  if (v2.empty()) return NameOfLine(v1.front());
  for (const u16& a : v1) {
    for (const u16& b : v2) {
      if (NameOfLine(a) != NameOfLine(b)) continue;
      const int c = CompareExpressions(TExpression(ValueOfLine(a)), TExpression(ValueOfLine(b)));
      if (c == 0 || c == -1) return NameOfLine(a);
    }
  }
  return {};
}

// The leading exponent of v in an expression and how many summands have it.
struct TLeadingDegree {
  u16 Degree;
  int Count = 0;
};
TLeadingDegree LeadingDegree(const TExpression& E, const u16& v) {
  const TStringList degrees = E.GetVarDegrees(v, false);
  TLeadingDegree lead;
  if (degrees.empty()) return lead;
  lead.Degree = ValueOfLine(degrees.front());
  for (const u16& line : degrees) lead.Count += ValueOfLine(line) == lead.Degree;
  return lead;
}

// The text operations of the long division, carried out by an auxiliary solver.
class TDivisionSolver {
 public:
  explicit TDivisionSolver(TMathEngine* parent)
      : engine(u"0", parent ? parent->GetAncestorForChild() : nullptr,
               parent ? parent->SolvingConstants : DefaultSolvingConstants) {}
  u16 Operation(const u16& left, char16_t op, const u16& right) {
    u16 result;
    DefaultOperation2(left, right, op, &engine, result);
    return result;
  }
  bool Failed() const { return engine.Error() != meNoError || engine.Aborted(); }
  void Stop() { engine.SetStopSimplify(true); }

 private:
  TMathEngine engine;
};

// A polynomial in one variable with whole coefficients, highest exponent first.
struct TIntegerPolynomial {
  std::vector<std::pair<long long, long long>> Terms;  // (coefficient, exponent), none zero
  long long Degree() const { return Terms.front().second; }
};

// Coefficients, products and remainders of the quick division stay this small: far inside
// the digit limit within which the operations multiply and add exactly.
constexpr long long MaxQuickCoefficient = 999999;
constexpr long long MaxQuickExponent = 1000;

// A monomial as the operations write their result: 3*x^2, -x, x, 7, or with the number
// after the power (x^2*3) where a product began with the power.
u16 MonomialText(long long c, long long k, u16v v, bool numberLast = false) {
  u16 t;
  if (c < 0) t += u'-';
  const long long a = c < 0 ? -c : c;
  numberLast = numberLast && k > 0 && a != 1;
  if (!numberLast && (k == 0 || a != 1)) t += IntToStr(a);
  if (k == 0) return t;
  if (a != 1 && !numberLast) t += u'*';
  t += v;
  if (k > 1) {
    t += u'^';
    t += IntToStr(k);
  }
  if (numberLast) {
    t += u'*';
    t += IntToStr(a);
  }
  return t;
}

// The expression as such a polynomial in v, when each summand is written exactly as a
// monomial result is and no two share an exponent.
std::optional<TIntegerPolynomial> IntegerPolynomial(const TExpression& e, u16v v) {
  TIntegerPolynomial p;
  for (int i = 0; i < e.Count(); ++i) {
    const u16 text = e[i].TextWithoutPlus();
    u16v t = text;
    const bool negative = !t.empty() && t[0] == u'-';
    if (negative) t.remove_prefix(1);
    std::size_t digits = 0;
    while (digits < t.size() && t[digits] >= u'0' && t[digits] <= u'9') ++digits;
    if (digits > 6) return std::nullopt;
    long long c = 1, k = 0;
    if (digits > 0 && !TryStrToInt64(t.substr(0, digits), c)) return std::nullopt;
    u16v rest = t.substr(digits);
    if (!rest.empty()) {
      if (digits > 0) {
        if (rest[0] != u'*') return std::nullopt;
        rest.remove_prefix(1);
      }
      if (!rest.starts_with(v)) return std::nullopt;
      rest.remove_prefix(v.size());
      k = 1;
      if (!rest.empty()) {
        if (rest[0] != u'^' || rest.size() > 5) return std::nullopt;
        if (!TryStrToInt64(rest.substr(1), k)) return std::nullopt;
      }
    } else if (digits == 0) {
      return std::nullopt;
    }
    if (negative) c = -c;
    // Only the canonical text: 02, 1*x, x^1 and x^0 are left to the operations.
    if (c == 0 || k < 0 || k > MaxQuickExponent || MonomialText(c, k, v) != text)
      return std::nullopt;
    p.Terms.emplace_back(c, k);
  }
  if (p.Terms.empty()) return std::nullopt;
  std::sort(p.Terms.begin(), p.Terms.end(),
            [](const auto& a, const auto& b) { return a.second > b.second; });
  for (std::size_t i = 1; i < p.Terms.size(); ++i)
    if (p.Terms[i].second == p.Terms[i - 1].second) return std::nullopt;
  return p;
}

// The long division carried out on the coefficients when both are such polynomials, the
// divisor's leading coefficient is 1 or -1 and the division comes out: the quotient's text
// as the operations of LongDivisionText write it, term by term. No value: not known here.
std::optional<u16> QuickLongDivisionText(const TExpression& dividend, const TExpression& divisor,
                                         u16v v) {
  TMathEngine* engine = divisor.Parent;
  const TSolvingConstants& sc = engine ? engine->SolvingConstants : DefaultSolvingConstants;
  // The operations run on an engine that stops only with the root (an abort).
  if (engine && (engine->Aborted() || engine->Root()->LockStopSimplifyOnTrue.load()))
    return std::nullopt;
  if (!sc.DeleteMeaninglessParts || sc.NumberConstants.MaxIntLen < 9 ||
      sc.SolvingTasks != DefaultSolvingConstants.SolvingTasks)
    return std::nullopt;
  const auto p = IntegerPolynomial(dividend, v);
  const auto q = IntegerPolynomial(divisor, v);
  if (!p || !q || q->Terms.size() < 2 || q->Degree() < 1 || p->Degree() < q->Degree())
    return std::nullopt;
  const long long lead = q->Terms.front().first, n = q->Degree();
  if (lead != 1 && lead != -1) return std::nullopt;
  // The remainder's terms by exponent. A term that the subtraction of a product brought in
  // keeps that product's form; one that it collected with a term there is written number
  // first.
  struct TTerm {
    long long Coefficient = 0;
    bool NumberLast = false;
  };
  std::vector<TTerm> r(static_cast<std::size_t>(p->Degree()) + 1);
  for (const auto& [c, k] : p->Terms) r[static_cast<std::size_t>(k)].Coefficient = c;
  u16 quotient;
  int terms = 0;
  for (long long top = p->Degree(); top >= n; --top) {
    const TTerm leading = r[static_cast<std::size_t>(top)];
    if (leading.Coefficient == 0) continue;
    if (++terms > MaxQuotientTerms) return std::nullopt;
    // The quotient's term: the leading term divided by the divisor's, which keeps its form.
    const long long t = lead == 1 ? leading.Coefficient : -leading.Coefficient;
    const long long k = top - n;
    const bool numberLast = leading.NumberLast && k > 0 && t != 1 && t != -1;
    // Its product with a term of the divisor begins with the power when it does.
    const bool productNumberLast = k > 0 && (numberLast || t == 1 || t == -1);
    for (const auto& [d, e] : q->Terms) {
      TTerm& slot = r[static_cast<std::size_t>(k + e)];
      long long product = 0, rest = 0;
      if (__builtin_mul_overflow(t, d, &product) || product > MaxQuickCoefficient ||
          product < -MaxQuickCoefficient ||
          __builtin_sub_overflow(slot.Coefficient, product, &rest) || rest > MaxQuickCoefficient ||
          rest < -MaxQuickCoefficient)
        return std::nullopt;
      slot.NumberLast = slot.Coefficient == 0 && productNumberLast;
      slot.Coefficient = rest;
    }
    const u16 text = MonomialText(t, k, v, numberLast);
    if (!quotient.empty() && text[0] != u'-') quotient += u'+';
    quotient += text;
  }
  // A remainder is left to the operations.
  if (std::any_of(r.begin(), r.end(), [](const TTerm& c) { return c.Coefficient != 0; }))
    return std::nullopt;
  return quotient;
}

// The quotient's text, or no value when the division does not come out.
std::optional<u16> LongDivisionText(const TExpression& dividend, const TExpression& divisor) {
  const u16 v = DivisionVariable(dividend, divisor);
  if (v.empty()) return std::nullopt;
  if (auto quick = QuickLongDivisionText(dividend, divisor, v)) return quick;
  TExpression E1(dividend), E2(divisor);
  E1.DegreeSort(v);
  E2.DegreeSort(v);
  const u16 lead2 = E2[0].TextWithoutPlus();
  const u16 text2 = E2.GetString();
  TDivisionSolver solver(divisor.Parent);
  u16 quotient;
  int terms = 0;
  // A divisor without the variable (numbers that do not add up exactly, 2+sqrt(3)) never
  // lowers the remainder's degree: the division ends only when the dividend is a multiple
  // of it, within as many steps as the dividend has terms, so no more are tried.
  const int maxTerms = divisor.GetVarList(true).empty()
                           ? std::min(MaxQuotientTerms, static_cast<int>(E1.Count()) + 1)
                           : MaxQuotientTerms;
  auto goOn = [&] {
    if (E1.Count() == 0 || E1.GetString() == u"0" || solver.Failed()) return false;
    const int c = CompareLeadingDegrees(E1, E2, v);
    return c == 0 || c == -1;  // the dividend's leading exponent is at least the divisor's
  };
  TLeadingDegree last;  // of the remainder before the latest term of the quotient
  while (goOn()) {
    // Every term of the quotient must take a summand of the leading exponent away. One that
    // leaves as many there as before, because the subtraction did not cancel (two numbers
    // in a product that are too long to multiply exactly, 2E-6*1E-6, are no coefficient
    // for collecting), would do so again and again, each time with a longer remainder.
    const TLeadingDegree lead = LeadingDegree(E1, v);
    if (terms > 0 && lead.Degree == last.Degree && lead.Count >= last.Count) return std::nullopt;
    last = lead;
    // A quotient that does not end (x^a/(x+1), or decimals whose leading terms never cancel
    // exactly) is no division.
    if (++terms > maxTerms) return std::nullopt;
    const u16 t = solver.Operation(E1[0].TextWithoutPlus(), u'/', lead2);
    const u16 m = solver.Operation(t, u'*', text2);
    E1 = TExpression(solver.Operation(E1.GetString(), u'-', m), nullptr);
    E1.DegreeSort(v);
    quotient += (quotient.empty() || (!t.empty() && t[0] == u'-')) ? t : u"+" + t;
  }
  if (solver.Failed() || quotient.empty()) return std::nullopt;
  // A zero remainder is left out at once.
  solver.Stop();
  u16 text = quotient;
  if (E1.GetString() != u"0")
    text = solver.Operation(text, u'+', solver.Operation(E1.GetString(), u'/', text2));
  return text;
}

// (x^2-1)/(x-1) -> x+1, (x^3+1)/(x+1) -> x^2-x+1, x/(x+1) -> 1+(-1/(x+1))
// The division reads only the two texts and the constants and root of their engine (its
// operations run on an engine of their own), so a calculation carries out each once: the
// answer and the step that divides meet the same pair.
TExpression LongDivision(const TExpression& dividend, const TExpression& divisor) {
  TMathEngine* engine = divisor.Parent;
  TChildMemo* memo = engine && dividend.Parent == engine ? engine->ChildMemo() : nullptr;
  u16 key;
  if (memo) {
    AppendConstantsKey(key, engine->SolvingConstants);
    AppendLengthPrefixed(key, dividend.GetString());
    key += divisor.GetString();
    if (auto hit = memo->Quotients.find(key); hit != memo->Quotients.end())
      return TExpression(hit->second ? u16v(*hit->second) : u16v(), engine);
  }
  std::optional<u16> text = LongDivisionText(dividend, divisor);
  // After an abort the operations only assemble: such a result is not kept.
  if (memo && engine->ChildMemo() == memo) memo->Quotients.emplace(std::move(key), text);
  return TExpression(text ? u16v(*text) : u16v(), engine);
}

}  // namespace

TExpression DivideExpressions(const TExpression& E1, const TExpression& E2) {
  if (E2.Count() != 1) return E2.Count() == 0 ? TExpression(u"", E2.Parent) : LongDivision(E1, E2);
  // (a+b)/x -> a/x+b/x, (a+b)/(-x) -> -a/x-b/x
  TExpression r(E1, E2.Parent);
  for (int i = 0; i < r.Count(); ++i) {
    for (TMultiplier m : E2[0].Multipliers()) {
      m.ChangeSign();
      r[i].AddMultiplier(m);
    }
    if (E2[0].Sign() == u'-') r[i].ChangeSign();
  }
  return r;
}

// ---------------------------------------------------------------------------------------
// The evaluation of a sum of products of plain factors, on a term model

namespace {

// A whole number (Letter 0) or a letter to a whole power.
struct TPlainFactor {
  char16_t Letter = 0;
  long long Value = 0;  // the number, or the exponent
  friend bool operator==(const TPlainFactor&, const TPlainFactor&) = default;
};
// The factors of a term, held in place: the model needs no allocation. A term with more
// factors than it holds is left to the solver.
class TFactorList {
 public:
  TPlainFactor* begin() { return F.data(); }
  TPlainFactor* end() { return F.data() + N; }
  const TPlainFactor* begin() const { return F.data(); }
  const TPlainFactor* end() const { return F.data() + N; }
  std::size_t size() const { return N; }
  bool empty() const { return N == 0; }
  const TPlainFactor& operator[](std::size_t i) const { return F[i]; }
  TPlainFactor& operator[](std::size_t i) { return F[i]; }
  const TPlainFactor& front() const { return F[0]; }
  bool Full() const { return N == F.size(); }
  // False when there is no room.
  bool Insert(std::size_t at, const TPlainFactor& f) {
    if (Full()) return false;
    std::copy_backward(begin() + at, end(), end() + 1);
    F[at] = f;
    ++N;
    return true;
  }
  bool PushBack(const TPlainFactor& f) { return Insert(N, f); }
  void Truncate(std::size_t n) { N = static_cast<std::uint8_t>(n); }
  void Clear() { N = 0; }

 private:
  std::array<TPlainFactor, 8> F{};
  std::uint8_t N = 0;
};

struct TPlainTerm {
  bool Negative = false;
  TFactorList Factors;  // in the order the engine writes them
};

// Numbers and exponents of the model stay this small: far inside the digit limit, so that
// no operation on them is refused or rounded.
constexpr long long MaxModelNumber = 999999;
constexpr long long MaxModelExponent = 1000;

bool IsModelLetter(char16_t c) { return c >= u'a' && c <= u'z' && c != u'e'; }

// A natural number of at most six digits without a leading zero; the position after it.
bool ReadNatural(u16v t, std::size_t& i, long long& v) {
  const std::size_t start = i;
  v = 0;
  while (i < t.size() && t[i] >= u'0' && t[i] <= u'9' && i - start < 7)
    v = v * 10 + (t[i++] - u'0');
  const std::size_t digits = i - start;
  return digits >= 1 && digits <= 6 && t[start] != u'0';
}

// Reads the term at `i` of a text of +/- between products of factors 7, x or x^2: its sign
// and its factors, into `factors`; false when the text is not written so there.
bool ReadTerm(u16v t, std::size_t& i, bool& negative, TFactorList& factors) {
  negative = false;
  factors.Clear();
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
    // A sum does not begin with a plus.
    if (i == 0 && t[i] == u'+') return false;
    negative = t[i] == u'-';
    ++i;
  } else if (i > 0) {
    return false;
  }
  for (;;) {
    TPlainFactor f;
    if (i < t.size() && IsModelLetter(t[i])) {
      f.Letter = t[i++];
      f.Value = 1;
      if (i < t.size() && t[i] == u'^') {
        ++i;
        if (!ReadNatural(t, i, f.Value) || f.Value < 2 || f.Value > MaxModelExponent) return false;
      }
    } else if (!ReadNatural(t, i, f.Value)) {
      return false;
    }
    if (!factors.PushBack(f)) return false;
    if (i < t.size() && t[i] == u'*') {
      ++i;
      continue;
    }
    return true;
  }
}

// The product so far times one more factor, as one operation of the engine makes it: a
// factor 1 goes uncounted (1*x, x*1), a number is multiplied into the number there and a
// power of a letter into the power of the same letter, where it stands (x^2*3*x -> x^3*3),
// each in one counted change; anything else is appended as it stands.
bool MultiplyIn(TFactorList& product, const TPlainFactor& f, int& count) {
  if (f.Letter == 0 && f.Value == 1) return true;
  if (product.size() == 1 && product[0].Letter == 0 && product[0].Value == 1) {
    product[0] = f;
    return true;
  }
  for (TPlainFactor& p : product) {
    if (p.Letter != f.Letter) continue;
    if (p.Letter == 0) {
      p.Value *= f.Value;
      if (p.Value > MaxModelNumber) return false;
    } else {
      p.Value += f.Value;
      if (p.Value > MaxModelExponent) return false;
    }
    ++count;
    return true;
  }
  return product.PushBack(f);
}

long long Coefficient(const TPlainTerm& t) {
  long long c = 1;
  for (const TPlainFactor& f : t.Factors)
    if (f.Letter == 0) c = f.Value;
  return t.Negative ? -c : c;
}

// Like terms: the same powers of letters, in any order (each letter stands once in a term).
bool AreLikeTerms(const TPlainTerm& a, const TPlainTerm& b) {
  auto letters = [](const TPlainTerm& t) {
    return std::count_if(t.Factors.begin(), t.Factors.end(),
                         [](const TPlainFactor& f) { return f.Letter != 0; });
  };
  if (letters(a) != letters(b)) return false;
  return std::all_of(a.Factors.begin(), a.Factors.end(), [&](const TPlainFactor& f) {
    return f.Letter == 0 || std::find(b.Factors.begin(), b.Factors.end(), f) != b.Factors.end();
  });
}

// The sum so far plus or minus one more product, as one operation of the engine makes it: the
// product is collected into its like term (the coefficient first, then that term's letters:
// x*3+x -> 4*x; a zero sum is taken away), or appended.
bool AddIn(std::vector<TPlainTerm>& sum, TPlainTerm term, int& count) {
  // After a sum that came out 0: 0+x and 0-5 only drop the 0.
  if (sum.empty()) {
    sum.push_back(std::move(term));
    return true;
  }
  for (std::size_t i = 0; i < sum.size(); ++i) {
    if (!AreLikeTerms(sum[i], term)) continue;
    const long long r = Coefficient(sum[i]) + Coefficient(term);
    ++count;
    if (r == 0) {
      sum.erase(sum.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
    const long long size = r < 0 ? -r : r;
    if (size > MaxModelNumber) return false;
    // The coefficient first, then the letters of the term there in their order.
    TPlainTerm& t = sum[i];
    t.Negative = r < 0;
    t.Factors.Truncate(static_cast<std::size_t>(
        std::remove_if(t.Factors.begin(), t.Factors.end(),
                       [](const TPlainFactor& f) { return f.Letter == 0; }) -
        t.Factors.begin()));
    return (size == 1 && !t.Factors.empty()) || t.Factors.Insert(0, {0, size});
  }
  sum.push_back(std::move(term));
  return true;
}

void AppendTerm(u16& out, const TPlainTerm& t, bool first) {
  if (t.Negative)
    out += u'-';
  else if (!first)
    out += u'+';
  for (std::size_t k = 0; k < t.Factors.size(); ++k) {
    const TPlainFactor& f = t.Factors[k];
    if (k > 0) out += u'*';
    if (f.Letter == 0) {
      out += IntToStr(f.Value);
      continue;
    }
    out += f.Letter;
    if (f.Value != 1) {
      out += u'^';
      out += IntToStr(f.Value);
    }
  }
}

// Summand signs and texts without them, for a product of plain sums.
using TPlainSummands = std::vector<std::pair<char16_t, u16>>;

bool IsPlainBody(u16v body) {
  return !body.empty() && std::all_of(body.begin(), body.end(), [](char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || c == u'^' || c == u'*';
  });
}

// The summands of an expression whose summands are products of plain factors (digits,
// letters, ^ and * only).
std::optional<TPlainSummands> PlainSummands(const TExpression& e) {
  TPlainSummands out;
  for (int i = 0; i < e.Count(); ++i) {
    u16 body = e[i].TextWithoutPlus();
    const char16_t sign = e[i].Sign();
    if (sign == u'-') {
      if (body.empty() || body[0] != u'-') return std::nullopt;
      body.erase(0, 1);
    } else if (sign != u'+') {
      return std::nullopt;
    }
    if (!IsPlainBody(body)) return std::nullopt;
    out.emplace_back(sign, std::move(body));
  }
  return out;
}

// The same for a text of such summands, split at its signs (none is in brackets).
std::optional<TPlainSummands> PlainSummands(u16v text) {
  TPlainSummands out;
  std::size_t start = 0;
  for (std::size_t i = 1; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != u'+' && text[i] != u'-') continue;
    u16v part = text.substr(start, i - start);
    char16_t sign = u'+';
    if (!part.empty() && (part[0] == u'+' || part[0] == u'-')) {
      sign = part[0];
      part.remove_prefix(1);
    }
    if (!IsPlainBody(part)) return std::nullopt;
    out.emplace_back(sign, u16(part));
    start = i;
  }
  return out;
}

// The text of MultiplyExpressions of two such sums: the factors of each pair of summands
// joined.
u16 PlainProductText(const TPlainSummands& a, const TPlainSummands& b) {
  u16 text;
  for (const auto& [signA, bodyA] : a) {
    for (const auto& [signB, bodyB] : b) {
      const bool minus = signA != signB;
      if (minus || !text.empty()) text += minus ? u'-' : u'+';
      text += bodyA;
      text += u'*';
      text += bodyB;
    }
  }
  return text;
}

std::optional<u16> PlainProductText(const TExpression& E1, const TExpression& E2) {
  const auto a = PlainSummands(E1), b = PlainSummands(E2);
  if (!a || !b || a->empty() || b->empty()) return std::nullopt;
  return PlainProductText(*a, *b);
}

// Whether a child solver of this engine's calculation evaluates as the model of its
// operations says: it is not cut short by an abort or by the limit of nesting.
bool ModelMayStandForChild(TMathEngine* engine) {
  if (engine && (engine->Aborted() || engine->Root()->LockStopSimplifyOnTrue.load())) return false;
  // The child and the solvers it starts in turn stay far from the limit.
  return MayNestSolving(8);
}

// The model's evaluation of `text`; no value as well when it counts more than `maxCount`
// changes.
std::optional<TKnownAnswer> ModelSum(u16v text, const TSolvingConstants& sc, int maxCount) {
  // The operations modelled: whole numbers far inside the digit limit (where exact and
  // approximate arithmetic agree), every pass, the clean-up, no sorting.
  if (!sc.DeleteMeaninglessParts || sc.NumberConstants.MaxIntLen < 9 ||
      sc.SolvingTasks != DefaultSolvingConstants.SolvingTasks || !sc.evOptions.empty())
    return std::nullopt;
  // Most texts hold some other character. Numbers alone nearly always change (7-2*3), and
  // the count of their changes is what a step needs to be without.
  bool letter = false;
  for (char16_t c : text) {
    if (IsModelLetter(c))
      letter = true;
    else if (!((c >= u'0' && c <= u'9') || c == u'^' || c == u'*' || c == u'+' || c == u'-'))
      return std::nullopt;
  }
  if (!letter && maxCount == 0) return std::nullopt;
  if (text.empty()) return std::nullopt;
  TKnownAnswer r;
  std::vector<TPlainTerm> sum;
  TFactorList factors;
  for (std::size_t i = 0; i < text.size();) {
    bool negative = false;
    const bool first = i == 0;
    if (!ReadTerm(text, i, negative, factors)) return std::nullopt;
    // The product is worked out first, factor by factor from the left.
    TPlainTerm product{negative, {}};
    product.Factors.PushBack(factors.front());
    for (std::size_t k = 1; k < factors.size(); ++k)
      if (!MultiplyIn(product.Factors, factors[k], r.SimpCount) || r.SimpCount > maxCount)
        return std::nullopt;
    // The first term stands alone: a minus in front only drops the 0 before it.
    if (first) {
      sum.push_back(std::move(product));
      continue;
    }
    if (!AddIn(sum, std::move(product), r.SimpCount) || r.SimpCount > maxCount) return std::nullopt;
  }
  if (sum.empty()) {
    r.Answer = u"0";
    return r;
  }
  for (std::size_t i = 0; i < sum.size(); ++i) AppendTerm(r.Answer, sum[i], i == 0);
  return r;
}

}  // namespace

std::optional<TKnownAnswer> QuickSumOfProducts(u16v text, const TSolvingConstants& sc) {
  return ModelSum(text, sc, std::numeric_limits<int>::max());
}

std::optional<TKnownAnswer> KnownChildAnswer(u16v text, const TSolvingConstants& sc,
                                             TChildProcess process, TMathEngine* engine) {
  // A stopped solver only assembles.
  if (process.StopSimplify || !ModelMayStandForChild(engine)) return std::nullopt;
  // Step by step, a solver runs as the full evaluation up to its first change.
  return ModelSum(text, sc, process.OnlyOneStep ? 0 : std::numeric_limits<int>::max());
}

std::optional<TKnownAnswer> QuickPowerOfSum(u16v base, long long n, const TSolvingConstants& sc,
                                            TMathEngine* engine) {
  if (n < 2 || !sc.MaxAccuracy || !ModelMayStandForChild(engine)) return std::nullopt;
  // Each bracket is evaluated as the text alone would be.
  const auto b = QuickSumOfProducts(base, sc);
  if (!b) return std::nullopt;
  const auto bs = PlainSummands(b->Answer);
  // Each product joins two bracketed sums: the product of polynomials multiplies them out in
  // one counted change, and the bracket of its result is opened in another.
  if (!bs || bs->size() < 2) return std::nullopt;
  TKnownAnswer r{b->Answer, 0};
  if (__builtin_mul_overflow(static_cast<int>(n), b->SimpCount, &r.SimpCount)) return std::nullopt;
  for (long long k = 1; k < n; ++k) {
    const auto left = PlainSummands(r.Answer);
    if (!left || left->size() < 2) return std::nullopt;
    auto q = QuickSumOfProducts(PlainProductText(*left, *bs), sc);
    if (!q) return std::nullopt;
    r.Answer = std::move(q->Answer);
    r.SimpCount += 2;
  }
  const auto last = PlainSummands(r.Answer);
  if (!last || last->size() < 2) return std::nullopt;
  return r;
}

// ---------------------------------------------------------------------------------------
// Products and quotients of polynomial factors

namespace {

bool IsPolynomialFactor(const TMultiplier& m) {
  return m.Func == ch::None && HasTopLevelOperator(m.Base.ToString(), u"+-", 1);
}

// The factor as an expression: a power enters whole, a plain factor by its base.
TExpression FactorAsExpression(const TMultiplier& m, TMathEngine* engine) {
  if (m.Func == ch::None && m.Degree == u"1") return TExpression(m.Base.ToString(), engine);
  return TExpression(WithoutSign(m.GetString()), engine);
}

void SetPlainBase(TMultiplier& m, u16v base) {
  m.Func = ch::None;
  m.Base = TFraction(base);
  m.Base2 = TFraction();
  m.Degree = TFraction(u"1");
}

// The pair j, k of factors of s is multiplied out or divided; false when it is left.
bool MultiplyOrDividePair(TSummand& s, int j, int k) {
  TMultiplier& a = s[j];
  const TMultiplier& b = s[k];
  if (!IsPolynomialFactor(a) && !IsPolynomialFactor(b)) return false;
  const bool linearA = IsPolynomialFactor(a) && a.Degree == u"1";
  const bool linearB = IsPolynomialFactor(b) && b.Degree == u"1";
  TMathEngine* engine = s.ParentMathEngine();
  if (!linearA && !linearB &&
      CanonicalForm(a.Degree.ToString(), engine) != CanonicalForm(b.Degree.ToString(), engine))
    return false;
  const TExpression Ej = FactorAsExpression(a, engine), Ek = FactorAsExpression(b, engine);
  // Two single terms give back the same two factors: nothing to multiply out or divide, and
  // a child solver on their product would meet this pair again without end.
  if (Ej.Count() < 2 && Ek.Count() < 2) return false;
  const u16 textA = WithoutSign(a.GetString()), textB = WithoutSign(b.GetString());
  if (a.Sign() == b.Sign()) {
    // (a+b)*(a-b) -> a^2-b^2, 2*(x+1) -> 2*x+2
    if (s.Stopped()) return false;
    const u16 product = textA + u"*" + textB;
    const TSolvingConstants sc = s.SolvingConstants();
    const bool read = engine && engine->SolvingProcess().ActionsRead();
    // A product of plain terms is multiplied out on the term model; its solver is made only
    // where its steps are read.
    const std::optional<u16> plain = PlainProductText(Ej, Ek);
    std::optional<TKnownAnswer> known;
    if (plain && ModelMayStandForChild(engine)) known = QuickSumOfProducts(*plain, sc);
    if (known && !read) {
      const u16 answer = EncodeAnswer(known->Answer);
      SetPlainBase(a, answer);
      s.RecordChange(stPolynomialsMultDiv, product, answer);
      return true;
    }
    TChildSolver child = known ? SolveChild(engine, *plain, sc, {}, &*known)
                               : SolveChild(engine, MultiplyExpressions(Ej, Ek).GetString(), sc);
    const u16 answer = EncodeAnswer(child.Answer());
    if (s.Stopped()) return false;
    SetPlainBase(a, answer);
    u16 description;
    TActionsArray nested;
    if (child.SimpCount() > 0 && read) {
      description = DecodeForDisplay(product) + u"=" + child.Expression();
      nested = child.Actions();
    }
    s.RecordChange(stPolynomialsMultDiv, product, answer, u"=", description, nested);
    return true;
  }
  // (x^2-1)/(x-1) -> x+1, (a+b)/c -> a/c+b/c
  const TExpression E = DivideExpressions(Ej, Ek);
  if (E.Count() == 0 || s.Stopped()) return false;
  const char16_t divisor = a.Sign().IsDivisor() ? a.Sign() : b.Sign();
  const u16 quotient = textA + divisor + textB;
  // Factor j keeps its sign: as a divisor it holds the quotient Ej/Ek, the right value.
  SetPlainBase(a, E.GetString());
  s.RecordChange(stPolynomialsMultDiv, quotient, E.GetString());
  return true;
}

}  // namespace

void TSummand::PolynomialsMultDiv() {
  if (Count() < 2 || !PassMayRun(stPolynomialsMultDiv)) return;
  std::vector<bool> removed(FMultipliers.size(), false);
  // Which factors are polynomials; a pair needs one. Only factor j of a pair changes.
  std::vector<bool> polynomial(FMultipliers.size());
  for (std::size_t i = 0; i < FMultipliers.size(); ++i)
    polynomial[i] = IsPolynomialFactor(FMultipliers[i]);
  for (int j = 0; j < Count(); ++j) {
    for (int k = j + 1; k < Count(); ++k) {
      if (Stopped()) break;
      const auto uj = static_cast<std::size_t>(j), uk = static_cast<std::size_t>(k);
      if (removed[uj] || removed[uk] || (!polynomial[uj] && !polynomial[uk])) continue;
      if (MultiplyOrDividePair(*this, j, k)) {
        removed[uk] = true;
        polynomial[uj] = IsPolynomialFactor(FMultipliers[uj]);
      }
    }
  }
  for (int i = Count() - 1; i >= 0; --i)
    if (removed[static_cast<std::size_t>(i)]) DelMultiplier(i);
}

}  // namespace tavrimesh
