/*
 * Decides, by running the solver's engine, whether two expressions have the same value and whether
 * two equations have the same roots. Exact computation comes first, then random rational points or
 * decimals, and an empty result means the question stayed open. The text helpers split stages,
 * find letters and replace them; TEvaluator gives the texts built this way to a fresh engine for
 * each calculation. TEngineLease registers that engine with TCheckCancel, so another thread can
 * abort it while it works. SameRoots compares solved root lists through SameValue and falls back
 * on Satisfies and Proportional.
 */
#include "engine/solution_compare.h"

#include <algorithm>
#include <cmath>

#include "engine/equation.h"
#include "engine/equation_answer.h"
#include "engine/names.h"

namespace tavrimesh::check {

namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Points that decide a comparison, and how many tries may be spent finding them (a try is
// lost when the point makes a divisor 0).
constexpr int DecidingPoints = 4;
constexpr int PointTries = 10;

// The tolerance is relative for large values and absolute for small ones: with scale 5000000 a
// difference up to 0.005 passes, with scale 0.01 the limit stays 1e-9.
bool ApproxZero(long double diff, long double scale) {
  return std::fabs(diff) <= 1e-9L * std::max<long double>(1, std::fabs(scale));
}

// Letters, numbers, sums, products and whole powers only: the solver's collected form of a
// polynomial, which is 0 only when it reads 0.
bool IsPolynomialText(u16v text) {
  const u16 internal = TranslateNames(text, false);
  for (std::size_t i = 0; i < internal.size(); ++i) {
    const char16_t c = internal[i];
    if (IsDigit(c) || c == u'+' || c == u'-' || c == u'*' || c == u'.') continue;
    // The letter e is turned down because Variables does not treat it as a free letter either, so
    // a text holding it cannot be judged as a polynomial.
    if (IsAsciiLetter(c) && c != u'e') continue;
    // Only a digit may follow the power sign: x^2 passes, x^n does not. Division is not accepted
    // either, so 1//2*x is left to the random points.
    if (c == u'^' && i + 1 < internal.size() && IsDigit(internal[i + 1])) continue;
    return false;
  }
  return true;
}

}  // namespace

u16 Trim(u16v text) {
  std::size_t b = 0, e = text.size();
  while (b < e && (text[b] == u' ' || text[b] == u'\t' || text[b] == u'\r')) ++b;
  while (e > b && (text[e - 1] == u' ' || text[e - 1] == u'\t' || text[e - 1] == u'\r')) --e;
  return u16(text.substr(b, e - b));
}

// Returns the distinct letters in order of first appearance, leaving out e. The search runs on the
// form TranslateNames gives, as in Substitute, so both see the same characters.
std::vector<char16_t> Variables(u16v text) {
  const u16 internal = TranslateNames(text, false);
  std::vector<char16_t> vars;
  for (std::size_t i = 0; i < internal.size(); ++i) {
    const char16_t c = internal[i];
    if (!IsAsciiLetter(c) || c == u'e') continue;
    // 1E5, 2.5E-3: the exponent mark of a number
    if ((c == u'E') && i > 0 && (IsDigit(internal[i - 1]) || internal[i - 1] == u'.')) continue;
    if (std::find(vars.begin(), vars.end(), c) == vars.end()) vars.push_back(c);
  }
  return vars;
}

// The brackets keep the value whole: -3 put into x^2 gives (-3)^2, not -3^2. Since the inserted
// numbers hold no variables, several letters can be replaced one after another without disturbing
// earlier replacements.
u16 Substitute(u16v text, char16_t variable, u16v value) {
  const u16 internal = TranslateNames(text, false);
  u16 out;
  for (char16_t c : internal) {
    if (c == variable) {
      out += u'(';
      out += value;
      out += u')';
    } else {
      out += c;
    }
  }
  return TranslateNames(out, true);
}

// Cuts at each "=" outside round brackets, so a=b=c gives three stages. The tail is added after
// the loop, hence the result has at least one element, and a side with nothing in it comes out as
// an empty string.
std::vector<u16> SplitStages(u16v text) {
  std::vector<u16> stages;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'(')
      ++depth;
    else if (text[i] == u')')
      --depth;
    else if (text[i] == u'=' && depth == 0) {
      stages.push_back(Trim(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  stages.push_back(Trim(text.substr(start)));
  return stages;
}

// Turns 2*x=6 into (2*x)-(6), which is 0 exactly at a root. The brackets make the minus apply to
// the whole right side. A text without exactly two sides is returned unchanged.
u16 EquationDifference(u16v equation) {
  const std::vector<u16> sides = SplitStages(equation);
  if (sides.size() != 2) return u16(equation);
  return u"(" + sides[0] + u")-(" + sides[1] + u")";
}

// Takes the last exact stage: x=2/6=1/3~~0.33 loses its decimal tail at "~~" and yields 1/3.
u16 DerivationResult(u16v derivation) {
  u16v d = derivation;
  if (const std::size_t approx = d.find(u"~~"); approx != u16v::npos) d = d.substr(0, approx);
  const std::vector<u16> stages = SplitStages(d);
  return stages.back();
}

// Classifies a text as a plain number and, for integers, fractions and mixed numbers, hands back
// its parts through the pointers that are not null. Anything left over after the number gives
// nfNone, as does a run of digits that does not fit the 64-bit type.
TNumberForm NumberForm(u16v text, long long* whole, long long* numerator, long long* denominator) {
  const u16 t = Trim(text);
  // the solver writes a negative fraction as -(5//6)
  const bool bracketed =
      t.size() >= 2 && t.back() == u')' && (t[0] == u'(' || (t[0] == u'-' && t[1] == u'('));
  if (bracketed) {
    const bool minus = t[0] == u'-';
    const u16v inner = u16v(t).substr(minus ? 2 : 1, t.size() - (minus ? 3 : 2));
    // A second minus or a nested bracket is refused, so the call below goes one level deep at
    // most.
    if (inner.empty() || inner[0] == u'-' || inner.find(u'(') != u16v::npos)
      return TNumberForm::nfNone;
    const TNumberForm form = NumberForm(inner, whole, numerator, denominator);
    // The inner call saw no sign, so it is put back here: -(5//6) reads 5//6 and then makes the
    // numerator -5.
    if (minus && form != TNumberForm::nfNone) {
      if (form == TNumberForm::nfFraction && numerator)
        *numerator = -*numerator;
      else if (whole)
        *whole = -*whole;
    }
    return form;
  }
  const bool negative = !t.empty() && t[0] == u'-';
  std::size_t i = negative ? 1 : 0;
  // reads a run of digits at i as a whole number
  auto number = [&](long long& value) {
    const std::size_t from = i;
    while (i < t.size() && IsDigit(t[i])) ++i;
    return i > from && TryStrToInt64(u16v(t).substr(from, i - from), value);
  };
  auto fractionAt = [&](long long& n, long long& d) {
    if (!number(n) || t.compare(i, 2, u"//") != 0) return false;
    i += 2;
    return number(d) && d != 0 && i == t.size();
  };
  // These defaults describe an integer: 7 comes out as whole 7, numerator 0, denominator 1.
  long long w = 0, n = 0, d = 1;
  const std::size_t start = i;
  if (!number(w)) return TNumberForm::nfNone;
  TNumberForm form = TNumberForm::nfNone;
  if (i == t.size()) {
    form = TNumberForm::nfInteger;
    n = 0;
  } else if (t[i] == u'.' || t[i] == u'E') {
    long double v = 0;
    return TryStrToFloat(t, v) ? TNumberForm::nfDecimal : TNumberForm::nfNone;
  } else if (t[i] == u'/') {
    // The digits read as a whole part were really the numerator, so reading starts again from
    // them.
    i = start;
    if (!fractionAt(n, d)) return TNumberForm::nfNone;
    w = 0;
    form = TNumberForm::nfFraction;
  } else if (t[i] == u' ') {
    while (i < t.size() && t[i] == u' ') ++i;
    if (!fractionAt(n, d)) return TNumberForm::nfNone;
    form = TNumberForm::nfMixed;
  } else {
    return TNumberForm::nfNone;
  }
  // The sign sits in one part only: -5//6 gives numerator -5, while -2 3//4 gives whole -2 with
  // numerator 3. Callers that rebuild the value must apply the minus to the fraction part as well.
  if (negative) {
    if (form == TNumberForm::nfFraction)
      n = -n;
    else
      w = -w;
  }
  if (whole) *whole = w;
  if (numerator) *numerator = n;
  if (denominator) *denominator = d;
  return form;
}

TEngineLease::TEngineLease(std::unique_ptr<TMathEngine> engine, TCheckCancel* cancel)
    : FEngine(std::move(engine)), FCancel(cancel) {
  if (FCancel && FEngine) FCancel->Attach(FEngine.get());
}

// The registration is by engine address, which a move does not change, so nothing is attached
// again. The source is left with a null engine and its destructor therefore skips Detach.
TEngineLease::TEngineLease(TEngineLease&& other) noexcept
    : FEngine(std::move(other.FEngine)), FCancel(other.FCancel) {}

// The destructor body runs before FEngine is destroyed, so the engine leaves the cancel list while
// it still exists.
TEngineLease::~TEngineLease() {
  if (FCancel && FEngine) FCancel->Detach(FEngine.get());
}

// The fixed seed makes a new evaluator repeat the same sequence of random points, so the same
// check can be reproduced.
TEvaluator::TEvaluator(TSolvingMode mode, TAngleUnit angle, TCheckCancel* cancel)
    : FMode(mode), FAngle(angle), FCancel(cancel), FRandom(20261226u) {}

// A cancelled check gets an empty lease; callers must test it before using the engine.
TEngineLease TEvaluator::MakeEngine(u16v text, TSolvingMode mode) const {
  if (Cancelled()) return {};
  auto engine = std::make_unique<TMathEngine>(text, nullptr, mode);
  engine->SolvingConstants.AngleUnit = FAngle;
  engine->SolvingConstants.LongDivisionKind = ldkRus;
  return TEngineLease(std::move(engine), FCancel);
}

// Ok tells that the calculation ran through, not that it succeeded: a solver error such as a zero
// divisor is reported in Error with Ok set. Exceptions stop here and become Ok = false.
TEvaluation TEvaluator::Evaluate(u16v text) {
  TEvaluation r;
  try {
    auto engine = MakeEngine(text, FMode);
    if (!engine) return r;
    r.IsEquation = engine->IsEquation;
    r.Expression = engine->Expression();
    r.Answer = engine->Answer();
    r.Error = engine->Error();
    r.SimpCount = engine->SimpCount;
    if (r.Error == meNoError) r.BruteAnswer = engine->BruteAnswer();
    r.Ok = true;
  } catch (...) {
    r.Ok = false;
  }
  return r;
}

u16 TEvaluator::RandomNumber() {
  // Small numerators and denominators keep powers of the substituted values inside the
  // exact range; 0 and ±1 would hide differences such as x^2 against x.
  std::uniform_int_distribution<int> num(2, 9), den(1, 7), sign(0, 1);
  const int n = num(FRandom), d = den(FRandom);
  u16 value = d == 1 ? IntToStr(n) : IntToStr(n) + u"//" + IntToStr(d);
  if (d != 1) value = u"(" + value + u")";
  return sign(FRandom) ? u"-" + value : value;
}

// The size of a sets the tolerance for the difference; if a has no readable decimal value, 1 is
// used instead.
TSameResult TEvaluator::Approximately(u16v difference, u16v a) {
  const TEvaluation d = Evaluate(difference);
  long double dv = 0, av = 0;
  if (!d.Ok || d.Error != meNoError || !TryStrToFloat(d.BruteAnswer, dv)) return {};
  const TEvaluation base = Evaluate(a);
  if (!base.Ok || !TryStrToFloat(base.BruteAnswer, av)) av = 1;
  return {ApproxZero(dv, av) ? sYes : sNo, cmApproximate};
}

// One point with a nonzero difference is enough for sNo, while sYes needs several agreeing points.
// The same values go into the difference and into a, so the decimal tolerance fits that point.
TSameResult TEvaluator::ByRandomPoints(u16v difference, const std::vector<char16_t>& vars, u16v a) {
  int decided = 0;
  for (int attempt = 0; attempt < PointTries && decided < DecidingPoints; ++attempt) {
    u16 atPoint(difference), aAtPoint(a);
    for (char16_t v : vars) {
      const u16 value = RandomNumber();
      atPoint = Substitute(atPoint, v, value);
      aAtPoint = Substitute(aAtPoint, v, value);
    }
    const TEvaluation e = Evaluate(atPoint);
    if (!e.Ok) return {};
    if (e.Error != meNoError) continue;  // a divisor is 0 at this point
    if (e.Answer == u"0") {
      ++decided;
      continue;
    }
    if (NumberForm(e.Answer) != TNumberForm::nfNone) return {sNo, cmRandomPoints};
    const TSameResult approx = Approximately(atPoint, aAtPoint);
    if (approx.Same == sNo) return {sNo, cmRandomPoints};
    if (approx.Same == sYes) ++decided;
  }
  // Three agreeing points suffice when the tries run out before the fourth is found; with fewer
  // the question stays open.
  if (decided >= DecidingPoints - 1) return {sYes, cmRandomPoints};
  return {};
}

// Tests the difference (a)-(b) instead of comparing texts, so 1//2 and 2//4 agree because it comes
// to 0. A nonzero number or polynomial proves them different; other leftovers go to decimals if
// there are no letters, else to random points.
TSameResult TEvaluator::SameValue(u16v a, u16v b) {
  if (Cancelled()) return {};
  const u16 difference = u"(" + u16(a) + u")-(" + u16(b) + u")";
  const TEvaluation d = Evaluate(difference);
  if (!d.Ok || d.Error != meNoError) return {};
  if (d.Answer == u"0") return {sYes, cmExact};
  if (NumberForm(d.Answer) != TNumberForm::nfNone) return {sNo, cmExact};
  // terms collected into a polynomial that is not 0: the values differ
  if (IsPolynomialText(d.Answer)) return {sNo, cmExact};
  std::vector<char16_t> vars = Variables(a);
  for (char16_t v : Variables(b))
    if (std::find(vars.begin(), vars.end(), v) == vars.end()) vars.push_back(v);
  if (vars.empty()) return Approximately(difference, a);
  return ByRandomPoints(difference, vars, a);
}

// Known is set only at the very end, so callers must check it before relying on the other fields,
// some of which may be filled on an early return. Known with an empty Values means that the solver
// listed no roots.
TRoots TEvaluator::Roots(u16v equation) {
  TRoots r;
  try {
    auto engine = MakeEngine(equation, FMode);
    if (!engine) return r;
    if (!engine->IsEquation) return r;
    // The answer text is not needed, but Error and Solution are read after this call has made the
    // engine solve the equation.
    engine->Answer();
    if (engine->Error() != meNoError) return r;
    const TEqSolvingResult& s = engine->Solution();
    if (s.EquationType != etSimple && s.EquationType != etSquare) return r;
    u16 variable;
    s.ResultExpressions.FindResultExpression(reVariable, variable);
    r.Variable0 = variable;
    if (variable.size() != 1 || Variables(variable).empty()) return r;
    r.Variable = variable[0];
    r.Square = s.EquationType == etSquare;
    for (const TResultExpression& re : s.ResultExpressions.FResultExpressionsArray) {
      // The variable, and the answer and check lines that follow the roots, are no roots.
      if (re.reType == reVariable || re.reType >= reAnswerRoot) continue;
      r.Derivations.push_back(re.reString);
      const u16 value = DerivationResult(re.reString);
      if (re.reType == reDiscriminant) {
        r.Discriminant = value;
        continue;
      }
      // a root the solver could not reduce to a real number: leave the equation undecided
      const TEvaluation check = Evaluate(value);
      long double v = 0;
      // One unusable value discards the whole result, since a partial list would make a root of
      // the other equation look like an extra one.
      if (value.find(u'\u00AE') != u16::npos || !Variables(value).empty() || !check.Ok ||
          check.Error != meNoError || !TryStrToFloat(check.BruteAnswer, v))
        return TRoots{};
      r.Values.push_back(value);
    }
    r.Known = true;
  } catch (...) {
    return TRoots{};
  }
  return r;
}

// Puts the value into left minus right: 3 in 2*x=6 gives (2*(3))-(6), which is 0. Letters that
// remain leave the question open unless the answer is already a number.
TSameResult TEvaluator::Satisfies(u16v equation, char16_t variable, u16v value) {
  const u16 atValue = Substitute(EquationDifference(equation), variable, value);
  const TEvaluation e = Evaluate(atValue);
  if (!e.Ok) return {};
  if (e.Error != meNoError) return {sNo, cmExact};  // the equation is not defined there
  if (e.Answer == u"0") return {sYes, cmExact};
  if (NumberForm(e.Answer) != TNumberForm::nfNone) return {sNo, cmExact};
  if (!Variables(atValue).empty()) return {};
  long double v = 0;
  if (!TryStrToFloat(e.BruteAnswer, v)) return {};
  return {ApproxZero(v, 1) ? sYes : sNo, cmApproximate};
}

// Whether the two left sides (L-R) are multiples of one another, at random points; for
// equations of the first degree in one letter that decides whether the roots are the same.
TSameResult TEvaluator::Proportional(u16v a, u16v b) {
  const u16 da = EquationDifference(a), db = EquationDifference(b);
  std::vector<char16_t> vars = Variables(da);
  for (char16_t v : Variables(db))
    if (std::find(vars.begin(), vars.end(), v) == vars.end()) vars.push_back(v);
  if (vars.empty() || vars.size() > 2) return {};
  struct TPoint {
    u16 x, va, vb;
  };
  std::vector<TPoint> points;
  for (int attempt = 0; attempt < PointTries && points.size() < 3; ++attempt) {
    u16 pa = da, pb = db, x;
    for (char16_t v : vars) {
      const u16 value = RandomNumber();
      if (x.empty()) x = value;
      pa = Substitute(pa, v, value);
      pb = Substitute(pb, v, value);
    }
    const TEvaluation ea = Evaluate(pa), eb = Evaluate(pb);
    if (!ea.Ok || !eb.Ok) return {};
    if (ea.Error != meNoError || eb.Error != meNoError) continue;
    if (NumberForm(ea.Answer) == TNumberForm::nfNone ||
        NumberForm(eb.Answer) == TNumberForm::nfNone)
      return {};
    // A zero would also make products in the ratio test below vanish and prove nothing.
    if (ea.Answer == u"0" || eb.Answer == u"0") continue;  // a root: no ratio there
    points.push_back({x, ea.Answer, eb.Answer});
  }
  if (points.size() < 3) return {};
  auto zero = [&](const u16& text) {
    const TEvaluation e = Evaluate(text);
    return e.Ok && e.Error == meNoError && e.Answer == u"0";
  };
  auto br = [](const u16& t) { return u"(" + t + u")"; };
  bool proportional = true;
  // Ratios are compared by cross multiplication, without dividing. For 2*x-6 and x-3 the values at
  // 5 are 4 and 2, at 7 they are 8 and 4, and 8*2-4*4=0.
  for (std::size_t k = 1; k < points.size(); ++k)
    if (!zero(br(points[k].va) + u"*" + br(points[0].vb) + u"-" + br(points[0].va) + u"*" +
              br(points[k].vb)))
      proportional = false;
  if (proportional) return {sYes, cmRandomPoints};
  if (vars.size() != 1) return {};
  // both of the first degree: not proportional means other roots
  auto affine = [&](auto value) {
    const TPoint &p0 = points[0], &p1 = points[1], &p2 = points[2];
    return zero(u"(" + br(value(p2)) + u"-" + br(value(p0)) + u")*(" + br(p1.x) + u"-" + br(p0.x) +
                u")-(" + br(value(p1)) + u"-" + br(value(p0)) + u")*(" + br(p2.x) + u"-" +
                br(p0.x) + u")");
  };
  if (affine([](const TPoint& p) { return p.va; }) && affine([](const TPoint& p) { return p.vb; }))
    return {sNo, cmRandomPoints};
  return {};
}

TSameResult TEvaluator::SameRoots(u16v a, u16v b) {
  if (Cancelled()) return {};
  const TRoots ra = Roots(a), rb = Roots(b);
  if (ra.Known && rb.Known && ra.Variable == rb.Variable) {
    TCheckMethod method = cmExact;
    auto covered = [&](const std::vector<u16>& from, const std::vector<u16>& in) {
      for (const u16& x : from) {
        bool found = false;
        for (const u16& y : in) {
          const TSameResult s = SameValue(x, y);
          if (s.Same == sYes) {
            if (s.Method != cmExact) method = s.Method;
            found = true;
            break;
          }
        }
        if (!found) return false;
      }
      return true;
    };
    // Both directions are needed: the roots {2} are all found in {2, 3}, but 3 is missing the
    // other way round.
    const bool same = covered(ra.Values, rb.Values) && covered(rb.Values, ra.Values);
    return {same ? sYes : sNo, method};
  }
  // One side solved: a root of it that fails the other equation decides.
  for (const auto* known : {&ra, &rb}) {
    if (!known->Known) continue;
    const u16v other = known == &ra ? b : a;
    for (const u16& root : known->Values)
      if (Satisfies(other, known->Variable, root).Same == sNo) return {sNo, cmExact};
  }
  return Proportional(a, b);
}

}  // namespace tavrimesh::check

namespace tavrimesh {

// The flag is set before the lock is taken. An engine attached earlier is then in the list and
// aborted here, and one attached later sees the flag in Attach, so neither slips through.
void TCheckCancel::Cancel() {
  FCancelled = true;
  std::lock_guard g(FLock);
  for (TMathEngine* e : FEngines) e->Abort();
}

void TCheckCancel::Attach(TMathEngine* engine) {
  std::lock_guard g(FLock);
  FEngines.push_back(engine);
  if (FCancelled) engine->Abort();
}

// Taking the lock makes a lease wait until a running Cancel has finished its loop, so Abort is not
// called on an engine that is being destroyed.
void TCheckCancel::Detach(TMathEngine* engine) {
  std::lock_guard g(FLock);
  std::erase(FEngines, engine);
}

}  // namespace tavrimesh
