// Decimal digit strings for written column arithmetic. Column layouts show every digit,
// carry and partial result, so they compute on digit texts rather than on machine numbers;
// the solver's own arithmetic never goes through here.
//
// A number text: optional "-", decimal digits, at most one decimal separator ("." or ","),
// no exponent, no spaces. A layout line: one grid cell per character, except the
// decorations "," "." "_" "|", which attach to the cell before them.
#pragma once

#include <cstddef>

#include "engine/notation.h"

namespace tavrimesh {

// The most digits (sign not counted) of an operand of any column operation, and the most
// digits a long-division quotient is taken to before it stops.
inline constexpr int MaxColumnDigits = 17;

// One step of long division, each part a decimal integer text.
struct TdivResult {
  u16 chasnoe;  // quotient
  u16 ostatok;  // remainder
  u16 celoe;    // quotient times divisor: the amount subtracted
  friend bool operator==(const TdivResult&, const TdivResult&) = default;
};

// Cells a layout line occupies: every character except "," "." "_" "|".
std::size_t CellCount(u16v Text);

// Every character is "0"; true for an empty text.
bool IsAllZeros(u16v Text);

// Canonical number text: no spaces, no leading zeros, no trailing zeros after a separator,
// no separator at the end, "0" before a leading separator; "-0", "-00" become "0".
// A leading zero after a minus sign stays ("-05").
u16 NormalizeNumberText(u16v Text);

// Can Text be an operand of a column operation: 1..MaxDigits digits, at most one separator
// and not at the end, a minus sign only first and only when AllowMinus.
bool IsColumnNumber(u16v Text, int MaxDigits, bool AllowMinus);

// Digits (decimal digits only) times the digit D; as many digits as Digits, or one more
// when the last carry is not 0. Throws std::invalid_argument on a non-digit.
u16 MultiplyByDigit(u16v Digits, char16_t D);

// A + B on digit texts of any lengths; Carry tells whether the sum grew a leading "1".
// Throws std::invalid_argument on a non-digit.
u16 AddDigitStrings(u16v A, u16v B, bool& Carry);

// A < B, both read as signed 64-bit integers (std::invalid_argument when one does not read).
bool IntTextLess(u16v A, u16v B);

// A div B, A mod B (truncating) and (A div B) * B as texts. Throws std::invalid_argument
// when a text does not read as a 64-bit integer, std::domain_error for B = 0 and
// std::overflow_error when the quotient does not fit.
TdivResult DivideIntTexts(u16v A, u16v B);

// Text with "_" after every character at a position i (1-based) with
// From <= i <= min(length, Limit); From below 1 counts as 1. The drawing underlines the
// cells so marked.
u16 UnderlineFrom(u16v Text, long long From, long long Limit);

}  // namespace tavrimesh
