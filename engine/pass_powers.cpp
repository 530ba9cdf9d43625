// Passes over exponents: distributing an exponent over a product, raising factors to their
// exponents, merging factors with the same base.
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/expression.h"
#include "engine/names.h"
#include "engine/notation.h"

namespace tavrimesh {
namespace {

struct TChildResult {
  u16 Answer;      // encoded back into the internal notation
  u16 Expression;  // the unevaluated form; read only while recording
  TActionsArray Actions;
  bool Simplified = false;
};

// Evaluates a sub-text in a child solver with the summand's constants. The unevaluated form
// and the actions cost further solvers, so they are read only when a change is recorded
// and someone reads the actions. `known`: what the evaluation gives, worked out already; the
// solver is then made only where its steps are read.
TChildResult Evaluate(const TSummand& s, u16v text, bool recording,
                      const TKnownAnswer* known = nullptr) {
  TChildResult r;
  if (known && !(recording && s.SolvingProcess().ActionsRead())) {
    r.Answer = EncodeAnswer(known->Answer);
    r.Simplified = known->SimpCount > 0;
    if (recording) r.Expression = u16(text);
    return r;
  }
  TChildSolver child = SolveChild(s.ParentMathEngine(), text, s.SolvingConstants(), {}, known);
  r.Answer = EncodeAnswer(child.Answer());
  r.Simplified = child.SimpCount() > 0;
  if (recording && s.SolvingProcess().ActionsRead()) {
    r.Expression = EncodeAnswer(child.Expression());
    r.Actions = child.Actions();
  } else if (recording) {
    r.Expression = u16(text);  // the actions are not read: their descriptions need no form
  }
  return r;
}

// A factor's text without its sign.
u16 Body(const TMultiplier& m) { return m.GetString().substr(1); }

bool IsSum(u16v text) { return HasTopLevelOperator(text, u"+-", 1); }

// Replaces factor i by `parts`. Replacing a divisor reverses the sign of every replacing
// factor, so that the product keeps its value; a single product factor simply takes the
// divisor's own sign ('/' or ':').
void ReplaceFactor(TSummand& s, int i, std::vector<TMultiplier> parts) {
  const TMultSign sign = s[i].Sign();
  if (sign.IsDivisor()) {
    if (parts.size() == 1 && parts[0].Sign() == u'*')
      parts[0].SetSign(sign.FSign);
    else
      for (TMultiplier& p : parts) p.ChangeSign();
  }
  auto& ms = s.Multipliers();
  ms.erase(ms.begin() + i);
  ms.insert(ms.begin() + i, parts.begin(), parts.end());
}

bool IsOneLetter(const TFraction& f) {
  if (!f.Simple || !f.WholePart.empty() || f.Numerator.size() != 1) return false;
  const char16_t c = f.Numerator[0];
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

}  // namespace

// ---------------------------------------------------------------------------------------
// DegreesMultiplicationInInvolution

void TSummand::DegreesMultiplicationInInvolution() {
  if (!PassMayRun(stDegreesMultiplicationInInvolution)) return;
  const bool recording = SolvingProcess().FOnlyOneStep;
  for (int i = 0; i < Count(); ++i) {
    const TMultiplier& m = FMultipliers[static_cast<std::size_t>(i)];
    if (IsOneLetter(m.Base)) continue;  // no exponents inside
    const u16 base = m.Base.ToString();
    // A sum, and a negative base, are left to InvoluteMultipliers.
    if (m.Func != ch::None || m.Degree == u"1" || IsSum(base)) continue;
    // One factor without an exponent of its own (2^10): nothing to multiply.
    if (!base.empty() && base.find_first_of(u"*/:^") == u16::npos) continue;
    TSummand product(u"+" + base);
    if (product.Count() == 1 && product[0].Degree == u"1") continue;
    if (Stopped()) return;
    // (a*b^3)^2 -> a^2*b^(3*2)
    TSummand described(product);  // the exponent products unevaluated
    TActionsArray nested;
    bool multiplied = false;
    for (int k = 0; k < product.Count(); ++k) {
      if (product[k].Degree == u"1") {
        product[k].Degree = described[k].Degree = m.Degree;
        continue;
      }
      const u16 text =
          WrapInBrackets(product[k].Degree.ToString()) + u"*" + WrapInBrackets(m.Degree.ToString());
      TChildResult child = Evaluate(*this, text, recording);
      product[k].Degree = TFraction(child.Answer);
      described[k].Degree = TFraction(child.Expression);
      nested.insert(nested.end(), child.Actions.begin(), child.Actions.end());
      multiplied = true;
    }
    if (!recording) {
      // Only counted: the texts of the change are read while recording only.
      ReplaceFactor(*this, i, product.Multipliers());
      i += product.Count() - 1;
      RecordChange(stDegreesMultiplicationInInvolution, {}, {});
      continue;
    }
    const u16 before = Body(m);
    const u16 after = product.TextWithoutPlus();
    ReplaceFactor(*this, i, product.Multipliers());
    i += product.Count() - 1;
    const u16 description =
        multiplied ? DecodeForDisplay(before + u"=" + described.TextWithoutPlus()) : u16();
    RecordChange(stDegreesMultiplicationInInvolution, before, after, u"=", description, nested);
  }
}

// ---------------------------------------------------------------------------------------
// InvoluteMultipliers

namespace {

// The work on one factor raised to its exponent, before anything in the summand changes.
struct TInvolution {
  TSummand P{u"+"};                 // the product that replaces the factor
  std::vector<u16> Forms;           // per factor of P: its form before the power was taken
  TActionsArray PerFactor;          // one action per computed power or root
  std::optional<TAction> FromRoot;  // the per-factor action of a root, when it is the only one
  TActionsArray Collected;          // actions of the solvers that expanded sums
  bool Changed = false;
  bool Expanded = false;
};

struct TPowerContext {
  const TSummand& Owner;
  TSolvingConstants Constants;
  bool Recording;
};

// The value of an exact fraction as written in an exponent: 2, 1¥3.
u16 ExactText(const TNumFraction& n) {
  if (n.Denomenator == 1) return IntToStr(n.Numerator);
  TFraction f;
  f.Simple = false;
  f.Numerator = IntToStr(n.Numerator);
  f.Denomenator = IntToStr(n.Denomenator);
  return f.ToString();
}

TMultiplier Raised(const TFraction& base, u16v exponent) {
  TMultiplier m(u"*1");
  m.Base = base;
  m.Degree = TFraction(exponent);
  return m;
}

// The product of the exponent factors left over; a leading divisor gets its 1 (1/x).
u16 ExponentText(const std::vector<TMultiplier>& rest) {
  if (rest.empty()) return u"1";
  TSummand s(u"");
  s.Multipliers() = rest;
  if (rest[0].Sign().IsDivisor()) s.InsertMultiplier(u"*1", 0);
  s.DeleteMeaninglessParts();
  return s.GetString();
}

void AddPerFactor(TInvolution& r, TSolvingTask t, u16v text, u16v description = {},
                  const TActionsArray& nested = {}) {
  TAction a;
  a.ActionType = static_cast<std::uint8_t>(t);
  a.ActionString = DecodeForDisplay(text);
  a.Description = u16(description);
  a.NestedActions = nested;
  r.PerFactor.push_back(std::move(a));
}

void AttachLayout(TAction& a, TArithmeticsInColumn layout) {
  a.ArithmeticInColumn = Attach(std::move(layout));
  if (a.ArithmeticInColumn) a.AdditionalDataType = adtArithmeticInColumn;
}

// (n root x)^E -> x^(E/n)
void RaiseRoot(const TPowerContext& c, TInvolution& r, TMultiplier& p, u16v exponent,
               std::vector<TMultiplier>& rest) {
  TMultiplier raisedRoot(p);
  raisedRoot.Degree = TFraction(exponent);
  const u16 rootPower = Body(raisedRoot);
  TChildResult child = Evaluate(
      c.Owner, WrapInBrackets(exponent) + u"/" + WrapInBrackets(p.Base.ToString()), c.Recording);
  p.Base = p.Base2;
  p.Base2 = TFraction();
  p.Func = ch::None;
  TExpression answer(child.Answer);
  if (answer.Count() == 1 && answer[0].Sign() == u'+') {
    for (const TMultiplier& f : answer[0].Multipliers()) rest.push_back(f);
  } else {
    rest.emplace_back(u"*" + WrapInBrackets(child.Answer));  // a sum, or negative
  }
  r.Changed = true;
  const u16 text = rootPower + u"=" + Body(Raised(p.Base, child.Answer));
  const u16 description =
      child.Simplified ? DecodeForDisplay(rootPower + u"=" + Body(Raised(p.Base, child.Expression)))
                       : u16();
  AddPerFactor(r, stCalculateFunctions, text, description, child.Actions);
  r.FromRoot = r.PerFactor.back();
}

// (a/b)^e with exact numbers; a root that is not exact leaves its remainder in the exponent.
bool ExactPower(const TPowerContext& c, TInvolution& r, TMultiplier& p, const TMultiplier& e,
                std::vector<TMultiplier>& rest) {
  const TNumberConstants& nc = c.Constants.NumberConstants;
  TNumFraction b, x;
  if (!FractionToNumFraction(p.Base, nc, b) || !FractionToNumFraction(e.Base, nc, x)) return false;
  if (e.Sign().IsDivisor()) InvertNumFraction(x);
  if (b.Denomenator <= 0 || x.Denomenator <= 0) return false;
  ReduceNumFraction(b);
  ReduceNumFraction(x);
  const TNumFraction b0 = b, x0 = x;
  // A power that changes nothing (x^1, or a negative power left alone) is no change.
  if (!PowerNumFraction(b, x, nc) || (b == b0 && x == x0)) return false;
  r.Changed = true;
  if (!c.Recording) {
    // The action's text is read while recording only.
    p.Base = NumFractionToFraction(b, nc);
    if (!(x.Numerator == 1 && x.Denomenator == 1))
      rest.push_back(Raised(NumFractionToFraction(x, nc), u"1"));
    AddPerFactor(r, stInvoluteMultipliers, {});
    return true;
  }
  const u16 before = Body(Raised(p.Base, ExactText(x0)));
  const u16 baseText = p.Base.ToString();
  p.Base = NumFractionToFraction(b, nc);
  u16 result = p.Base.ToString();
  if (!(x.Numerator == 1 && x.Denomenator == 1)) {
    const TFraction left = NumFractionToFraction(x, nc);
    rest.push_back(Raised(left, u"1"));
    result = Body(Raised(p.Base, left.ToString()));
  }
  AddPerFactor(r, stInvoluteMultipliers, before + u"=" + result);
  // 12^2 and 2^3 written out; a fraction has no column form and gets none, nor the factor
  // -1 that stands for the sign of a negative base
  if (x0.Denomenator == 1 && (x0.Numerator == 2 || x0.Numerator == 3) && b0 != TNumFraction{-1, 1})
    AttachLayout(r.PerFactor.back(),
                 x0.Numerator == 2 ? ColumnSquare(baseText) : ColumnCube(baseText));
  return true;
}

// 1//3 reaches a power as 0.333333333333333. An exponent that is a fraction with a small
// denominator up to that rounding, on a base with an exact value, gives the exact power when
// there is one: 64^0.333333333333333 -> 4, (-1)^0.333333333333333 -> -1.
std::optional<u16> ExactPowerNear(const TNumberConstants& nc, const TFraction& base,
                                  long double y) {
  TNumFraction b;
  if (!FractionToNumFraction(base, nc, b) || b.Denomenator <= 0 || !(y > 0) || y > 1e6L)
    return std::nullopt;
  for (std::int64_t q = 2; q <= 12; ++q) {
    const long double scaled = y * static_cast<long double>(q), whole = std::nearbyint(scaled);
    if (std::fabs(scaled - whole) > 1e-12L * std::max(1.0L, scaled)) continue;
    TNumFraction e{static_cast<std::int64_t>(whole), q};
    ReduceNumFraction(e);
    if (e.Denomenator == 1) return std::nullopt;  // an integer power needs no help
    ReduceNumFraction(b);
    if (!PowerNumFraction(b, e, nc) || e != TNumFraction{1, 1}) return std::nullopt;
    const bool negative = b.Numerator < 0;
    TNumFraction size{negative ? CheckedNeg(b.Numerator) : b.Numerator, b.Denomenator};
    const TFraction written = NumFractionToFraction(size, nc);
    if (!written.Simple) return std::nullopt;
    return (negative ? u"-" : u"") + written.ToString();
  }
  return std::nullopt;
}

// x^y in extended precision; a negative base only to an integer power.
bool ApproximatePower(const TPowerContext& c, TInvolution& r, TMultiplier& p,
                      const TMultiplier& e) {
  long double x, y;
  if (!p.Base.Simple || !e.Base.Simple || !TryStrToFloat(p.Base.Numerator, x) ||
      !TryStrToFloat(e.Base.Numerator, y))
    return false;
  // A divisor in the exponent divides it: x^(1/2) is a root, not a square.
  if (e.Sign().IsDivisor()) {
    if (y == 0) return false;
    y = 1 / y;
  }
  if (y == 1) return false;
  const std::optional<u16> exact = ExactPowerNear(c.Constants.NumberConstants, p.Base, y);
  if (!exact && !(x >= 0 || y == std::trunc(y))) return false;
  const long double v = std::pow(x, y);
  if (!exact && !std::isfinite(v)) return false;
  r.Changed = true;
  if (!c.Recording) {
    // The action's text is read while recording only.
    p.Base = TFraction(exact ? *exact : FloatToStr(v));
    AddPerFactor(r, stInvoluteMultipliers, {});
    return true;
  }
  const u16 before = Body(Raised(p.Base, FloatToStr(y)));
  const u16 baseText = p.Base.ToString();
  p.Base = TFraction(exact ? *exact : FloatToStr(v));
  AddPerFactor(r, stInvoluteMultipliers, before + u"=" + p.Base.ToString());
  if (y == 2) AttachLayout(r.PerFactor.back(), ColumnSquare(baseText));
  return true;
}

// (a+b)^n -> (a+b)*(a+b)*... evaluated, for n from 2 to MaxPolynomPowerValue
bool ExpandSumPower(const TPowerContext& c, TInvolution& r, TMultiplier& p, const TMultiplier& e,
                    u16& form) {
  const u16 base = p.Base.ToString();
  TNumFraction n;
  if (!IsSum(base) || e.Sign() != u'*' ||
      !FractionToNumFraction(e.Base, c.Constants.NumberConstants, n))
    return false;
  ReduceNumFraction(n);
  if (n.Denomenator != 1 || n.Numerator < 2 ||
      n.Numerator > c.Constants.NumberConstants.MaxPolynomPowerValue)
    return false;
  u16 product;
  for (std::int64_t k = 0; k < n.Numerator; ++k) product += (k ? u"*" : u"") + WrapInBrackets(base);
  const auto known = QuickPowerOfSum(base, n.Numerator, c.Constants, c.Owner.ParentMathEngine());
  TChildResult child = Evaluate(c.Owner, product, c.Recording, known ? &*known : nullptr);
  p.Base = TFraction(child.Answer);
  r.Collected.insert(r.Collected.end(), child.Actions.begin(), child.Actions.end());
  r.Changed = r.Expanded = true;
  form = product;
  return true;
}

// Raises factor k of r.P to the exponent factors of `exponent`.
void RaiseFactor(const TPowerContext& c, TInvolution& r, int k, const TSummand& exponent) {
  TMultiplier& p = r.P[k];
  const u16 exponentText = exponent.TextWithoutPlus();
  const TMultiplier original = p;
  std::vector<TMultiplier> rest;
  u16 expandedForm;
  if (p.Func == ch::Root) {
    RaiseRoot(c, r, p, exponentText, rest);
  } else {
    for (const TMultiplier& e : exponent.Multipliers()) {
      bool used = false;
      if (p.Base == u"1" || p.Base == u"0") {
        // 1^e -> 1, 0^e -> 0
        used = r.Changed = true;
      } else if (e.Degree != u"1" || e.Func != ch::None || p.Func != ch::None) {
        // (-cos(40))^2 -> (-1)^2*(cos(40))^2: a function's value is raised, never its
        // argument.
        used = false;
      } else if (c.Constants.MaxAccuracy) {
        used = ExactPower(c, r, p, e, rest) || ExpandSumPower(c, r, p, e, expandedForm);
      } else {
        used = ApproximatePower(c, r, p, e);
      }
      if (!used) rest.push_back(e);
    }
  }
  p.Degree = TFraction(ExponentText(rest));
  if (!c.Recording) return;
  // The description form: the factor before the power was taken, or the unevaluated product.
  const u16 sign(1, original.Sign().FSign);
  if (expandedForm.empty()) {
    TMultiplier shown(original);
    shown.Degree = TFraction(exponentText);
    r.Forms.push_back(shown.GetString());
  } else if (p.Degree == u"1") {
    r.Forms.push_back(sign + (sign == u"*" ? expandedForm : WrapInBrackets(expandedForm)));
  } else {
    r.Forms.push_back(sign + WrapInBrackets(expandedForm) + u"^" +
                      WrapInBrackets(p.Degree.ToString()));
  }
}

// The product a factor base stands for; a negative one as a factor -1 and the rest.
TSummand BaseAsProduct(const TMultiplier& m) {
  TMultiplier folded(m);
  folded.FunctionToBase();
  const u16 base = folded.Base.ToString();
  const bool negative = !base.empty() && base[0] == u'-';
  if (IsSum(u16v(base).substr(negative ? 1 : 0))) {
    TSummand s(u"+");
    s.AddMultiplier(u"*" + WrapInBrackets(base));
    return s;
  }
  TSummand s(negative ? base : u"+" + base);
  if (s.Sign() == u'-') {
    // (-a*b)^n -> ((-1)*a*b)^n
    s.SetSign(u'+');
    s.InsertMultiplier(u"*-1", 0);
    s.DeleteMeaninglessParts();
  }
  return s;
}

TInvolution Involute(const TPowerContext& c, const TMultiplier& m) {
  TInvolution r;
  r.P = BaseAsProduct(m);
  TExpression exponent(m.Degree.ToString());
  if (exponent.Count() != 1) return r;  // x^(n+1) stays
  if (exponent[0].Sign() == u'-') {
    // a^(-n) -> 1/a^n
    for (TMultiplier& p : r.P.Multipliers()) p.ChangeSign();
    r.P.InsertMultiplier(u"*1", 0);
    r.P.DeleteMeaninglessParts();
    exponent[0].SetSign(u'+');
    r.Changed = true;
  }
  bool powered = false;
  for (const TMultiplier& p : r.P.Multipliers()) powered = powered || p.Degree != u"1";
  if (powered) {
    // Only the inversion applies, and the exponent stays on the whole factor:
    // (-a*b^2)^(-n) -> 1/(-a*b^2)^n
    if (!r.Changed) return r;
    TMultiplier whole(m);
    whole.SetSign(u'/');
    whole.Degree = TFraction(exponent.GetString());
    r.P = TSummand(u"+1");
    r.P.AddMultiplier(whole);
    return r;
  }
  for (int k = 0; k < r.P.Count(); ++k) RaiseFactor(c, r, k, exponent[0]);
  r.P.DeleteMeaninglessParts();
  return r;
}

// x^5: a letter to a positive whole power is no number, no sum and no root; raising it
// changes nothing.
bool IsLetterToWholePower(const TMultiplier& m) {
  auto digit = [](char16_t ch) { return ch >= u'0' && ch <= u'9'; };
  const TFraction& d = m.Degree;
  if (m.Func != ch::None || !IsOneLetter(m.Base) || !m.Base2.IsEmpty()) return false;
  if (!d.Simple || !d.WholePart.empty() || d.Numerator.empty() || d.Numerator[0] == u'0')
    return false;
  return std::all_of(d.Numerator.begin(), d.Numerator.end(), digit);
}

}  // namespace

std::optional<u16> AssembledCommonFraction(u16v text) {
  // A child could still be started here (see AnswersItself): beyond that depth it throws.
  if (text.size() < 5 || text.front() != u'(' || text.back() != u')' || !AnswersItself(u"1"))
    return std::nullopt;
  const u16v inner = text.substr(1, text.size() - 2);
  const std::size_t bar = inner.find(ch::FractionBar);
  if (bar == u16v::npos) return std::nullopt;
  const u16v top = inner.substr(0, bar), bottom = inner.substr(bar + 1);
  // 15 digits at most: a longer number is printed with 15 significant digits
  if (!ShortNatural(top, 15) || !ShortNatural(bottom, 15)) return std::nullopt;
  return u16(top) + u"//" + u16(bottom);
}

void TSummand::InvoluteMultipliers() {
  if (!PassMayRun(stInvoluteMultipliers)) return;
  const TPowerContext c{*this, SolvingConstants(), SolvingProcess().FOnlyOneStep};
  for (int i = 0; i < Count(); ++i) {
    const TMultiplier& m = FMultipliers[static_cast<std::size_t>(i)];
    if ((m.Func != ch::None && m.Func != ch::Root) || m.Degree == u"1") continue;
    if (IsLetterToWholePower(m)) continue;
    if (Stopped()) return;
    TInvolution r = Involute(c, m);
    if (!r.Changed || r.P.Count() == 0) continue;
    if (Stopped()) return;
    if (!c.Recording) {
      // Only counted: the texts of the change are read while recording only.
      ReplaceFactor(*this, i, r.P.Multipliers());
      i += r.P.Count() - 1;
      RecordChange(stInvoluteMultipliers, {}, {});
      continue;
    }
    const u16 before = Body(m);
    ReplaceFactor(*this, i, r.P.Multipliers());
    i += r.P.Count() - 1;
    u16 after;
    if (c.Recording) {
      // Only parsed and printed again, for the look of the recorded text.
      const u16 raised = r.P.TextWithoutPlus();
      if (AnswersItself(raised)) {
        after = raised;
      } else if (std::optional<u16> fraction = AssembledCommonFraction(raised)) {
        after = std::move(*fraction);
      } else {
        after =
            SolveChild(ParentMathEngine(), raised, DefaultSolvingConstants, {.StopSimplify = true})
                .Answer();
      }
    }
    if (r.PerFactor.size() > 1 || r.Expanded) {
      TActionsArray nested = r.PerFactor;
      nested.insert(nested.end(), r.Collected.begin(), r.Collected.end());
      u16 form;
      for (const u16& f : r.Forms) form += form.empty() && f[0] == u'*' ? f.substr(1) : f;
      RecordChange(stInvoluteMultipliers, before, after, u"=",
                   DecodeForDisplay(before + u"=" + form), nested);
    } else if (r.PerFactor.size() == 1 && r.PerFactor[0].ArithmeticInColumn) {
      RecordChange(stInvoluteMultipliers, before, after, u"=", {}, {},
                   r.PerFactor[0].ArithmeticInColumn);
    } else if (r.PerFactor.size() == 1 && r.FromRoot) {
      RecordChange(stCalculateFunctions, before, after, u"=", r.FromRoot->Description,
                   r.FromRoot->NestedActions);
    } else {
      RecordChange(stInvoluteMultipliers, before, after);
    }
  }
}

// ---------------------------------------------------------------------------------------
// MultsWithSameBaseMultDiv

namespace {

// a op b, with b bracketed where op would otherwise change its meaning (a-(b-c)).
u16 Join(u16v a, char16_t op, u16v b) {
  const u16 opText(1, op);
  return u16(a) + opText + (HasTopLevelOperator(b, opText, 2) ? WrapInBrackets(b) : u16(b));
}

// A factor alone, as a product: a divisor gets its leading 1.
u16 Alone(const TMultiplier& m) { return m.Sign().IsDivisor() ? u"1" + m.GetString() : Body(m); }

}  // namespace

void TSummand::MultsWithSameBaseMultDiv() {
  if (Count() < 2 || !PassMayRun(stMultsWithSameBaseMultDiv)) return;
  const bool recording = SolvingProcess().FOnlyOneStep;
  const int n = Count();
  std::vector<std::optional<u16>> bases(static_cast<std::size_t>(n)), seconds(bases);
  auto canonical = [this](std::optional<u16>& cache, const TFraction& f) -> const u16& {
    if (!cache) cache = CanonicalForm(f.ToString(), ParentMathEngine());
    return *cache;
  };
  std::vector<bool> removed(static_cast<std::size_t>(n), false);
  for (int j = 0; j < n && !Stopped(); ++j) {
    for (int k = j + 1; k < n; ++k) {
      const auto uj = static_cast<std::size_t>(j), uk = static_cast<std::size_t>(k);
      if (removed[uj] || removed[uk]) continue;
      if (Stopped()) break;
      TMultiplier& a = FMultipliers[uj];
      const TMultiplier& b = FMultipliers[uk];
      if (a.Func != b.Func || canonical(bases[uj], a.Base) != canonical(bases[uk], b.Base) ||
          canonical(seconds[uj], a.Base2) != canonical(seconds[uk], b.Base2))
        continue;
      const u16 dj = a.Degree.ToString(), dk = b.Degree.ToString();
      const bool divJ = a.Sign().IsDivisor(), divK = b.Sign().IsDivisor();
      u16 exponent, before;
      if (divJ == divK) {
        // x^a*x^b -> x^(a+b), 1/x^a/x^b -> 1/x^(a+b)
        exponent = Join(dj, u'+', dk);
        before = Alone(a) + b.GetString();
      } else if (!divJ) {
        // x^a/x^b -> x^(a-b)
        exponent = Join(dj, u'-', dk);
        before = Body(a) + b.GetString();
      } else {
        // 1/x^a*x^b -> x^(-a+b)
        exponent = Join(u"-" + (IsSum(dj) ? WrapInBrackets(dj) : dj), u'+', dk);
        before = Body(b) + a.GetString();
        a.SetSign(u'*');
      }
      TChildResult child = Evaluate(*this, exponent, recording);
      a.Degree = TFraction(child.Answer);
      removed[uk] = true;
      u16 description;
      TActionsArray nested;
      if (child.Simplified) {
        TMultiplier shown(a);
        shown.Degree = TFraction(child.Expression);
        description = DecodeForDisplay(before + u"=" + Alone(shown));
        nested = child.Actions;
      }
      // x^a/x^a is 1, as x/x is: the exponents cancelled, and a power 0 would stay.
      const bool one = child.Answer == u"0";
      if (one) a = TMultiplier(u'*', u"1");
      RecordChange(stMultsWithSameBaseMultDiv, before, Alone(a), u"=", description, nested);
      // The 1 left is no power of the base any more.
      if (one) break;
    }
  }
  for (int i = n - 1; i >= 0; --i)
    if (removed[static_cast<std::size_t>(i)]) DelMultiplier(i);
}

}  // namespace tavrimesh
