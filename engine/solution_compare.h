// The comparisons the solution check is built on: the same value, the same real roots, a
// value that satisfies an equation. Every one runs the solver on a text it writes itself
// (a difference, a substitution) and reads its answer; where the answer does not decide,
// letters are replaced by random rational numbers, and where even that leaves an unsimplified
// value, the decimal answers are compared.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "engine/math_engine.h"
#include "engine/solution_check.h"

namespace tavrimesh::check {

enum class TSame : std::uint8_t { sYes, sNo, sUnknown };
using enum TSame;

struct TSameResult {
  TSame Same = sUnknown;
  TCheckMethod Method = cmUndecided;
};

// One evaluation of a text as a request of its own.
struct TEvaluation {
  bool Ok = false;  // no exception, no cancel
  TMathEngineError Error = meNoError;
  bool IsEquation = false;
  int SimpCount = 0;
  u16 Expression, Answer, BruteAnswer;
};

// The roots of an equation as the solver finds them.
struct TRoots {
  bool Known = false;  // the solver solved it for a letter and every root is a real number
  char16_t Variable = 0;
  bool Square = false;
  u16 Discriminant;              // square equations: the exact value
  std::vector<u16> Values;       // exact values, in the solver's order
  std::vector<u16> Derivations;  // "D=..." and "x_1=..." texts, in the solver's order
  u16 Variable0;                 // the variable text the solver reported (may be no letter)
};

// An engine of the check, attached to its cancel while it lives.
class TEngineLease {
 public:
  TEngineLease() = default;
  TEngineLease(std::unique_ptr<TMathEngine> engine, TCheckCancel* cancel);
  TEngineLease(TEngineLease&& other) noexcept;
  TEngineLease& operator=(TEngineLease&&) = delete;
  ~TEngineLease();
  TMathEngine* operator->() const { return FEngine.get(); }
  explicit operator bool() const { return FEngine != nullptr; }

 private:
  std::unique_ptr<TMathEngine> FEngine;
  TCheckCancel* FCancel = nullptr;
};

class TEvaluator {
 public:
  TEvaluator(TSolvingMode mode, TAngleUnit angle, TCheckCancel* cancel);
  bool Cancelled() const { return FCancel && FCancel->Cancelled(); }
  TSolvingMode Mode() const { return FMode; }

  // A request engine on `text` (nothing evaluated yet); null once cancelled.
  TEngineLease MakeEngine(u16v text, TSolvingMode mode) const;
  TEvaluation Evaluate(u16v text);

  TSameResult SameValue(u16v a, u16v b);
  TRoots Roots(u16v equation);
  TSameResult SameRoots(u16v a, u16v b);
  TSameResult Satisfies(u16v equation, char16_t variable, u16v value);

  // A random rational number as text, e.g. (3//7) or (-(2//5)).
  u16 RandomNumber();

 private:
  TSameResult ByRandomPoints(u16v difference, const std::vector<char16_t>& vars, u16v a);
  TSameResult Approximately(u16v difference, u16v a);
  TSameResult Proportional(u16v a, u16v b);

  TSolvingMode FMode;
  TAngleUnit FAngle;
  TCheckCancel* FCancel;
  std::mt19937 FRandom;
};

// Text helpers on readable notation.
std::vector<char16_t> Variables(u16v text);  // letters that are no names or constants
u16 Substitute(u16v text, char16_t variable, u16v value);
// Parts between top-level "=" signs.
std::vector<u16> SplitStages(u16v text);
// L=R -> (L)-(R); a text without "=" stays as it is.
u16 EquationDifference(u16v equation);
// The exact result of a derivation "x=...=3~~2.99": the last stage before any "~~".
u16 DerivationResult(u16v derivation);
u16 Trim(u16v text);

// A plain number: integer, decimal (with exponent), a//b or a mixed number w n//d.
enum class TNumberForm : std::uint8_t { nfNone, nfInteger, nfDecimal, nfFraction, nfMixed };
TNumberForm NumberForm(u16v text, long long* whole = nullptr, long long* numerator = nullptr,
                       long long* denominator = nullptr);

}  // namespace tavrimesh::check
