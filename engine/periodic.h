// Periodic decimals: 1:3 = 0.(3), 1:6 = 0.1(6). In the engine's own notation the brackets
// of the period are two marks of their own, so that 0.(3) stays one number and is never read
// as 0.*(3); the readable notation writes them as round brackets.
#pragma once

#include <optional>

#include "engine/fraction.h"
#include "engine/notation.h"

namespace tavrimesh {

namespace ch {
inline constexpr char16_t PeriodOpen = u'\uE000';
inline constexpr char16_t PeriodClose = u'\uE001';
}  // namespace ch

// At most this many digits after the point (before the period and in it together).
inline constexpr int MaxPeriodicFractionDigits = 14;

// A number with its period marked: an optional "-", digits, ".", digits, the period.
bool IsPeriodicText(u16v text);

// Readable to internal: a decimal followed by a bracket of digits (0.(36), 2.1(6), 3.(142857))
// gets the marks in place of those brackets. Anything else is left as it is.
u16 MarkPeriods(u16v text);
// Internal to readable: the marks become round brackets.
void UnmarkPeriod(char16_t& c);

// The exact value of a periodic number, not reduced: 0.(36) -> 36/99, 0.1(6) -> 15/90.
// False when a part would exceed the digit limit of nc.
bool PeriodicToNumFraction(u16v text, const TNumberConstants& nc, TNumFraction& n);
bool PeriodicToFloat(u16v text, long double& value);

// The decimal expansion of a value whose expansion does not terminate, period marked:
// 1/6 -> 0.1(6) in the marks. Nothing when it terminates or needs more than
// MaxPeriodicFractionDigits after the point.
std::optional<u16> PeriodicDecimalText(TNumFraction value);

// The exact quotient (or product, with Multiply) of two number texts as a periodic number,
// when both are exact decimals (or periodic numbers) and the result has a short period.
std::optional<u16> PeriodicResult(u16v a, u16v b, bool Multiply);

}  // namespace tavrimesh
