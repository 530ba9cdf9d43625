// The answer of a solved equation as an exercise book writes it, and its check: every root
// put back into the equation as it was typed, both sides computed by child engines. Added to
// the equation's result strings once the roots are found.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/equation.h"
#include "engine/notation.h"

namespace tavrimesh {

class TMathEngine;

// Result strings of the answer and the check, in this order for each root.
enum : std::uint8_t {
  reAnswerRoot = 114,  // x=7 or x_1=3: the exact root, then "~~" and its value when irrational
  reCheckRoot = 115,   // the root put back: x=7 or x_1=3
  reCheckLeft = 116,   // the left side with the root in it, "=" and its steps
  reCheckRight = 117,  // the same for the right side
  reCheckHolds = 118,  // "1" when both sides agree, "0" otherwise
};

// One root of the answer.
struct TAnswerRoot {
  u16 Name;         // x, x_1, x_2
  u16 Exact;        // the root as the derivation leaves it
  u16 Approximate;  // its approximate value when it is irrational; empty otherwise
};

// The roots of a solved equation (none for an equation without roots or one that could not
// be solved), read from its result strings.
std::vector<TAnswerRoot> AnswerRoots(const TEqSolvingResult& Result);

// The exact root texts of the answer, in order; a root found twice is named once.
std::vector<u16> FinalRoots(const TEqSolvingResult& Result);

// True when the equation has an answer line: it was solved (with roots or without).
bool HasEquationAnswer(const TEqSolvingResult& Result);

// True when every root of the check satisfies the equation (also when there are none).
bool EquationChecked(const TEqSolvingResult& Result);

// Ends both roots of a square equation with number coefficients at their simplest exact
// form, -3//8+2root105/8, as one more stage of their derivations (exact modes only).
void EndSquareRootsAtTheirSimplestForm(TMathEngine& engine, TEqSolvingResult& result);

// Appends the answer and the check of `engine`'s equation to its solved result.
void AddEquationAnswer(TMathEngine& engine, TEqSolvingResult& result);

// The last stage of a derivation: the text after its last "=", without an approximate value.
u16 LastStage(u16v derivation);

}  // namespace tavrimesh
