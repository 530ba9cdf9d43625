// The term model: TExpression is a sum of TSummands, a TSummand a signed product of
// TMultipliers. Both parse from and print to the internal notation; the simplification
// passes run on them, and FullProcess drives the passes until nothing changes.
#pragma once

#include <vector>

#include "engine/action.h"
#include "engine/column_layout.h"
#include "engine/fraction.h"
#include "engine/math_engine.h"
#include "engine/multiplier.h"

namespace tavrimesh {

class TExpression;

// "name=value" lines, as the ordering and analysis routines produce them.
using TStringList = std::vector<u16>;

class TSummand {
 public:
  explicit TSummand(u16v s, TExpression* p = nullptr);
  TSummand(char16_t sign, u16v rest, TExpression* p);  // the same as TSummand(sign + rest, p)
  TSummand(const TSummand& s, TExpression* p);
  TSummand(const TSummand&) = default;
  TSummand(TSummand&&) noexcept = default;
  TSummand& operator=(const TSummand&) = default;
  TSummand& operator=(TSummand&&) noexcept = default;

  u16 GetString() const;
  void AppendString(u16& out, bool withPlus = true) const;  // out += GetString()
  u16 TextWithoutPlus() const;  // the summand's text with a leading '+' dropped
  // Every field of the summand and its factors, written so that it can be read back: two
  // summands with the same structure text are the same to every pass. (Printed texts are
  // not: a base x*y and a base (x*y) may print alike.)
  void AppendStructure(u16& out) const;

  void AddMultiplier(u16v s) { FMultipliers.emplace_back(s); }
  void AddMultiplier(const TMultiplier& m) { FMultipliers.push_back(m); }
  void InsertMultiplier(u16v s, int index);
  void InsertMultiplier(const TMultiplier& m, int index);
  void DelMultiplier(int index);
  int Count() const { return static_cast<int>(FMultipliers.size()); }
  TMultiplier& operator[](int i) { return FMultipliers.at(static_cast<std::size_t>(i)); }
  const TMultiplier& operator[](int i) const {
    return FMultipliers.at(static_cast<std::size_t>(i));
  }
  std::vector<TMultiplier>& Multipliers() { return FMultipliers; }
  const std::vector<TMultiplier>& Multipliers() const { return FMultipliers; }

  char16_t Sign() const { return FSign; }
  void SetSign(char16_t c);  // throws "Wrong Summand sign" for anything but + and -
  void ChangeSign() { FSign = FSign == u'-' ? u'+' : u'-'; }

  TExpression* Parent = nullptr;
  TMathEngine* ParentMathEngine() const;
  TMathEngineError ErrorCode() const;
  void SetErrorCode(TMathEngineError e);
  TSolvingConstants SolvingConstants() const;
  TSolvingProcess SolvingProcess() const;
  TMathEngine* GetAncestorForChildFromParentMathEngine() const;
  // The written long division for the LongDivisionKind of the solving constants.
  TLongDivisionFunc LongDivisionFunc() const {
    return LongDivisionFuncFor(SolvingConstants().LongDivisionKind);
  }

  void AddAction(TSolvingTask t, u16v s, u16v d, const TActionsArray& arr);
  void AddAction(const TAction& a);
  void IncSimpCount(int b);

  void Fix();
  int FindMultiplier(const TMultiplier& m) const;
  void AlphSort();
  // Splits the summand into one numeric coefficient and its other factors.
  bool AnalyzeSummand(TNumFraction& NF, long double& ext, TStringList& MultList) const;

  // Passes.
  void MixedNumbersToCommonFractions();
  void SimplifyComplexFractions();
  void FractionsViewTransformation();
  void NumFractionsReduction();
  void EquivMultsReduction();
  void NumbersMultDiv();
  void DegreesMultiplicationInInvolution();
  void InvoluteMultipliers();
  void MultsWithSameBaseMultDiv();
  void SimplifyFuncArguments();
  void CalculateFunctions();
  void TakeFactorsOutOfRoots();  // 2root72 -> 6*2root2
  void ExpandMultipliers();
  void PolynomialsMultDiv();
  void DeleteMeaninglessParts();

  // The pass frame: may the pass of task t change anything now?
  bool PassMayRun(TSolvingTask t) const;
  bool Stopped() const { return SolvingProcess().StopSimplify(); }
  // Counts a change and, in a one-step engine, records it and ends the step when asked.
  void RecordChange(TSolvingTask t, u16v before, u16v after, u16v separator = u"=",
                    u16v description = {}, const TActionsArray& nested = {},
                    std::shared_ptr<const TArithmeticsInColumn> column = nullptr);

 private:
  void Parse(char16_t sign, u16v rest);
  char16_t FSign = u'+';
  std::vector<TMultiplier> FMultipliers;

 public:
  // The memo's parse of the text this summand was made from: a hint only, worth anything
  // while SameStructure(*this, Origin->Summand) holds.
  TParsedSummand* Origin = nullptr;
};

// Whether every field of the two summands and their factors is the same.
bool SameStructure(const TSummand& a, const TSummand& b);
// Appends the text after its length, so that texts joined this way can be told apart again.
void AppendLengthPrefixed(u16& out, u16v text);

// A summand text parsed once for the calculation, and the memo's facts of it under each set
// of constants it was met with.
struct TParsedSummand {
  TSummand Summand{u"", nullptr};
  u16 Printed;  // Summand.GetString(); empty when it is the text parsed
  // Whether the clean-up, the opening of bracketed summands and the zero products leave the
  // summand alone, and it is no plain 0 (-1: not known yet).
  signed char Quiet = -1;
  std::vector<std::pair<u16, TChildMemo::TSummandFacts*>> Facts;
};

// Whether the facts of an expression's summands are worth keeping: a short text costs less
// to simplify again than to look up.
inline bool KeepsSummandFacts(u16v text) { return text.size() >= 48; }

// A decimal whose written form is itself under the limit of digits after the point (0.25,
// not 0.250, nor 0.333333333333333 beyond it): FractionsViewTransformation leaves it alone.
bool IsWrittenDecimal(const TFraction& f, int maxFracLen);

// Whether no summand pass of FullProcess changes the summand under the constants: a product
// of distinct letters and at most one number in its settled form (3*x*y, 0.25, 1¥3*x).
bool NoSummandPassChanges(const TSummand& s, const TSolvingConstants& sc);

// Whether ExpandSummands leaves the summand as it is, whatever else holds.
bool ExpandSummandsPassesOver(const TSummand& s);

// Whether FullProcess on the expression parsed from `text` changes nothing and prints it as it
// stands, as its form alone tells: a short sum of products of distinct letters and at most
// one whole number, no two of them like terms (3*x-2*y+5, x*y+x).
bool SumOfUnlikePlainTerms(u16v text);

// Whether FullProcess on the expression parsed from `text` would change nothing, as the memo
// already tells: every summand text parsed before, every pass known to leave its summand
// alone, no two like terms. Then `printed` is the text it prints.
bool KnownToStayAsItIs(u16v text, TMathEngine& engine, TChildMemo& memo, u16& printed);

// What KnownToStayAsItIs found on a text that stays as it is and prints as it stands, so that
// the same can be told of that text with summands appended by looking at those alone.
struct TSettledSum {
  std::vector<int> Groups;   // sorted: the like-term groups of the analysed summands
  std::size_t Count = 0;     // summands
  bool Analysed = true;      // every summand's analysis is known
  std::uint32_t Passes = 0;  // the summand passes known to leave every summand alone
};
// KnownToStayAsItIs(text) where the printed text is `text` itself; `settled` describes it.
bool SettlesAsItStands(u16v text, TMathEngine& engine, TChildMemo& memo, TSettledSum& settled);
// Whether KnownToStayAsItIs holds for a text that `settled` describes with `appended` (its
// summands, the first one's sign first) after it, and the printed forms of these hold no
// mark of a decimal exponent; then `text` grows by those forms, which is the text
// KnownToStayAsItIs prints, and `settled` describes it. Nothing changes otherwise.
bool AppendSettled(u16& text, u16v appended, TMathEngine& engine, TChildMemo& memo,
                   TSettledSum& settled);

// The memo's facts of a parsed summand text under the constants (AppendConstantsKey).
TChildMemo::TSummandFacts& ParsedFacts(TChildMemo& memo, const u16& constants,
                                       TParsedSummand& parsed);
// The memo's facts of a summand under the constants (AppendConstantsKey).
TChildMemo::TSummandFacts& SummandFacts(TChildMemo& memo, const u16& constants, const TSummand& s);

// How the collection of like terms sees a summand: its one numeric coefficient, its other
// factors, and those factors in a form that ignores their order.
struct TSummandAnalysis {
  bool Ok = false;  // at most one coefficient and no other number
  TNumFraction Coefficient;
  long double Approximate = 1;
  TStringList Factors, Comparable;
  int Group = -1;  // the same number for the same Comparable list (in one calculation)
};

class TExpression {
 public:
  explicit TExpression(u16v s, TMathEngine* a = nullptr);
  // The same as TExpression(s, a), with the summand texts parsed once per calculation.
  // `printed`, when given, receives GetString().
  TExpression(u16v s, TMathEngine* a, TChildMemo& memo, u16* printed = nullptr);
  TExpression(const TExpression& e, TMathEngine* a);
  TExpression(const TExpression& e);
  TExpression(TExpression&& e) noexcept;
  TExpression& operator=(const TExpression& e);
  TExpression& operator=(TExpression&& e) noexcept;

  u16 GetString() const;
  // The summands' texts joined become the expression's text: its outer brackets dropped.
  static void FinishText(u16& out);

  void AddSummand(u16v s);
  void AddSummand(const TSummand& s);
  void InsertSummand(u16v s, int index);
  void InsertSummand(const TSummand& s, int index);
  void DelSummand(int index);
  int Count() const { return static_cast<int>(FSummands.size()); }
  TSummand& operator[](int i) { return FSummands.at(static_cast<std::size_t>(i)); }
  const TSummand& operator[](int i) const { return FSummands.at(static_cast<std::size_t>(i)); }
  void SetSummand(int i, const TSummand& s);

  TMathEngine* Parent = nullptr;
  bool CallIncSimpCountFlag = false;
  TMathEngineError Error() const;
  void SetError(TMathEngineError e);
  int SimpCount() const;
  void SetSimpCount(int v);
  TSolvingConstants SolvingConstants() const;
  TSolvingProcess SolvingProcess() const;

  void AddAction(TSolvingTask t, u16v s, u16v d, const TActionsArray& arr);
  void AddAction(const TAction& a);
  void IncSimpCount(int b);

  // Passes.
  // `text`, when given: the printed expression as it stands (empty: not known), and on
  // return as it ends. `asParsed`: every summand is still as the memo parsed it (its Origin).
  // What the passes found is kept in the calculation's memo for long expressions only (see
  // KeepsSummandFacts).
  void FullProcess(u16* text = nullptr, bool asParsed = false);
  void SimpNullSummands();
  void CollectingTerms();
  // With `memo` the analyses are kept in the calculation's memo; `known`, when given: per
  // summand position its facts there, or null.
  void CollectingTerms(TChildMemo* memo, const std::vector<TChildMemo::TSummandFacts*>* known);
  void DeleteMeaninglessParts();
  void ExpandSummands();

  TStringList GetVarList(bool DeleteDuplicates) const;
  TStringList GetVarDegrees(u16v Variable, bool DeleteDuplicates) const;
  bool DegreeSort(u16v OldestVariable);
  void AlphSort();

  bool PassMayRun(TSolvingTask t) const;
  void RecordChange(TSolvingTask t, u16v before, u16v after, u16v separator = u"=",
                    u16v description = {}, const TActionsArray& nested = {},
                    std::shared_ptr<const TArithmeticsInColumn> column = nullptr);

 private:
  void Adopt();  // points every summand at this expression
  std::vector<TSummand> FSummands;
};

// Symbolic comparison: 0 equal, 1 when E1 is smaller, -1 when E1 is larger, and
// Incomparable when the difference has no sign.
inline constexpr int Incomparable = 777;
int CompareExpressions(const TExpression& E1, const TExpression& E2);
int CompareLeadingDegrees(const TExpression& E1, const TExpression& E2, u16v Variable);
// Sorts name=value lines, larger values first; equal values by name or in their order.
void SortNameValueLines(TStringList& lines, bool namesDecideTies);

// Polynomial helpers.
TExpression MultiplyExpressions(const TExpression& E1, const TExpression& E2);
// E1 divided by E2: by a single term summand by summand, by a sum in long division. Empty
// when the division is not possible.
TExpression DivideExpressions(const TExpression& E1, const TExpression& E2);

// What a child solver under `sc` answers for `text` (in the engine's notation) and how many
// changes it counts, worked out on a model of its operations: for a sum of products of whole
// numbers and letters to whole powers (x*x+x*1+1*x+1*1, the product of two polynomials
// multiplied out) under constants with which those operations come out as the model makes
// them. No value for any other text or constants, or where a number grows too long.
std::optional<TKnownAnswer> QuickSumOfProducts(u16v text, const TSolvingConstants& sc);
// What the child solver of `text` under `sc` and `process` in `engine`'s calculation (may be
// null) answers, known from that model without evaluating it: a full evaluation, or a step
// that changes nothing (a step that changes something records it). No value otherwise.
std::optional<TKnownAnswer> KnownChildAnswer(u16v text, const TSolvingConstants& sc,
                                             TChildProcess process, TMathEngine* engine);
// The same for the product of n brackets around `base` ((x+1)*(x+1)), as a child solver of
// `engine`'s calculation (may be null) evaluates it, where both give sums of such products.
std::optional<TKnownAnswer> QuickPowerOfSum(u16v base, long long n, const TSolvingConstants& sc,
                                            TMathEngine* engine);

// The same text as TExpression(text) after DeleteMeaninglessParts, printed; `memo` (may be
// null) keeps the forms of the summands, which are the same wherever they stand.
// `stable` (may be null) tells whether the result is a join of stable summands (below),
// which needs a memo, and `product` (may be null) whether it is one such summand that is a
// plain product with a plus sign (TChildMemo::TAssembled::Product).
u16 WithoutMeaninglessParts(u16v text, TChildMemo* memo, bool* stable = nullptr,
                            bool* product = nullptr);
// The form of one summand text (its sign first), kept in the memo.
TChildMemo::TAssembled& AssembledSummand(TChildMemo& memo, u16v signAndRest);
// Whether the form is a text that a sum splits off as this one summand, without the
// internal characters of decimal exponents, and that assembles to itself again.
bool IsStableSummand(TChildMemo& memo, TChildMemo::TAssembled& a);
// Whether the split before `next` in prev+next is kept (the minus of 1E-5 is none).
inline bool SplitsBetween(u16v prev, u16v next) {
  return next.empty() || next[0] != u'-' || prev.empty() ||
         (prev.back() != u'e' && prev.back() != u'E');
}

// The display form of an action text: internal characters back to readable names.
u16 DecodeForDisplay(u16v text);

// The answer of a child that only assembles (stopped simplification, default constants)
// for a bracketed common fraction of whole numbers, known without it: (4¥9) -> 4//9. No
// value for any other text.
std::optional<u16> AssembledCommonFraction(u16v text);

// Whether no power rule applies to the power (r)^(1/(n)) that stands for the root of degree
// n of the factor r, known without solving it: a whole number r in exact arithmetic whose
// power raising leaves as it is (2root2, 4root4). False when the power must be solved.
bool PowerOfRootStays(u16v degree, const TMultiplier& r, const TSolvingConstants& sc);

// Whether the answer `answer` of the power (r)^(1/(n)) shows that a power rule was applied,
// without the child's steps: r a whole number other than 1 and the answer a number other
// than r. Only raising the power turns a power of a number into a plain number, the exponent
// 1/n never being 1 or 0; false whenever the steps must tell.
bool RootPowerSurelyRaised(u16v degree, const TMultiplier& r, u16v answer);

// The full evaluation of `Result`, a root of a whole number whose value is a whole number
// (2root49 -> 7), done as the passes do it, without them: false for anything else, and
// step by step, where the change is recorded.
bool WholeRootOperation(u16& Result, TMathEngine& engine);

// A root whose radicand changed in one factor only (no nested root): the factors that stand
// in its place, before its own exponent or divisor sign applies, and their product.
struct TTakenRoot {
  std::vector<TMultiplier> Factors;
  u16 Product;
};

// The answer of the power (r)^(1/(n)) that stands for the root of degree n of the factor r,
// known without solving it: the whole n-th root of a whole number r in exact arithmetic,
// reached by raising the power. No value when the power must be solved.
std::optional<u16> WholeRootOfPower(u16v degree, const TMultiplier& r, const TSolvingConstants& sc);

}  // namespace tavrimesh
