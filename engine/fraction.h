// Fractions: TFraction holds a value as texts (whole part, numerator, denominator);
// TNumFraction is an exact fraction of two signed 64-bit integers.
#pragma once

#include <cstdint>

#include "engine/notation.h"
#include "engine/vocabulary.h"

namespace tavrimesh {

struct TFraction {
  bool Simple = true;
  u16 WholePart;
  u16 Numerator;
  u16 Denomenator;

  TFraction() = default;
  TFraction(u16v text);  // StrToFraction
  // A text StrToFraction would keep whole (a number or a name without a fraction bar),
  // without looking for the bars.
  static TFraction Plain(u16v text) {
    TFraction f;
    f.Numerator = text;
    return f;
  }
  operator u16() const;  // FractionToStr
  u16 ToString() const;
  bool IsEmpty() const { return Simple && Numerator.empty(); }
  friend bool operator==(const TFraction&, const TFraction&) = default;
  friend bool operator==(const TFraction& f, u16v s) { return f.ToString() == s; }
};

bool IsFractionText(u16v text);
TFraction StrToFraction(u16v text);
u16 FractionToStr(const TFraction& f);

struct TNumFraction {
  std::int64_t Numerator = -1;
  std::int64_t Denomenator = -1;
  friend constexpr bool operator==(const TNumFraction&, const TNumFraction&) = default;
};

bool FractionToNumFraction(const TFraction& f, const TNumberConstants& nc, TNumFraction& n);
TFraction NumFractionToFraction(const TNumFraction& n, const TNumberConstants& nc);
bool ReduceNumFraction(TNumFraction& n);
void InvertNumFraction(TNumFraction& n);
bool MultiplyNumFractions(const TNumFraction& a, const TNumFraction& b, const TNumberConstants& nc,
                          TNumFraction& r);
bool DivideNumFractions(const TNumFraction& a, const TNumFraction& b, const TNumberConstants& nc,
                        TNumFraction& r);
// The result is never negative; its sign comes back in `negative`.
bool AddSubNumFractions(const TNumFraction& a, const TNumFraction& b, bool add, bool& negative,
                        TNumFraction& r, const TNumberConstants& nc);
bool PowerNumFraction(TNumFraction& base, TNumFraction& exponent, const TNumberConstants& nc);
bool FactorialNumFraction(const TNumFraction& n, const TNumberConstants& nc, TNumFraction& r);
bool DoubleFactorialNumFraction(const TNumFraction& n, const TNumberConstants& nc, TNumFraction& r);

int DigitCount(std::int64_t x);
std::int64_t GreatestCommonDivisor(std::int64_t a, std::int64_t b);
long double Factorial(std::int64_t n);
long double DoubleFactorial(std::int64_t n);

// Checked 64-bit arithmetic: throws std::overflow_error instead of wrapping.
std::int64_t CheckedMul(std::int64_t a, std::int64_t b);
std::int64_t CheckedAdd(std::int64_t a, std::int64_t b);
std::int64_t CheckedSub(std::int64_t a, std::int64_t b);
std::int64_t CheckedNeg(std::int64_t a);
std::int64_t CheckedDiv(std::int64_t a, std::int64_t b);

}  // namespace tavrimesh
