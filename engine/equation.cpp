#include "engine/equation.h"

#include <memory>

#include "engine/expression.h"
#include "engine/math_engine.h"
#include "engine/names.h"

namespace tavrimesh {

bool TResultExpressionsArray::FindResultExpression(std::uint8_t reType, u16& reString) const {
  for (const TResultExpression& r : FResultExpressionsArray) {
    if (r.reType == reType) {
      reString = r.reString;
      return true;
    }
  }
  return false;
}

namespace {

using TRootEngines = std::vector<std::unique_ptr<TMathEngine>>;

u16 ValueOf(const u16& line) {
  auto eq = line.find(u'=');
  return eq == u16::npos ? u16() : line.substr(eq + 1);
}

// E's displayed expression, "=" and each step, then "~~" and the approximate value when it
// differs from the exact one.
u16 Derivation(TMathEngine& e) {
  u16 out = e.Expression();
  for (const TStep& s : e.Steps()) out += u"=" + s.StepString;
  if (e.Answer() != e.BruteAnswer()) out += u"~~" + e.BruteAnswer();
  return out;
}

// Of a derivation only the texts are read, never its actions.
TMathEngine& AddRootEngine(TRootEngines& engines, TMathEngine& equation, u16v text) {
  engines.push_back(std::make_unique<TMathEngine>(
      TranslateNames(text, true), equation.GetAncestorForChild(), equation.SolvingConstants));
  engines.back()->ActionsUnread = true;
  return *engines.back();
}

// The summands that contain `factor`, each without it, with their signs: the coefficient.
u16 CoefficientOf(const TExpression& e, const TMultiplier& factor) {
  u16 out;
  bool any = false;
  for (int i = 0; i < e.Count(); ++i) {
    int at = e[i].FindMultiplier(factor);
    if (at < 0) continue;
    any = true;
    TSummand rest = e[i];
    rest.DelMultiplier(at);
    u16 t = rest.GetString();
    // x^2/2 leaves a divisor alone: its coefficient is 1/2.
    if (t.size() >= 2 && (t[1] == u'/' || t[1] == u':')) t.insert(1, u"1");
    out += t;
  }
  if (!any) return u"0";
  if (!out.empty() && out[0] == u'+') out.erase(0, 1);
  if (out.empty()) return u"1";
  if (out == u"-") return u"-1";
  return out;
}

// a*t^2+b*t+c=0 through the discriminant, where t is x^k (x itself when k is 1).
// The discriminant b^2-4*(a*c) of a*t^2+b*t+c, t = x^k, with the coefficients a, b, c.
struct TQuadratic {
  u16 A, B, C, Discriminant;
};
TQuadratic QuadraticOf(const u16& x, const TExpression& e, long long k) {
  TMultiplier x1(u"*" + x), x2(u"*" + x);
  x1.Degree = TFraction(IntToStr(k));
  x2.Degree = TFraction(IntToStr(2 * k));
  TQuadratic q;
  q.B = WrapInBrackets(CoefficientOf(e, x1));
  q.A = WrapInBrackets(CoefficientOf(e, x2));
  u16 c;
  for (int i = 0; i < e.Count(); ++i)
    if (e[i].FindMultiplier(x1) < 0 && e[i].FindMultiplier(x2) < 0) c += e[i].GetString();
  if (!c.empty() && c[0] == u'+') c.erase(0, 1);
  if (c.empty()) c = u"0";
  q.C = WrapInBrackets(c);
  q.Discriminant = q.B + u"^2-4*(" + q.A + u"*" + q.C + u")";
  return q;
}

// The equation's left side once solved with `sc` (its answer without "=0").
TExpression SolvedLeftSide(TMathEngine& engine, const TSolvingConstants& sc) {
  u16 answer = SolveChild(&engine, engine.StartExpression, sc).Answer();
  if (answer.size() >= 2 && answer.ends_with(u"=0")) answer.resize(answer.size() - 2);
  return TExpression(EncodeAnswer(answer));
}

// a*t^2+b*t+c=0 through the discriminant, where t is x^k (x itself when k is 1).
void SolveQuadraticEquation(const u16& x, const TExpression& e, TMathEngine& engine,
                            TEqSolvingResult& result, TRootEngines& engines, long long k = 1) {
  const TQuadratic q = QuadraticOf(x, e, k);
  const u16 &a = q.A, &b = q.B;
  TMathEngine& d = AddRootEngine(engines, engine, q.Discriminant);
  long double disc = 0;
  const bool numeric = TryStrToFloat(d.BruteAnswer(), disc);
  if (numeric && !engine.SolvingConstants.MaxAccuracy) {
    // Approximate arithmetic (the column mode) has rounded 1//3 in the coefficients, and a
    // discriminant of zero comes out as a tiny number: its sign is that of the equation
    // solved in exact arithmetic.
    TSolvingConstants exact = DefaultSolvingConstants;
    exact.AngleUnit = engine.SolvingConstants.AngleUnit;
    TSolvingConstants approximate = exact;
    approximate.MaxAccuracy = false;
    const TQuadratic exactForm = QuadraticOf(x, SolvedLeftSide(engine, exact), k);
    const TChildSolver value =
        SolveChild(&engine, TranslateNames(exactForm.Discriminant, true), exact);
    long double v = 0;
    if (value.Error() == meNoError &&
        TryStrToFloat(SolveChild(&engine, value.Answer(), approximate).Answer(), v))
      disc = v;
  }
  if (numeric && disc == 0) {
    AddRootEngine(engines, engine, u"-" + b + u"/(2*" + a + u")");
  } else if (!numeric || disc > 0) {
    // A discriminant with a parameter counts as positive: both roots are written.
    const u16 r = u"2" + u16(1, ch::Root) + u"(" + EncodeAnswer(d.Answer()) + u")";
    AddRootEngine(engines, engine, u"(" + r + u"-" + b + u")/(2*" + a + u")");
    AddRootEngine(engines, engine, u"(-" + r + u"-" + b + u")/(2*" + a + u")");
  }
  const u16 name = TranslateNames(x, true) + (k == 1 ? u16() : u"^" + IntToStr(k));
  result.ResultExpressions.AddResultExpression(reVariable, name);
  result.ResultExpressions.AddResultExpression(reDiscriminant, u"D=" + Derivation(d));
  if (engines.size() == 1) {
    result.SolutionType = stSquareNoRoots;
  } else if (engines.size() == 2) {
    result.SolutionType = stSquareOneRoot;
    result.ResultExpressions.AddResultExpression(reSquareRoot1,
                                                 name + u"=" + Derivation(*engines[1]));
  } else {
    result.SolutionType = stSquareTwoRoots;
    result.ResultExpressions.AddResultExpression(reSquareRoot1,
                                                 name + u"_1=" + Derivation(*engines[1]));
    result.ResultExpressions.AddResultExpression(reSquareRoot2,
                                                 name + u"_2=" + Derivation(*engines[2]));
  }
}

// x^n of a*x^n+c=0 isolated: the text of -c/a.
u16 IsolatedPower(const u16& x, const TMultiplier& m, const TExpression& e) {
  u16 right;
  int holder = -1;
  for (int i = 0; i < e.Count(); ++i) {
    if (holder < 0 && e[i].FindMultiplier(m) >= 0) {
      holder = i;
      continue;
    }
    TSummand s = e[i];
    s.ChangeSign();
    right += s.GetString();
  }
  if (!right.empty() && right[0] == u'+') right.erase(0, 1);
  if (right.empty()) right = u"0";
  right = WrapInBrackets(right);
  const TSummand& s = e[holder];
  if (s.Sign() == u'-') right = u"(-" + right + u")";
  // The coefficient is divided out: x*3=.. -> ../3
  for (const TMultiplier& f : s.Multipliers()) {
    if (f.Base == u16v(x)) continue;
    TMultiplier moved = f;
    moved.ChangeSign();
    right += moved.GetString();
  }
  return right;
}

// a*x^n+c=0 by isolating x.
void SolveSimpleEquation(const u16& x, const TMultiplier& m, const TExpression& e,
                         TMathEngine& engine, TEqSolvingResult& result, TRootEngines& engines) {
  u16 right = IsolatedPower(x, m, e);
  const u16 degree = m.Degree.ToString();
  if (degree != u"1") right = u"(" + degree + u")" + ch::Root + u"(" + right + u")";
  AddRootEngine(engines, engine, right);
  long long n = 0;
  if (TryStrToInt64(degree, n) && n % 2 == 0) AddRootEngine(engines, engine, u"-" + right);

  const u16 name = TranslateNames(x, true);
  result.SolutionType = engines.size() == 1 ? stSimpleOneRoot : stSimpleTwoRoots;
  result.ResultExpressions.AddResultExpression(reVariable, name);
  if (engines.size() == 1) {
    result.ResultExpressions.AddResultExpression(reSimpleRoot1,
                                                 name + u"=" + Derivation(*engines[0]));
  } else {
    result.ResultExpressions.AddResultExpression(reSimpleRoot1,
                                                 name + u"_1=" + Derivation(*engines[0]));
    result.ResultExpressions.AddResultExpression(reSimpleRoot2,
                                                 name + u"_2=" + Derivation(*engines[1]));
  }
}

}  // namespace

void SolveEquation(TMathEngine& engine, TEqSolvingResult& result) {
  result.Solved = true;
  u16 answer = engine.Answer();
  if (engine.Error() != meNoError) {
    result.EquationType = etCantSolve;
    return;
  }
  if (engine.IsEquation && answer.size() >= 2) answer.resize(answer.size() - 2);
  const TExpression e(EncodeAnswer(answer));

  const TStringList vars = e.GetVarList(true);
  if (vars.empty()) {
    result.EquationType = etCantSolve;
    return;
  }
  const u16 first = vars.front();
  const u16 x = first.substr(0, first.find(u'='));

  const TStringList degrees = e.GetVarDegrees(x, false);
  const TStringList distinct = e.GetVarDegrees(x, true);
  int withX = 0, distinctDegrees = 0;
  for (const u16& l : degrees) withX += ValueOf(l) != u"0";
  for (const u16& l : distinct) distinctDegrees += ValueOf(l) != u"0";
  auto degreeAt = [&](std::size_t i) { return i < degrees.size() ? ValueOf(degrees[i]) : u16(); };
  const u16 d1 = degreeAt(0), d2 = degreeAt(1), d3 = degreeAt(2);
  const int n = e.Count();
  const bool square = (distinctDegrees == 2 && n >= 3 && d1 == u"2" && d2 == u"1" && d3 == u"0") ||
                      (distinctDegrees == 2 && n >= 2 && d1 == u"2" && d2 == u"1") ||
                      (distinctDegrees == 1 && n >= 2 && d1 == u"2" && d2 == u"0");
  TRootEngines engines;  // freed once the texts are written
  if (square) {
    result.EquationType = etSquare;
    SolveQuadraticEquation(x, e, engine, result, engines);
    return;
  }
  if (withX != 1) {
    result.EquationType = etCantSolve;
    return;
  }
  TMultiplier m(u"*" + x);
  m.Degree = TFraction(d1);
  bool contained = false;
  for (int i = 0; i < n; ++i) contained = contained || e[i].FindMultiplier(m) >= 0;
  if (!contained || m.Func != ch::None) {
    result.EquationType = etCantSolve;  // x stands in a divisor or under a function
    return;
  }
  // An even power is never negative: x^4=-16 is t^2=-16 for t=x^2, a square equation whose
  // discriminant is below zero, so it has no real roots.
  long long power = 0;
  if (TryStrToInt64(d1, power) && power > 2 && power % 2 == 0) {
    const TChildSolver value =
        SolveChild(&engine, TranslateNames(IsolatedPower(x, m, e), true), engine.SolvingConstants);
    TSolvingConstants approximate = engine.SolvingConstants;
    approximate.MaxAccuracy = false;
    const TChildSolver number = SolveChild(&engine, value.Answer(), approximate);
    long double v = 0;
    if (value.Error() == meNoError && TryStrToFloat(number.Answer(), v) && v < 0) {
      result.EquationType = etSquare;
      SolveQuadraticEquation(x, e, engine, result, engines, power / 2);
      return;
    }
  }
  result.EquationType = etSimple;
  SolveSimpleEquation(x, m, e, engine, result, engines);
}

}  // namespace tavrimesh
