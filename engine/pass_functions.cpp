// Function evaluation: exact sines and cosines from the value tables, rounding functions,
// factorials, functions rewritten through other operations, and the splitting of roots.
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/expression.h"
#include "engine/function_tables.h"
#include "engine/names.h"

namespace tavrimesh {
namespace {

constexpr long double Pi = 3.1415926535897932385L;

// The factor as an action text shows it: without its sign.
u16 FactorText(const TMultiplier& m) { return m.GetString().substr(1); }

u16 WrapIf(u16v text, bool wrap) { return wrap ? WrapInBrackets(text) : u16(text); }
u16 WrapAll(u16v text) { return WrapIf(text, HasTopLevelOperator(text, TOperatorClass::All)); }

bool IsRoundingFunction(char16_t f) {
  return f == ch::Trunc || f == ch::Frac || f == ch::Round || f == ch::Floor || f == ch::Ceil;
}

// The function's value for a number; abs and the rounding functions.
long double NumericValue(char16_t f, long double x) {
  switch (f) {
    case ch::Trunc:
      return std::trunc(x);
    case ch::Frac:
      return x - std::trunc(x);
    case ch::Abs:
      return std::fabs(x);
    case ch::Floor:
      return std::floor(x);
    case ch::Ceil:
      return std::ceil(x);
    default: {
      // Halves go to the even neighbour; spelled out so that no rounding mode matters.
      const long double below = std::floor(x), rest = x - below;
      if (rest > 0.5L) return below + 1;
      if (rest < 0.5L) return below;
      return std::fmod(below, 2.0L) == 0 ? below : below + 1;
    }
  }
}

bool BaseAsFloat(const TMultiplier& m, long double& x) {
  return m.Base.Simple && TryStrToFloat(m.Base.Numerator, x);
}

// The function is applied: the factor keeps its sign and exponent, its base is the value.
void SetValue(TMultiplier& m, u16v value) {
  m.Func = ch::None;
  m.Base = TFraction(value);
  m.Base2 = TFraction();
}

void ReportError(TSummand& s, TMathEngineError e, u16v factorText) {
  s.SetErrorCode(e);
  if (!s.SolvingProcess().FOnlyOneStep) return;
  TAction a;
  a.ActionType = ErrorActionType;
  a.ActionString = DecodeForDisplay(factorText);
  s.AddAction(a);
}

// What a child solver made of a text. Expression and actions are read only for recording.
struct TChildRun {
  TMathEngineError Error = meNoError;
  u16 Answer;  // internal notation
  int SimpCount = 0;
  u16 Expression;  // display form
  TActionsArray Actions;
};

TChildRun RunChild(const TSummand& s, u16v text, bool approximate, bool record) {
  TSolvingConstants sc = s.SolvingConstants();
  if (approximate) sc.MaxAccuracy = false;
  TChildSolver child = SolveChild(s.ParentMathEngine(), text, sc);
  TChildRun r;
  r.Answer = EncodeAnswer(child.Answer());
  r.Error = child.Error();
  r.SimpCount = child.SimpCount();
  if (record && r.Error == meNoError && s.SolvingProcess().ActionsRead()) {
    r.Expression = child.Expression();
    r.Actions = child.Actions();
  }
  return r;
}

bool Recording(const TSummand& s) { return s.SolvingProcess().FOnlyOneStep; }

// ---------------------------------------------------------------------------------------
// Functions rewritten through other operations

// 5! -> 1*2*3*4*5, 6!! -> 1*2*4*6, 5!! -> 1*3*5
u16 FactorialProduct(long long n, bool twice) {
  u16 t = u"1";
  for (long long k = twice ? (n % 2 == 0 ? 2 : 3) : 2; k <= n; k += twice ? 2 : 1)
    t += u"*" + IntToStr(k);
  return t;
}

// The rewritten form of a function application; empty when the function has none.
u16 RewrittenText(const TMultiplier& m) {
  const u16 b = WrapInBrackets(m.Base.ToString()), b2 = WrapInBrackets(m.Base2.ToString());
  switch (m.Func) {
    // tan(x) -> (sin(x))/(cos(x))
    case ch::Tan:
      return u"(" + (ch::Sin + b) + u")/(" + (ch::Cos + b) + u")";
    // ctg(x) -> (cos(x))/(sin(x))
    case ch::Ctg:
      return u"(" + (ch::Cos + b) + u")/(" + (ch::Sin + b) + u")";
    // sec(x) -> 1/cos(x)
    case ch::Sec:
      return u"1/" + (ch::Cos + b);
    // csc(x) -> 1/sin(x)
    case ch::Csc:
      return u"1/" + (ch::Sin + b);
    // a div b -> floor(a:b)
    case ch::Div:
      return ch::Floor + (u"(" + b + u":" + b2 + u")");
    // a mod b -> a-b*(a div b)
    case ch::Mod:
      return b + u"-" + b2 + u"*(" + b + ch::Div + b2 + u")";
    // a%b -> a*b/100
    case ch::Percent:
      return b + u"*" + b2 + u"/100";
    default:
      return {};
  }
}

// Evaluates a rewritten form with a child solver and puts its answer in place of the
// function application.
void EvaluateRewritten(TSummand& s, int i, u16v text) {
  const bool record = Recording(s);
  const TChildRun run = RunChild(s, text, false, record);
  if (s.Stopped()) return;
  TMultiplier& m = s[i];
  const u16 before = FactorText(m);
  if (run.Error != meNoError) {
    ReportError(s, run.Error, before);
    return;
  }
  SetValue(m, run.Answer);
  u16 description;
  TActionsArray nested;
  if (run.SimpCount >= 1) {
    description = DecodeForDisplay(before) + u"=" + run.Expression;
    nested = run.Actions;
  }
  s.RecordChange(stCalculateFunctions, before, FactorText(m), u"=", description, nested);
}

// An integer written in a factor base: 42, -7, 1E15. False for anything else and beyond the
// 64-bit range.
bool IntegerBase(const TFraction& f, std::int64_t& v) {
  long double x;
  if (!f.Simple || !TryStrToFloat(f.Numerator, x) || x != std::trunc(x) || std::fabs(x) >= 1e18L)
    return false;
  v = static_cast<std::int64_t>(x);
  return true;
}

// a div b and a mod b of integers past the exact fractions' digit limit: the rewritten form
// would divide them approximately, and 15 significant digits round 142857142857142.857 up.
// False when the operands are no such integers; the rewritten form then does the work.
bool IntegerDivMod(TSummand& s, int i) {
  const TMultiplier& m = s[i];
  std::int64_t a, b;
  if (!IntegerBase(m.Base, a) || !IntegerBase(m.Base2, b) || b == 0) return false;
  const std::int64_t limit = 999999999;  // nine digits: the exact fractions' reach
  if (a >= -limit && a <= limit && b >= -limit && b <= limit) return false;
  if (s.Stopped()) return true;
  // The quotient rounded down, as floor(a:b) does; the remainder takes the divisor's sign.
  std::int64_t q = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  const std::int64_t r = a - b * q;
  const u16 before = FactorText(m);
  u16 description;
  if (Recording(s)) {
    const u16 form = SolveChild(s.ParentMathEngine(), RewrittenText(m), DefaultSolvingConstants,
                                {.StopSimplify = true})
                         .Answer();
    description = DecodeForDisplay(before) + u"=" + DecodeForDisplay(form);
  }
  SetValue(s[i], IntToStr(m.Func == ch::Div ? q : r));
  s.RecordChange(stCalculateFunctions, before, FactorText(s[i]), u"=", description, {});
  return true;
}

// ---------------------------------------------------------------------------------------
// Factorials

// The argument of a factorial as a non-negative integer. False when it is no number the
// pass can read (a variable); wrong is set for a negative or non-integer number.
bool FactorialArgument(const TMultiplier& m, const TSolvingConstants& sc, long long& n,
                       bool& wrong) {
  wrong = false;
  if (sc.MaxAccuracy || !m.Base.Simple) {
    TNumFraction f;
    if (!FractionToNumFraction(m.Base, sc.NumberConstants, f)) return false;
    if (f.Denomenator < 0) f = {CheckedNeg(f.Numerator), CheckedNeg(f.Denomenator)};
    // 6//3 is the integer 2: divisibility, not the written denominator, decides.
    if (f.Denomenator == 0 || f.Numerator % f.Denomenator != 0) {
      wrong = true;
      return true;
    }
    n = CheckedDiv(f.Numerator, f.Denomenator);
  } else {
    long double x;
    if (!BaseAsFloat(m, x)) return false;
    if (x < 0 || x != std::floor(x)) {
      wrong = true;
      return true;
    }
    // Beyond this every factorial is out of range anyway.
    n = x > 1e18L ? static_cast<long long>(1e18L) : static_cast<long long>(x);
  }
  wrong = n < 0;
  return true;
}

void CalculateFactorial(TSummand& s, int i) {
  const TSolvingConstants sc = s.SolvingConstants();
  TMultiplier& m = s[i];
  const bool twice = m.Func == ch::DoubleFactorial;
  const bool exact = sc.MaxAccuracy || !m.Base.Simple;
  long long n = 0;
  bool wrong = false;
  if (!FactorialArgument(m, sc, n, wrong) || s.Stopped()) return;
  const u16 before = FactorText(m);
  if (wrong) {
    ReportError(s, meWrongFactorialArg, before);
    return;
  }
  // 5! -> 1*2*3*4*5 -> 120, shown as a product
  if (twice ? (n >= 4 && n <= 19) : (n >= 3 && n <= 12)) {
    EvaluateRewritten(s, i, FactorialProduct(n, twice));
    return;
  }
  // 2! -> 2, 0! -> 1; 13! stays in exact arithmetic
  u16 value;
  if (exact) {
    TNumFraction r;
    const bool ok = twice ? DoubleFactorialNumFraction({n, 1}, sc.NumberConstants, r)
                          : FactorialNumFraction({n, 1}, sc.NumberConstants, r);
    if (!ok) return;
    value = NumFractionToFraction(r, sc.NumberConstants).ToString();
  } else {
    const long double x = twice ? DoubleFactorial(n) : Factorial(n);
    if (!std::isfinite(x)) return;  // beyond extended range: the factorial stays
    value = FloatToStr(x);
  }
  SetValue(m, value);
  s.RecordChange(stCalculateFunctions, before, FactorText(m));
}

// ---------------------------------------------------------------------------------------
// Sine, cosine and the numeric functions

void CalculateSinCos(TSummand& s, int i) {
  TMultiplier& m = s[i];
  const TSolvingConstants sc = s.SolvingConstants();
  u16 value = m.Base.ToString();
  // sin(30) -> 1//2, cos(45) -> 2root2/2
  if (!FindExactFunctionValue(m.Func, value, s.ParentMathEngine())) {
    // sin(31) -> 0.515038074910054, in approximate arithmetic only
    long double x;
    if (sc.MaxAccuracy || !BaseAsFloat(m, x)) return;
    const long double degrees = sc.AngleUnit == degree ? x
                                : sc.AngleUnit == grad ? x * 9 / 10
                                                       : x * 180 / Pi;
    if (const TAnglesAndValueRow* row = FindNearTableRow(m.Func, degrees)) {
      // cos(1.0471975511966) from pi/3 with a rounded pi: 0.5, not 0.499999999999998
      value = TableValueText(*row, sc.NumberConstants);
    } else {
      // Whole turns off first, exactly: 1E20 degrees times pi/180 would keep no digit of
      // the angle within its turn.
      if (sc.AngleUnit == degree) x = std::fmod(x, 360.0L) * Pi / 180;
      if (sc.AngleUnit == grad) x = std::fmod(x, 400.0L) * Pi / 200;
      const long double y = m.Func == ch::Sin ? std::sin(x) : std::cos(x);
      if (!std::isfinite(y)) return;
      value = FloatToStr(y);
    }
  }
  if (s.Stopped()) return;
  const u16 before = FactorText(m);
  SetValue(m, value);
  s.RecordChange(stCalculateFunctions, before, FactorText(m));
}

// A signed exact value as a factor base: the sign stands outside a common fraction.
u16 SignedValueText(TNumFraction n, const TNumberConstants& nc) {
  const bool negative = n.Numerator < 0;
  if (negative) n.Numerator = CheckedNeg(n.Numerator);
  ReduceNumFraction(n);
  return (negative ? u"-" : u"") + NumFractionToFraction(n, nc).ToString();
}

// The function's value for an exact fraction (positive denominator): frac(2//6) -> 1//3.
TNumFraction ExactNumericValue(char16_t f, const TNumFraction& x) {
  const std::int64_t n = x.Numerator, d = x.Denomenator;
  const std::int64_t trunc = n / d, rest = n % d;
  const std::int64_t floor = trunc - (rest < 0 ? 1 : 0);
  switch (f) {
    case ch::Trunc:
      return {trunc, 1};
    case ch::Frac:
      return {rest, d};
    case ch::Abs:
      return {n < 0 ? CheckedNeg(n) : n, d};
    case ch::Floor:
      return {floor, 1};
    case ch::Ceil:
      return {trunc + (rest > 0 ? 1 : 0), 1};
    default: {
      // Halves go to the even neighbour.
      const std::int64_t above = CheckedSub(n, CheckedMul(floor, d));  // 0 <= above < d
      const std::int64_t twice = CheckedMul(above, 2);
      if (twice > d) return {floor + 1, 1};
      if (twice < d) return {floor, 1};
      return {floor % 2 == 0 ? floor : floor + 1, 1};
    }
  }
}

// An exact fraction written as a text, with a positive denominator: 5, -2.7, 1¥3, -(7¥3).
bool ExactValueOf(u16v text, const TNumberConstants& nc, TNumFraction& x) {
  const bool negative = !text.empty() && text[0] == u'-';
  if (negative) text.remove_prefix(1);
  const u16 inner = IsBracketed(text) ? u16(text.substr(1, text.size() - 2)) : u16(text);
  if (inner.empty() || inner[0] == u'-') return false;
  if (!FractionToNumFraction(TFraction(inner), nc, x) || x.Denomenator == 0) return false;
  if (x.Denomenator < 0) x = {CheckedNeg(x.Numerator), CheckedNeg(x.Denomenator)};
  if (negative) x.Numerator = CheckedNeg(x.Numerator);
  return true;
}

bool BaseAsExact(const TMultiplier& m, const TNumberConstants& nc, TNumFraction& x) {
  return ExactValueOf(m.Base.ToString(), nc, x);
}

// round(2.5) -> 2, trunc(-2.7) -> -2, frac(-2.7) -> -0.7, abs(-3) -> 3; in exact arithmetic
// a fraction keeps its exact value: frac(1//3) -> 1//3
void CalculateNumeric(TSummand& s, int i) {
  TMultiplier& m = s[i];
  const TSolvingConstants sc = s.SolvingConstants();
  TNumFraction exact;
  long double x;
  u16 value;
  if (sc.MaxAccuracy && BaseAsExact(m, sc.NumberConstants, exact)) {
    value = SignedValueText(ExactNumericValue(m.Func, exact), sc.NumberConstants);
  } else if (BaseAsFloat(m, x)) {
    value = FloatToStr(NumericValue(m.Func, x));
  } else {
    return;
  }
  if (s.Stopped()) return;
  const u16 before = FactorText(m);
  SetValue(m, value);
  s.RecordChange(stCalculateFunctions, before, FactorText(m));
}

// ---------------------------------------------------------------------------------------
// Roots

u16 RootText(u16v degree, u16v radicand) { return WrapAll(degree) + ch::Root + WrapAll(radicand); }

// Without signs a text is one factor, as its summand would parse it: 49, x^2.
bool IsOneFactor(const u16& x) { return !x.empty() && x.find_first_of(u"+-*/:") == u16::npos; }

// The radicand as separate factors: a sum stays one bracketed factor; -a*b -> (-1)*a*b.
std::vector<TMultiplier> RadicandFactors(const u16& x) {
  if (IsOneFactor(x)) return {TMultiplier(u'*', x)};
  const bool minus = !x.empty() && x[0] == u'-';
  if (HasTopLevelOperator(u16v(x).substr(minus ? 1 : 0), u"+-", 1))
    return {TMultiplier(u"*" + WrapInBrackets(x))};
  const TSummand summand(minus ? x : u"+" + x);
  std::vector<TMultiplier> out = summand.Multipliers();
  if (summand.Sign() == u'-') out.insert(out.begin(), TMultiplier(u"*-1"));
  // -1 -> (-1)*1 would split again in every round, the root of 1 being "taken" each time
  std::erase_if(out, [n = out.size()](const TMultiplier& f) {
    return n > 1 && f.Func == ch::None && f.Sign() == u'*' && f.Base == u"1" && f.Degree == u"1";
  });
  return out;
}

// The factors a text stands for, with the sign of the factor it replaces.
std::vector<TMultiplier> FactorsOfAnswer(const u16& answer, TMultSign sign) {
  std::vector<TMultiplier> out;
  if (IsOneFactor(answer)) {
    out.emplace_back(u'*', answer);
  } else if (answer.empty() || answer[0] == u'-' || HasTopLevelOperator(answer, u"+-", 1)) {
    out.emplace_back(u"*" + WrapInBrackets(answer));
  } else {
    out = TSummand(u"+" + answer).Multipliers();
  }
  if (sign.IsDivisor())
    for (TMultiplier& f : out) f.ChangeSign();
  return out;
}

u16 ProductText(const std::vector<TMultiplier>& factors) {
  u16 t;
  for (const TMultiplier& f : factors) t += f.GetString();
  if (!t.empty() && t[0] == u'*') return t.substr(1);
  return u"1" + t;
}

// One factor of the radicand after its root was taken.
struct TRootPart {
  // The result; empty for a root of a power left as it is, which stays the separate root.
  std::vector<TMultiplier> Factors;
  u16 SeparateRoot;  // n root r, without sign
  TMultSign SeparateSign;
  bool Changed = false;
  bool FromNestedRoot = false;
  TAction Action;
  // A root taken as a power while its actions are read: the power's text and, once solved,
  // its child solver, whose form and steps describe the action. That description is read
  // only when several factors of the radicand changed.
  u16 PowerText;
  std::optional<TChildSolver> PowerChild;
};

// 3root(2root x) -> 6root x
TRootPart NestedRootPart(const TSummand& s, const u16& n, const TMultiplier& r, bool record,
                         TMathEngineError& error) {
  TRootPart part;
  part.SeparateRoot = RootText(n, FactorText(r));
  const TChildRun run = RunChild(s, u"(" + n + u")*(" + r.Base.ToString() + u")", false, record);
  error = run.Error;
  if (error != meNoError) return part;
  TMultiplier combined = r;
  combined.Base = TFraction(run.Answer);
  part.Factors = {combined};
  part.Changed = part.FromNestedRoot = true;
  part.Action.ActionType = static_cast<std::uint8_t>(stCalculateFunctions);
  part.Action.ActionString = DecodeForDisplay(part.SeparateRoot + u"=" + FactorText(combined));
  if (run.SimpCount >= 1) {
    part.Action.Description = run.Expression + u"=" + DecodeForDisplay(run.Answer);
    part.Action.NestedActions = run.Actions;
  }
  return part;
}

// The n-th root of a plain number when it is a whole number or a fraction the number limits
// write as a decimal: 3root64 -> 4, 2root2.25 -> 1.5. Only approximate arithmetic needs it.
// The n-th root of a positive integer when it is one: 10000000000 -> 100000 for n = 2.
std::optional<std::int64_t> IntegerRoot(std::int64_t x, std::int64_t n) {
  // Only a guess, to one either way: every candidate is checked exactly.
  const long double v = static_cast<long double>(x);
  const long double near = n == 2   ? std::sqrt(v)
                           : n == 3 ? std::cbrt(v)
                                    : std::pow(v, 1.0L / static_cast<long double>(n));
  const auto guess = static_cast<std::int64_t>(std::nearbyint(near));
  for (std::int64_t root = std::max<std::int64_t>(1, guess - 1); root <= guess + 1; ++root) {
    std::int64_t power = 1;
    bool fits = true;
    for (std::int64_t k = 0; k < n && fits; ++k)
      fits = !__builtin_mul_overflow(power, root, &power);
    if (fits && power == x) return root;
  }
  return std::nullopt;
}

// The n-th root of a plain number when it is a whole number or a fraction the number limits
// write as a decimal: 3root64 -> 4, 2root2.25 -> 1.5. Approximate arithmetic needs it for
// every number; exact arithmetic for integers past its digit limit, which it cannot read.
std::optional<u16> ExactRoot(const TSolvingConstants& sc, u16v n, const TMultiplier& r) {
  if (r.Func != ch::None || r.Degree != u"1") return std::nullopt;
  const TNumberConstants& nc = sc.NumberConstants;
  TNumFraction degree, value;
  if (!FractionToNumFraction(TFraction(n), nc, degree) || degree.Denomenator != 1 ||
      degree.Numerator < 2 || degree.Numerator > 64)
    return std::nullopt;
  if (!FractionToNumFraction(r.Base, nc, value)) {
    // 2root(10000000000): an integer of up to 18 digits
    std::int64_t x;
    if (!IntegerBase(r.Base, x) || x <= 0) return std::nullopt;
    const std::optional<std::int64_t> root = IntegerRoot(x, degree.Numerator);
    if (!root || DigitCount(*root) > nc.MaxIntLen) return std::nullopt;
    return IntToStr(*root);
  }
  if (sc.MaxAccuracy || value.Denomenator <= 0 || value.Numerator == 0) return std::nullopt;
  // An odd root of a negative number is the negative root of its size: 3root(-8) -> -2.
  const bool negative = value.Numerator < 0;
  if (negative && degree.Numerator % 2 == 0) return std::nullopt;
  if (negative) value.Numerator = CheckedNeg(value.Numerator);
  ReduceNumFraction(value);
  TNumFraction exponent{1, degree.Numerator};
  if (!PowerNumFraction(value, exponent, nc) || exponent != TNumFraction{1, 1}) return std::nullopt;
  const TFraction written = NumFractionToFraction(value, nc);
  if (!written.Simple) return std::nullopt;
  return (negative ? u"-" : u"") + written.ToString();
}

// What raising the power (r)^(1/(n)) of a whole number r does in exact arithmetic, where
// it is the one rule that applies: it gives the whole root, or leaves the power as it is.
struct TRootPower {
  enum { Unknown, Whole, Stays } Outcome = Unknown;
  u16 Root;  // Whole: the root's digits
};

// The degree n (2..64) and the radicand x of the root of degree `degree` of r, a plain whole
// number of at most 18 digits; no value for any other root.
struct TWholeRadicand {
  long long Degree, Radicand;
};
std::optional<TWholeRadicand> WholeRadicand(u16v degree, const TMultiplier& r) {
  if (r.Func != ch::None || r.Degree != u"1" || !r.Base.Simple || !r.Base.WholePart.empty())
    return std::nullopt;
  const std::optional<long long> n = ShortNatural(degree, 2),
                                 x = ShortNatural(r.Base.Numerator, 18);
  if (!n || !x || *n < 2 || *n > 64) return std::nullopt;
  return TWholeRadicand{*n, *x};
}

TRootPower RaisedRootPower(u16v degree, const TMultiplier& r, const TSolvingConstants& sc) {
  const std::optional<TWholeRadicand> w = WholeRadicand(degree, r);
  if (!sc.MaxAccuracy || !w) return {};
  const long long n = w->Degree, x = w->Radicand;
  TNumFraction value, exponent{1, n};
  if (!FractionToNumFraction(r.Base, sc.NumberConstants, value) || value != TNumFraction{x, 1})
    return {};
  if (!PowerNumFraction(value, exponent, sc.NumberConstants) ||
      (value == TNumFraction{x, 1} && exponent == TNumFraction{1, n}))
    return {TRootPower::Stays, {}};
  if (exponent != TNumFraction{1, 1}) return {};
  const TFraction written = NumFractionToFraction(value, sc.NumberConstants);
  if (!written.Simple || !written.WholePart.empty() || !ShortNatural(written.Numerator, 18))
    return {};
  return {TRootPower::Whole, written.Numerator};
}

}  // namespace

std::optional<u16> WholeRootOfPower(u16v degree, const TMultiplier& r,
                                    const TSolvingConstants& sc) {
  TRootPower p = RaisedRootPower(degree, r, sc);
  if (p.Outcome != TRootPower::Whole) return std::nullopt;
  return std::move(p.Root);
}

bool PowerOfRootStays(u16v degree, const TMultiplier& r, const TSolvingConstants& sc) {
  return RaisedRootPower(degree, r, sc).Outcome == TRootPower::Stays;
}

bool RootPowerSurelyRaised(u16v degree, const TMultiplier& r, u16v answer) {
  const std::optional<TWholeRadicand> w = WholeRadicand(degree, r);
  return w && w->Radicand != 1 && AnswersItself(answer) && answer != r.Base.Numerator;
}

namespace {

// 2root9 -> 3: the root as a power, taken when the powers passes can simplify it.
TRootPart PowerRootPart(const TSummand& s, const u16& n, const TMultiplier& r, bool record,
                        TMathEngineError& error) {
  TRootPart part;
  part.SeparateRoot = RootText(n, FactorText(r));
  part.SeparateSign = r.Sign();  // the factor stays the separate root while unchanged
  // In approximate arithmetic the exponent 1/3 would already be 0.333333333333333 and the
  // cube root of 64 come out as 3.99999999999999: a root with an exact value is taken exactly.
  if (const std::optional<u16> exact = ExactRoot(s.SolvingConstants(), n, r)) {
    part.Factors = FactorsOfAnswer(*exact, r.Sign());
    part.Changed = true;
    part.Action.ActionType = static_cast<std::uint8_t>(stCalculateFunctions);
    if (record) part.Action.ActionString = DecodeForDisplay(part.SeparateRoot + u"=" + *exact);
    return part;
  }
  const u16 text = u"(" + FactorText(r) + u")^(1/(" + n + u"))";
  std::optional<TChildSolver> child;
  // A whole number's power is raised, or left as it is, without solving it step by step.
  TRootPower raised = RaisedRootPower(n, r, s.SolvingConstants());
  if (raised.Outcome == TRootPower::Stays) return part;
  std::optional<u16> answer;
  if (raised.Outcome == TRootPower::Whole) {
    answer = std::move(raised.Root);
  } else {
    child = SolveChild(s.ParentMathEngine(), text, s.SolvingConstants());
    answer = EncodeAnswer(child->Answer());
    error = child->Error();
    if (error != meNoError) return part;
    // A power that comes back as the same root is no progress (asked first: finding the
    // child's simplifications means solving it step by step).
    if (*answer == part.SeparateRoot) return part;
    const bool applied = RootPowerSurelyRaised(n, r, *answer) ||
                         child->FindSimplification(stDegreesMultiplicationInInvolution) ||
                         child->FindSimplification(stInvoluteMultipliers);
    if (!applied) return part;
  }
  part.Factors = FactorsOfAnswer(*answer, r.Sign());
  part.Changed = true;
  part.Action.ActionType = static_cast<std::uint8_t>(stCalculateFunctions);
  if (!record) return part;  // the action is read while recording only
  part.Action.ActionString = DecodeForDisplay(part.SeparateRoot + u"=" + *answer);
  if (s.SolvingProcess().ActionsRead()) {
    part.PowerText = text;
    part.PowerChild = std::move(child);
  }
  return part;
}

// The description of a root taken as a power, from its child solver: the power form and
// its steps.
void DescribePowerRoot(const TSummand& s, TRootPart& part) {
  if (part.PowerText.empty()) return;
  if (!part.PowerChild)
    part.PowerChild = SolveChild(s.ParentMathEngine(), part.PowerText, s.SolvingConstants());
  if (part.PowerChild->SimpCount() >= 1) {
    part.Action.Description =
        DecodeForDisplay(part.SeparateRoot) + u"=" + part.PowerChild->Expression();
    part.Action.NestedActions = part.PowerChild->Actions();
  }
  part.PowerChild.reset();
}

// Several changed factors nest their actions under the product of separate roots; a
// single combined nested root passes on its own sub-calculation.
void RecordRootChange(TSummand& s, std::vector<TRootPart>& parts, int changes, const u16& before,
                      const u16& separateRoots, const u16& product) {
  if (!Recording(s)) {
    s.RecordChange(stCalculateFunctions, {}, {});  // only counted
    return;
  }
  u16 description;
  TActionsArray nested;
  if (changes >= 2) {
    description = DecodeForDisplay(before + u"=" + separateRoots);
    for (TRootPart& p : parts) {
      if (!p.Changed) continue;
      DescribePowerRoot(s, p);
      nested.push_back(p.Action);
    }
  } else {
    for (const TRootPart& p : parts)
      if (p.Changed && p.FromNestedRoot) {
        description = p.Action.Description;
        nested = p.Action.NestedActions;
      }
  }
  s.RecordChange(stCalculateFunctions, before, product, u"=", description, nested);
}

// The start of the memo key of a root left as it is (TChildMemo::Unchanged, whose other keys
// begin with a letter or a minus): a private character of its own.
constexpr char16_t kKeptRootMark = u'\uE030';

// The start of the memo key of a root taken with a single change (TChildMemo::TakenRoots).
constexpr char16_t kTakenRootMark = u'\uE031';

// Puts the factors a root became in its place at i and records the change; returns how many
// factors now stand there.
int PutTakenRoot(TSummand& s, int i, const TMultiplier& root, std::vector<TMultiplier> factors,
                 const u16& product, std::vector<TRootPart> parts, int changes) {
  const u16 before = FactorText(root);
  u16 separateRoots;
  for (const TRootPart& p : parts)
    separateRoots += (separateRoots.empty() ? u"" : u"*") + p.SeparateRoot;
  if (root.Degree.ToString() != u"1") {
    // (2root(4*x))^3 -> (2*2root x)^3: the exponent applies to the whole product
    TMultiplier whole = root;
    SetValue(whole, product);
    factors = {whole};
  } else if (root.Sign().IsDivisor()) {
    for (TMultiplier& f : factors) f.ChangeSign();
  }
  s.DelMultiplier(i);
  for (std::size_t k = 0; k < factors.size(); ++k)
    s.InsertMultiplier(factors[k], i + static_cast<int>(k));

  RecordRootChange(s, parts, changes, before, separateRoots, product);
  return static_cast<int>(factors.size());
}

// 2root(4*x) -> 2*2root x; returns how many factors now stand where the root stood.
int CalculateRoot(TSummand& s, int i) {
  const TMultiplier root = s[i];
  if (root.Base2.IsEmpty()) return 1;
  const u16 n = root.Base.ToString();
  // What happens to a root depends on its degree, its radicand and the constants alone; one
  // that was left as it is, without an error, is left so again (2root5 in every step).
  TMathEngine* engine = s.ParentMathEngine();
  TChildMemo* memo = engine ? engine->ChildMemo() : nullptr;
  u16 key;
  if (memo) {
    key = kKeptRootMark;
    AppendConstantsKey(key, s.SolvingConstants());
    key += n;
    key += u'|';
    key += root.Base2.ToString();
    if (memo->Unchanged.contains(key)) return 1;
  }
  const bool record = Recording(s);
  if (memo) {
    // One that changed in one factor was taken the same way before (in the full evaluation,
    // then in its step): its factors are put in again, with the same action.
    key[0] = kTakenRootMark;
    if (auto hit = memo->TakenRoots.find(key); hit != memo->TakenRoots.end()) {
      const std::shared_ptr<const TTakenRoot> taken = hit->second;
      if (s.Stopped()) return 1;
      return PutTakenRoot(s, i, root, taken->Factors, taken->Product, {}, {});
    }
    key[0] = kKeptRootMark;
  }
  std::vector<TRootPart> parts;
  int changes = 0;
  for (const TMultiplier& r : RadicandFactors(root.Base2.ToString())) {
    TMathEngineError error = meNoError;
    TRootPart part = r.Func == ch::Root ? NestedRootPart(s, n, r, record, error)
                                        : PowerRootPart(s, n, r, record, error);
    if (s.Stopped()) return 1;
    if (error != meNoError) {
      ReportError(s, error, FactorText(root));
      return 1;
    }
    changes += part.Changed;
    parts.push_back(std::move(part));
  }
  if (changes == 0 && memo && !s.Stopped() && !engine->Aborted() && engine->ChildMemo() == memo)
    memo->Unchanged.emplace(std::move(key), u16());
  if (changes == 0 || s.Stopped()) return 1;

  std::vector<TMultiplier> factors;
  bool nestedRoot = false;
  for (const TRootPart& p : parts) {
    if (!p.Changed && p.Factors.empty())
      factors.emplace_back(u16(1, p.SeparateSign) + p.SeparateRoot);
    factors.insert(factors.end(), p.Factors.begin(), p.Factors.end());
    nestedRoot = nestedRoot || (p.Changed && p.FromNestedRoot);
  }
  const u16 product = ProductText(factors);
  if (changes == 1 && !nestedRoot && memo && !engine->Aborted() && engine->ChildMemo() == memo) {
    // Such a change is recorded without a description: factors and product tell it all.
    key[0] = kTakenRootMark;
    memo->TakenRoots.emplace(std::move(key),
                             std::make_shared<const TTakenRoot>(TTakenRoot{factors, product}));
  }
  return PutTakenRoot(s, i, root, std::move(factors), product, std::move(parts), changes);
}

// tan, ctg, sec and csc at the angles of the tables, as the quotient of the two exact values
// written the way the tables write a root: tan(120) -> -2root3, tan(30) -> 2root3/3. False
// when there is no such quotient; the rewritten form then does the work (and reports the
// division by zero of tan(90)).
bool TableQuotient(TSummand& s, int i) {
  const TSolvingConstants sc = s.SolvingConstants();
  if (!sc.MaxAccuracy) return false;
  const TMultiplier& m = s[i];
  char16_t top = ch::None, bottom = ch::None;
  switch (m.Func) {
    case ch::Tan:
      top = ch::Sin, bottom = ch::Cos;
      break;
    case ch::Ctg:
      top = ch::Cos, bottom = ch::Sin;
      break;
    case ch::Sec:
      bottom = ch::Cos;
      break;
    case ch::Csc:
      bottom = ch::Sin;
      break;
    default:
      return false;
  }
  const u16 argument = m.Base.ToString();
  const TAnglesAndValueRow* below = FindTableRow(bottom, argument, sc.AngleUnit);
  const TAnglesAndValueRow* above =
      top == ch::None ? nullptr : FindTableRow(top, argument, sc.AngleUnit);
  if (!below || (top != ch::None && !above)) return false;
  // (a*2root(p)) / (b*2root(q)) = a/(b*q) * 2root(p*q)
  TNumFraction a{1, 1}, b;
  std::int64_t p = 1, q = 1;
  if ((above && !ReadTableValue(above->Value, a, p)) || !ReadTableValue(below->Value, b, q) ||
      b.Numerator == 0)
    return false;
  TNumFraction c{CheckedMul(a.Numerator, b.Denomenator),
                 CheckedMul(CheckedMul(a.Denomenator, b.Numerator), q)};
  std::int64_t radicand = CheckedMul(p, q);
  for (std::int64_t f = 2; f * f <= radicand; ++f)
    while (radicand % (f * f) == 0) radicand /= f * f, c.Numerator = CheckedMul(c.Numerator, f);
  if (c.Denomenator < 0) c = {CheckedNeg(c.Numerator), CheckedNeg(c.Denomenator)};
  ReduceNumFraction(c);
  if (c.Numerator < 0) {
    TNumFraction size{CheckedNeg(c.Numerator), c.Denomenator};
    ReduceNumFraction(size);
    c = {CheckedNeg(size.Numerator), size.Denomenator};
  }
  u16 value;
  if (radicand == 1 || c.Numerator == 0) {
    value = SignedValueText(c, sc.NumberConstants);
  } else {
    const std::int64_t size = c.Numerator < 0 ? CheckedNeg(c.Numerator) : c.Numerator;
    value = (c.Numerator < 0 ? u"-" : u"") + (size != 1 ? IntToStr(size) + u"*" : u"") + u"2" +
            ch::Root + IntToStr(radicand) +
            (c.Denomenator != 1 ? u"/" + IntToStr(c.Denomenator) : u"");
  }
  if (s.Stopped()) return true;
  const u16 before = FactorText(m);
  u16 description;
  TActionsArray nested;
  if (Recording(s)) {
    const u16 form = SolveChild(s.ParentMathEngine(), RewrittenText(m), DefaultSolvingConstants,
                                {.StopSimplify = true})
                         .Answer();
    description = DecodeForDisplay(before) + u"=" + DecodeForDisplay(form);
    for (const auto& [func, row] : {std::pair{top, above}, std::pair{bottom, below}}) {
      if (!row) continue;
      TAction lookup;
      lookup.ActionType = static_cast<std::uint8_t>(stCalculateFunctions);
      lookup.ActionString = DecodeForDisplay(func + WrapInBrackets(argument) + u"=" +
                                             TableValueText(*row, sc.NumberConstants));
      nested.push_back(std::move(lookup));
    }
  }
  SetValue(s[i], value);
  s.RecordChange(stCalculateFunctions, before, FactorText(s[i]), u"=", description, nested);
  return true;
}

// Evaluates the factor at i; returns how many factors now stand where it stood.
int CalculateFunction(TSummand& s, int i) {
  const TMultiplier& m = s[i];
  switch (m.Func) {
    case ch::None:
      return 1;
    case ch::Trunc:
    case ch::Frac:
    case ch::Round:
    case ch::Abs:
    case ch::Floor:
    case ch::Ceil:
      CalculateNumeric(s, i);
      return 1;
    case ch::Sin:
    case ch::Cos:
      CalculateSinCos(s, i);
      return 1;
    case ch::Factorial:
    case ch::DoubleFactorial:
      CalculateFactorial(s, i);
      return 1;
    case ch::Root:
      return CalculateRoot(s, i);
    default:
      break;
  }
  if ((m.Func == ch::Div || m.Func == ch::Mod) && IntegerDivMod(s, i)) return 1;
  if (TableQuotient(s, i)) return 1;
  const u16 text = RewrittenText(m);
  if (!text.empty() && !s.Stopped()) EvaluateRewritten(s, i, text);
  return 1;
}

}  // namespace

// ---------------------------------------------------------------------------------------

bool WholeRootOperation(u16& Result, TMathEngine& engine) {
  const std::size_t at = Result.find(ch::Root);
  if (at == u16::npos || at == 0) return false;
  const TSolvingConstants& sc = engine.SolvingConstants;
  if (engine.OnlyOneStep() || engine.Error() != meNoError || engine.StopSimplify() ||
      !sc.SolvingTasks.contains(stCalculateFunctions))
    return false;
  const u16v degree = u16v(Result).substr(0, at), radicand = u16v(Result).substr(at + 1);
  const std::optional<long long> n = ShortNatural(degree, 2), x = ShortNatural(radicand, 18);
  // A whole root is one of the integer roots (2root5 stays a root, found quickly).
  if (!n || !x || *n < 2 || *n > 64 || !IntegerRoot(*x, *n)) return false;
  const TMultiplier r(u'*', radicand);
  std::optional<u16> root = ExactRoot(sc, degree, r);
  if (!root) root = WholeRootOfPower(degree, r, sc);
  if (!root || !ShortNatural(*root, 18) || *root == radicand) return false;
  // The passes take this root as one factor, its value; a step of its own finds it again.
  TChildMemo* memo = engine.ChildMemo();
  if (memo && !engine.Aborted()) {
    const TMultiplier taken(u'*', Result);
    u16 key(1, kTakenRootMark);
    AppendConstantsKey(key, sc);
    key += taken.Base.ToString();
    key += u'|';
    key += taken.Base2.ToString();
    std::vector<TMultiplier> factors = {TMultiplier(u'*', *root)};
    memo->TakenRoots.emplace(
        std::move(key), std::make_shared<const TTakenRoot>(TTakenRoot{std::move(factors), *root}));
  }
  Result = std::move(*root);
  engine.IncSimpCount(1);
  return true;
}

u16 TableValueText(const TAnglesAndValueRow& Row, const TNumberConstants& nc) {
  const u16 value = TranslateNames(Row.Value, false);
  // -1//2 follows the same form rule as 1//2: the sign stands outside the fraction.
  const bool negative = !value.empty() && value[0] == u'-';
  TNumFraction n;
  if (!FractionToNumFraction(TFraction(u16v(value).substr(negative ? 1 : 0)), nc, n)) return value;
  return (negative ? u"-" : u"") + NumFractionToFraction(n, nc).ToString();
}

bool FindExactFunctionValue(char16_t Func, u16& Argument, TMathEngine* Solver) {
  const TSolvingConstants sc = Solver ? Solver->SolvingConstants : DefaultSolvingConstants;
  const TAnglesAndValueRow* row = FindTableRow(Func, Argument, sc.AngleUnit);
  if (!row) return false;
  Argument = TableValueText(*row, sc.NumberConstants);
  return true;
}

void TSummand::SimplifyFuncArguments() {
  // round(5//2) -> round(2.5): the argument of a rounding function becomes a decimal
  if (!PassMayRun(stSimplifyFuncArguments)) return;
  for (int i = 0; i < Count() && !Stopped(); ++i) {
    if (!IsRoundingFunction((*this)[i].Func)) continue;
    const TSolvingConstants sc = SolvingConstants();
    const u16 base = (*this)[i].Base.ToString();
    TNumFraction exact;
    // In exact arithmetic a fraction is rounded as it is: frac(1//3) is 1//3, not 0.333...
    if (sc.MaxAccuracy && BaseAsExact((*this)[i], sc.NumberConstants, exact)) continue;
    TChildRun run;
    if (sc.MaxAccuracy) {
      // floor(1//2+1//4): the exact sum when it is a number, a decimal otherwise
      run = RunChild(*this, base, false, Recording(*this));
      TNumFraction ignored;
      if (run.Error != meNoError || !ExactValueOf(run.Answer, sc.NumberConstants, ignored))
        run = {};
    }
    if (run.Answer.empty()) run = RunChild(*this, base, true, Recording(*this));
    // pi becomes a number as it is read, without a counted simplification
    if ((run.SimpCount == 0 && (run.Answer == base || run.Error != meNoError)) || Stopped())
      continue;
    TMultiplier& m = (*this)[i];
    const u16 before = FactorText(m);
    if (run.Error != meNoError) {
      ReportError(*this, run.Error, before);
      return;
    }
    // Only a number can be rounded. A decimal form of an argument with variables is no
    // progress, and exact arithmetic may turn it back in the next step: round(0.5*x) would
    // alternate with round((1//2)*x) for ever.
    long double ignored;
    if (!TryStrToFloat(run.Answer, ignored)) continue;
    m.Base = TFraction(run.Answer);
    RecordChange(stSimplifyFuncArguments, before, FactorText(m), u"=", {}, run.Actions);
  }
}

void TSummand::CalculateFunctions() {
  if (!PassMayRun(stCalculateFunctions)) return;
  int i = 0;
  while (i < Count() && !Stopped()) i += CalculateFunction(*this, i);
}

}  // namespace tavrimesh
