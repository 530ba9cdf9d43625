// Passes over the numeric fractions of a product: mixed numbers, fractions of fractions,
// the written form of a value, reduction, and factors that cancel against equal divisors.
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/column_layout.h"
#include "engine/expression.h"
#include "engine/math_engine.h"
#include "engine/names.h"

namespace tavrimesh {
namespace {

bool IsCommonFraction(const TFraction& f) { return !f.Simple && f.WholePart.empty(); }

// Does the bracket at the start of text close at its end? Only then are they one pair.
bool IsOneBracketPair(u16v text) {
  if (!IsBracketed(text)) return false;
  int balance = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    balance += (text[i] == u'(') - (text[i] == u')');
    if (balance == 0) return false;
  }
  return true;
}

u16 WithoutOuterBrackets(u16 text) {
  return IsOneBracketPair(text) ? text.substr(1, text.size() - 2) : text;
}

// A whole number written as its value prints: digits without a leading zero, at most a minus
// before them (not "-0"). Its written form is itself, whether or not it fits the limits.
bool IsWrittenInteger(const TFraction& f) {
  if (!f.Simple || !f.WholePart.empty() || !f.Denomenator.empty()) return false;
  u16v t = f.Numerator;
  const bool negative = !t.empty() && t[0] == u'-';
  if (negative) t.remove_prefix(1);
  if (t.empty() || (t[0] == u'0' && (t.size() > 1 || negative))) return false;
  return std::all_of(t.begin(), t.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

// A decimal as numbers are written (no leading zero before the point but a single 0, none
// at the end after it, at most 15 significant digits) whose written form is itself: its d
// digits after the point are within the limit, and the fraction part of its value still
// prints as those digits. That part carries the rounding of the whole value, which is far
// too small to show while the value stays below 10^(4-d) and the part is at least 0.0001
// (written without an exponent).
bool IsWrittenDecimal(const TFraction& f, int maxFracLen) {
  if (!f.Simple || !f.WholePart.empty() || !f.Denomenator.empty()) return false;
  u16v t = f.Numerator;
  if (!t.empty() && t[0] == u'-') t.remove_prefix(1);
  const std::size_t point = t.find(u'.');
  if (point == u16v::npos || point == 0 || point + 1 >= t.size()) return false;
  const u16v whole = t.substr(0, point), fraction = t.substr(point + 1);
  auto digits = [](u16v d) {
    return std::all_of(d.begin(), d.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
  };
  if (!digits(whole) || !digits(fraction) || fraction.back() == u'0') return false;
  const std::size_t zeros = fraction.find_first_not_of(u'0');
  const auto d = static_cast<int>(fraction.size());
  if (zeros > 3 || d > maxFracLen) return false;
  if (whole == u"0") return fraction.size() - zeros <= 15;
  return whole[0] != u'0' && static_cast<int>(whole.size()) <= 4 - d;
}

namespace {

// A child solver's answer back in the internal notation.
u16 Encoded(u16v answer) { return EncodeAnswer(answer); }

// The written long division of a fraction whose new form is a decimal.
std::shared_ptr<const TArithmeticsInColumn> DivisionLayout(const TSummand& owner, u16v dividend,
                                                           u16v divisor) {
  return Attach(owner.LongDivisionFunc()(dividend, divisor));
}

// What the child solver of (w*d+n)¥(d), keeping common fractions, gives for a mixed number
// of plain whole numbers (w*d+n below 10^8) whose fraction does not reduce (d > 1): the common
// fraction, the readable start and the written steps, w*d (unless w is 1, which is dropped
// unrecorded) and the addition of n, each with its column.
struct TQuickMixedNumber {
  u16 Fraction;
  u16 Expression;
  long long Whole = 0, Numerator = 0, Denominator = 0, Product = 0, Sum = 0;
  TActionsArray Actions() const {
    TActionsArray actions;
    const u16 w = IntToStr(Whole), d = IntToStr(Denominator), p = IntToStr(Product);
    const u16 n = IntToStr(Numerator), sum = IntToStr(Sum);
    if (Whole != 1)
      actions.push_back(MakeColumnAction(stNumbersMultDiv, w + u"*" + d + u"=" + p,
                                         Attach(ColumnMultiplication(w, d))));
    actions.push_back(MakeColumnAction(stCollectingTerms, p + u"+" + n + u"=" + sum,
                                       Attach(ColumnAddition(p, n))));
    return actions;
  }
};

std::optional<TQuickMixedNumber> QuickMixedNumber(const TFraction& f, const TSolvingConstants& sc,
                                                  const TMathEngine* engine) {
  if (!sc.MaxAccuracy || !sc.DeleteMeaninglessParts || sc.NumberConstants.MaxIntLen < 9 ||
      sc.SolvingTasks != DefaultSolvingConstants.SolvingTasks ||
      sc.sdOptions != DefaultSolvingConstants.sdOptions)
    return std::nullopt;
  if (engine && (engine->Aborted() || engine->Root()->LockStopSimplifyOnTrue.load()))
    return std::nullopt;
  const auto w = ShortNatural(f.WholePart, 6), n = ShortNatural(f.Numerator, 6),
             d = ShortNatural(f.Denomenator, 6);
  if (!w || !n || !d || *d < 2 || GreatestCommonDivisor(*n, *d) != 1) return std::nullopt;
  TQuickMixedNumber q;
  q.Whole = *w;
  q.Numerator = *n;
  q.Denominator = *d;
  q.Product = *w * *d;
  q.Sum = q.Product + *n;
  // Far inside the digit limit of exact arithmetic, as are the parts (6 digits each).
  if (q.Sum > 99999999) return std::nullopt;
  q.Fraction = IntToStr(q.Sum) + ch::FractionBar + f.Denomenator;
  q.Expression =
      u"(" + f.WholePart + u"*" + f.Denomenator + u"+" + f.Numerator + u")//" + f.Denomenator;
  return q;
}

}  // namespace

void TSummand::MixedNumbersToCommonFractions() {
  // w¦n¥d -> (w*d+n)¥d, evaluated by a child solver that keeps common fractions
  if (!PassMayRun(stMixedNumbersToCommonFractions)) return;
  for (std::size_t i = 0; i < FMultipliers.size(); ++i) {
    if (FMultipliers[i].Base.WholePart.empty()) continue;
    if (Stopped()) return;
    const TFraction old = FMultipliers[i].Base;
    const u16 text = u"(" + old.WholePart + u"*" + old.Denomenator + u"+" + old.Numerator + u")" +
                     ch::FractionBar + u"(" + old.Denomenator + u")";
    TSolvingConstants sc = SolvingConstants();
    sc.NumberConstants.MaxFracLen = 0;
    if (const auto quick = QuickMixedNumber(old, sc, ParentMathEngine())) {
      const u16 before = old.ToString();
      FMultipliers[i].Base = TFraction(quick->Fraction);
      const u16 after = FMultipliers[i].Base.ToString();
      if (!SolvingProcess().FOnlyOneStep) {
        RecordChange(stMixedNumbersToCommonFractions, before, after);
        continue;
      }
      RecordChange(stMixedNumbersToCommonFractions, before, after, u"=",
                   DecodeForDisplay(before) + u"=" + quick->Expression, quick->Actions());
      continue;
    }
    TChildSolver child = SolveChild(ParentMathEngine(), text, sc);
    const u16 answer = child.Answer();
    // A failed child would leave its error mark as the base.
    if (child.Error() != meNoError || Stopped()) continue;
    const u16 before = old.ToString();
    FMultipliers[i].Base = TFraction(Encoded(WithoutOuterBrackets(answer)));
    const u16 after = FMultipliers[i].Base.ToString();
    if (!SolvingProcess().ActionsRead()) {
      RecordChange(stMixedNumbersToCommonFractions, before, after);
      continue;
    }
    RecordChange(stMixedNumbersToCommonFractions, before, after, u"=",
                 DecodeForDisplay(before) + u"=" + child.Expression(), child.Actions());
  }
}

void TSummand::SimplifyComplexFractions() {
  // (a¥b)¥(c¥d) -> a¥b:c¥d, evaluated by a child solver that keeps common fractions
  if (!PassMayRun(stSimplifyComplexFractions)) return;
  for (std::size_t i = 0; i < FMultipliers.size(); ++i) {
    const TFraction old = FMultipliers[i].Base;
    if (!IsCommonFraction(old)) continue;
    const TFraction numerator(old.Numerator), denominator(old.Denomenator);
    // -(43//8)//8.7 is complex too: its numerator holds a fraction.
    auto plain = [](const TFraction& f) {
      return f.Simple && f.Numerator.find(ch::FractionBar) == u16::npos;
    };
    if (plain(numerator) && plain(denominator)) continue;
    if (Stopped()) return;
    // Bracketed, so that a negative part such as -9 stays one operand of the division.
    TSolvingConstants sc = DefaultSolvingConstants;
    sc.NumberConstants.MaxFracLen = 0;
    TChildSolver child = SolveChild(
        ParentMathEngine(),
        WrapInBrackets(numerator.ToString()) + u":" + WrapInBrackets(denominator.ToString()), sc);
    u16 answer = Encoded(child.Answer());
    if (child.Error() != meNoError || Stopped()) continue;
    if (IsOneBracketPair(answer) && !HasTopLevelOperator(answer, u"\u00A5", 1)) {
      answer = answer.substr(1, answer.size() - 2);
    }
    const u16 before = old.ToString();
    FMultipliers[i].Base = TFraction(answer);
    const u16 after = FMultipliers[i].Base.ToString();
    if (!SolvingProcess().ActionsRead()) {
      RecordChange(stSimplifyComplexFractions, before, after);
      continue;
    }
    RecordChange(stSimplifyComplexFractions, before, after, u"=", child.Expression(),
                 child.Actions());
  }
}

void TSummand::FractionsViewTransformation() {
  // 3¥4 -> 0.75, 6¥3 -> 2, 0.3333 -> 3333¥10000, 1¥3 stays
  if (!PassMayRun(stFractionsViewTransformation)) return;
  const TSolvingConstants sc = SolvingConstants();
  if (!sc.MaxAccuracy) return;
  for (TMultiplier& m : FMultipliers) {
    if (IsWrittenInteger(m.Base) || IsWrittenDecimal(m.Base, sc.NumberConstants.MaxFracLen))
      continue;
    TNumFraction value;
    if (!FractionToNumFraction(m.Base, sc.NumberConstants, value)) continue;
    const TFraction view = NumFractionToFraction(value, sc.NumberConstants);
    if (view == m.Base) continue;
    if (Stopped()) return;
    std::shared_ptr<const TArithmeticsInColumn> layout;
    if (SolvingProcess().ActionsRead() && !m.Base.Simple && view.Simple)
      layout = DivisionLayout(*this, m.Base.Numerator, m.Base.Denomenator);
    const u16 before = m.Base.ToString();
    m.Base = view;
    RecordChange(stFractionsViewTransformation, before, m.Base.ToString(), u"=", {}, {},
                 std::move(layout));
  }
}

void TSummand::NumFractionsReduction() {
  // 6¥8 -> 3¥4; approximately 1¥4 -> 0.25, 1¥3 ~~ 0.333333333333333
  if (!PassMayRun(stNumFractionsReduction)) return;
  const TSolvingConstants sc = SolvingConstants();
  for (TMultiplier& m : FMultipliers) {
    if (!IsCommonFraction(m.Base)) continue;
    if (sc.MaxAccuracy) {
      TNumFraction value;
      if (!FractionToNumFraction(m.Base, sc.NumberConstants, value)) continue;
      if (!ReduceNumFraction(value)) continue;  // also 0¥5 and negative numerators
      if (Stopped()) return;
      const u16 before = m.Base.ToString();
      m.Base = NumFractionToFraction(value, sc.NumberConstants);
      RecordChange(stNumFractionsReduction, before, m.Base.ToString());
      continue;
    }
    long double num = 0, den = 0;
    if (!TryStrToFloat(m.Base.Numerator, num) || !TryStrToFloat(m.Base.Denomenator, den)) continue;
    if (den == 0) continue;  // no value to write; division by zero is reported elsewhere
    if (Stopped()) return;
    const u16 stored = FloatToStr(num / den);
    long double back = 0;
    TryStrToFloat(stored, back);
    const bool exact = back * den == num;
    std::shared_ptr<const TArithmeticsInColumn> layout;
    if (SolvingProcess().ActionsRead())
      layout = DivisionLayout(*this, m.Base.Numerator, m.Base.Denomenator);
    const u16 before = m.Base.ToString();
    m.Base = TFraction(stored);
    RecordChange(stNumFractionsReduction, before, stored, exact ? u"=" : u"~~", {}, {},
                 std::move(layout));
  }
}

namespace {

bool SameCanonicalForm(const TFraction& a, const TFraction& b, TMathEngine* engine) {
  const u16 ta = a.ToString(), tb = b.ToString();
  return ta == tb || CanonicalForm(ta, engine) == CanonicalForm(tb, engine);
}

bool Cancel(const TMultiplier& a, const TMultiplier& b, TMathEngine* engine) {
  return a.Sign().IsDivisor() != b.Sign().IsDivisor() && a.Func == b.Func &&
         SameCanonicalForm(a.Base, b.Base, engine) &&
         SameCanonicalForm(a.Degree, b.Degree, engine) &&
         SameCanonicalForm(a.Base2, b.Base2, engine);
}

}  // namespace

void TSummand::EquivMultsReduction() {
  // x/x -> 1, x*y/x -> 1*y, sin(x)^2/sin(x)^2 -> 1
  if (Count() < 2) return;
  TMathEngine* engine = ParentMathEngine();
  std::vector<bool> removed(FMultipliers.size(), false);
  bool stopped = false;
  for (std::size_t j = 0; j < FMultipliers.size() && !stopped; ++j) {
    for (std::size_t k = j + 1; k < FMultipliers.size(); ++k) {
      if (removed[j] || removed[k]) continue;
      if (!PassMayRun(stEquivMultsReduction)) {
        stopped = true;
        break;
      }
      if (!Cancel(FMultipliers[j], FMultipliers[k], engine)) continue;
      const std::size_t product = FMultipliers[j].Sign().IsDivisor() ? k : j;
      const std::size_t divisor = product == j ? k : j;
      const u16 before =
          FMultipliers[product].GetString().substr(1) + FMultipliers[divisor].GetString();
      FMultipliers[product] = TMultiplier(u"*1");
      removed[divisor] = true;
      RecordChange(stEquivMultsReduction, before, u"1");
    }
  }
  for (std::size_t i = FMultipliers.size(); i-- > 0;)
    if (removed[i]) DelMultiplier(static_cast<int>(i));
}

}  // namespace tavrimesh
