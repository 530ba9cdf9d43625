// The exact value tables of sine and cosine: rows of angles (in degrees, radians and grads)
// that share one exact value. Every text is written in the input syntax ("pi", "//" for a
// fraction bar, "root" for the root operator).
#pragma once

#include <array>
#include <span>

#include "engine/notation.h"
#include "engine/vocabulary.h"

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
struct TNumFraction;

// Looks the sine or cosine of Argument up in the tables, in the angle unit of Solver (the
// default constants without solver). Angles match by their value: pi/3, (1//3)*pi and
// 2*pi/6 are the same angle, and so are 100//3 and 100/3 grads. On a match Argument
// receives the exact value in the internal notation (a fraction that the number limits
// allow as a decimal becomes one, whatever its sign).
bool FindExactFunctionValue(char16_t Func, u16& Argument, TMathEngine* Solver);

// A row's value in the internal notation for the number limits of nc.
u16 TableValueText(const TAnglesAndValueRow& Row, const TNumberConstants& nc);

// The same for an angle computed approximately, given in degrees: a value that is a table
// angle up to rounding, or a whole turn away from one, finds that angle's row.
const TAnglesAndValueRow* FindNearTableRow(char16_t Func, long double Degrees);

// The row whose angle, read in Unit, equals Argument (internal notation); nullptr if none.
const TAnglesAndValueRow* FindTableRow(char16_t Func, u16v Argument, TAngleUnit Unit);

// An angle (internal notation) as an exact number of degrees: a product of numbers, with
// one factor pi in radians. False for anything else (a variable, a sum, pi in degrees).
bool AngleInDegrees(u16v Argument, TAngleUnit Unit, TNumFraction& Degrees);

// A table value as coefficient times a square root: 2root3/2 is {1/2, 3}, -1//2 is {-1/2, 1}.
bool ReadTableValue(u16v Value, TNumFraction& Coefficient, std::int64_t& Radicand);

}  // namespace tavrimesh
