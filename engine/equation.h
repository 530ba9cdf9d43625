// The solution of an equation of the first or second degree, computed on the first read of
// TMathEngine::Solution: the variable, the discriminant and each root with its derivation.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/notation.h"

namespace tavrimesh {

class TMathEngine;

// What a result text holds.
enum : std::uint8_t {
  reDiscriminant = 108,  // "D=" + derivation
  reVariable = 109,      // the variable solved for
  reSquareRoot1 = 110,   // x= or x_1= + derivation
  reSquareRoot2 = 111,   // x_2= + derivation
  reSimpleRoot1 = 112,
  reSimpleRoot2 = 113,
};
enum : std::uint8_t { etCantSolve = 10, etSimple = 11, etSquare = 12 };
enum : std::uint8_t {
  stSquareNoRoots = 201,
  stSquareOneRoot = 202,
  stSquareTwoRoots = 203,
  stSimpleOneRoot = 204,
  stSimpleTwoRoots = 205,
};

struct TResultExpression {
  std::uint8_t reType = 0;
  u16 reString;  // readable notation; "=" between stages, "~~" before an approximate value
};

struct TResultExpressionsArray {
  std::vector<TResultExpression> FResultExpressionsArray;
  void AddResultExpression(std::uint8_t reType, u16v reString) {
    FResultExpressionsArray.push_back({reType, u16(reString)});
  }
  bool FindResultExpression(std::uint8_t reType, u16& reString) const;
};

class TEqSolvingResult {
 public:
  virtual ~TEqSolvingResult() = default;
  bool Solved = false;
  std::uint8_t EquationType = 0;
  std::uint8_t SolutionType = 0;
  TResultExpressionsArray ResultExpressions;
};

// Fills `result` for the equation held by `engine` (its answer ends in "=0").
void SolveEquation(TMathEngine& engine, TEqSolvingResult& result);

}  // namespace tavrimesh
