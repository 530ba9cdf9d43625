// The arithmetic on the plain numbers of a product: every two numeric factors with the same
// exponent become one, exactly on 64-bit fractions or approximately in extended precision.
#include <cmath>

#include "engine/column_layout.h"
#include "engine/expression.h"
#include "engine/periodic.h"

namespace tavrimesh {
namespace {

// How factor i (which keeps the result) and factor k meet.
enum class TPairKind { Multiply, IDividedByK, KDividedByI };

TPairKind KindOf(const TMultiplier& i, const TMultiplier& k) {
  if (i.Sign().IsDivisor() == k.Sign().IsDivisor()) return TPairKind::Multiply;
  return i.Sign().IsDivisor() ? TPairKind::KDividedByI : TPairKind::IDividedByK;
}

bool SameDegree(const TMultiplier& i, const TMultiplier& k, TMathEngine* engine) {
  if (i.Degree == k.Degree) return true;  // the same parts write the same text
  const u16 di = i.Degree.ToString(), dk = k.Degree.ToString();
  return di == dk || CanonicalForm(di, engine) == CanonicalForm(dk, engine);
}

// The pair as one product without its sign: 2*3 for equal signs, else dividend/divisor.
u16 PairText(const TMultiplier& i, const TMultiplier& k, TPairKind kind) {
  TSummand pair(u"", nullptr);
  pair.SetSign(u'+');
  if (kind == TPairKind::Multiply) {
    TMultiplier a(i), b(k);
    a.SetSign(u'*');
    b.SetSign(u'*');
    pair.AddMultiplier(a);
    pair.AddMultiplier(b);
  } else {
    pair.AddMultiplier(kind == TPairKind::IDividedByK ? i : k);
    pair.AddMultiplier(kind == TPairKind::IDividedByK ? k : i);
  }
  return pair.TextWithoutPlus();
}

// The written multiplication and long division of two numbers.
std::shared_ptr<const TArithmeticsInColumn> MultiplicationLayout(u16v a, u16v b) {
  return Attach(ColumnMultiplication(a, b));
}
std::shared_ptr<const TArithmeticsInColumn> DivisionLayout(const TSummand& owner, u16v dividend,
                                                           u16v divisor) {
  return Attach(owner.LongDivisionFunc()(dividend, divisor));
}

std::shared_ptr<const TArithmeticsInColumn> PairLayout(const TSummand& owner, u16v ti, u16v tk,
                                                       TPairKind kind) {
  switch (kind) {
    case TPairKind::Multiply:
      return MultiplicationLayout(ti, tk);
    case TPairKind::IDividedByK:
      return DivisionLayout(owner, ti, tk);
    case TPairKind::KDividedByI:
      return DivisionLayout(owner, tk, ti);
  }
  return nullptr;
}

// The written form of an exact result: reduced, as an integer, a decimal or a common
// fraction. A negative common fraction is written without its sign, which the summand takes:
// 1¥(-3) and (-1)¥3 would read back as divisions and be merged again in every later step.
TFraction WrittenResult(const TNumFraction& r, const TNumberConstants& nc, bool& signToSummand) {
  const bool negative = (r.Numerator < 0) != (r.Denomenator < 0) && r.Numerator != 0;
  TNumFraction magnitude{r.Numerator < 0 ? CheckedNeg(r.Numerator) : r.Numerator,
                         r.Denomenator < 0 ? CheckedNeg(r.Denomenator) : r.Denomenator};
  ReduceNumFraction(magnitude);
  const TFraction written = NumFractionToFraction(magnitude, nc);
  signToSummand = negative && !written.Simple;
  if (!negative || signToSummand) return written;
  return NumFractionToFraction({CheckedNeg(magnitude.Numerator), magnitude.Denomenator}, nc);
}

// Exact: merges factor k into factor i, whose bases have the values a and b within the digit
// limit.
bool MultDivExact(TSummand& s, int i, int k, TMathEngine* engine, const TNumFraction& a,
                  const TNumFraction& b) {
  const TNumberConstants nc = s.SolvingConstants().NumberConstants;
  TMultiplier& mi = s[i];
  const TMultiplier& mk = s[k];
  TNumFraction r;
  if (!SameDegree(mi, mk, engine)) return false;
  const TPairKind kind = KindOf(mi, mk);
  bool ok = false;
  switch (kind) {
    // a*b -> (a*b), /a/b -> /(a*b)
    case TPairKind::Multiply:
      ok = MultiplyNumFractions(a, b, nc, r);
      break;
    // a/b -> (a/b)
    case TPairKind::IDividedByK:
      ok = DivideNumFractions(a, b, nc, r);
      break;
    // /a*b -> *(b/a)
    case TPairKind::KDividedByI:
      ok = DivideNumFractions(b, a, nc, r);
      break;
  }
  // A zero divisor has no quotient; the pair stays a product.
  if (!ok || r.Denomenator == 0 ||
      (mi.Sign().IsDivisor() && kind == TPairKind::Multiply && r.Numerator == 0))
    return false;
  bool signToSummand = false;
  const TFraction result = WrittenResult(r, nc, signToSummand);
  const u16 before = s.SolvingProcess().ActionsRead() ? PairText(mi, mk, kind) : u16();
  mi.Base = result;
  if (kind == TPairKind::KDividedByI) mi.SetSign(u'*');
  if (signToSummand) s.ChangeSign();
  std::shared_ptr<const TArithmeticsInColumn> layout;
  if (s.SolvingProcess().ActionsRead() && mi.Base.Simple) {
    layout = PairLayout(s, NumFractionToFraction(a, nc).ToString(),
                        NumFractionToFraction(b, nc).ToString(), kind);
  }
  const u16 after = (signToSummand ? u"-" : u"") + mi.GetString().substr(1);
  s.RecordChange(stNumbersMultDiv, before, after, u"=", {}, {}, std::move(layout));
  return true;
}

std::optional<u16> PeriodicNumbersResult(u16v ti, u16v tk, TPairKind kind) {
  if (kind == TPairKind::KDividedByI) return PeriodicResult(tk, ti, false);
  return PeriodicResult(ti, tk, kind == TPairKind::Multiply);
}

// Approximate: merges factor k into factor i when both bases read as numbers.
bool MultDivApproximate(TSummand& s, int i, int k, TMathEngine* engine) {
  TMultiplier& mi = s[i];
  const TMultiplier& mk = s[k];
  const u16 ti = mi.Base.ToString(), tk = mk.Base.ToString();
  long double x = 0, y = 0;
  if (!TryStrToFloat(ti, x) || !TryStrToFloat(tk, y) || !SameDegree(mi, mk, engine)) return false;
  const TPairKind kind = KindOf(mi, mk);
  long double g = 0;
  switch (kind) {
    // x*y, /x/y -> /(x*y)
    case TPairKind::Multiply:
      g = x * y;
      break;
    // x/y
    case TPairKind::IDividedByK:
      g = x / y;
      break;
    // /x*y -> *(y/x)
    case TPairKind::KDividedByI:
      g = y / x;
      break;
  }
  // A zero divisor or a value past the floating range is no number to write.
  if (!std::isfinite(g) || (mi.Sign().IsDivisor() && kind == TPairKind::Multiply && g == 0))
    return false;
  u16 stored = FloatToStr(g);
  long double r = 0;
  TryStrToFloat(stored, r);
  // x*0 is 0 exactly, though 0/0 reproduces nothing.
  bool exact = kind == TPairKind::Multiply      ? (y == 0 ? r == 0 : r / y == x)
               : kind == TPairKind::IDividedByK ? x == r * y
                                                : y == r * x;
  // A quotient that repeats is written with its period (1:3 = 0.(3)), not in 15 digits.
  if (auto periodic = PeriodicNumbersResult(ti, tk, kind)) {
    stored = std::move(*periodic);
    exact = true;
  }
  const u16 before = s.SolvingProcess().ActionsRead() ? PairText(mi, mk, kind) : u16();
  mi.Base = TFraction(stored);
  if (kind == TPairKind::KDividedByI) mi.SetSign(u'*');
  std::shared_ptr<const TArithmeticsInColumn> layout;
  if (s.SolvingProcess().ActionsRead()) layout = PairLayout(s, ti, tk, kind);
  s.RecordChange(stNumbersMultDiv, before, mi.GetString().substr(1), exact ? u"=" : u"~~", {}, {},
                 std::move(layout));
  return true;
}

}  // namespace

void TSummand::NumbersMultDiv() {
  // 2*3 -> 6, 6/4 -> 1.5, x/2*6 -> x*3, 2^2*3^2 -> 6^2; a run of numbers folds into the first
  if (Count() < 2 || !PassMayRun(stNumbersMultDiv)) return;
  TMathEngine* engine = ParentMathEngine();
  const bool exact = SolvingConstants().MaxAccuracy;
  std::vector<bool> removed(FMultipliers.size(), false);
  // Which bases are numbers; only a pair of them merges, into factor i.
  const TNumberConstants nc = SolvingConstants().NumberConstants;
  // The exact values, read once for the merges.
  std::vector<TNumFraction> values(exact ? FMultipliers.size() : 0);
  auto isNumber = [&](std::size_t i) {
    const TMultiplier& m = FMultipliers[i];
    long double v;
    return exact ? FractionToNumFraction(m.Base, nc, values[i])
                 : TryStrToFloat(m.Base.ToString(), v);
  };
  std::vector<bool> number(FMultipliers.size());
  for (std::size_t i = 0; i < FMultipliers.size(); ++i) number[i] = isNumber(i);
  bool changed = false;
  for (int i = 0; i < Count(); ++i) {
    for (int k = i + 1; k < Count(); ++k) {
      const auto ui = static_cast<std::size_t>(i), uk = static_cast<std::size_t>(k);
      if (removed[ui] || removed[uk]) continue;
      if (Stopped()) break;
      // Factors with functions take no part: sin(2)*3 stays.
      if ((*this)[i].Func != ch::None || (*this)[k].Func != ch::None) continue;
      if (!number[ui] || !number[uk]) continue;
      if (exact ? MultDivExact(*this, i, k, engine, values[ui], values[uk])
                : MultDivApproximate(*this, i, k, engine)) {
        removed[uk] = true;
        changed = true;
        number[ui] = isNumber(ui);
      }
    }
  }
  if (!changed) return;
  for (int i = Count() - 1; i >= 0; --i)
    if (removed[static_cast<std::size_t>(i)]) DelMultiplier(i);
}

}  // namespace tavrimesh
