#include "engine/math_engine.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <unordered_set>

#include "engine/equation.h"
#include "engine/equation_answer.h"
#include "engine/expression.h"
#include "engine/input_prepare.h"
#include "engine/names.h"
#include "engine/periodic.h"

namespace tavrimesh {

bool TSolvingProcess::StopSimplify() const {
  return FStopSimplify || (Owner && Owner->Root()->LockStopSimplifyOnTrue.load());
}

// ---------------------------------------------------------------------------------------
// Construction

TMathEngine::TMathEngine(u16v s, TMathEngine* ancestor, bool MaxAccuracy,
                         bool DelMlessPartsDuringAssembling, int MaxFracLen, int MaxIntLen,
                         int MaxPolynomPowerValue, TAngleUnit AngleUnit, TSetOfsdOptions sdOptions,
                         TSetOfSolvingTasks SolvingTasks, TSetOfevOptions evOptions,
                         TLongDivisionKind LongDivisionKind)
    : OperationWith1Argument(DefaultOperation1), OperationWith2Arguments(DefaultOperation2) {
  Init(s, ancestor,
       TSolvingConstants{MaxAccuracy,
                         DelMlessPartsDuringAssembling,
                         {MaxFracLen, MaxIntLen, MaxPolynomPowerValue},
                         AngleUnit,
                         sdOptions,
                         SolvingTasks,
                         evOptions,
                         LongDivisionKind});
}

TMathEngine::TMathEngine(u16v s, TMathEngine* ancestor, const TSolvingConstants& SC)
    : OperationWith1Argument(DefaultOperation1), OperationWith2Arguments(DefaultOperation2) {
  Init(s, ancestor, SC);
}

TMathEngine::TMathEngine(u16v s, TMathEngine* ancestor, TOperationWith1Argument Oper1,
                         TOperationWith2Arguments Oper2)
    : TMathEngine(s, ancestor, DefaultSolvingConstants) {
  OperationWith1Argument = Oper1;
  OperationWith2Arguments = Oper2;
}

TMathEngine::TMathEngine(u16v s, TMathEngine* ancestor, TSolvingMode mode)
    : TMathEngine(s, ancestor, SolvingConstantsForMode(mode)) {
  FSolvingMode = mode;
}

TMathEngine::~TMathEngine() = default;

void TMathEngine::Init(u16v s, TMathEngine* ancestor, const TSolvingConstants& sc) {
  Ancestor = ancestor;
  if (!ancestor) FChildMemo = std::make_unique<TChildMemo>();
  FStopSimplify = ancestor ? ancestor->LockStopSimplifyOnTrue.load() : false;
  SolvingConstants = sc;
  Prepare(s);
  if (FError == meNoError) BuildReversePolishNotation();
}

TSolvingMode TMathEngine::SolvingMode() const { return Root()->FSolvingMode; }

void TMathEngine::SetError(TMathEngineError e) {
  FError = e;
  if (e != meNoError) SetStopSimplify(true);
}

TSolvingProcess TMathEngine::SolvingProcess() const {
  return {FOnlyOneStep, FStopSimplify.load(), this, ActionsUnread};
}
void TMathEngine::SetStopSimplify(bool value) { FStopSimplify = value; }

void TMathEngine::Abort() {
  if (Ancestor) return;
  ++FAbortCount;
  FAborted = true;
  FStopSimplify = true;
  LockStopSimplifyOnTrue = true;
}
void TMathEngine::SetAborted(bool value) {
  if (!Ancestor) FAborted = value;
}

void TMathEngine::IncSimpCount(int b) {
  if (__builtin_add_overflow(SimpCount, b, &SimpCount))
    throw std::overflow_error("Integer overflow");
}

void TMathEngine::AddAction(std::uint8_t t, u16v s, u16v d, const TActionsArray& arr) {
  TAction a;
  a.ActionType = t;
  a.ActionString = u16(s);
  a.Description = u16(d);
  a.NestedActions = arr;
  FActions.push_back(std::move(a));
}
void TMathEngine::AddAction(const TAction& a) { FActions.push_back(a); }

TAction MakeColumnAction(TSolvingTask t, u16v s,
                         std::shared_ptr<const TArithmeticsInColumn> column) {
  TAction a;
  a.ActionType = static_cast<std::uint8_t>(t);
  a.ActionString = u16(s);
  a.AdditionalDataType = adtArithmeticInColumn;
  a.ArithmeticInColumn = std::move(column);
  return a;
}

// ---------------------------------------------------------------------------------------
// Reverse Polish conversion and evaluation

namespace {

bool IsOneOperandOperator(char16_t c) { return IsPrefixFunction(c); }
bool IsTwoOperandOperator(char16_t c) {
  switch (c) {
    case ch::Div:
    case ch::Mod:
    case ch::Root:
    case u'%':
    case u'*':
    case u'+':
    case u'-':
    case u'/':
    case u':':
    case u'^':
    case ch::Log:
    case ch::FractionBar:
    case ch::MixedSeparator:
      return true;
    default:
      return false;
  }
}
bool IsEvaluationOperator(char16_t c) { return IsOneOperandOperator(c) || IsTwoOperandOperator(c); }
bool IsRightAssociative(char16_t c) { return c == u'^' || c == ch::FractionBar; }
bool IsDivisionOperator(char16_t c) { return c == u'/' || c == u':' || c == ch::FractionBar; }

}  // namespace

void TMathEngine::BuildReversePolishNotation() {
  NoVariables = true;
  u16 out;
  out.reserve(FReversePolishNotation.size() * 2 + 1);
  // The operators waiting for their operands; a short text keeps them in place.
  u16 stack;
  bool lastWasOperator = false;
  auto pop = [&] {
    out += u' ';
    out += stack.back();
    stack.pop_back();
  };
  for (char16_t c : FReversePolishNotation) {
    if (c == u'(') {
      stack.push_back(c);
      lastWasOperator = true;
    } else if (c == u')') {
      while (!stack.empty() && stack.back() != u'(') pop();
      if (!stack.empty()) stack.pop_back();
      lastWasOperator = true;
    } else if (IsOperatorChar(c)) {
      // A prefix function has no left operand, so it takes nothing off the stack:
      // 2^sin(30) keeps the power for after the sine.
      if (!(IsPrefixFunction(c) && !IsPostfixFunction(c))) {
        const int p = OperatorPriority(c);
        if (IsRightAssociative(c)) {
          while (!stack.empty() && OperatorPriority(stack.back()) > p) pop();
        } else {
          while (!stack.empty() && OperatorPriority(stack.back()) >= p) pop();
        }
      }
      stack.push_back(c);
      lastWasOperator = true;
    } else {
      if (lastWasOperator) out += u' ';
      out += c;
      lastWasOperator = false;
      if (!(c >= u'0' && c <= u'9') && c != ch::Pi && c != u'.') NoVariables = false;
    }
  }
  while (!stack.empty()) pop();
  if (!out.empty() && out[0] == u' ') out.erase(0, 1);
  out += u' ';
  FReversePolishNotation = std::move(out);
}

namespace {

// The bracket decisions of a two-operand operation, for the markup's replay.
void NoteBrackets(TMathEngine* engine, bool left, bool right) {
  if (!engine || !engine->PBracketsHistory) return;
  *engine->PBracketsHistory += left ? u'1' : u'0';
  *engine->PBracketsHistory += right ? u'1' : u'0';
}

// Left op Right as the default operation writes them: each operand bracketed where the
// operator would otherwise change its meaning, and the decisions noted. Left becomes the
// whole, growing in place.
void JoinOperands(u16& Left, u16v Right, char16_t Op, TMathEngine* Engine) {
  const bool bl = HasTopLevelOperator(Left, u16(1, Op), 1);
  const bool br = HasTopLevelOperator(Right, u16(1, Op), 2);
  if (bl) Left = WrapInBrackets(Left);
  NoteBrackets(Engine, bl, br);
  Left += Op;
  if (br) Left += u'(';
  Left += Right;
  if (br) Left += u')';
}

// An integer as FloatToStr writes it (at most 15 digits, no leading zero, no "-0"): reading
// and writing it again gives the same text.
bool IsPrintedInteger(u16v t) {
  const bool negative = !t.empty() && t[0] == u'-';
  if (negative) t.remove_prefix(1);
  if (t.empty() || t.size() > 15 || (t[0] == u'0' && (t.size() > 1 || negative))) return false;
  for (char16_t c : t)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// A decimal as FloatToStr writes it: at most 15 significant digits, no leading zero before
// the point and none at the end after it, at most three zeros after "0." (smaller numbers
// are written with an exponent). Read and written again, such a decimal gives the same
// text: its nearest long double lies far closer to it than half a unit of its 15th digit.
bool IsPrintedDecimal(u16v t) {
  if (!t.empty() && t[0] == u'-') t.remove_prefix(1);
  // The point after the leading digits; a long text (a whole product) ends the search at
  // its first operator.
  std::size_t point = 0;
  while (point < t.size() && t[point] >= u'0' && t[point] <= u'9') ++point;
  if (point == 0 || point + 1 >= t.size() || t[point] != u'.' || t.back() == u'0') return false;
  const u16v whole = t.substr(0, point), fraction = t.substr(point + 1);
  const bool digits = std::all_of(fraction.begin(), fraction.end(),
                                  [](char16_t c) { return c >= u'0' && c <= u'9'; });
  if (!digits || (whole[0] == u'0' && whole.size() > 1)) return false;
  if (whole != u"0") return whole.size() + fraction.size() <= 15;
  const std::size_t zeros = fraction.find_first_not_of(u'0');
  return zeros <= 3 && fraction.size() - zeros <= 15;
}

}  // namespace

void TMathEngine::PushOperand(u16 text, bool stable, bool product, bool joined, bool settled) {
  // A stable assembled text holds no exponent marks: its summands were checked. Nor does a
  // join of operands, which were pushed before.
  static_assert(ch::ExponentMinusMark < ch::ExponentMark &&
                ch::ExponentMark < ch::ExponentPlusMark);
  if (!stable && !joined) {
    for (char16_t& c : text) {
      if (c < ch::ExponentMinusMark || c > ch::ExponentPlusMark) continue;
      if (c == ch::ExponentMark)
        c = u'E';
      else if (c == ch::ExponentMinusMark)
        c = u'-';
      else if (c == ch::ExponentPlusMark)
        c = u'+';
    }
  }
  long double v;
  // A periodic number keeps its period: 0.(3) is no 15-digit decimal.
  if (IsPeriodicText(text)) {
    // The typesetter reads numbers as values, which have no period: it gets the text.
    if (OperationWith2Arguments == &RenderOperation2) text = PeriodicMarkup(text), stable = false;
  } else if (IsPrintedDecimal(text)) {
    stable = false;  // as if it had been written again
  } else if (!IsPrintedInteger(text) && TryStrToFloat(text, v)) {
    text = FloatToStr(v);
    stable = false;
  }
  if (!SolvingConstants.MaxAccuracy) {
    if (text == u"\u00A4")
      text = FloatToStr(3.1415926535897932385L), stable = false;
    else if (text == u"\u00AC")
      text = FloatToStr(2.7182818284590452354L), stable = false;
  }
  RPNStack.push_back({std::move(text), stable, stable && product});
  if (settled) FSettledAt = RPNStack.size();
}

u16 TMathEngine::PopOperand(bool* stable, bool* product, bool* settled) {
  if (RPNStack.empty()) throw std::runtime_error("Stack is empty");
  TOperand& top = RPNStack.back();
  u16 t = std::move(top.Text);
  if (stable) *stable = top.Stable;
  if (product) *product = top.Product;
  RPNStack.pop_back();
  const bool described = FSettledAt == RPNStack.size() + 1;
  if (described) FSettledAt = 0;
  if (settled) *settled = described;
  return t;
}

// After the change of a step the default operation only assembles: a sum of stable
// summands followed by + or - and a right operand gives the same text as assembling the
// whole, since the summands already there come out as they stand. Only the new ones are
// looked at, and the sum grows in place. False (nothing done) in every other case.
bool TMathEngine::AppendToAssembled(u16& left, const u16& right, char16_t op, bool& stable) {
  if (OperationWith2Arguments != DefaultOperation2 || (op != u'+' && op != u'-') || left.empty() ||
      left == u"0" || FError != meNoError || Aborted() || !StopSimplify() ||
      !SolvingConstants.DeleteMeaninglessParts)
    return false;
  TChildMemo* memo = ChildMemo();
  if (!memo) return false;
  // The left operand of + and - is never bracketed.
  const bool br = HasTopLevelOperator(right, u16(1, op), 2);
  u16 tail(1, op);
  tail += br ? WrapInBrackets(right) : right;
  if (op == u'-' && (left.back() == u'e' || left.back() == u'E')) return false;
  int total = 0;
  for (char16_t c : tail) total += (c == u'(') - (c == u')');
  if (total != 0) return false;
  std::vector<TChildMemo::TAssembled*> parts;
  std::size_t start = 0;
  int balance = 0;
  auto add = [&](std::size_t end) {
    TChildMemo::TAssembled& a = AssembledSummand(*memo, u16v(tail).substr(start, end - start));
    if (!a.Zero) parts.push_back(&a);
  };
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const char16_t c = tail[i];
    if (i >= 1 && balance == 0 && (c == u'+' || c == u'-') &&
        !(c == u'-' && (tail[i - 1] == u'e' || tail[i - 1] == u'E'))) {
      add(i);
      start = i;
    }
    balance += (c == u'(') - (c == u')');
  }
  add(tail.size());
  // Only zeros added: the zeros' removal and the outer brackets need the whole text.
  if (parts.empty()) return false;
  LockFractions = false;
  NoteBrackets(this, false, br);
  stable = true;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const u16& t = parts[i]->Text;
    stable = stable && IsStableSummand(*memo, *parts[i]) &&
             SplitsBetween(i ? u16v(parts[i - 1]->Text) : u16v(left), t);
    left += t;
  }
  return true;
}

// The same for * and / after a stable plain product: its factors come out as they stand,
// so only the appended ones are looked at, put behind a stand-in first factor.
bool TMathEngine::AppendToProduct(u16& left, const u16& right, char16_t op, bool& stable,
                                  bool& product) {
  if (OperationWith2Arguments != DefaultOperation2 || (op != u'*' && op != u'/') || left.empty() ||
      FError != meNoError || Aborted() || !StopSimplify() ||
      !SolvingConstants.DeleteMeaninglessParts)
    return false;
  TChildMemo* memo = ChildMemo();
  if (!memo) return false;
  // A plain product has nothing at top level that brackets the left operand of * or /.
  const bool br = HasTopLevelOperator(right, u16(1, op), 2);
  u16 key = u"+z";
  key += op;
  key += br ? WrapInBrackets(right) : right;
  TChildMemo::TAssembled& tail = AssembledSummand(*memo, key);
  const u16& t = tail.Text;
  if (tail.Zero || t.size() < 3 || t[0] != u'+' || t[1] != u'z' || (t[2] != u'*' && t[2] != u'/'))
    return false;
  LockFractions = false;
  NoteBrackets(this, false, br);
  stable = IsStableSummand(*memo, tail);
  product = stable && tail.Product;
  left.append(t, 2);
  return true;
}

// The default operation once simplification has stopped, when meaningless parts stay too:
// the operands are only joined (with brackets where needed), so the left one grows in place.
bool TMathEngine::AssembleInPlace(u16& left, const u16& right, char16_t op) {
  if (OperationWith2Arguments != DefaultOperation2 || FError != meNoError || Aborted() ||
      !StopSimplify() || SolvingConstants.DeleteMeaninglessParts)
    return false;
  // The 0 inserted before a unary minus is dropped again.
  if (left == u"0" && op == u'-') left.clear();
  LockFractions = false;
  JoinOperands(left, right, op, this);
  return true;
}

// While simplifying, + and - after a sum that stays as it is: when the appended summands stay
// too and are no like terms of those before, simplifying the whole changes nothing and it
// prints as the sum followed by their printed forms (KnownToStayAsItIs), so only they are
// looked at and the sum grows in place. `settled`: the left operand is the sum FSettled
// describes. False (nothing done) in every other case.
bool TMathEngine::AppendToSettled(u16& left, const u16& right, char16_t op, bool settled) {
  if (OperationWith2Arguments != DefaultOperation2 || (op != u'+' && op != u'-') || left.empty() ||
      left == u"0" || FError != meNoError || Aborted() || StopSimplify())
    return false;
  // Summand facts are kept for long texts only (KeepsSummandFacts); a sum found unknown is
  // looked at again once it has grown to twice its length.
  if (!settled && (!KeepsSummandFacts(left) || left.size() < FSettledRetry)) return false;
  TChildMemo* memo = ChildMemo();
  if (!memo) return false;
  // As the default operation sets it before simplifying: for + and - only a mixed number
  // next locks the fractions.
  LockFractions = GetNextOperator(true) == ch::MixedSeparator;
  if (!settled) {
    if (!FSettled) FSettled = std::make_unique<TSettledSum>();
    // FSettled describes one operand only.
    FSettledAt = 0;
    if (!SettlesAsItStands(left, *this, *memo, *FSettled)) {
      FSettledRetry = 2 * left.size();
      return false;
    }
  }
  // The left operand of + and - is never bracketed.
  const bool br = HasTopLevelOperator(right, u16(1, op), 2);
  u16 appended(1, op);
  appended += br ? WrapInBrackets(right) : right;
  if (!AppendSettled(left, appended, *this, *memo, *FSettled)) return false;
  NoteBrackets(this, false, br);
  return true;
}

namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Whether an e or E at text[i] may mark a decimal exponent: it follows a digit or a point.
bool MayMarkExponent(u16v text, std::size_t i) {
  return (text[i] == u'e' || text[i] == u'E') && i > 0 &&
         (IsAsciiDigit(text[i - 1]) || text[i - 1] == u'.');
}

// The letter e of a text whose e can only be the constant, in the constant's own character,
// as the operands hold it.
void MarkConstantE(u16& text) { std::replace(text.begin(), text.end(), u'e', ch::E); }

}  // namespace

void TMathEngine::StartHead(u16v prefix) {
  FHead = true;
  FHeadChanged = true;
  FHeadPrefix = prefix;
  MarkConstantE(FHeadPrefix);
  u16 t;
  if (!prefix.empty()) {
    if (StartExpression.empty() || StartExpression[0] != kSettledPrefixMark) return;
    t = prefix;
    t.append(StartExpression, 1);
  } else {
    t = StartExpression;
  }
  // The top-level + and - of the text are the joins of its evaluation, in order, when no
  // other operator is as low as they are (%), no minus at the start is unary, no e or E
  // makes a sign part of a number, and each sign follows an operand.
  if (t.empty() || t[0] == u'-' || t[0] == u'+') return;
  int depth = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char16_t c = t[i];
    if (c == u'%' || c == u'E' || c == u' ' || c == u'=' || c == kSettledPrefixMark ||
        MayMarkExponent(t, i))
      return;
    depth += (c == u'(') - (c == u')');
    if (depth != 0 || i == 0 || (c != u'+' && c != u'-')) continue;
    const char16_t b = t[i - 1];
    if (!(IsAsciiLetter(b) || IsAsciiDigit(b) || b == u')' || b == u'!')) return;
    FHeadSplits.push_back(i);
  }
  if (!prefix.empty()) {
    // The prefix ends before a summand: its joins were made before.
    const auto at = std::lower_bound(FHeadSplits.begin(), FHeadSplits.end(), prefix.size());
    if (at == FHeadSplits.end() || *at != prefix.size()) return;
    FHeadJoins = static_cast<std::size_t>(at - FHeadSplits.begin());
    FCleanBoundaries.push_back(prefix.size());
  }
  MarkConstantE(t);
  FHeadText = std::move(t);
  FHeadChanged = false;
}

// After a top-level join of a head: whether the evaluation has still changed nothing and its
// one operand is the text of the summands so far. `grownFrom`: the operand grew in place
// from that length (npos: it is a new text).
void TMathEngine::NoteCleanJoin(const u16& operand, std::size_t grownFrom) {
  ++FHeadJoins;
  if (FHeadChanged) return;
  if (SimpCount != 0 || !FActions.empty() || FError != meNoError || StopSimplify()) {
    FHeadChanged = true;
    return;
  }
  const std::size_t end =
      FHeadJoins < FHeadSplits.size() ? FHeadSplits[FHeadJoins] : FHeadText.size();
  const std::size_t from =
      !FCleanBoundaries.empty() && FCleanBoundaries.back() == grownFrom ? grownFrom : 0;
  if (operand.size() != end || operand.compare(from, u16::npos, FHeadText, from, end - from) != 0) {
    FHeadChanged = true;
    return;
  }
  FCleanBoundaries.push_back(end);
}

void TMathEngine::EvaluateReversePolishNotation() {
  PolishRecordCarriage = 0;
  RPNStack.reserve(8);
  const u16& rpn = FReversePolishNotation;
  while (PolishRecordCarriage < rpn.size() && FError == meNoError) {
    const std::size_t a = PolishRecordCarriage;
    std::size_t space = rpn.find(u' ', a);
    if (space == u16::npos) space = rpn.size();
    PolishRecordCarriage = space + 1;
    const u16 token = rpn.substr(a, space - a);
    const char16_t first = token.empty() ? u'\0' : token[0];
    u16 result;
    if (token.size() == 1 && IsOneOperandOperator(first)) {
      const u16 operand = PopOperand();
      OperationWith1Argument(operand, first, this, result);
      PushOperand(std::move(result));
    } else if (token.size() == 1 && IsTwoOperandOperator(first)) {
      const u16 right = PopOperand();
      bool stable = false, product = false, settled = false;
      u16 left = PopOperand(&stable, &product, &settled);
      const bool topJoin = FHead && RPNStack.empty() && (first == u'+' || first == u'-');
      const std::size_t leftSize = left.size();
      if (AppendToSettled(left, right, first, settled)) {
        if (topJoin) NoteCleanJoin(left, leftSize);
        PushOperand(std::move(left), false, false, true, true);
        continue;
      }
      if (stable && AppendToAssembled(left, right, first, stable)) {
        PushOperand(std::move(left), stable);
        continue;
      }
      if (product && AppendToProduct(left, right, first, stable, product)) {
        PushOperand(std::move(left), stable, product);
        continue;
      }
      if (AssembleInPlace(left, right, first)) {
        PushOperand(std::move(left), false, false, true);
        continue;
      }
      if (OperationWith2Arguments == RenderOperation2) {
        RenderOperation2Into(std::move(left), right, first, this, result);
        PushOperand(std::move(result));
        continue;
      }
      LastAssemblyStable = false;
      LastAssemblyProduct = false;
      OperationWith2Arguments(left, right, first, this, result);
      if (topJoin) NoteCleanJoin(result, u16::npos);
      PushOperand(std::move(result), LastAssemblyStable, LastAssemblyProduct);
    } else if (!token.empty()) {
      if (FHead && !FHeadPrefix.empty() && token.size() == 1 && token[0] == kSettledPrefixMark)
        PushOperand(FHeadPrefix);
      else
        PushOperand(token);
    }
  }
  if (FError != meNoError) {
    FAnswer = u"\u00AE";
    return;
  }
  FAnswer = TranslateToText(PopOperand(&FAnswerStable));
  if (IsEquation) FAnswer += u"=0";
}

namespace {

// Calculations nested in calculations (a pass solving a part in a child, whose passes solve
// parts in children...) on this thread. School work nests a few levels; an input that sends
// the passes down without end would otherwise overflow the stack and take the program with
// it, so past the limit the calculation ends with an exception, reported like any other.
thread_local int SolvingDepth = 0;

class TSolvingDepthGuard {
 public:
  TSolvingDepthGuard() {
    if (SolvingDepth >= MaxSolvingDepth) throw std::runtime_error("Calculations nested too deeply");
    ++SolvingDepth;
  }
  ~TSolvingDepthGuard() { --SolvingDepth; }
  TSolvingDepthGuard(const TSolvingDepthGuard&) = delete;
  TSolvingDepthGuard& operator=(const TSolvingDepthGuard&) = delete;
};

}  // namespace

bool AnswersItself(u16v t) {
  return SolvingDepth < MaxSolvingDepth && !t.empty() && t[0] != u'-' &&
         (IsPrintedInteger(t) || IsPrintedDecimal(t));
}

const u16& TMathEngine::Answer() {
  if (!FAnswerDone) {
    FAnswerDone = true;
    if (FError != meNoError) {
      FAnswer = u"\u00AE";
    } else {
      const TSolvingDepthGuard depth;
      EvaluateReversePolishNotation();
    }
  }
  return FAnswer;
}

namespace {

// The token starting at `from` and the position after its space.
bool TokenAt(const u16& rpn, std::size_t from, u16v& token, std::size_t& next) {
  if (from >= rpn.size()) return false;
  std::size_t space = rpn.find(u' ', from);
  if (space == u16::npos) space = rpn.size();
  token = u16v(rpn).substr(from, space - from);
  next = space + 1;
  return true;
}

}  // namespace

char16_t TMathEngine::GetNextOperator(bool ExceptFractionBarChar) const {
  u16v token;
  std::size_t pos = PolishRecordCarriage, next = 0;
  while (TokenAt(FReversePolishNotation, pos, token, next)) {
    if (token.size() == 1 && IsEvaluationOperator(token[0]) &&
        !(ExceptFractionBarChar && token[0] == ch::FractionBar))
      return token[0];
    pos = next;
  }
  return ch::None;
}

char16_t TMathEngine::GetPreviousOperator() const {
  if (PolishRecordCarriage == 0) return ch::None;
  // The current token ends at the space before the carriage; walk back from its start.
  const u16& rpn = FReversePolishNotation;
  std::size_t end = PolishRecordCarriage - 1;  // the current token's space
  std::size_t start = rpn.rfind(u' ', end == 0 ? 0 : end - 1);
  start = (start == u16::npos || start >= end) ? 0 : start + 1;
  while (start > 0) {
    const std::size_t tokenEnd = start - 1;  // a space
    std::size_t tokenStart = tokenEnd == 0 ? u16::npos : rpn.rfind(u' ', tokenEnd - 1);
    tokenStart = tokenStart == u16::npos ? 0 : tokenStart + 1;
    u16v token = u16v(rpn).substr(tokenStart, tokenEnd - tokenStart);
    if (token.size() == 1 && IsEvaluationOperator(token[0])) return token[0];
    start = tokenStart;
  }
  return ch::None;
}

// ---------------------------------------------------------------------------------------
// The default operations

namespace {

// The memo key of a child solver; `prefix`, when not 0, goes first.
u16 ChildKey(u16v text, const TSolvingConstants& sc, TChildProcess process, char16_t prefix = 0);

// A positive exponent that is no whole number, as p/q in lowest terms: a decimal (0.5) or a
// fraction (1¥3), maybe bracketed, of at most `limit` digits in each part.
bool ExponentFraction(u16v t, int limit, std::int64_t& p, std::int64_t& q) {
  if (t.size() >= 2 && t.front() == u'(' && t.back() == u')') t = t.substr(1, t.size() - 2);
  const std::size_t mark = t.find_first_of(u".\u00A5");
  if (mark == u16v::npos || mark == 0 || mark + 1 >= t.size()) return false;
  const u16v top = t.substr(0, mark), bottom = t.substr(mark + 1);
  auto digits = [limit](u16v d, std::int64_t& v) {
    if (d.empty() || static_cast<int>(d.size()) > limit) return false;
    v = 0;
    for (char16_t c : d) {
      if (c < u'0' || c > u'9') return false;
      v = v * 10 + (c - u'0');
    }
    return true;
  };
  std::int64_t u, w;
  if (!digits(top, u) || !digits(bottom, w)) return false;
  if (t[mark] == u'.') {
    // 0.5 and 1.25 as FloatToStr writes them: no leading zero but one before the point, no
    // zero at the end.
    if ((top.size() > 1 && top[0] == u'0') || bottom.back() == u'0' ||
        static_cast<int>(top.size() + bottom.size()) > limit)
      return false;
    std::int64_t scale = 1;
    for (std::size_t k = 0; k < bottom.size(); ++k) scale *= 10;
    p = u * scale + w;
    q = scale;
  } else {
    if (top[0] == u'0' || bottom[0] == u'0') return false;
    p = u;
    q = w;
  }
  const std::int64_t g = std::gcd(p, q);
  p /= g;
  q /= g;
  return p > 0 && q > 1;
}

// x o y on exact values, o one of + - * /; the numbers are small enough for no overflow.
TNumFraction Combine(const TNumFraction& x, const TNumFraction& y, char16_t o) {
  switch (o) {
    case u'+':
      return {x.Numerator * y.Denomenator + y.Numerator * x.Denomenator,
              x.Denomenator * y.Denomenator};
    case u'-':
      return {x.Numerator * y.Denomenator - y.Numerator * x.Denomenator,
              x.Denomenator * y.Denomenator};
    case u'*':
      return {x.Numerator * y.Numerator, x.Denomenator * y.Denomenator};
    default:
      return {x.Numerator * y.Denomenator, x.Denomenator * y.Numerator};
  }
}

// An exact result written as the number limits write it, in one counted change. Nothing is
// written for 0 or for a negative fraction: the passes take the first away and bracket the
// second.
bool WriteExact(TNumFraction r, u16& Result, TMathEngine& engine) {
  if (r.Numerator == 0) return false;
  const bool negative = r.Numerator < 0;
  if (negative) r.Numerator = -r.Numerator;
  ReduceNumFraction(r);
  const TFraction written = NumFractionToFraction(r, engine.SolvingConstants.NumberConstants);
  if (negative && !written.Simple) return false;
  Result = (negative ? u"-" : u"") + written.ToString();
  engine.IncSimpCount(1);
  return true;
}

// A number of at most four digits as FloatToStr writes it (digits, maybe a point and digits
// without a zero at the end; no leading zero but the one before the point), not 0, and as the
// number limits keep it: a decimal they write as a fraction is first turned into one.
bool ShortNumber(u16v t, const TNumberConstants& nc, TNumFraction& v) {
  const std::size_t point = t.find(u'.');
  const u16v whole = t.substr(0, point);
  const u16v part = point == u16v::npos ? u16v() : t.substr(point + 1);
  if (whole.empty() || (whole[0] == u'0' && whole.size() > 1) ||
      (point != u16v::npos && (part.empty() || part.back() == u'0')) ||
      whole.size() + part.size() > 4 || static_cast<int>(part.size()) > nc.MaxFracLen)
    return false;
  std::int64_t n = 0, scale = 1;
  for (char16_t c : whole) {
    if (c < u'0' || c > u'9') return false;
    n = n * 10 + (c - u'0');
  }
  for (char16_t c : part) {
    if (c < u'0' || c > u'9') return false;
    n = n * 10 + (c - u'0');
    scale *= 10;
  }
  v = {n, scale};
  ReduceNumFraction(v);
  return n != 0;
}

// The same for two numbers, at least one of them a decimal, in exact arithmetic: +, -, * and
// / on their exact values, written as the number limits write a fraction. Each number has at
// most four digits, so that no value on the way comes near the digit limit. `op`: where the
// operator stands.
bool DecimalOperation(u16& Result, TMathEngine& engine, std::size_t op) {
  const TSolvingConstants& sc = engine.SolvingConstants;
  const char16_t o = Result[op];
  if (!sc.MaxAccuracy || o == u'^' || sc.NumberConstants.MaxIntLen < 9) return false;
  TNumFraction x, y;
  if (!ShortNumber(u16v(Result).substr(0, op), sc.NumberConstants, x) ||
      !ShortNumber(u16v(Result).substr(op + 1), sc.NumberConstants, y))
    return false;
  // A factor 1 is taken away uncounted; a summand 1 is added as any other.
  if ((o == u'*' || o == u'/') && (x == TNumFraction{1, 1} || y == TNumFraction{1, 1}))
    return false;
  return WriteExact(Combine(x, y, o), Result, engine);
}

// A common fraction joined by + or - to a number or another fraction, each as the number
// limits write it (0.5+1¥3, 1¥3-1¥6, 2+1¥3), in exact arithmetic while no step is recorded:
// the collection of like terms adds their exact values in its one counted change (5¥6, 1¥6,
// 7¥3; 1¥6-1¥6 gives 0). Nothing else changes these numbers.
bool SumWithFraction(u16& Result, TMathEngine& engine) {
  const TSolvingConstants& sc = engine.SolvingConstants;
  if (!sc.SolvingTasks.contains(stCollectingTerms)) return false;
  const std::size_t op = Result.find_first_of(u"+-", 1);
  if (op == u16::npos) return false;
  // A number or a fraction in its written form; `fraction` tells which.
  auto operand = [&](u16v t, TNumFraction& v, bool& fraction) {
    const std::size_t bar = t.find(ch::FractionBar);
    fraction = bar != u16v::npos;
    if (!fraction) return ShortNumber(t, sc.NumberConstants, v);
    const auto a = ShortNatural(t.substr(0, bar), 4), b = ShortNatural(t.substr(bar + 1), 4);
    if (!a || !b || *b < 2) return false;
    v = {*a, *b};
    ReduceNumFraction(v);
    return NumFractionToFraction(v, sc.NumberConstants).ToString() == t;
  };
  TNumFraction x, y;
  bool fx, fy;
  if (!operand(u16v(Result).substr(0, op), x, fx) || !operand(u16v(Result).substr(op + 1), y, fy) ||
      !(fx || fy))
    return false;
  const TNumFraction r = Combine(x, y, Result[op]);
  if (r.Numerator == 0 && fx && fy) {
    Result = u"0";
    engine.IncSimpCount(1);
    return true;
  }
  return WriteExact(r, Result, engine);
}

// A fraction of two whole numbers in approximate arithmetic, while no step is recorded: the
// one counted change of the passes writes its quotient as a decimal (5¥6 -> 0.833333333333333),
// which nothing changes further.
bool ApproximateFraction(u16& Result, TMathEngine& engine, std::size_t bar) {
  const TSolvingConstants& sc = engine.SolvingConstants;
  if (engine.OnlyOneStep() || !sc.SolvingTasks.contains(stNumFractionsReduction)) return false;
  const auto a = ShortNatural(u16v(Result).substr(0, bar), 4);
  const auto b = ShortNatural(u16v(Result).substr(bar + 1), 4);
  if (!a || !b || *a == 0 || *b < 2) return false;
  long double num = 0, den = 0;
  if (!TryStrToFloat(u16v(Result).substr(0, bar), num) ||
      !TryStrToFloat(u16v(Result).substr(bar + 1), den))
    return false;
  // A quotient written with an exponent is left to the passes.
  u16 quotient = FloatToStr(num / den);
  if (!std::all_of(quotient.begin(), quotient.end(),
                   [](char16_t c) { return c == u'.' || (c >= u'0' && c <= u'9'); }))
    return false;
  Result = std::move(quotient);
  engine.IncSimpCount(1);
  return true;
}

// The same for common fractions in exact arithmetic, while the fractions are not locked for a
// mixed number: a fraction of two whole numbers that the number limits write as it stands
// (2¥3) is left as it is, uncounted, step by step too (nothing changes there to be recorded);
// one in lowest terms that they write as a decimal or a whole number (1¥2) becomes that in one
// counted change; +, -, * and / on two numbers of which one is a fraction, and a fraction to a
// whole power, are computed on their exact values in one counted change. Each number has at
// most four digits, far from the digit limit. In approximate arithmetic see
// ApproximateFraction.
bool FractionOperation(u16& Result, TMathEngine& engine) {
  const TSolvingConstants& sc = engine.SolvingConstants;
  if (engine.LockFractions || sc.NumberConstants.MaxIntLen < 9 || engine.Error() != meNoError ||
      engine.StopSimplify())
    return false;
  if (sc.MaxAccuracy && !engine.OnlyOneStep() && SumWithFraction(Result, engine)) return true;
  if (Result.find(u'.') != u16::npos) return false;
  // The operator at top level.
  std::size_t op = u16::npos;
  int depth = 0;
  for (std::size_t i = 0; i < Result.size(); ++i) {
    const char16_t c = Result[i];
    if (c >= u'0' && c <= u'9') continue;
    if (c != u'(' && c != u')' && c != u'+' && c != u'-' && c != u'*' && c != u'/' && c != u'^' &&
        c != ch::FractionBar)
      return false;  // a letter, a name, a decimal, another operator
    depth += (c == u'(') - (c == u')');
    if (depth == 0 && i > 0 &&
        (c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'^' || c == ch::FractionBar)) {
      if (op != u16::npos) return false;
      op = i;
    }
  }
  if (op == u16::npos) return false;
  const char16_t o = Result[op];
  if (!sc.MaxAccuracy) return o == ch::FractionBar && ApproximateFraction(Result, engine, op);
  auto whole = [](u16v t, std::int64_t& v) {
    const auto n = ShortNatural(t, 4);
    if (n) v = *n;
    return n.has_value();
  };
  // A whole number or a fraction a¥b, maybe bracketed; `fraction` tells which.
  auto number = [&](u16v t, TNumFraction& v, bool& fraction) {
    if (t.size() >= 2 && t.front() == u'(' && t.back() == u')') t = t.substr(1, t.size() - 2);
    const std::size_t bar = t.find(ch::FractionBar);
    fraction = bar != u16v::npos;
    std::int64_t a, b = 1;
    if (!whole(fraction ? t.substr(0, bar) : t, a) ||
        (fraction && (!whole(t.substr(bar + 1), b) || b == 1)))
      return false;
    v = {a, b};
    ReduceNumFraction(v);
    // A fraction the number limits write otherwise (1¥2 as 0.5, 2¥4 as 1¥2) is first turned
    // into that form, in a change of its own.
    return !fraction || NumFractionToFraction(v, sc.NumberConstants).ToString() == t;
  };
  const u16v left = u16v(Result).substr(0, op), right = u16v(Result).substr(op + 1);
  if (o == ch::FractionBar) {
    std::int64_t a, b;
    if (!whole(left, a) || !whole(right, b) || b == 1) return false;
    TNumFraction q{a, b};
    ReduceNumFraction(q);
    const TFraction written = NumFractionToFraction(q, sc.NumberConstants);
    if (written.ToString() == Result) return true;
    // 1¥2 -> 0.5: the view of the fraction changes, nothing else.
    if (engine.OnlyOneStep() || q.Numerator != a || q.Denomenator != b || a == 0 ||
        !written.Simple || !sc.SolvingTasks.contains(stFractionsViewTransformation))
      return false;
    Result = written.ToString();
    engine.IncSimpCount(1);
    return true;
  }
  if (engine.OnlyOneStep()) return false;
  TNumFraction x, y;
  bool fx, fy;
  if (!number(left, x, fx) || !number(right, y, fy) || !(fx || fy)) return false;
  // A factor 1 is taken away uncounted; two fractions are multiplied and reduced in two
  // changes.
  if ((o == u'*' || o == u'/') &&
      ((fx && fy) || (!fx && x.Numerator == 1) || (!fy && y.Numerator == 1)))
    return false;
  if (o == u'^') {
    if (fy || !fx || y.Numerator < 2 || y.Numerator > 4 ||
        !sc.SolvingTasks.contains(stInvoluteMultipliers))
      return false;
    TNumFraction r{1, 1};
    for (std::int64_t k = 0; k < y.Numerator; ++k)
      r = {r.Numerator * x.Numerator, r.Denomenator * x.Denomenator};
    // A power past the digit limit is left as it stands.
    if (DigitCount(r.Numerator) > sc.NumberConstants.MaxIntLen ||
        DigitCount(r.Denomenator) > sc.NumberConstants.MaxIntLen)
      return false;
    return WriteExact(r, Result, engine);
  }
  if (!sc.SolvingTasks.contains(o == u'+' || o == u'-' ? stCollectingTerms : stNumbersMultDiv))
    return false;
  return WriteExact(Combine(x, y, o), Result, engine);
}

// One counted change of the passes; a step records it as they do, with no text (nobody
// reads it), and stops where its task ends a step.
void CountChange(TMathEngine& engine, TSolvingTask t) {
  engine.IncSimpCount(1);
  if (!engine.OnlyOneStep()) return;
  engine.AddAction(static_cast<std::uint8_t>(t), {}, {}, {});
  if (engine.SolvingConstants.sdOptions.contains(OptionOfTask(t))) engine.SetStopSimplify(true);
}

// Two whole numbers joined by +, -, *, / or ^ while no step is recorded (or, but for ^, in a
// step whose actions nobody reads), as the passes
// leave them: nothing else changes a lone whole number, and one pass makes the one counted
// change (the collection of like terms, the products and quotients of numbers, the raising of
// factors). A whole number to a power that is no whole number is taken so when it has the
// whole root that the power needs. The clean-up takes a summand 0 and a factor 1 away uncounted: no
// operand is 0, and none is 1 where it would be such a factor, nor an exponent 1. The numbers stay
// within the digit limit, where the exact and the approximate results agree; quotients and powers
// are taken so in exact arithmetic only, and no operation while the fractions are locked
// for a mixed number next.
bool WholeNumberOperation(u16& Result, TMathEngine& engine) {
  const TSolvingConstants& sc = engine.SolvingConstants;
  if (engine.Error() != meNoError || engine.StopSimplify()) return false;
  // A step whose actions nobody reads records the change without its text; a power's
  // action carries its column layout, which only the pass builds.
  const bool step = engine.OnlyOneStep();
  if (step && !engine.ActionsUnread) return false;
  const std::size_t op = Result.find_first_of(u"+-^*/");
  if (op == u16::npos || op == 0) return false;
  const char16_t o = Result[op];
  if (step && o == u'^') return false;
  if ((o == u'*' || o == u'/') &&
      (engine.LockFractions || !sc.SolvingTasks.contains(stNumbersMultDiv)))
    return false;
  if (o == u'/' && !sc.MaxAccuracy) return false;
  if (o == u'^' ? !sc.MaxAccuracy || !sc.SolvingTasks.contains(stInvoluteMultipliers)
                : (o == u'+' || o == u'-') && !sc.SolvingTasks.contains(stCollectingTerms))
    return false;
  const u16v a = u16v(Result).substr(0, op), b = u16v(Result).substr(op + 1);
  const int limit = std::min(sc.NumberConstants.MaxIntLen, 9);
  auto whole = [limit](u16v t, std::int64_t& v) {
    const auto n = ShortNatural(t, static_cast<std::size_t>(std::max(limit, 0)));
    if (n) v = *n;
    return n.has_value();
  };
  std::int64_t x, y, r = 1;
  if (!whole(a, x)) return !step && DecimalOperation(Result, engine, op);
  if (o == u'^' && !whole(b, y)) {
    // A root: x^(p/q) with a whole q-th root of x, the exponent a decimal or a fraction.
    std::int64_t p, q;
    if (x == 1 || !ExponentFraction(b, limit, p, q)) return false;
    const auto guess = static_cast<std::int64_t>(
        std::nearbyint(std::pow(static_cast<long double>(x), 1.0L / static_cast<long double>(q))));
    std::int64_t root = 0;
    for (std::int64_t c = std::max<std::int64_t>(2, guess - 1); c <= guess + 1 && !root; ++c) {
      std::int64_t power = 1;
      bool fits = true;
      for (std::int64_t k = 0; k < q && fits; ++k)
        fits = !__builtin_mul_overflow(power, c, &power) && power <= x;
      if (fits && power == x) root = c;
    }
    if (!root) return false;
    for (std::int64_t k = 0; k < p; ++k)
      if (__builtin_mul_overflow(r, root, &r) || r >= 1000000000000000000) return false;
    if (DigitCount(r) > sc.NumberConstants.MaxIntLen) return false;
    Result = IntToStr(r);
    engine.IncSimpCount(1);
    return true;
  }
  if (!whole(b, y)) return !step && DecimalOperation(Result, engine, op);
  if (o == u'^') {
    if (x == 1 || y == 1) return false;
    for (std::int64_t k = 0; k < y; ++k)
      if (__builtin_mul_overflow(r, x, &r) || r >= 1000000000000000000) return false;
  } else if (o == u'*') {
    // A factor 1 is taken away uncounted, where meaningless parts are taken away.
    r = x * y;
    if ((x == 1 || y == 1) && !sc.DeleteMeaninglessParts) return false;
    if (x == 1 || y == 1) {
      Result = IntToStr(r);
      return true;
    }
  } else if (o == u'/') {
    if (y == 1 && !sc.DeleteMeaninglessParts) return false;
    if (y == 1) {
      Result = IntToStr(x);
      return true;
    }
    TNumFraction q{x, y};
    ReduceNumFraction(q);
    Result = NumFractionToFraction(q, sc.NumberConstants).ToString();
    CountChange(engine, stNumbersMultDiv);
    return true;
  } else {
    r = o == u'+' ? x + y : x - y;
  }
  if (DigitCount(r) > sc.NumberConstants.MaxIntLen) return false;
  Result = IntToStr(r);
  CountChange(engine, o == u'*' ? stNumbersMultDiv : stCollectingTerms);
  return true;
}

// Result simplified in place (FullProcess on its terms, printed again). A text whose
// simplification changed nothing, no count, action, error or stop, comes out the same
// under the same constants, so its printed form is kept for the calculation. The one-step
// flag is no part of the key: a pass does something else step by step only once it has
// found a change to record (which counts in either mode), so up to the first change both
// modes run alike. Without the one-step flag nothing is recorded and nothing stops: a text
// changed with a count and no error, stop or change of the fraction lock comes out the same
// again with the same count, which is kept for the evaluations without the flag.
void Simplify(u16& Result, TMathEngine* Engine) {
  if (Engine && (WholeNumberOperation(Result, *Engine) || FractionOperation(Result, *Engine)))
    return;
  if (Engine && WholeRootOperation(Result, *Engine)) return;
  // 3*x-2*y+5 stays as it is: no like terms, nothing to work out.
  if (Engine && Engine->Error() == meNoError &&
      !Engine->SolvingConstants.evOptions.contains(evAlphSort) &&
      Engine->SolvingConstants.NumberConstants.MaxIntLen >= 9 && SumOfUnlikePlainTerms(Result))
    return;
  TChildMemo* memo = Engine ? Engine->ChildMemo() : nullptr;
  u16 key;
  if (memo) {
    key = ChildKey(Result, Engine->SolvingConstants, {}, Engine->LockFractions ? u'L' : u'-');
    if (auto hit = memo->Unchanged.find(key); hit != memo->Unchanged.end()) {
      Result = hit->second;
      return;
    }
    if (!Engine->OnlyOneStep()) {
      if (auto hit = memo->Simplified.find(key); hit != memo->Simplified.end()) {
        Engine->IncSimpCount(hit->second.Count);
        Result = hit->second.Text;
        return;
      }
    }
  }
  const int count = Engine ? Engine->SimpCount : 0;
  const std::size_t actions = Engine ? Engine->RecordedActionCount() : 0;
  const bool lock = Engine && Engine->LockFractions;
  u16 text;
  const bool keep = memo && KeepsSummandFacts(Result);
  // A text whose summands the calculation has met before and found settled.
  if (keep && KnownToStayAsItIs(Result, *Engine, *memo, text)) {
    Result = std::move(text);
    memo->Unchanged.emplace(std::move(key), Result);
    return;
  }
  TExpression e = keep ? TExpression(Result, Engine, *memo, &text) : TExpression(Result, Engine);
  e.FullProcess(&text, keep);
  Result = std::move(text);
  if (memo && Engine->RecordedActionCount() == actions && Engine->Error() == meNoError &&
      !Engine->StopSimplify() && Engine->LockFractions == lock && Engine->ChildMemo() == memo) {
    if (Engine->SimpCount == count)
      memo->Unchanged.emplace(std::move(key), Result);
    else if (!Engine->OnlyOneStep() && Engine->SimpCount > count)
      memo->Simplified.emplace(std::move(key),
                               TChildMemo::TSimplified{Result, Engine->SimpCount - count});
  }
}

bool Simplifies(TMathEngine* e) {
  return e ? (!e->StopSimplify() && !e->Aborted()) : !DefaultSolvingProcess.StopSimplify();
}

void FixFractionOperator(const u16& left, const u16& right, char16_t& op, TMathEngine* engine) {
  long long ignored;
  auto nonNegativeInteger = [&](const u16& t) { return TryStrToInt64(t, ignored) && ignored >= 0; };
  if (op == ch::MixedSeparator) {
    // 2 1//3 is a mixed number; anything else with a space is a sum.
    const bool keep = engine && engine->GetPreviousOperator() == ch::FractionBar &&
                      TryStrToInt64(left, ignored) && right.find(ch::FractionBar) != u16::npos &&
                      FindTopLevel(right, u'*') == u16::npos &&
                      FindTopLevel(right, u'/') == u16::npos;
    if (!keep) op = u'+';
  } else if (op == ch::FractionBar) {
    // (a+b)//2 is a division.
    if ((!nonNegativeInteger(left) && left.find(ch::FractionBar) == u16::npos) ||
        (!nonNegativeInteger(right) && right.find(ch::FractionBar) == u16::npos))
      op = u'/';
  } else if (op == u'/') {
    // 2 1/3 typed with one slash is a mixed number; a/(b*c):(1 2//4) is a division.
    if (engine && engine->GetNextOperator(true) == ch::MixedSeparator && nonNegativeInteger(left) &&
        nonNegativeInteger(right))
      op = ch::FractionBar;
  }
  if (engine && engine->GetNextOperator(true) == ch::MixedSeparator) engine->LockFractions = true;
}

}  // namespace

void DefaultOperation1(const u16& Operand, char16_t Op, TMathEngine* Engine, u16& Result) {
  bool b = true;
  if (IsPostfixFunction(Op)) {
    b = HasTopLevelOperator(Operand, u16(1, Op), 1);
    Result = (b ? WrapInBrackets(Operand) : Operand) + Op;
  } else {
    Result = Op + (u"(" + Operand + u")");
  }
  if (Engine && Engine->PBracketsHistory) *Engine->PBracketsHistory += b ? u'1' : u'0';
  if (Simplifies(Engine)) Simplify(Result, Engine);
}

void DefaultOperation2(const u16& LeftIn, const u16& RightIn, char16_t Op, TMathEngine* Engine,
                       u16& Result) {
  u16 Left = LeftIn;
  const u16& Right = RightIn;
  // The 0 inserted before a unary minus is dropped again.
  if (Left == u"0" && Op == u'-') Left.clear();
  if (Engine) Engine->LockFractions = false;
  if (Engine && !Engine->StopSimplify()) {
    if (IsDivisionOperator(Op) && Right == u"0") {
      Engine->SetError(meDivByZero);
    } else if (Left == u"0" && Op == u'^') {
      u16 v = Right;
      long double value;
      if (!TryStrToFloat(v, value)) {
        TSolvingConstants approximate = DefaultSolvingConstants;
        approximate.MaxAccuracy = false;
        v = SolveChild(Engine, Right, approximate).Answer();
      }
      if (TryStrToFloat(v, value) && value <= 0) Engine->SetError(meZeroInvolution);
    }
    FixFractionOperator(Left, Right, Op, Engine);
  }
  JoinOperands(Left, Right, Op, Engine);
  Result = std::move(Left);

  if (Engine && (Engine->Error() != meNoError || Engine->Aborted() ||
                 (Engine->StopSimplify() && !Engine->SolvingConstants.DeleteMeaninglessParts))) {
    if (Engine->Error() != meNoError && Engine->OnlyOneStep()) {
      TMathEngine child(Result, Engine->GetAncestorForChild(), Engine->SolvingConstants);
      Engine->AddAction(ErrorActionType, child.Expression(), u"", {});
    }
    return;
  }
  const bool stopped = Engine ? Engine->StopSimplify() : DefaultSolvingProcess.StopSimplify();
  if (stopped && (Engine ? Engine->SolvingConstants.DeleteMeaninglessParts
                         : DefaultSolvingConstants.DeleteMeaninglessParts)) {
    // Only assembled: the summands of the accumulated text keep their forms.
    if (Engine) {
      Result = WithoutMeaninglessParts(Result, Engine->ChildMemo(), &Engine->LastAssemblyStable,
                                       &Engine->LastAssemblyProduct);
    } else {
      Result = WithoutMeaninglessParts(Result, nullptr);
    }
    return;
  }
  if (!stopped) {
    Simplify(Result, Engine);
    return;
  }
  Result = TExpression(Result, Engine).GetString();
}

// ---------------------------------------------------------------------------------------
// Expression, steps, brute answer

namespace {

// Splits at every "=" and "~~", keeping the separators.
void SplitAtRelations(const u16& text, std::vector<u16>& parts, std::vector<u16>& separators) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == u'=') {
      parts.push_back(text.substr(start, i - start));
      separators.push_back(u"=");
      start = i += 1;
    } else if (text[i] == u'~' && i + 1 < text.size() && text[i + 1] == u'~') {
      parts.push_back(text.substr(start, i - start));
      separators.push_back(u"~~");
      start = i += 2;
    } else {
      ++i;
    }
  }
  parts.push_back(text.substr(start));
}

}  // namespace

const u16& TMathEngine::Expression() {
  if (FExpressionDone || FError != meNoError) return FExpression;
  FExpressionDone = true;
  std::vector<u16> parts, separators;
  if (StartExpression.find(u'=') != u16::npos) {
    SplitAtRelations(StartExpression, parts, separators);
  } else {
    parts.push_back(StartExpression);
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    TSolvingConstants sc = SolvingConstants;
    sc.DeleteMeaninglessParts = false;
    if (i > 0) FExpression += separators[i - 1];
    if (AnswersItself(parts[i]))
      FExpression += parts[i];
    else
      FExpression += SolveChild(this, parts[i], sc, {.StopSimplify = true}).Answer();
  }
  return FExpression;
}

namespace {

// A factor or exponent that reading a text and pushing its operands leave as it is written:
// a whole number as FloatToStr writes it, a letter other than e and E followed by digits
// only (no function's name is among them), or the constant e where it is kept exact
// (`exact`).
bool IsPlainAtom(u16v t, bool exact) {
  if (!t.empty() && IsAsciiLetter(t[0])) {
    if (t[0] == u'e' || t[0] == u'E') return t.size() == 1 && t[0] == u'e' && exact;
    return std::all_of(t.begin() + 1, t.end(), IsAsciiDigit);
  }
  if (t.empty() || t.size() > 15 || (t[0] == u'0' && t.size() > 1)) return false;
  return std::all_of(t.begin(), t.end(), IsAsciiDigit);
}

// A summand (its sign first) that is a product of plain atoms, each maybe raised to a plain
// atom: +3*x^2*y. No bracket, no name, no decimal, no other operator.
bool IsPlainMonomial(u16v s, bool exact) {
  if (s.size() < 2 || (s[0] != u'+' && s[0] != u'-')) return false;
  std::size_t i = 1;
  while (true) {
    for (int part = 0; part < 2; ++part) {
      const std::size_t start = i;
      while (i < s.size() && s[i] != u'*' && s[i] != u'^') ++i;
      if (!IsPlainAtom(s.substr(start, i - start), exact)) return false;
      if (i == s.size()) return true;
      if (s[i] == u'*') break;
      if (part == 1) return false;  // a^b^c
      ++i;
    }
    ++i;  // the '*'
  }
}

// Whether a stopped engine, given the summand's tokens after a stable sum, appends the
// summand as it is written and keeps the sum stable (what AppendToAssembled finds). Each
// product of the first factors of a plain monomial is assembled as it stands when the whole
// is: the clean-up takes a factor 1 away wherever it stands.
bool AppendsAsItStands(TChildMemo& memo, u16v summand, bool exact) {
  if (!IsPlainMonomial(summand, exact)) return false;
  // A plain monomial holds no + or -: its text, the constant e in its own character, is the
  // key AppendToAssembled looks up.
  u16v key = summand;
  u16 withE;
  if (summand.find(u'e') != u16v::npos) {
    withE = summand;
    MarkConstantE(withE);
    key = withE;
  }
  TChildMemo::TAssembled& a = AssembledSummand(memo, key);
  return !a.Zero && a.Text == key && IsStableSummand(memo, a);
}

// Whether text[i] is a + or - that splits the sum there: the one before it ends an operand
// (not 2*-3, not the exponent of 1E-5 or 1E+5).
bool SplitsSumAt(u16v text, std::size_t i) {
  if (i == 0 || i >= text.size() || (text[i] != u'+' && text[i] != u'-')) return false;
  const char16_t b = text[i - 1];
  return (IsAsciiLetter(b) && !MayMarkExponent(text, i - 1)) || IsAsciiDigit(b) || b == u')';
}

// Texts shorter than this are solved whole at every step: they cost little.
constexpr std::size_t kQuickStepLength = 256;
// The shortest head tried.
constexpr std::size_t kShortestHead = 64;

// The step loop over a long sum. A one-step engine evaluates the sum summand by summand;
// once its change is made it only assembles the rest, and plain monomials after a stable
// sum come out as they stand (AppendToAssembled). So when a head of the text, solved alone,
// makes its change and ends in a stable sum, the whole text's step is that head's step with
// the rest of the text appended: the head's tokens are the first ones of the whole text,
// evaluated alike (no mixed number there for the look-ahead of FixFractionOperator to see),
// and every character of the rest translates to itself. Nor does a head evaluate again the
// first summands that an earlier head passed without a change, its one operand then being
// their text: they stand in its text as a placeholder for that operand (StartHead).
class TQuickSteps {
 public:
  explicit TQuickSteps(TMathEngine& engine) : FEngine(engine) {}

  // One step of `text`: the child's answer, error, count and actions.
  struct TStep {
    TChildSolver Solver;
    u16 Answer;
  };
  TStep Solve(const u16& text) {
    TStep step;
    if (Quick(text, step)) return step;
    FStands = u16::npos;
    FClean.clear();
    step.Solver = SolveChild(&FEngine, text, FEngine.SolvingConstants,
                             {.OnlyOneStep = true, .ActionsUnread = FEngine.ActionsUnread});
    step.Answer = step.Solver.Answer();
    return step;
  }

 private:
  bool Quick(const u16& text, TStep& step) {
    TChildMemo* memo = FEngine.ChildMemo();
    if (!memo || text.size() < kQuickStepLength || text.find(u'=') != u16::npos) {
      return false;
    }
    // Where the run of plain monomials at the end of the text begins; the part already known
    // is the rest of the last step's text.
    std::size_t from = FStands <= text.size() ? FStands : text.size();
    while (from > 0) {
      std::size_t sign = from;
      while (sign-- > 0 && text[sign] != u'+' && text[sign] != u'-') {
      }
      if (sign == u16::npos || !SplitsSumAt(text, sign) ||
          !AppendsAsItStands(*memo, u16v(text).substr(sign, from - sign),
                             FEngine.SolvingConstants.MaxAccuracy))
        break;
      from = sign;
    }
    FStands = from;
    if (from == text.size()) return false;
    // Heads of growing length, each ending before a summand of that run.
    for (std::size_t length = std::max(FHead, Resume() + kShortestHead); length < text.size();) {
      std::size_t cut = std::max(length, from);
      while (cut < text.size() && text[cut] != u'+' && text[cut] != u'-') ++cut;
      if (cut >= text.size()) return false;
      const u16v whole = u16v(text).substr(0, cut);
      // A known clean start is not evaluated again; a mixed number after it would look back.
      const std::size_t resume = Resume() < cut && whole.find(u' ') == u16v::npos ? Resume() : 0;
      u16 resumed;
      if (resume > 0) {
        resumed = kSettledPrefixMark;
        resumed.append(whole.substr(resume));
      }
      TChildSolver head =
          SolveHead(&FEngine, resume > 0 ? u16v(resumed) : whole, whole.substr(0, resume));
      if (FEngine.Aborted() || FEngine.ChildMemo() != memo || head.Error() != meNoError)
        return false;
      // What the head passed unchanged, the text does.
      while (!FClean.empty() && FClean.back() >= resume) FClean.pop_back();
      FClean.insert(FClean.end(), head.CleanBoundaries().begin(), head.CleanBoundaries().end());
      // The change lies further on.
      if (head.SimpCount() == 0 || !head.Stopped()) {
        length = cut * 2;
        continue;
      }
      // The change is made on the head's last summand: the next one makes the sum stable.
      if (!head.AnswerIsStableAssembly()) {
        length = cut + 1;
        continue;
      }
      // The engine writes a letter e for the constant only: a minus after it is no exponent's.
      const u16& answer = head.Answer();
      if (answer.empty() || answer == u"0" || answer.back() == u'E') return false;
      // The next text begins with the answer: of the clean starts, those before the first
      // character where the two differ stay, each ending before a sign of the answer.
      const std::size_t same = static_cast<std::size_t>(
          std::mismatch(whole.begin(), whole.end(), answer.begin(), answer.end()).first -
          whole.begin());
      while (!FClean.empty() && (FClean.back() > same || FClean.back() >= answer.size() ||
                                 (answer[FClean.back()] != u'+' && answer[FClean.back()] != u'-')))
        FClean.pop_back();
      step.Answer.reserve(answer.size() + text.size() - cut);
      step.Answer = answer;
      step.Answer.append(text, cut);
      step.Solver = std::move(head);
      FStands = answer.size();
      FHead = std::max(kShortestHead, cut / 2);
      return true;
    }
    return false;
  }

  TMathEngine& FEngine;
  // The text from here on is a run of plain monomials that a stopped step appends as they
  // stand (npos: not known).
  std::size_t FStands = u16::npos;
  std::size_t FHead = kShortestHead;  // the length of the first head tried
  // Ascending: the text's first summands up to each of these pass a one-step evaluation
  // unchanged, the one operand then being their text.
  std::vector<std::size_t> FClean;
  std::size_t Resume() const { return FClean.empty() ? 0 : FClean.back(); }
};

}  // namespace

void TMathEngine::ComputeStepsAndActions() {
  FStepsDone = true;
  // After an input error the text was never checked; a child would read stray control
  // characters in it as functions.
  if (Error() >= meNotAllowedChar) return;
  u16 text = StartExpression;
  bool more = true;
  TMathEngineError error = meNoError;
  std::unordered_set<u16> seen{text};
  TQuickSteps steps(*this);
  while (more && error == meNoError) {
    more = false;
    if (AnswersItself(text)) break;
    TQuickSteps::TStep step = steps.Solve(text);
    const TChildSolver& child = step.Solver;
    text = std::move(step.Answer);
    error = child.Error();
    if (child.SimpCount() > 0 && error == meNoError && !seen.insert(text).second) {
      // The steps went round in a circle (one pass undoing another, one change at a time):
      // the rest is solved in one go as the last step.
      const TChildSolver rest = SolveChild(this, text, SolvingConstants, {});
      if (rest.Answer() != FSteps.back().StepString) FSteps.push_back({rest.Answer(), {}});
      break;
    }
    if (child.SimpCount() > 0) {
      more = true;
      FSteps.push_back({text, {}});
    } else if (error != meNoError) {
      FSteps.push_back({text, {}});
    }
    for (const TAction& a : child.RecordedActions()) {
      FActions.push_back(a);
      if (!FSteps.empty())
        FSteps.back().ComposingActionsIndexes.push_back(static_cast<int>(FActions.size()) - 1);
    }
  }
  // One change at a time may end in another form of the same value than the whole
  // calculation (2root2/2root3/2 and 2root2/2/2root3, or one rounding apart in the column
  // mode): the answer is where the steps end.
  if (error == meNoError && !Aborted() && !FSteps.empty() && FError == meNoError &&
      FSteps.back().StepString != Answer())
    FSteps.push_back({Answer(), {}});
}

const TStepsArray& TMathEngine::Steps() {
  if (!FStepsDone) ComputeStepsAndActions();
  return FSteps;
}
const TActionsArray& TMathEngine::Actions() {
  if (!FStepsDone) ComputeStepsAndActions();
  return FActions;
}

bool TMathEngine::FindSimplification(TSolvingTask s) {
  for (const TAction& a : Actions())
    if (a.ActionType == static_cast<std::uint8_t>(s)) return true;
  return false;
}

const u16& TMathEngine::BruteAnswer() {
  if (FBruteDone) return FBruteAnswer;
  FBruteDone = true;
  if (Error() != meNoError || AnswersItself(Answer())) {
    FBruteAnswer = Answer();
    return FBruteAnswer;
  }
  const TChildSolver child = SolveChild(this, Answer(), ApproximateConstants());
  FBruteAnswer = child.Answer();
  BruteSimpCount = child.SimpCount();
  return FBruteAnswer;
}

const TStepsArray& TMathEngine::BruteSteps() {
  if (!FBruteStepsDone) {
    FBruteStepsDone = true;
    if (Error() == meNoError && !AnswersItself(Answer())) {
      TChildSolver child = SolveChild(this, Answer(), ApproximateConstants());
      FBruteSteps = child.Steps();
      FBruteActions = child.Actions();
    }
  }
  return FBruteSteps;
}
const TActionsArray& TMathEngine::BruteActions() {
  BruteSteps();
  return FBruteActions;
}

TEqSolvingResult& TMathEngine::Solution() {
  if (!FEquationSolution) FEquationSolution = std::make_unique<TEqSolvingResult>();
  if (!FEquationSolution->Solved) {
    SolveEquation(*this, *FEquationSolution);
    AddEquationAnswer(*this, *FEquationSolution);
  }
  return *FEquationSolution;
}

// ---------------------------------------------------------------------------------------
// Child solvers computed once per calculation

TChildMemo* TMathEngine::ChildMemo() {
  if (Ancestor) return Ancestor->ChildMemo();
  if (FAborted.load()) return nullptr;
  const std::thread::id me = std::this_thread::get_id();
  std::thread::id none;
  if (FChildMemo->Owner.compare_exchange_strong(none, me))
    FChildMemo->AbortEpoch = FAbortCount.load();
  else if (none != me)
    return nullptr;
  // An abort since the memo was started may have left assembled texts in it, even when the
  // flag has been cleared again.
  if (FChildMemo->AbortEpoch != FAbortCount.load()) return nullptr;
  return FChildMemo.get();
}

namespace {

// Marks an entry busy while one of its results is computed; a result cut off by an
// exception is never handed out again.
class TBusyEntry {
 public:
  explicit TBusyEntry(TChildMemo::TEntry* e) : FEntry(e), FExceptions(std::uncaught_exceptions()) {
    if (FEntry) ++FEntry->Busy;
  }
  ~TBusyEntry() {
    if (!FEntry) return;
    --FEntry->Busy;
    if (std::uncaught_exceptions() > FExceptions) FEntry->Complete = false;
  }
  TBusyEntry(const TBusyEntry&) = delete;
  TBusyEntry& operator=(const TBusyEntry&) = delete;

 private:
  TChildMemo::TEntry* FEntry;
  int FExceptions;
};

std::unique_ptr<TMathEngine> NewChild(u16v text, TMathEngine* root, const TSolvingConstants& sc,
                                      TChildProcess process) {
  auto e = std::make_unique<TMathEngine>(text, root, sc);
  if (process.OnlyOneStep) e->SetOnlyOneStep(true);
  if (process.StopSimplify) e->SetStopSimplify(true);
  e->ActionsUnread = process.ActionsUnread;
  return e;
}

void AppendNumber(u16& key, std::uint32_t v) {
  key += static_cast<char16_t>(v & 0xFFFFu);
  key += static_cast<char16_t>(v >> 16);
}

// Every constant and flag a child solver starts with, then the text.
u16 ChildKey(u16v text, const TSolvingConstants& sc, TChildProcess process, char16_t prefix) {
  u16 key;
  key.reserve(text.size() + 13);
  if (prefix) key += prefix;
  key += static_cast<char16_t>(process.OnlyOneStep | process.StopSimplify << 1 |
                               process.ActionsUnread << 2);
  AppendConstantsKey(key, sc);
  key += text;
  return key;
}

}  // namespace

void AppendConstantsKey(u16& key, const TSolvingConstants& sc) {
  key += static_cast<char16_t>(
      sc.MaxAccuracy | sc.DeleteMeaninglessParts << 1 | static_cast<int>(sc.AngleUnit) << 4 |
      static_cast<int>(sc.LongDivisionKind) << 8 | static_cast<int>(sc.evOptions.bits()) << 12);
  AppendNumber(key, static_cast<std::uint32_t>(sc.NumberConstants.MaxFracLen));
  AppendNumber(key, static_cast<std::uint32_t>(sc.NumberConstants.MaxIntLen));
  AppendNumber(key, static_cast<std::uint32_t>(sc.NumberConstants.MaxPolynomPowerValue));
  AppendNumber(key, sc.sdOptions.bits());
  AppendNumber(key, sc.SolvingTasks.bits());
}

TChildSolver SolveChild(TMathEngine* parent, u16v text, const TSolvingConstants& sc,
                        TChildProcess process, const TKnownAnswer* known) {
  TMathEngine* root = parent ? parent->GetAncestorForChild() : nullptr;
  // The answer of a new child: the one known, the term model's, or its evaluation, during
  // which its memo entry (may be null) is busy.
  auto answer = [&](TMathEngine& child, TChildMemo::TEntry* entry) {
    if (known) return child.TakeKnownAnswer(*known);
    if (auto model = KnownChildAnswer(text, sc, process, root))
      return child.TakeKnownAnswer(std::move(*model));
    TBusyEntry busy(entry);
    child.Answer();
  };
  TChildSolver r;
  TChildMemo* memo = root ? root->ChildMemo() : nullptr;
  if (memo) {
    auto [it, inserted] = memo->Entries.try_emplace(ChildKey(text, sc, process));
    TChildMemo::TEntry& entry = it->second;
    if (inserted) {
      entry.Engine = NewChild(text, root, sc, process);
      entry.Complete = true;
      answer(*entry.Engine, &entry);
    }
    // A busy entry is asked for again from inside its own computation: that caller gets an
    // engine of its own, as it always did.
    if (entry.Complete && entry.Busy == 0) {
      r.FEngine = entry.Engine.get();
      r.FEntry = &entry;
      return r;
    }
  }
  r.FOwned = NewChild(text, root, sc, process);
  r.FEngine = r.FOwned.get();
  answer(*r.FEngine, nullptr);
  return r;
}

void TMathEngine::TakeKnownAnswer(TKnownAnswer known) {
  FAnswer = std::move(known.Answer);
  FAnswerDone = true;
  SimpCount = known.SimpCount;
}

bool MayNestSolving(int levels) { return SolvingDepth + levels < MaxSolvingDepth; }

TChildSolver::~TChildSolver() = default;

const u16& TChildSolver::Answer() const { return FEngine->Answer(); }
TMathEngineError TChildSolver::Error() const { return FEngine->Error(); }
int TChildSolver::SimpCount() const { return FEngine->SimpCount; }
const TActionsArray& TChildSolver::RecordedActions() const { return FEngine->FActions; }
bool TChildSolver::Stopped() const { return FEngine->StopSimplify(); }
bool TChildSolver::AnswerIsStableAssembly() const { return FEngine->AnswerIsStableAssembly(); }
const std::vector<std::size_t>& TChildSolver::CleanBoundaries() const {
  return FEngine->CleanBoundaries();
}

// The one-step child of a head of a long sum, its own: `text` begins with the placeholder for
// `prefix` when that is not empty.
TChildSolver SolveHead(TMathEngine* parent, u16v text, u16v prefix) {
  TChildSolver r;
  r.FOwned = NewChild(text, parent->GetAncestorForChild(), parent->SolvingConstants,
                      {.OnlyOneStep = true, .ActionsUnread = parent->ActionsUnread});
  r.FEngine = r.FOwned.get();
  r.FEngine->StartHead(prefix);
  r.FEngine->Answer();
  return r;
}

const u16& TChildSolver::Expression() {
  TBusyEntry busy(FEntry);
  return FEngine->Expression();
}
const TStepsArray& TChildSolver::Steps() {
  TBusyEntry busy(FEntry);
  return FEngine->Steps();
}
const TActionsArray& TChildSolver::Actions() {
  TBusyEntry busy(FEntry);
  return FEngine->Actions();
}
bool TChildSolver::FindSimplification(TSolvingTask s) {
  TBusyEntry busy(FEntry);
  return FEngine->FindSimplification(s);
}

u16 CanonicalForm(u16v text, TMathEngine* parent) {
  if (text.size() <= 1) return u16(text);
  const TSolvingConstants& sc = parent ? parent->SolvingConstants : DefaultSolvingConstants;
  TMathEngine* root = parent ? parent->GetAncestorForChild() : nullptr;
  // The same text under the same constants always has the same canonical form; a
  // calculation asks for a few texts very often.
  u16 key;
  TChildMemo* memo = root ? root->ChildMemo() : nullptr;
  if (memo) {
    key.reserve(text.size() + 8);
    key += char16_t(sc.MaxAccuracy) + char16_t(sc.DeleteMeaninglessParts * 2);
    key += char16_t(sc.NumberConstants.MaxFracLen);
    key += char16_t(sc.NumberConstants.MaxIntLen);
    key += char16_t(sc.AngleUnit);
    key += text;
    if (auto hit = memo->CanonicalForms.find(key); hit != memo->CanonicalForms.end())
      return hit->second;
  }
  TMathEngine child(text, root, sc);
  child.SolvingConstants.SolvingTasks = {};
  child.SolvingConstants.evOptions = {evAlphSort};
  u16 form = child.Answer();
  // After an abort texts are only assembled; such a form is not kept.
  if (memo && !root->Aborted() && child.Error() == meNoError)
    memo->CanonicalForms.emplace(std::move(key), form);
  return form;
}

}  // namespace tavrimesh

namespace tavrimesh {

u16 TranslateToText(u16v text) { return TranslateNames(text, true); }
u16 DecodeForDisplay(u16v text) { return TranslateNames(text, true); }

void TMathEngine::Prepare(u16v s) {
  TPreparedInput p = PrepareInput(s, !IsChild());
  StartExpression = std::move(p.StartExpression);
  IsEquation = p.IsEquation;
  FReversePolishNotation = std::move(p.Normalised);
  if (p.Error != meNoError) SetError(p.Error);
}

}  // namespace tavrimesh
