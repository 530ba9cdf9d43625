// Small text helpers of the typesetter: number formatting in the forms formulas show,
// UTF-8 at the edges and the rounding every layout rule uses.
#pragma once

#include <string>

#include "engine/notation.h"

namespace tavrimesh::formula {

// Nearest integer, halves to the even neighbour.
int Round(long double v);

// General format: fixed notation unless the exponent is below -5 or reaches the precision;
// exponent as "E" with a sign only when negative and no leading zeros (1E20, 1.5E-7).
u16 FormatGeneral(long double v, int precision = 15);
// Exponent form with `precision` significant digits and at least `expDigits` exponent digits,
// the sign always written: 1.0000000000000E+20.
u16 FormatExponent(long double v, int precision, int expDigits);
// `precision` significant digits written with `digits` decimals; general when the integer
// part has more digits than the precision.
u16 FormatFixed(long double v, int precision, int digits);

// Reads the longest prefix of text that is a decimal number (digits, an optional fraction
// after ".", an optional exponent after "E") and does not overflow; 0 when none.
std::size_t ScanNumber(u16v text, long double& value);
// Reads the longest prefix that is an integer ([+-]digits) fitting 32 bits; 0 when none.
std::size_t ScanInteger(u16v text, int& value);

}  // namespace tavrimesh::formula
