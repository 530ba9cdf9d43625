#include "engine/equation_answer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <utility>

#include "engine/expression.h"
#include "engine/math_engine.h"
#include "engine/names.h"

namespace tavrimesh {
namespace {

bool IsLatinLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool IsUnsignedNumber(u16v text) {
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char16_t c) { return (c >= u'0' && c <= u'9') || c == u'.'; });
}

// A root that is more than a number, written with letters (a root sign, pi, a function).
bool IsIrrational(u16v exact) { return std::any_of(exact.begin(), exact.end(), IsLatinLetter); }

bool IsNameCharacter(char16_t c) { return IsLatinLetter(c) || (c >= u'0' && c <= u'9'); }

// `text` with every occurrence of the variable `name` replaced by `value` (all in the
// engine's own notation, where function names and constants are single characters). A name
// is a letter and the digits after it, so x is not replaced inside x2, nor x2 inside x21.
u16 Substitute(u16v text, u16v name, u16v value) {
  u16 out;
  for (std::size_t i = 0; i < text.size();) {
    const bool here = text.substr(i, name.size()) == name &&
                      (i == 0 || !IsNameCharacter(text[i - 1])) &&
                      (i + name.size() >= text.size() || !IsNameCharacter(text[i + name.size()]));
    if (here) {
      out += value;
      i += name.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

// The engine's displayed expression, "=" and each step, then "~~" and the approximate value
// when it differs from the exact one.
u16 Derivation(TMathEngine& e) {
  u16 out = e.Expression();
  for (const TStep& s : e.Steps()) out += u"=" + s.StepString;
  if (e.Answer() != e.BruteAnswer()) out += u"~~" + e.BruteAnswer();
  return out;
}

// Both sides agree: the same exact text, or approximate values equal up to rounding.
bool SameValue(TMathEngine& left, TMathEngine& right) {
  if (left.Error() != meNoError || right.Error() != meNoError) return false;
  if (left.Answer() == right.Answer()) return true;
  long double l = 0, r = 0;
  if (!TryStrToFloat(left.BruteAnswer(), l) || !TryStrToFloat(right.BruteAnswer(), r)) return false;
  const long double scale = std::max({1.0L, std::fabs(l), std::fabs(r)});
  return std::fabs(l - r) <= 1e-9L * scale;
}

bool IsRootType(std::uint8_t t) {
  return t == reSquareRoot1 || t == reSquareRoot2 || t == reSimpleRoot1 || t == reSimpleRoot2;
}

// Exact fractions for the roots of a square equation: n/d with d > 0, reduced.
struct TQ {
  std::int64_t n = 0, d = 1;
};

TQ Reduced(std::int64_t n, std::int64_t d) {
  if (d < 0) {
    n = CheckedNeg(n);
    d = CheckedNeg(d);
  }
  const std::int64_t g = std::gcd(n, d);
  return g > 1 ? TQ{n / g, d / g} : TQ{n, d};
}
TQ Add(TQ a, TQ b) {
  return Reduced(CheckedAdd(CheckedMul(a.n, b.d), CheckedMul(b.n, a.d)), CheckedMul(a.d, b.d));
}
TQ Mul(TQ a, TQ b) { return Reduced(CheckedMul(a.n, b.n), CheckedMul(a.d, b.d)); }
TQ Div(TQ a, TQ b) { return Reduced(CheckedMul(a.n, b.d), CheckedMul(a.d, b.n)); }

// A fraction as the root texts write it: -3//8, 2.
u16 QText(TQ q) { return q.d == 1 ? IntToStr(q.n) : IntToStr(q.n) + u"//" + IntToStr(q.d); }

// a, b, c of a*x^2+b*x+c=0 when every coefficient is a number.
bool SquareCoefficients(TMathEngine& engine, const u16& x, TQ (&k)[3]) {
  u16 answer = engine.Answer();
  if (answer.size() < 2 || answer.substr(answer.size() - 2) != u"=0") return false;
  answer.resize(answer.size() - 2);
  const TExpression e(EncodeAnswer(answer));
  TNumberConstants nc;
  nc.MaxIntLen = 18;
  for (int i = 0; i < e.Count(); ++i) {
    TQ value{e[i].Sign() == u'-' ? -1 : 1, 1};
    int degree = 0;
    for (const TMultiplier& m : e[i].Multipliers()) {
      const u16 exponent = m.Degree.ToString();
      if (m.Func == ch::None && m.Base.ToString() == x && !m.Sign().IsDivisor()) {
        if (degree != 0 || (exponent != u"1" && exponent != u"2")) return false;
        degree = exponent == u"1" ? 1 : 2;
        continue;
      }
      TNumFraction v;
      if (m.Func != ch::None || exponent != u"1" || !FractionToNumFraction(m.Base, nc, v) ||
          v.Denomenator == 0 || (m.Sign().IsDivisor() && v.Numerator == 0))
        return false;
      const TQ f = Reduced(v.Numerator, v.Denomenator);
      value = m.Sign().IsDivisor() ? Div(value, f) : Mul(value, f);
    }
    k[degree] = Add(k[degree], value);
  }
  return k[2].n != 0;
}

// The square equation's two roots in their simplest exact form, -b/(2a) ± s*2root(r)/(2a*q)
// with the discriminant p/q = s^2*r/q^2: -3//8+2root105/8. Nothing when the discriminant is
// a square (the roots are then plain fractions) or not a number.
std::optional<std::pair<u16, u16>> SimplestSquareRoots(TMathEngine& engine, const u16& x) {
  TQ k[3];
  try {
    if (!SquareCoefficients(engine, x, k)) return std::nullopt;
    const TQ a = k[2], b = k[1], c = k[0];
    const TQ disc = Add(Mul(b, b), Mul(TQ{-4, 1}, Mul(a, c)));
    if (disc.n <= 0) return std::nullopt;
    // 2root(p/q) = 2root(p*q)/q; the square factors of p*q come out.
    std::int64_t rest = CheckedMul(disc.n, disc.d), out = 1;
    if (rest > 1000000000000LL) return std::nullopt;
    for (std::int64_t f = 2; f * f <= rest; ++f)
      while (rest % (f * f) == 0) {
        rest /= f * f;
        out *= f;
      }
    if (rest == 1) return std::nullopt;
    const TQ twoA = Mul(TQ{2, 1}, a);
    const TQ p = Div(TQ{-b.n, b.d}, twoA);
    TQ q = Div(TQ{out, disc.d}, twoA);
    const bool negative = q.n < 0;  // with a < 0 the first root takes the minus
    if (negative) q.n = -q.n;
    u16 term = u"2root" + IntToStr(rest);
    if (q.n != 1) term = IntToStr(q.n) + u"*" + term;
    if (q.d != 1) term += u"/" + IntToStr(q.d);
    auto root = [&](bool plus) {
      const u16 sign = plus != negative ? u"+" : u"-";
      if (p.n == 0) return (sign == u"-" ? u"-" : u"") + term;
      return QText(p) + sign + term;
    };
    return std::pair{root(true), root(false)};
  } catch (const std::overflow_error&) {
    return std::nullopt;
  }
}

// Appends the simplest form to a root's derivation when it ends elsewhere.
void EndRootAt(TResultExpression& r, const u16& simplest) {
  const std::size_t approx = r.reString.find(u"~~");
  u16 exact = r.reString.substr(0, approx), tail;
  if (approx != u16::npos) tail = r.reString.substr(approx);
  if (LastStage(exact) == simplest) return;
  r.reString = exact + u"=" + simplest + tail;
}

}  // namespace

u16 LastStage(u16v derivation) {
  u16v exact = derivation.substr(0, std::min(derivation.find(u"~~"), derivation.size()));
  const std::size_t eq = exact.rfind(u'=');
  return u16(eq == u16v::npos ? exact : exact.substr(eq + 1));
}

std::vector<TAnswerRoot> AnswerRoots(const TEqSolvingResult& Result) {
  std::vector<TAnswerRoot> roots;
  for (const TResultExpression& r : Result.ResultExpressions.FResultExpressionsArray) {
    if (!IsRootType(r.reType)) continue;
    const u16v text = r.reString;
    const std::size_t eq = text.find(u'=');
    if (eq == u16v::npos) continue;
    TAnswerRoot root;
    root.Name = text.substr(0, eq);
    const u16v derivation = text.substr(eq + 1);
    root.Exact = LastStage(derivation);
    const std::size_t approx = derivation.find(u"~~");
    if (approx != u16v::npos && IsIrrational(root.Exact))
      root.Approximate = derivation.substr(approx + 2);
    roots.push_back(std::move(root));
  }
  return roots;
}

std::vector<u16> FinalRoots(const TEqSolvingResult& Result) {
  std::vector<u16> roots;
  for (const TResultExpression& r : Result.ResultExpressions.FResultExpressionsArray)
    if (r.reType == reAnswerRoot) roots.push_back(LastStage(r.reString));
  return roots;
}

bool HasEquationAnswer(const TEqSolvingResult& Result) {
  return Result.EquationType == etSimple || Result.EquationType == etSquare;
}

bool EquationChecked(const TEqSolvingResult& Result) {
  for (const TResultExpression& r : Result.ResultExpressions.FResultExpressionsArray)
    if (r.reType == reCheckHolds && r.reString != u"1") return false;
  return true;
}

void EndSquareRootsAtTheirSimplestForm(TMathEngine& engine, TEqSolvingResult& result) {
  if (result.EquationType != etSquare || result.SolutionType != stSquareTwoRoots ||
      !engine.SolvingConstants.MaxAccuracy)
    return;
  u16 variable;
  if (!result.ResultExpressions.FindResultExpression(reVariable, variable)) return;
  const auto roots = SimplestSquareRoots(engine, TranslateNames(variable, false));
  if (!roots) return;
  for (TResultExpression& r : result.ResultExpressions.FResultExpressionsArray) {
    if (r.reType == reSquareRoot1) EndRootAt(r, roots->first);
    if (r.reType == reSquareRoot2) EndRootAt(r, roots->second);
  }
}

void AddEquationAnswer(TMathEngine& engine, TEqSolvingResult& result) {
  if (!HasEquationAnswer(result)) return;
  EndSquareRootsAtTheirSimplestForm(engine, result);
  std::vector<TAnswerRoot> roots = AnswerRoots(result);
  // x^2=0 has the root 0 twice: the answer names it once, without an index.
  if (roots.size() == 2 && roots[0].Exact == roots[1].Exact) {
    roots.pop_back();
    const std::size_t index = roots[0].Name.find(u'_');
    if (index != u16::npos) roots[0].Name.resize(index);
  }
  TResultExpressionsArray& out = result.ResultExpressions;
  for (const TAnswerRoot& r : roots) {
    u16 line = r.Name + u"=" + r.Exact;
    if (!r.Approximate.empty()) line += u"~~" + r.Approximate;
    out.AddResultExpression(reAnswerRoot, line);
  }

  u16 variable;
  if (!out.FindResultExpression(reVariable, variable)) return;
  // The equation as the pupil typed it, with its multiplication signs written out.
  const u16 typed = EncodeAnswer(engine.Expression());
  const std::size_t eq = typed.find(u'=');
  if (eq == u16::npos) return;
  const u16 name = TranslateNames(variable, false);
  for (const TAnswerRoot& r : roots) {
    u16 value = EncodeAnswer(r.Exact);
    if (!IsUnsignedNumber(value)) value = WrapInBrackets(value);
    const u16 put = Substitute(typed, name, value);
    const std::size_t at = put.find(u'=');
    auto side = [&](u16v text) {
      auto e = std::make_unique<TMathEngine>(TranslateNames(text, true),
                                             engine.GetAncestorForChild(), engine.SolvingConstants);
      e->ActionsUnread = true;  // only the texts of the check are read
      return e;
    };
    std::unique_ptr<TMathEngine> left = side(u16v(put).substr(0, at));
    std::unique_ptr<TMathEngine> right = side(u16v(put).substr(at + 1));
    out.AddResultExpression(reCheckRoot, r.Name + u"=" + r.Exact);
    out.AddResultExpression(reCheckLeft, Derivation(*left));
    out.AddResultExpression(reCheckRight, Derivation(*right));
    out.AddResultExpression(reCheckHolds, SameValue(*left, *right) ? u"1" : u"0");
  }
}

}  // namespace tavrimesh
