// Checking a pupil's own solution: a chain of lines (an expression and its rewritings, or an
// equation, its transformations, the discriminant and the roots), each judged against the
// previous right line through the solver's exact arithmetic. The result holds verdicts and
// reason codes only; the output layer turns them into words.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/action.h"
#include "engine/notation.h"
#include "engine/vocabulary.h"

namespace tavrimesh {

enum class TCheckVerdict : std::uint8_t { cvRight, cvWrong, cvUnfinished };
using enum TCheckVerdict;

// Why a line is wrong or unfinished.
enum class TCheckReason : std::uint8_t {
  crNone,
  crOrderOfActions,  // a later action was done before an earlier one
  crArithmeticSlip,  // the right step with one number miscalculated
  crValueChanged,    // the value changed; the cause is not recognised
  crSignLost,        // a term moved to the other side kept its sign
  crRootsChanged,    // the equation has other roots; the cause is not recognised
  crNotARoot,        // the value does not satisfy the equation
  crWrongDiscriminant,
  crMissedRoot,  // the answer leaves out a root
  crFractionNotReduced,
  crWholePartNotExtracted,  // an improper fraction where a mixed number is expected
  crOperationLeft,          // right, but an operation is left to do
  crRootsNotGiven,          // right, but the roots are not written yet
  crNotUnderstood,          // the line cannot be read
  crFollowsMistake,         // right after the wrong line before it: the mistake carried on
  crFractionsAddedApart,    // numerators and denominators added (or subtracted) apart
};
using enum TCheckReason;

// How the judgement was reached.
enum class TCheckMethod : std::uint8_t {
  cmExact,         // the difference computed exactly
  cmRandomPoints,  // letters replaced by random rational numbers, computed exactly
  cmApproximate,   // the exact difference did not simplify; compared in decimals
  cmUndecided,     // no method could decide; the line is given the benefit of the doubt
};
using enum TCheckMethod;

enum class TCheckLineKind : std::uint8_t {
  lkExpression,  // a value, possibly written in stages a=b=c
  lkEquation,
  lkDiscriminant,  // D=...
  lkRoot,          // x=..., x_1=...
  lkNoRoots,       // "no roots" in one of its spellings
};
using enum TCheckLineKind;

// The operation an arithmetic slip happened in.
enum class TCheckAction : std::uint8_t {
  caNone,
  caSum,
  caDifference,
  caProduct,
  caQuotient,
  caPower,
  caRoot,
  caFunction,
  caOther
};
using enum TCheckAction;

struct TCheckedLine {
  u16 Text;  // as typed, without the spaces at its ends
  TCheckLineKind Kind = lkExpression;
  TCheckVerdict Verdict = cvRight;
  TCheckReason Reason = crNone;
  TCheckMethod Method = cmExact;
  TCheckAction Action = caNone;  // arithmetic slip: the operation that went wrong
  u16 RightAction;               // that operation done right, e.g. 3*4=12
  u16 Root;                      // a root line: its value
};

struct TChainCheck {
  std::vector<TCheckedLine> Lines;
  bool IsEquation = false;
  std::optional<std::size_t> FirstWrong;
  // The solver's next step from the last right line before the first wrong one (or from the
  // last line of an unfinished chain), with the actions or derivation lines that lead to it.
  std::optional<u16> NextStep;
  TActionsArray NextActions;
  std::vector<u16> NextLines;
  // Equations: roots the answer leaves out, and root lines that are no roots.
  std::vector<u16> MissedRoots, ExtraRoots;
  // Some line was judged by a method other than exact computation.
  bool UsedFallback = false;
  // The check was cancelled: the verdicts are incomplete and must not be shown.
  bool Cancelled = false;
};

class TMathEngine;

// Stops a running check from another thread: the check ends after the calculation in
// progress, which is aborted too.
class TCheckCancel {
 public:
  void Cancel();
  bool Cancelled() const { return FCancelled.load(); }
  // The check's engines while they calculate; one attached after Cancel is aborted at once.
  void Attach(TMathEngine* engine);
  void Detach(TMathEngine* engine);

 private:
  std::atomic<bool> FCancelled{false};
  std::mutex FLock;
  std::vector<TMathEngine*> FEngines;
};

// The lines of a chain: separated by ";" outside brackets and by line ends; empty ones
// are dropped.
std::vector<u16> SplitChain(u16v text);

// Judges the chain. Once `cancel` (may be null) is cancelled, the remaining lines are left
// unjudged and the result is incomplete. Internal errors of
// the solver end up as undecided or unreadable lines, never as exceptions.
TChainCheck CheckSolution(u16v text, TSolvingMode mode, TAngleUnit angle,
                          TCheckCancel* cancel = nullptr);

// Member names for JSON and tests.
std::string_view NameOf(TCheckVerdict v);
std::string_view NameOf(TCheckReason v);
std::string_view NameOf(TCheckMethod v);
std::string_view NameOf(TCheckLineKind v);
std::string_view NameOf(TCheckAction v);

}  // namespace tavrimesh
