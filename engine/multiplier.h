// One factor of a summand: Sign applied to (Func applied to Base [and Base2]) ^ Degree.
#pragma once

#include "engine/fraction.h"

namespace tavrimesh {

// The sign of a factor: '*', '/' or ':'. '/' and ':' are the same sign.
struct TMultSign {
  char16_t FSign = u'*';
  constexpr TMultSign() = default;
  constexpr TMultSign(char16_t c) : FSign(c) {}
  constexpr operator char16_t() const { return FSign; }
  constexpr bool IsDivisor() const { return FSign == u'/' || FSign == u':'; }
  friend constexpr bool operator==(TMultSign a, TMultSign b) {
    return a.FSign == b.FSign || (a.IsDivisor() && b.IsDivisor());
  }
  friend constexpr bool operator==(TMultSign a, char16_t b) { return a == TMultSign(b); }
};

class TMultiplier {
 public:
  explicit TMultiplier(u16v s);           // parse a factor text
  TMultiplier(char16_t sign, u16v rest);  // the same as TMultiplier(sign + rest)
  TMultiplier(const TMultiplier&) = default;
  TMultiplier(TMultiplier&&) noexcept = default;
  TMultiplier& operator=(const TMultiplier&) = default;
  TMultiplier& operator=(TMultiplier&&) noexcept = default;

  u16 GetString() const;
  void AppendString(u16& out) const;  // out += GetString()
  void ChangeSign();                  // * <-> /, : -> *
  void FunctionToBase();              // folds the function into an opaque base

  TMultSign Sign() const { return FSign; }
  void SetSign(char16_t c);  // throws "Wrong Multiplier sign" for anything but * / :

  char16_t Func = ch::None;
  TFraction Base;
  TFraction Base2;
  TFraction Degree = TFraction::Plain(u"1");

 private:
  TMultSign FSign;
};

bool SplitTwoOperandFunction(u16v text, u16& left, u16& right, char16_t& func);

}  // namespace tavrimesh
