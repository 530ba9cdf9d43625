// The exact value tables of sine and cosine: rows of angles (in degrees, radians and grads)
// that share one exact value. Every text is written in the input syntax ("pi", "//" for a
// fraction bar, "root" for the root operator).
#pragma once

#include <array>
#include <span>

#include "engine/notation.h"

namespace tavrimesh {

struct TAnglesAndValueRow {
  u16v Degrees;  // space-separated angle lists, one per unit
  u16v Radians;
  u16v Grads;
  u16v Value;
};
using TAnglesAndValueTable = std::span<const TAnglesAndValueRow>;

struct TFuncAndHerTable {
  char16_t Func;
  TAnglesAndValueTable Table;
};

// Sine first, then cosine (which has exact values in degrees only).
extern const std::array<TFuncAndHerTable, 2> FunctionTables;

}  // namespace tavrimesh

namespace tavrimesh {

class TMathEngine;

// Looks the sine or cosine of Argument up in the tables, in the angle unit of Solver (the
// default constants without solver). Angles match by the canonical form of the argument, so
// 30 and pi/6 match while 60/2 does not. On a match Argument receives the exact value in
// the internal notation (a fraction that the number limits allow as a decimal becomes one).
bool FindExactFunctionValue(char16_t Func, u16& Argument, TMathEngine* Solver);

}  // namespace tavrimesh
