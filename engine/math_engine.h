// TMathEngine: one instance takes one expression or equation as text, prepares it in its
// constructor and evaluates it on the first request of a result. Engines create child
// engines for sub-tasks; every child points straight at the root engine of its calculation.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/action.h"
#include "engine/notation.h"
#include "engine/vocabulary.h"

namespace tavrimesh {

// How many calculations may be nested in one another on a thread before the innermost throws
// std::runtime_error (school work nests a handful).
inline constexpr int MaxSolvingDepth = 100;

class TMathEngine;

using TOperationWith1Argument = void (*)(const u16& Operand, char16_t Operator, TMathEngine* Engine,
                                         u16& Result);
using TOperationWith2Arguments = void (*)(const u16& Left, const u16& Right, char16_t Operator,
                                          TMathEngine* Engine, u16& Result);

// A snapshot of an engine's process flags. StopSimplify() also consults the root's lock.
struct TSolvingProcess {
  bool FOnlyOneStep = false;
  bool FStopSimplify = false;
  const TMathEngine* Owner = nullptr;
  // No one reads the actions of this engine's steps (see TMathEngine::ActionsUnread): a
  // one-step evaluation still records one action per change, but without its texts, its
  // column or the steps of the child solver that made it.
  bool FActionsUnread = false;
  bool StopSimplify() const;
  // Whether the actions recorded now are read: their texts and nested actions are written.
  bool ActionsRead() const { return FOnlyOneStep && !FActionsUnread; }
};
inline constexpr TSolvingProcess DefaultSolvingProcess{};

class TEqSolvingResult;
struct TSettledSum;
struct TSummandAnalysis;
struct TParsedSummand;
struct TTakenRoot;

// The process flags a child solver starts with.
struct TChildProcess {
  bool OnlyOneStep = false;
  bool StopSimplify = false;
  bool ActionsUnread = false;
};

// What child solvers produced within one calculation, kept on its root engine: the same
// text under the same constants and flags always gives the same results. One thread owns
// it (the first that asks); after an abort texts are only assembled, so it is not used.
struct TChildMemo {
  struct TEntry {
    std::unique_ptr<TMathEngine> Engine;
    int Busy = 0;           // a result of this engine is being computed
    bool Complete = false;  // its answer was computed without an exception
  };
  std::unordered_map<u16, TEntry> Entries;
  std::unordered_map<u16, u16> CanonicalForms;
  // Summand texts (sign first) stripped of their meaningless parts and printed again.
  struct TAssembled {
    u16 Text;
    bool Zero = false;  // the single plain factor 0
    // Whether Text, standing in a sum, is split off as this one summand and assembles to
    // itself again (-1: not known yet).
    signed char Stable = -1;
    // No factor 1 is left in Text by DeleteMeaninglessParts (as in 1/x).
    bool NoFactorOne = false;
    // A plain product that an appended factor leaves as it stands: stable, a plus sign, no
    // factor 1 and, at top level, no % or fraction bar, which would make the operand of *
    // or / bracketed. Known with Stable.
    bool Product = false;
  };
  struct TTextHash {
    using is_transparent = void;
    std::size_t operator()(u16v t) const { return std::hash<u16v>{}(t); }
  };
  std::unordered_map<u16, TAssembled, TTextHash, std::equal_to<>> AssembledSummands;
  // Texts whose simplification changed nothing, under the constants and flags in the key
  // (ChildKey), and what they print as afterwards.
  std::unordered_map<u16, u16> Unchanged;
  // Texts that a simplification without the one-step flag changed, under the same keys as
  // Unchanged: the text it left and what it counted, with nothing recorded, failed or
  // stopped.
  struct TSimplified {
    u16 Text;
    int Count = 0;
  };
  std::unordered_map<u16, TSimplified> Simplified;
  // What is known of a summand under the constants in the key (AppendConstantsKey, then
  // TSummand::AppendStructure): the summand passes of FullProcess that change nothing on it,
  // and how the collection of like terms sees it. The mask holds for both values of the
  // one-step flag: a pass does something else step by step only once it has found a change
  // to record, so a pass that changes, counts and records nothing runs alike in both modes.
  struct TSummandFacts {
    std::uint32_t Unchanged = 0;
    std::shared_ptr<const TSummandAnalysis> Analysis;
  };
  std::unordered_map<u16, TSummandFacts> Summands;
  // The comparable factor lists of like terms (joined), numbered.
  std::unordered_map<u16, int> TermGroups;
  // Long divisions of polynomials (constants, dividend, divisor) and their quotient texts;
  // no value: not divisible.
  std::unordered_map<u16, std::optional<u16>> Quotients;
  // Summand texts (sign first) parsed, with their facts under the constants they met.
  std::unordered_map<u16, std::unique_ptr<TParsedSummand>, TTextHash, std::equal_to<>>
      ParsedSummands;
  // Roots taken with a single change, under the constants in the key (see CalculateRoot).
  std::unordered_map<u16, std::shared_ptr<const TTakenRoot>> TakenRoots;
  std::atomic<std::thread::id> Owner{};
  unsigned AbortEpoch = 0;
};

// The answer of a child solver and the count of its changes, known without evaluating it.
struct TKnownAnswer {
  u16 Answer;
  int SimpCount = 0;
};

// A child solver whose answer has been computed: either one of the memo or its own. Read
// its other results through it; they are computed on first read, once per calculation.
class TChildSolver {
 public:
  TChildSolver() = default;
  TChildSolver(TChildSolver&&) noexcept = default;
  TChildSolver& operator=(TChildSolver&&) noexcept = default;
  ~TChildSolver();

  const u16& Answer() const;
  TMathEngineError Error() const;
  int SimpCount() const;
  const u16& Expression();
  const TStepsArray& Steps();
  const TActionsArray& Actions();
  bool FindSimplification(TSolvingTask s);
  // The actions a one-step solver recorded while evaluating.
  const TActionsArray& RecordedActions() const;
  // Whether its simplification had stopped when its answer was written, and whether that
  // answer was assembled from stable summands only (see WithoutMeaninglessParts).
  bool Stopped() const;
  bool AnswerIsStableAssembly() const;
  // The head engine's clean boundaries (TMathEngine::CleanBoundaries).
  const std::vector<std::size_t>& CleanBoundaries() const;

 private:
  friend TChildSolver SolveChild(TMathEngine* parent, u16v text, const TSolvingConstants& sc,
                                 TChildProcess process, const TKnownAnswer* known);
  friend TChildSolver SolveHead(TMathEngine* parent, u16v text, u16v prefix);
  std::unique_ptr<TMathEngine> FOwned;
  TMathEngine* FEngine = nullptr;
  TChildMemo::TEntry* FEntry = nullptr;  // null when not shared
};

// The child solver of `text` under `sc` and `process` for the calculation of `parent` (the
// constructor 2 child with these settings, its answer read). Null `parent`: a root of its own.
// `known`, when given: what the evaluation of the text gives, worked out already; a new child
// takes its answer from it instead of being evaluated, and computes its other results as ever.
TChildSolver SolveChild(TMathEngine* parent, u16v text, const TSolvingConstants& sc,
                        TChildProcess process = {}, const TKnownAnswer* known = nullptr);

// Whether calculations may still be nested `levels` deeper on this thread before the limit
// of MaxSolvingDepth.
bool MayNestSolving(int levels);

// The one-step child of `text`, a head of a long sum, computed for the step loop of `parent`
// and not shared (TMathEngine::StartHead): `text` begins with kSettledPrefixMark standing for
// `prefix` when that is not empty.
TChildSolver SolveHead(TMathEngine* parent, u16v text, u16v prefix);

class TMathEngine {
 public:
  // 1: the full constructor; every other one ends here.
  TMathEngine(u16v s, TMathEngine* AncestorOfCreatingIntance, bool MaxAccuracy,
              bool DelMlessPartsDuringAssembling, int MaxFracLen, int MaxIntLen,
              int MaxPolynomPowerValue, TAngleUnit AngleUnit, TSetOfsdOptions sdOptions,
              TSetOfSolvingTasks SolvingTasks, TSetOfevOptions evOptions,
              TLongDivisionKind LongDivisionKind);
  // 2: the constructor of every child engine.
  TMathEngine(u16v s, TMathEngine* AncestorOfCreatingIntance, const TSolvingConstants& SC);
  // 3: default constants with replaced operations (rendering instead of solving).
  TMathEngine(u16v s, TMathEngine* AncestorOfCreatingIntance, TOperationWith1Argument Oper1,
              TOperationWith2Arguments Oper2);
  // 4: the engine of a user's request.
  TMathEngine(u16v s, TMathEngine* AncestorOfCreatingIntance, TSolvingMode SolvingMode);
  virtual ~TMathEngine();
  TMathEngine(const TMathEngine&) = delete;
  TMathEngine& operator=(const TMathEngine&) = delete;

  // Results, computed on first read and cached.
  const u16& Answer();
  const u16& Expression();
  const u16& BruteAnswer();
  const TStepsArray& Steps();
  const TActionsArray& Actions();
  const TStepsArray& BruteSteps();
  const TActionsArray& BruteActions();
  TEqSolvingResult& Solution();

  const u16& PolishRecord() const { return FReversePolishNotation; }
  TSolvingMode SolvingMode() const;
  TMathEngineError Error() const { return FError; }
  void SetError(TMathEngineError e);  // any error also stops simplification

  // Process flags.
  TSolvingProcess SolvingProcess() const;
  bool StopSimplify() const {
    return FStopSimplify.load() || Root()->LockStopSimplifyOnTrue.load();
  }
  void SetStopSimplify(bool value);
  bool OnlyOneStep() const { return FOnlyOneStep; }
  void SetOnlyOneStep(bool value) { FOnlyOneStep = value; }

  // Abort: only a root engine keeps the flag; callable from another thread.
  void Abort();
  bool Aborted() const { return Root()->FAborted.load(); }
  void SetAborted(bool value);

  TMathEngine* GetAncestorForChild() { return Ancestor ? Ancestor : this; }
  const TMathEngine* Root() const { return Ancestor ? Ancestor : this; }

  void AddAction(std::uint8_t t, u16v s, u16v d, const TActionsArray& arr);
  void AddAction(const TAction& a);
  bool FindSimplification(TSolvingTask s);

  char16_t GetNextOperator(bool ExceptFractionBarChar) const;
  char16_t GetPreviousOperator() const;

  TOperationWith1Argument OperationWith1Argument;
  TOperationWith2Arguments OperationWith2Arguments;
  TSolvingConstants SolvingConstants;
  u16* PBracketsHistory = nullptr;  // not owned
  // How many digits of the brackets history this engine has read (the markup's replay).
  std::size_t BracketsHistoryTaken = 0;
  bool LockFractions = false;
  std::atomic<bool> LockStopSimplifyOnTrue{false};
  int SimpCount = 0;
  int BruteSimpCount = 0;
  bool IsEquation = false;
  bool NoVariables = true;
  // Set before the first result is read, for an engine of which only the texts of the
  // answer and of the steps are read (a derivation of an equation's solution): its steps
  // record their actions without the texts, columns and nested actions no one reads.
  bool ActionsUnread = false;
  u16 StartExpression;
  u16 SolutionAsText;
  // Child engines skip the space deletion and the character check of the preparation.
  bool IsChild() const { return Ancestor != nullptr; }
  void IncSimpCount(int b);
  // The memo of this calculation's child solvers; null when it may not be used now (an
  // abort, another thread).
  TChildMemo* ChildMemo();
  // Set by the default operation when its result was assembled from stable summands only
  // (see WithoutMeaninglessParts).
  bool LastAssemblyStable = false;
  // ... and when that result is one stable summand that is a plain product (see
  // TChildMemo::TAssembled::Product) with a plus sign.
  bool LastAssemblyProduct = false;
  // How many actions this engine has recorded so far.
  std::size_t RecordedActionCount() const { return FActions.size(); }
  // Whether the answer was assembled from stable summands only (the flag of the last
  // operand: see WithoutMeaninglessParts).
  bool AnswerIsStableAssembly() const { return FAnswerStable; }

  // The one-step engine of a head of a long sum (see TQuickSteps in math_engine.cpp). Its
  // text may begin with the placeholder kSettledPrefixMark for `prefix`, a sum known to pass
  // a one-step evaluation unchanged as its first summands. Call before Answer().
  void StartHead(u16v prefix);
  // The ends of the head's first summands that its evaluation passed without a change, its
  // one operand then being that part of the text (the whole head, placeholder replaced).
  const std::vector<std::size_t>& CleanBoundaries() const { return FCleanBoundaries; }

 private:
  void Init(u16v s, TMathEngine* ancestor, const TSolvingConstants& sc);
  void Prepare(u16v s);
  void BuildReversePolishNotation();
  void EvaluateReversePolishNotation();
  void PushOperand(u16 text, bool stable = false, bool product = false, bool joined = false,
                   bool settled = false);
  u16 PopOperand(bool* stable = nullptr, bool* product = nullptr, bool* settled = nullptr);
  bool AppendToSettled(u16& left, const u16& right, char16_t op, bool settled);
  bool AppendToAssembled(u16& left, const u16& right, char16_t op, bool& stable);
  bool AppendToProduct(u16& left, const u16& right, char16_t op, bool& stable, bool& product);
  bool AssembleInPlace(u16& left, const u16& right, char16_t op);
  void ComputeStepsAndActions();
  TSolvingConstants ApproximateConstants() const {
    TSolvingConstants sc = SolvingConstants;
    sc.MaxAccuracy = false;
    return sc;
  }
  friend class TChildSolver;
  friend TChildSolver SolveChild(TMathEngine* parent, u16v text, const TSolvingConstants& sc,
                                 TChildProcess process, const TKnownAnswer* known);
  // The answer and count of changes of an evaluation known to give them, in place of it.
  void TakeKnownAnswer(TKnownAnswer known);

  TMathEngine* Ancestor = nullptr;  // the root engine; null for a root. Not owned.
  std::atomic<bool> FAborted{false};
  std::atomic<unsigned> FAbortCount{0};
  std::unique_ptr<TChildMemo> FChildMemo;  // roots only
  std::atomic<bool> FStopSimplify{false};
  bool FOnlyOneStep = false;
  u16 FReversePolishNotation;
  TSolvingMode FSolvingMode = smDefault;
  TMathEngineError FError = meNoError;
  u16 FExpression, FAnswer, FBruteAnswer;
  bool FAnswerDone = false, FExpressionDone = false, FBruteDone = false;
  bool FAnswerStable = false;
  TStepsArray FSteps, FBruteSteps;
  TActionsArray FActions, FBruteActions;
  bool FStepsDone = false, FBruteStepsDone = false;
  std::unique_ptr<TEqSolvingResult> FEquationSolution;
  struct TOperand {
    u16 Text;
    bool Stable = false;   // an assembled text of stable summands
    bool Product = false;  // one such summand, a plain product
  };
  std::vector<TOperand> RPNStack;
  // The operand that FSettled describes (see AppendToSettled): its place on the stack plus
  // one, 0 for none.
  std::size_t FSettledAt = 0;
  std::unique_ptr<TSettledSum> FSettled;
  std::size_t FSettledRetry = 0;  // the length from which a sum is looked at again
  // A head's whole text and what its placeholder stands for (see StartHead).
  bool FHead = false;
  u16 FHeadText, FHeadPrefix;
  std::vector<std::size_t> FHeadSplits;  // where the summands of FHeadText begin, after the first
  std::size_t FHeadJoins = 0;            // the top-level + and - evaluated
  bool FHeadChanged = false;             // no more clean boundaries
  std::vector<std::size_t> FCleanBoundaries;
  void NoteCleanJoin(const u16& operand, std::size_t grownFrom);
  std::size_t PolishRecordCarriage = 0;
};

// The default operations: simplify (and detect division by zero and 0 to a non-positive
// power). Callable without an engine.
void DefaultOperation1(const u16& Operand, char16_t Op, TMathEngine* Engine, u16& Result);
void DefaultOperation2(const u16& Left, const u16& Right, char16_t Op, TMathEngine* Engine,
                       u16& Result);

// The markup operations and the markup of a text in readable notation (engine may be null).
void RenderOperation1(const u16& Operand, char16_t Op, TMathEngine* Engine, u16& Result);
// The same with the left operand taken over: its text grows in place.
void RenderOperation2Into(u16 Left, const u16& Right, char16_t Op, TMathEngine* Engine,
                          u16& Result);
void RenderOperation2(const u16& Left, const u16& Right, char16_t Op, TMathEngine* Engine,
                      u16& Result);
// The placeholder that a head's text begins with for the sum before it (StartHead): a
// private character of its own.
inline constexpr char16_t kSettledPrefixMark = u'\uE020';

// The words between a percentage and its base ("a % of b") are the output layer's: the
// markup holds this mark in their place (a private character of its own: the periodic
// numbers' marks are U+E000 and U+E001).
inline constexpr char16_t kPercentOfMark = u'\uE010';
u16 ExpressionToMarkup(u16v Text, TMathEngine* Engine);
// The markup of a periodic number: its readable text as one upright text box.
u16 PeriodicMarkup(u16v Number);

u16 TranslateToText(u16v text);

// Every solving constant, as the start of a memo key.
void AppendConstantsKey(u16& key, const TSolvingConstants& sc);

// A text that any solver, in any mode and step by step too, answers with itself and no
// change: one number operand that goes onto the stack as it stands (no operation is run).
// Its child solver is not needed, as long as one could still be started here.
bool AnswersItself(u16v text);

// The canonical form by which passes compare texts: evaluated without any pass and sorted
// alphabetically. `parent` may be null (default constants).
u16 CanonicalForm(u16v text, TMathEngine* parent);

}  // namespace tavrimesh
