#include "engine/multiplier.h"

#include <stdexcept>

namespace tavrimesh {
namespace {

u16 StripOuter(u16v t) {
  return IsBracketed(t) ? u16(t.substr(1, t.size() - 2)) : u16(t);
}

u16 WrapIf(u16v text, bool wrap) { return wrap ? WrapInBrackets(text) : u16(text); }

}  // namespace

void TMultiplier::SetSign(char16_t c) {
  if (c != u'*' && c != u'/' && c != u':') throw std::invalid_argument("Wrong Multiplier sign");
  FSign = c;
}

void TMultiplier::ChangeSign() { FSign = FSign.FSign == u'*' ? u'/' : u'*'; }

bool SplitTwoOperandFunction(u16v t, u16& left, u16& right, char16_t& func) {
  if (HasTopLevelOperator(t, u"+-*/", 1)) return false;
  int total = 0;
  for (char16_t c : t) total += (c == u'(') - (c == u')');
  if (total != 0) return false;
  int balance = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (balance == 0 && IsTwoOperandFunction(t[i])) {
      func = t[i];
      left = StripOuter(t.substr(0, i));
      right = StripOuter(t.substr(i + 1));
      return true;
    }
    balance += (t[i] == u'(') - (t[i] == u')');
  }
  return false;
}

TMultiplier::TMultiplier(u16v s) {
  if (s.empty()) throw std::invalid_argument("Wrong Multiplier sign");
  SetSign(s[0]);
  u16v rest = s.substr(1);
  u16 base, exponent;
  auto power = FindTopLevel(rest, u'^');
  if (power != u16v::npos) {
    base = StripOuter(rest.substr(0, power));
    exponent = StripOuter(rest.substr(power + 1));
  } else {
    base = IsBracketed(rest) && !HasTopLevelOperator(rest, u"MultSeparators", 1)
               ? StripOuter(rest)
               : u16(rest);
    exponent = u"1";
  }
  u16 left, right;
  bool haveRight = false;
  if (!base.empty() && IsPostfixFunction(base.back()) &&
      !HasTopLevelOperator(u16v(base).substr(0, base.size() - 1), u16(1, base.back()), 1)) {
    // x! and (a+b)!
    Func = base.back();
    base.pop_back();
    if (IsBracketed(base) && !HasTopLevelOperator(base, u"All", 1)) base = StripOuter(base);
  } else if (!base.empty() && IsPrefixFunction(base.front()) &&
             !HasTopLevelOperator(u16v(base).substr(1), u"All", 1)) {
    // sin(x): drop the function character and the argument's brackets.
    Func = base.front();
    base = base.size() >= 3 ? base.substr(2, base.size() - 3) : u16();
  } else if (char16_t f; SplitTwoOperandFunction(base, left, right, f)) {
    Func = f;
    base = left;
    haveRight = true;
  }
  Base = StrToFraction(base);
  if (haveRight) Base2 = StrToFraction(right);
  Degree = StrToFraction(exponent);
}

u16 TMultiplier::GetString() const {
  const u16 b = Base.ToString(), b2 = Base2.ToString(), d = Degree.ToString();
  const u16 sign(1, FSign.FSign);
  if (Func == ch::None) {
    u16 out = sign + WrapIf(b, HasTopLevelOperator(b, u"^", 1));
    if (d != u"1") out += u"^" + WrapIf(d, HasTopLevelOperator(d, u"^", 1));
    return out;
  }
  u16 t;
  if (IsTwoOperandFunction(Func)) {
    t = WrapIf(b, HasTopLevelOperator(b, u"All", 1)) + Func +
        WrapIf(b2, HasTopLevelOperator(b2, u"All", 1));
  } else if (IsPostfixFunction(Func)) {
    t = WrapIf(b, HasTopLevelOperator(b, u16(1, Func), 1)) + Func;
  } else {
    t = Func + (u"(" + b + u")");
  }
  if (d != u"1") t = u"(" + t + u")^" + WrapIf(d, HasTopLevelOperator(d, u"^", 1));
  return sign + t;
}

void TMultiplier::FunctionToBase() {
  if (Func == ch::None) return;
  const u16 b = Base.ToString(), b2 = Base2.ToString();
  u16 t = IsTwoOperandFunction(Func)
              ? WrapIf(b, HasTopLevelOperator(b, u"All", 1)) + Func +
                    WrapIf(b2, HasTopLevelOperator(b2, u"All", 1))
              : Func + (u"(" + b + u")");
  Base = StrToFraction(t);
  Func = ch::None;
  Base2 = TFraction();
}

}  // namespace tavrimesh
