/*
 * Checks a worked solution line by line, finds the first mistake and its likely cause, and
 * suggests how to go on. SplitChain cuts the text into lines, and TChainChecker::Run treats them
 * as an equation with its roots or as a chain of equal expressions. Both walks carry the last form
 * that was not refuted and compare each new one with it through FEval, so a wrong line does not
 * become the measure for later ones. Verdicts, reasons and hints gather in FResult, where the
 * first wrong line is kept. What was right just before a changed value or a wrong equation step is
 * saved, because the hint for the next step starts from there. The NameOf functions turn the
 * result's enums into fixed strings.
 */
#include "engine/solution_check.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "engine/names.h"
#include "engine/solution_compare.h"

namespace tavrimesh {

using namespace check;

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The spellings of "no roots" a pupil may end with (compared in lower case, without spaces
// and final dots).
constexpr std::array<u16v, 10> NoRootsSpellings{
    u"неткорней",   u"корнейнет",  u"нетдействительныхкорней",
    u"нетрешений",  u"решенийнет", u"noroots",
    u"norealroots", u"nosolution", u"nosolutions",
    u"\u2205"};

u16 Folded(u16v text) {
  u16 out;
  for (char16_t c : text) {
    if (c == u' ' || c == u'.' || c == u'!') continue;
    // Latin capitals and the block from U+0410 to U+042F move down by a fixed distance. U+0401
    // lies outside that block and so has a branch of its own.
    if (c >= u'A' && c <= u'Z')
      c = char16_t(c - u'A' + u'a');
    else if (c >= u'\u0410' && c <= u'\u042F')
      c = char16_t(c + 0x20);
    else if (c == u'\u0401')
      c = u'\u0451';
    out += c;
  }
  return out;
}

bool IsNoRootsLine(u16v text) {
  u16 f = Folded(text);
  // A line such as "x∈∅" states an empty set of roots; without its first two characters it matches
  // the spelling U+2205.
  if (f.starts_with(u"x\u2208")) f = f.substr(2);
  return std::find(NoRootsSpellings.begin(), NoRootsSpellings.end(), u16v(f)) !=
         NoRootsSpellings.end();
}

// x, x1, x_1, x_2: the letter of a root line, or 0.
char16_t RootLetter(u16v stage) {
  const u16 t = Trim(stage);
  if (t.empty() || !IsLetter(t[0])) return 0;
  std::size_t i = 1;
  if (i < t.size() && t[i] == u'_') ++i;
  const std::size_t digits = i;
  while (i < t.size() && IsDigit(t[i])) ++i;
  // digits is 1 without an underscore and 2 with one. A bare x therefore passes without digits,
  // while "x_" is refused because an index must follow the underscore.
  if (i != t.size() || (digits != 1 && i == digits)) return 0;
  return t[0];
}

// Looks for a digit, one space, digits and then "//", as in "1 2//3". The loop skips the first and
// last characters so that both neighbours of the space exist.
bool HasMixedNumber(u16v text) {
  for (std::size_t i = 1; i + 1 < text.size(); ++i)
    if (text[i] == u' ' && IsDigit(text[i - 1]) && IsDigit(text[i + 1])) {
      std::size_t j = i + 1;
      while (j < text.size() && IsDigit(text[j])) ++j;
      if (u16v(text).substr(j).starts_with(u"//")) return true;
    }
  return false;
}

// ---- What went wrong in an expression line -------------------------------------------

// Top-level operands and binary operators (+ - * / : ^) of a readable text; "//" belongs to
// its fraction, a sign at the start or after an operator to its operand.
struct TFlatExpression {
  // Flatten yields one operand more than operators, and Assemble and WrongOrderVariants index by
  // that rule. An operand may be an empty string, for instance when the text is empty.
  std::vector<u16> Operands;
  std::vector<char16_t> Operators;
};

TFlatExpression Flatten(u16v text) {
  TFlatExpression f;
  int depth = 0;
  u16 current;
  bool expectOperand = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'(') ++depth;
    if (c == u')') --depth;
    // Both slashes of "//" must be recognised, the first by looking ahead and the second by
    // looking back; otherwise 1//2 would fall apart into operands.
    const bool fractionBar = c == u'/' && ((i + 1 < text.size() && text[i + 1] == u'/') ||
                                           (i > 0 && text[i - 1] == u'/'));
    const bool op = depth == 0 && !fractionBar && u16v(u"+-*/:^").find(c) != u16v::npos;
    // A sign is part of the operand while one is still expected: "2 * -3" gives the operands 2 and
    // -3 with the single operator *. Spaces leave expectOperand set, so the sign may stand apart
    // from the operator.
    if (op && !(expectOperand && (c == u'-' || c == u'+'))) {
      f.Operands.push_back(Trim(current));
      f.Operators.push_back(c);
      current.clear();
      expectOperand = true;
      continue;
    }
    current += c;
    if (c != u' ') expectOperand = false;
  }
  f.Operands.push_back(Trim(current));
  return f;
}

int Priority(char16_t op) {
  switch (op) {
    case u'+':
    case u'-':
      return 1;
    case u'^':
      return 3;
    default:
      return 2;
  }
}

u16 Assemble(const TFlatExpression& f) {
  u16 out = f.Operands[0];
  for (std::size_t i = 0; i < f.Operators.size(); ++i) {
    out += f.Operators[i];
    out += f.Operands[i + 1];
  }
  return out;
}

// The texts a pupil gets by doing one action too early, and by going left to right.
std::vector<u16> WrongOrderVariants(u16v text) {
  const TFlatExpression f = Flatten(text);
  std::vector<u16> variants;
  const std::size_t n = f.Operators.size();
  for (std::size_t i = 0; i < n && n >= 2; ++i) {
    const int p = Priority(f.Operators[i]);
    // Action i is too early if the next operator binds tighter, if both are ^ (powers group from
    // the right), or if the operator before it is of at least equal rank. In 2+3*4 this picks the
    // plus, in 8-3+2 the second sign, giving 8-(3+2), and in 2^3^2 the first power.
    const bool laterFirst = (i + 1 < n && (Priority(f.Operators[i + 1]) > p ||
                                           (p == 3 && f.Operators[i + 1] == u'^'))) ||
                            (i > 0 && p != 3 && Priority(f.Operators[i - 1]) >= p);
    if (!laterFirst) continue;
    TFlatExpression g;
    for (std::size_t k = 0; k <= n; ++k) {
      if (k == i) {
        // Operands i and i+1 melt into one bracket, so k is advanced once more and the operator
        // after the pair is the next one copied. For 2+3*4 with i = 0 this pushes "(2+3)", then *,
        // then 4.
        g.Operands.push_back(u"(" + f.Operands[i] + f.Operators[i] + f.Operands[i + 1] + u")");
        ++k;
        if (k < n) g.Operators.push_back(f.Operators[k]);
        continue;
      }
      g.Operands.push_back(f.Operands[k]);
      if (k < n) g.Operators.push_back(f.Operators[k]);
    }
    variants.push_back(Assemble(g));
  }
  // the brackets left out
  u16 bare;
  for (char16_t c : text)
    if (c != u'(' && c != u')') bare += c;
  // With no bracket dropped, bare would be the unchanged text and thus no variant at all.
  if (bare.size() != text.size() && !bare.empty()) variants.push_back(bare);
  // For 2+3*4 this builds ((2+3)*4). For 8-3+2 it has the correct value, which does no harm where
  // the variants are used, since there the pupil's value has already been found to differ.
  u16 leftToRight = f.Operands[0];
  for (std::size_t i = 0; i < n; ++i)
    leftToRight = u"(" + leftToRight + f.Operators[i] + f.Operands[i + 1] + u")";
  if (n >= 2) variants.push_back(leftToRight);
  return variants;
}

// Numbers and single characters, so that two texts that differ in one number differ in one
// token.
std::vector<u16> Tokens(u16v text) {
  // Brackets are left out, so texts that differ only in bracketing give equal lists: 12*(x+3.5)
  // becomes 12, *, x, +, 3.5. No token is empty, and OneNumberDiffers relies on that when it reads
  // the first character.
  std::vector<u16> tokens;
  for (std::size_t i = 0; i < text.size();) {
    if (IsDigit(text[i])) {
      std::size_t j = i;
      while (j < text.size() && (IsDigit(text[j]) || text[j] == u'.')) ++j;
      tokens.emplace_back(text.substr(i, j - i));
      i = j;
    } else {
      if (text[i] != u'(' && text[i] != u')') tokens.emplace_back(1, text[i]);
      ++i;
    }
  }
  return tokens;
}

// The index of the one number token in which b differs from a, or -1.
int OneNumberDiffers(const std::vector<u16>& a, const std::vector<u16>& b) {
  if (a.size() != b.size()) return -1;
  int at = -1;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    // A second difference, or one that is not between two numbers, rules the pair out. Equal lists
    // also end in -1, since at is then not set.
    if (at >= 0 || !IsDigit(a[i][0]) || !IsDigit(b[i][0])) return -1;
    at = static_cast<int>(i);
  }
  return at;
}

TCheckAction ActionKind(u16v before) {
  const TFlatExpression f = Flatten(before);
  if (f.Operators.empty()) {
    const u16 internal = TranslateNames(before, false);
    if (internal.find(ch::Root) != u16::npos) return caRoot;
    for (char16_t c : internal)
      if (IsPrefixFunction(c) || IsTwoOperandFunction(c)) return caFunction;
    return caOther;
  }
  // The operator of lowest rank is carried out last and so names the whole action: 2*3+4 is a sum.
  // The strict comparison keeps the first of equals, so 7-2+1 counts as a difference.
  int lowest = 4;
  char16_t op = 0;
  for (char16_t c : f.Operators)
    if (Priority(c) < lowest) lowest = Priority(c), op = c;
  switch (op) {
    case u'+':
      return caSum;
    case u'-':
      return caDifference;
    case u'*':
      return caProduct;
    case u'^':
      return caPower;
    default:
      return caQuotient;
  }
}

// Searches depth first, testing an action before its nested ones, and compares the last stage as
// text, not by value. The returned pointer leads into actions and is valid only as long as that
// array is.
const TAction* FindActionWithResult(const TActionsArray& actions, u16v result) {
  for (const TAction& a : actions) {
    const std::vector<u16> stages = SplitStages(a.ActionString);
    if (stages.size() >= 2 && stages.back() == result) return &a;
    if (const TAction* nested = FindActionWithResult(a.NestedActions, result)) return nested;
  }
  return nullptr;
}

// Serves a single Run: the result is moved out at the end, and the flags and FResult are not
// reset. Run sets both flags before a walk starts, because JudgeFinished and StepsMode read them.
class TChainChecker {
 public:
  TChainChecker(TSolvingMode mode, TAngleUnit angle, TCheckCancel* cancel)
      : FEval(mode, angle, cancel), FMode(mode) {}
  TChainCheck Run(u16v text);

 private:
  void CheckExpressionChain();
  void CheckEquationChain();
  bool Readable(u16v text);
  // UsedFallback is only ever set here, so one comparison that was not exact marks the whole
  // result.
  void Note(TCheckMethod m) {
    if (m != cmExact) FResult.UsedFallback = true;
  }
  void MarkWrong(std::size_t line, TCheckReason reason) {
    TCheckedLine& l = FResult.Lines[line];
    l.Verdict = cvWrong;
    l.Reason = reason;
    if (!FResult.FirstWrong) FResult.FirstWrong = line;
  }
  void DiagnoseExpression(TCheckedLine& line, u16v prev, u16v cur);
  // The stage has the value of the stage before it, which was wrong already.
  bool FollowsMistake(std::size_t line, std::size_t stage, const std::vector<u16>& stages);
  void JudgeFinished(TCheckedLine& line, u16v value);
  void NextFromExpression(u16v from);
  void NextFromEquation(u16v equation, const std::vector<u16>& rightRoots, bool discriminantDone);
  TSolvingMode StepsMode() const;

  TEvaluator FEval;
  TSolvingMode FMode;
  TChainCheck FResult;
  // Set when the first line holds a mixed number. JudgeFinished then asks for the whole part, so
  // 7//3 is unfinished there but accepted as an answer elsewhere.
  bool FStartedMixed = false;
  bool FHasFractions = false;
};

TSolvingMode TChainChecker::StepsMode() const {
  // a pupil who writes common fractions reads the next step in fractions, not decimals
  return FMode == smDefault && FHasFractions ? smInCommonFractions : FMode;
}

bool TChainChecker::Readable(u16v text) {
  if (text.empty()) return false;
  const TEvaluation e = FEval.Evaluate(text);
  // This relies on the order of the error enum: meNotAllowedChar and everything after it make a
  // text unreadable, and two math errors are refused by name. A new error constant has to be
  // placed with this in mind.
  return e.Ok && e.Error < meNotAllowedChar && e.Error != meDivByZero &&
         e.Error != meZeroInvolution;
}

TChainCheck TChainChecker::Run(u16v text) {
  for (const u16& line : SplitChain(text)) {
    // All lines are stored before any is checked, so the references the walks hold into
    // FResult.Lines stay valid. The checks also count on a new line starting as cvRight, since no
    // code here assigns that verdict.
    TCheckedLine l;
    l.Text = line;
    FResult.Lines.push_back(std::move(l));
  }
  if (FResult.Lines.empty()) return FResult;
  const u16& first = FResult.Lines[0].Text;
  FStartedMixed = HasMixedNumber(first);
  FHasFractions = u16v(text).find(u"//") != u16v::npos;
  const std::vector<u16> stages = SplitStages(first);
  // x^2=4 is an equation, while x=4 is not, because its left side is just a root letter.
  FResult.IsEquation = stages.size() == 2 && !Variables(first).empty() && !RootLetter(stages[0]);
  if (FResult.IsEquation)
    CheckEquationChain();
  else
    CheckExpressionChain();
  FResult.Cancelled = FEval.Cancelled();
  return std::move(FResult);
}

// a//b ± c//d written as (a±c)//(b±d): the sum a pupil gets by adding the parts apart.
std::optional<u16> FractionsApart(u16v text) {
  const TFlatExpression f = Flatten(text);
  if (f.Operators.size() != 1 || (f.Operators[0] != u'+' && f.Operators[0] != u'-'))
    return std::nullopt;
  long long w1 = 0, n1 = 0, d1 = 0, w2 = 0, n2 = 0, d2 = 0;
  if (NumberForm(f.Operands[0], &w1, &n1, &d1) != TNumberForm::nfFraction ||
      NumberForm(f.Operands[1], &w2, &n2, &d2) != TNumberForm::nfFraction)
    return std::nullopt;
  const u16 op(1, f.Operators[0]);
  // The second numerator gets its own brackets because it may carry a sign. 1//2+1//3 gives
  // (1+(1))/(2+3), which is 2/5. Mixed numbers do not come this far, as both operands must have
  // the form nfFraction.
  return u"(" + IntToStr(n1) + op + u"(" + IntToStr(n2) + u"))/(" + IntToStr(d1) + op +
         IntToStr(d2) + u")";
}

// Tries the causes from the most specific to the vaguest: fractions added part by part, a wrong
// order of actions, then one wrong number in a solver step. If none fits, crValueChanged stays,
// and the equation walk replaces exactly that value with a reason of its own.
void TChainChecker::DiagnoseExpression(TCheckedLine& line, u16v prev, u16v cur) {
  line.Reason = crValueChanged;
  if (const std::optional<u16> apart = FractionsApart(prev);
      apart && FEval.SameValue(*apart, cur).Same == sYes) {
    line.Reason = crFractionsAddedApart;
    return;
  }
  for (const u16& variant : WrongOrderVariants(prev))
    if (FEval.SameValue(variant, cur).Same == sYes) {
      line.Reason = crOrderOfActions;
      // The cause is already settled here. If the engine throws, only RightAction stays empty and
      // the reason is kept.
      try {
        auto engine = FEval.MakeEngine(prev, StepsMode());
        if (engine && !engine->Actions().empty())
          line.RightAction = engine->Actions().front().ActionString;
      } catch (...) {
      }
      return;
    }
  try {
    auto engine = FEval.MakeEngine(prev, StepsMode());
    if (!engine) return;
    const TEvaluation typed = FEval.Evaluate(cur);
    // The pupil's text and the solver's steps are both compared in the form Evaluate returns, so
    // differences of notation between them do not count as differing numbers.
    const std::vector<u16> curTokens = Tokens(typed.Expression);
    const TStepsArray& steps = engine->Steps();
    const TActionsArray& actions = engine->Actions();
    for (const TStep& step : steps) {
      const TEvaluation written = FEval.Evaluate(step.StepString);
      const std::vector<u16> stepTokens = Tokens(written.Expression);
      // If a step reads 6+4 and the pupil wrote 7+4, the index is 0, and an action whose result is
      // the text 6 is then sought as the right one.
      const int at = OneNumberDiffers(stepTokens, curTokens);
      if (at < 0) continue;
      line.Reason = crArithmeticSlip;
      // Stays as the kind when no action with that result is found; the slip is reported all the
      // same.
      line.Action = caOther;
      if (const TAction* a = FindActionWithResult(actions, stepTokens[std::size_t(at)])) {
        line.RightAction = a->ActionString;
        line.Action = ActionKind(SplitStages(a->ActionString).front());
      }
      return;
    }
  } catch (...) {
  }
}

bool TChainChecker::FollowsMistake(std::size_t line, std::size_t stage,
                                   const std::vector<u16>& stages) {
  u16 before;
  if (stage > 0) {
    before = stages[stage - 1];  // a stage of this line: wrong only if the line is wrong
    if (FResult.Lines[line].Verdict != cvWrong) return false;
  } else if (line > 0 && FResult.Lines[line - 1].Verdict == cvWrong &&
             FResult.Lines[line - 1].Reason != crNotUnderstood) {
    // The last stage is taken even if the mistake came earlier in that line, because the next line
    // goes on from what was written last.
    before = SplitStages(FResult.Lines[line - 1].Text).back();
  } else {
    return false;
  }
  // Only a definite match excuses the stage; an unknown comparison leaves it to be diagnosed as a
  // mistake of its own.
  return FEval.SameValue(before, stages[stage]).Same == sYes;
}

void TChainChecker::JudgeFinished(TCheckedLine& line, u16v value) {
  long long w = 0, n = 0, d = 1;
  const TNumberForm form = NumberForm(value, &w, &n, &d);
  auto unfinished = [&](TCheckReason r) {
    line.Verdict = cvUnfinished;
    line.Reason = r;
  };
  switch (form) {
    case TNumberForm::nfInteger:
    case TNumberForm::nfDecimal:
      return;
    case TNumberForm::nfFraction:
    case TNumberForm::nfMixed: {
      const long long g = std::gcd(n < 0 ? -n : n, d);
      // 6//4 has the common divisor 2 and is not reduced, while 6//1 still has a division to carry
      // out. A zero numerator gives the denominator as divisor, so 0//5 counts as not reduced.
      if (g > 1 || d == 1) return unfinished(d == 1 ? crOperationLeft : crFractionNotReduced);
      const long long absN = n < 0 ? -n : n;
      if (form == TNumberForm::nfMixed && absN >= d) return unfinished(crWholePartNotExtracted);
      if (form == TNumberForm::nfFraction && FStartedMixed && absN > d)
        return unfinished(crWholePartNotExtracted);
      return;
    }
    case TNumberForm::nfNone:
      break;
  }
  const TEvaluation e = FEval.Evaluate(value);
  // A value the evaluator cannot judge keeps its verdict. For the comparison of lengths below,
  // Tokens counts 5 for (x+1)^2 and 9 for x^2+2*x+1.
  if (!e.Ok || e.Error != meNoError || e.SimpCount == 0) return;
  // With letters, a form no longer than the solver's own is an answer too: (x+1)^2 is as
  // finished as x^2+2*x+1.
  if (!Variables(value).empty() && Tokens(e.Expression).size() <= Tokens(e.Answer).size()) return;
  unfinished(crOperationLeft);
}

void TChainChecker::NextFromExpression(u16v from) {
  try {
    auto engine = FEval.MakeEngine(from, StepsMode());
    if (!engine) return;
    const TStepsArray& steps = engine->Steps();
    if (steps.empty()) return;
    FResult.NextStep = steps.front().StepString;
    for (int index : steps.front().ComposingActionsIndexes)
      FResult.NextActions.push_back(engine->Actions()[std::size_t(index)]);
  } catch (...) {
  }
}

void TChainChecker::CheckExpressionChain() {
  std::vector<TCheckedLine>& lines = FResult.Lines;
  if (!Readable(SplitStages(lines[0].Text)[0])) {
    MarkWrong(0, crNotUnderstood);
    return;
  }
  u16 lastRight = SplitStages(lines[0].Text)[0];
  u16 lastRightAtFirstWrong;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (FEval.Cancelled()) return;
    TCheckedLine& line = lines[i];
    const std::vector<u16> stages = SplitStages(line.Text);
    // The first stage of the first line is the task itself and has nothing to be compared with, so
    // that line starts at its second stage.
    for (std::size_t s = i == 0 ? 1 : 0; s < stages.size(); ++s) {
      if (!Readable(stages[s])) {
        MarkWrong(i, crNotUnderstood);
        break;
      }
      // The measure is the last accepted stage, not the stage written just before. A pupil who
      // returns to the correct value after a slip is therefore judged right again.
      const TSameResult same = FEval.SameValue(lastRight, stages[s]);
      // A line keeps the greatest method among its stages, which relies on the enum running from
      // exact to undecided.
      line.Method =
          std::max(line.Method,
                   same.Method == cmUndecided && same.Same == sUnknown ? cmUndecided : same.Method);
      Note(line.Method);
      // Only a definite no makes the line wrong. An unknown result is let through and shows in the
      // method instead.
      if (same.Same == sNo) {
        // Must run before MarkWrong, which sets FirstWrong. lastRight itself moves on with later
        // right lines, so the hint needs this copy.
        if (!FResult.FirstWrong) lastRightAtFirstWrong = lastRight;
        MarkWrong(i, crValueChanged);
        if (FollowsMistake(i, s, stages))
          line.Reason = crFollowsMistake;
        else
          DiagnoseExpression(line, lastRight, stages[s]);
        break;
      }
      lastRight = stages[s];
    }
  }
  TCheckedLine& last = lines.back();
  // Whether the answer is finished is asked only of the last line, and only if it is right;
  // earlier lines may well leave work to do.
  if (last.Verdict == cvRight) JudgeFinished(last, SplitStages(last.Text).back());
  if (FResult.FirstWrong)
    NextFromExpression(lastRightAtFirstWrong);
  else if (last.Verdict == cvUnfinished)
    NextFromExpression(lastRight);
}

void TChainChecker::NextFromEquation(u16v equation, const std::vector<u16>& rightRoots,
                                     bool discriminantDone) {
  try {
    auto engine = FEval.MakeEngine(equation, FMode);
    if (!engine) return;
    const TStepsArray& steps = engine->Steps();
    // The solver's first step is offered only while the pupil has neither a root nor the
    // discriminant. After that the hint comes from the written derivations of the roots instead.
    if (!steps.empty() && rightRoots.empty() && !discriminantDone) {
      FResult.NextStep = steps.front().StepString;
      for (int index : steps.front().ComposingActionsIndexes)
        FResult.NextActions.push_back(engine->Actions()[std::size_t(index)]);
      return;
    }
  } catch (...) {
    // An engine that throws ends the hint here; the derivations are not tried as a substitute.
    return;
  }
  const TRoots roots = FEval.Roots(equation);
  if (!roots.Known) return;
  std::vector<u16> next;
  // the discriminant first, while no root is written; then the roots not written yet
  std::size_t root = 0;
  for (const u16& derivation : roots.Derivations) {
    if (derivation.starts_with(u"D=")) {
      if (!discriminantDone && rightRoots.empty()) next.push_back(derivation);
      continue;
    }
    // Values and derivations run in parallel, except that a derivation beginning with "D=" has no
    // value. root therefore advances only on the others, also for roots already written, or the
    // pairs would shift.
    const u16& value = roots.Values[root++];
    bool written = false;
    for (const u16& r : rightRoots) written = written || FEval.SameValue(value, r).Same == sYes;
    if (!written) next.push_back(derivation);
  }
  if (next.empty()) return;
  FResult.NextStep = next.front();
  FResult.NextLines.assign(next.begin() + 1, next.end());
}

// Sorts each later line as a no-roots claim, a discriminant, a root or a new equation, in that
// order. The order matters: D=1 or x=6 also has two stages and would otherwise be compared as an
// equation. Roots and discriminants are tested against the last accepted equation, while missing
// roots are counted at the end against the first line.
void TChainChecker::CheckEquationChain() {
  std::vector<TCheckedLine>& lines = FResult.Lines;
  lines[0].Kind = lkEquation;
  if (!Readable(lines[0].Text)) {
    MarkWrong(0, crNotUnderstood);
    return;
  }
  u16 lastRightEq = lines[0].Text;
  const TRoots taskRoots = FEval.Roots(lastRightEq);
  const std::vector<char16_t> letters = Variables(lastRightEq);
  std::vector<u16> rightRoots;
  bool discriminantDone = false;
  // what the pupil had done right when the first mistake came
  u16 eqAtWrong;
  std::vector<u16> rootsAtWrong;
  bool discriminantAtWrong = false;
  auto wrong = [&](std::size_t i, TCheckReason r) {
    // The state is copied before MarkWrong sets FirstWrong, and only once, so the hint continues
    // from the point just before the first mistake.
    if (!FResult.FirstWrong) {
      eqAtWrong = lastRightEq;
      rootsAtWrong = rightRoots;
      discriminantAtWrong = discriminantDone;
    }
    MarkWrong(i, r);
  };
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (FEval.Cancelled()) return;
    TCheckedLine& line = lines[i];
    const std::vector<u16> stages = SplitStages(line.Text);
    const char16_t rootLetter = stages.size() >= 2 ? RootLetter(stages[0]) : 0;
    const bool isLetter = std::find(letters.begin(), letters.end(), rootLetter) != letters.end();
    if (IsNoRootsLine(line.Text)) {
      line.Kind = lkNoRoots;
      const TRoots r = FEval.Roots(lastRightEq);
      // When the roots are not known, the claim is neither confirmed nor refuted: the line keeps
      // its verdict and is marked undecided.
      if (!r.Known) {
        line.Method = cmUndecided;
        Note(cmUndecided);
      } else if (!r.Values.empty()) {
        FResult.MissedRoots = r.Values;
        wrong(i, crMissedRoot);
      }
    } else if (stages.size() >= 2 && stages[0] == u"D" &&
               std::find(letters.begin(), letters.end(), u'D') == letters.end()) {
      // This branch is taken only if the equation has no letter D of its own; otherwise D=5 could
      // be a root.
      line.Kind = lkDiscriminant;
      const TRoots r = FEval.Roots(lastRightEq);
      if (!r.Known || !r.Square) {
        line.Method = cmUndecided;
        Note(cmUndecided);
        continue;
      }
      // The first stage is measured against the solver's discriminant and each further one against
      // the stage before it. In D=25-24=1 that compares 25-24 with the solver's value and then 1
      // with 25-24.
      u16 lastRight = r.Discriminant;
      for (std::size_t s = 1; s < stages.size(); ++s) {
        const TSameResult same =
            Readable(stages[s]) ? FEval.SameValue(lastRight, stages[s]) : TSameResult{sNo};
        Note(same.Method);
        if (same.Same == sNo) {
          wrong(i, crWrongDiscriminant);
          // At the first stage there is no earlier text by the pupil to diagnose from, only the
          // solver's value. Later stages can show an ordinary slip, and the next line restores the
          // discriminant's own reason when none was found.
          if (s > 1) DiagnoseExpression(line, lastRight, stages[s]);
          if (line.Reason == crValueChanged) line.Reason = crWrongDiscriminant;
          break;
        }
        lastRight = stages[s];
      }
      if (line.Verdict == cvRight) discriminantDone = true;
    } else if (rootLetter && isLetter && Variables(line.Text).size() == 1) {
      line.Kind = lkRoot;
      if (!Readable(stages[1])) {
        wrong(i, crNotUnderstood);
        continue;
      }
      // The first form of the value is put to the equation; the later forms only have to equal the
      // one before. An unknown answer passes as right but is marked undecided.
      const TSameResult sat = FEval.Satisfies(lastRightEq, rootLetter, stages[1]);
      line.Method = sat.Same == sUnknown ? cmUndecided : sat.Method;
      Note(line.Method);
      if (sat.Same == sNo) {
        // named by its last form: x=(5+7)/2=6 gives the extra root 6
        FResult.ExtraRoots.push_back(stages.back());
        wrong(i, crNotARoot);
        // a root of the wrong equation the pupil went on with
        std::size_t k = i - 1;
        while (k > 0 && lines[k].Kind == lkRoot) --k;
        // k has stepped back over the root lines just above. If a wrong equation stands there and
        // this value solves it, the pupil solved that equation properly, and the root is not a new
        // mistake.
        if (lines[k].Kind == lkEquation && lines[k].Verdict == cvWrong &&
            FEval.Satisfies(lines[k].Text, rootLetter, stages[1]).Same == sYes)
          line.Reason = crFollowsMistake;
        continue;
      }
      u16 value = stages[1];
      for (std::size_t s = 2; s < stages.size(); ++s) {
        const TSameResult same =
            Readable(stages[s]) ? FEval.SameValue(value, stages[s]) : TSameResult{sNo};
        Note(same.Method);
        if (same.Same == sNo) {
          wrong(i, crNotARoot);
          DiagnoseExpression(line, value, stages[s]);
          if (line.Reason == crValueChanged) line.Reason = crNotARoot;
          break;
        }
        value = stages[s];
      }
      // After a slip in a later stage this is the last form that still held, and rightRoots takes
      // only the roots of lines that stayed right.
      line.Root = value;
      if (line.Verdict == cvRight) rightRoots.push_back(value);
    } else if (stages.size() == 2 && Readable(line.Text)) {
      line.Kind = lkEquation;
      const TSameResult same = FEval.SameRoots(lastRightEq, line.Text);
      line.Method = same.Same == sUnknown ? cmUndecided : same.Method;
      Note(line.Method);
      if (same.Same != sNo) {
        // Later lines are measured against this newer equation, also when the comparison could not
        // be decided.
        lastRightEq = line.Text;
        continue;
      }
      wrong(i, crRootsChanged);
      if (lines[i - 1].Kind == lkEquation && lines[i - 1].Verdict == cvWrong &&
          FEval.SameRoots(lines[i - 1].Text, line.Text).Same == sYes) {
        line.Reason = crFollowsMistake;
        continue;
      }
      // a term taken to the other side without changing its sign
      const std::vector<u16> sides = SplitStages(lastRightEq);
      // The second side is searched only while no cause has been found, since the condition
      // watches line.Reason.
      for (int side = 0; side < 2 && line.Reason == crRootsChanged; ++side) {
        const TFlatExpression f = Flatten(sides[std::size_t(side)]);
        std::vector<u16> terms;
        u16 term = f.Operands[0];
        for (std::size_t k = 0; k < f.Operators.size(); ++k) {
          // Only + and - begin a new term, and the sign stays with it; products, quotients and
          // powers remain whole. 2*x+3 splits into 2*x and +3.
          if (f.Operators[k] == u'+' || f.Operators[k] == u'-') {
            terms.push_back(term);
            term = u16(1, f.Operators[k]) + f.Operands[k + 1];
          } else {
            term += f.Operators[k] + f.Operands[k + 1];
          }
        }
        terms.push_back(term);
        for (const u16& t : terms) {
          // Takes the term off its own side but adds it to the other, which is what a kept sign
          // amounts to. For 2*x+3=7 and the term +3 this is (2*x+3)-(+3)=(7)+(+3), with the same
          // root as a pupil's 2*x=7+3.
          const u16 moved =
              side == 0 ? u"(" + sides[0] + u")-(" + t + u")=(" + sides[1] + u")+(" + t + u")"
                        : u"(" + sides[0] + u")+(" + t + u")=(" + sides[1] + u")-(" + t + u")";
          if (FEval.SameRoots(moved, line.Text).Same == sYes) {
            line.Reason = crSignLost;
            break;
          }
        }
      }
    } else {
      wrong(i, crNotUnderstood);
    }
  }
  TCheckedLine& last = lines.back();
  if (last.Verdict == cvRight) {
    // An equation or a discriminant may be correct but answers nothing yet, so a chain that ends
    // there is unfinished, not wrong.
    if (last.Kind == lkEquation || last.Kind == lkDiscriminant) {
      last.Verdict = cvUnfinished;
      last.Reason = crRootsNotGiven;
    } else if (last.Kind == lkRoot || last.Kind == lkNoRoots) {
      if (taskRoots.Known) {
        for (const u16& root : taskRoots.Values) {
          bool given = false;
          for (const u16& r : rightRoots)
            if (FEval.SameValue(root, r).Same == sYes) given = true;
          if (!given) FResult.MissedRoots.push_back(root);
        }
      }
      if (!FResult.MissedRoots.empty() && last.Kind == lkRoot) {
        // The last line is marked although its own root fits: for x^2=4 a chain that ends with x=2
        // still lacks -2. Going through wrong also saves the roots found, so that the hint names
        // only the others.
        wrong(lines.size() - 1, crMissedRoot);
      } else if (last.Kind == lkRoot) {
        JudgeFinished(last, last.Root);
      }
    }
  }
  if (FResult.FirstWrong)
    NextFromEquation(eqAtWrong, rootsAtWrong, discriminantAtWrong);
  else if (last.Verdict == cvUnfinished)
    NextFromEquation(lastRightEq, rightRoots, discriminantDone);
}

}  // namespace

std::vector<u16> SplitChain(u16v text) {
  std::vector<u16> lines;
  int depth = 0;
  u16 current;
  auto flush = [&] {
    u16 t = Trim(current);
    // Blank lines are dropped, so line indices in the result count only lines with text.
    if (!t.empty()) lines.push_back(std::move(t));
    current.clear();
  };
  for (char16_t c : text) {
    if (c == u'(') ++depth;
    // The depth stops at zero, so a stray closing bracket does not keep a later ";" from ending
    // its line.
    if (c == u')') depth = std::max(0, depth - 1);
    // log(a;b) keeps its ";"; a line end always ends the line
    if ((c == u';' && depth == 0) || c == u'\n' || c == u'\u2028') {
      flush();
      // An unclosed bracket must not reach into the next line and swallow its ";".
      if (c != u';') depth = 0;
      continue;
    }
    current += c;
  }
  flush();
  return lines;
}

// Builds a new checker for each call, because Run can be used only once per object. If the check
// is cancelled part way, Cancelled is set and the lines not reached keep their initial verdict.
TChainCheck CheckSolution(u16v text, TSolvingMode mode, TAngleUnit angle, TCheckCancel* cancel) {
  TChainChecker checker(mode, angle, cancel);
  return checker.Run(text);
}

std::string_view NameOf(TCheckVerdict v) {
  static constexpr std::array<std::string_view, 3> names{"right", "wrong", "unfinished"};
  // The names stand in the order of the enum values, so a new verdict needs its name at the same
  // place. A value outside the table, including a negative one after the cast, gives an empty
  // view.
  return std::size_t(v) < names.size() ? names[std::size_t(v)] : std::string_view{};
}

std::string_view NameOf(TCheckReason v) {
  // Sixteen names matched to TCheckReason by position alone; inserting a reason in the middle of
  // the enum without doing the same here would shift all later names.
  static constexpr std::array<std::string_view, 16> names{"none",
                                                          "orderOfActions",
                                                          "arithmeticSlip",
                                                          "valueChanged",
                                                          "signLost",
                                                          "rootsChanged",
                                                          "notARoot",
                                                          "wrongDiscriminant",
                                                          "missedRoot",
                                                          "fractionNotReduced",
                                                          "wholePartNotExtracted",
                                                          "operationLeft",
                                                          "rootsNotGiven",
                                                          "notUnderstood",
                                                          "followsMistake",
                                                          "fractionsAddedApart"};
  return std::size_t(v) < names.size() ? names[std::size_t(v)] : std::string_view{};
}

std::string_view NameOf(TCheckMethod v) {
  // The order from exact to undecided is also the one that std::max uses in the expression walk.
  static constexpr std::array<std::string_view, 4> names{"exact", "randomPoints", "approximate",
                                                         "undecided"};
  return std::size_t(v) < names.size() ? names[std::size_t(v)] : std::string_view{};
}

std::string_view NameOf(TCheckLineKind v) {
  static constexpr std::array<std::string_view, 5> names{"expression", "equation", "discriminant",
                                                         "root", "noRoots"};
  return std::size_t(v) < names.size() ? names[std::size_t(v)] : std::string_view{};
}

std::string_view NameOf(TCheckAction v) {
  static constexpr std::array<std::string_view, 9> names{
      "none", "sum", "difference", "product", "quotient", "power", "root", "function", "other"};
  return std::size_t(v) < names.size() ? names[std::size_t(v)] : std::string_view{};
}

}  // namespace tavrimesh
