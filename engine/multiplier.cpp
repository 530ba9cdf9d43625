/*
 * Turns the text of one factor into a sign, an optional function, one or two operands and a
 * degree, and prints it back. Parsing peels from the outside in: the sign first, then the power,
 * then the function, and what is left becomes fractions. Printing writes the same parts in that
 * order of nesting and adds the brackets that parsing takes off, so a change to one side has to be
 * matched on the other.
 */
#include "engine/multiplier.h"

#include <algorithm>
#include <stdexcept>

namespace tavrimesh {
namespace {

u16 StripOuter(u16v t) { return IsBracketed(t) ? u16(t.substr(1, t.size() - 2)) : u16(t); }

u16v StripOuterView(u16v t) { return IsBracketed(t) ? t.substr(1, t.size() - 2) : t; }

u16 WrapIf(u16v text, bool wrap) { return wrap ? WrapInBrackets(text) : u16(text); }

}  // namespace

void TMultiplier::SetSign(char16_t c) {
  // The check comes before the assignment, so a rejected character leaves the old sign in place.
  if (c != u'*' && c != u'/' && c != u':') throw std::invalid_argument("Wrong Multiplier sign");
  FSign = c;
}

// Both '/' and ':' turn into '*', so ':' changed twice comes back as '/', which TMultSign compares
// as equal to ':'.
void TMultiplier::ChangeSign() { FSign = FSign.FSign == u'*' ? u'/' : u'*'; }

// Writes left, right and func only when it returns true. The split is at the first function
// character outside brackets: with # for such a character, (a#b)#c gives a#b and c, because the
// balance is 1 at the first #.
bool SplitTwoOperandFunction(u16v t, u16& left, u16& right, char16_t& func) {
  // Most factors hold no such function at all.
  if (std::none_of(t.begin(), t.end(), IsTwoOperandFunction)) return false;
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

// An empty text passes a null character as its sign, which SetSign rejects with an exception.
TMultiplier::TMultiplier(u16v s)
    : TMultiplier(s.empty() ? u'\0' : s[0], s.empty() ? s : s.substr(1)) {}

TMultiplier::TMultiplier(char16_t sign, u16v rest) {
  SetSign(sign);
  u16v base, exponent;
  auto power = FindTopLevel(rest, u'^');
  if (power != u16v::npos) {
    base = StripOuterView(rest.substr(0, power));
    exponent = StripOuterView(rest.substr(power + 1));
  } else {
    base = IsBracketed(rest) && !HasTopLevelOperator(rest, TOperatorClass::MultSeparators)
               ? StripOuterView(rest)
               : rest;
  }
  u16 left, right;
  bool haveRight = false;
  if (!base.empty() && IsPostfixFunction(base.back()) &&
      !HasTopLevelOperator(base.substr(0, base.size() - 1), u16v(&base.back(), 1), 1)) {
    // x! and (a+b)!
    Func = base.back();
    base.remove_suffix(1);
    if (IsBracketed(base) && !HasTopLevelOperator(base, TOperatorClass::All))
      base = StripOuterView(base);
  } else if (!base.empty() && IsPrefixFunction(base.front()) &&
             !HasTopLevelOperator(base.substr(1), TOperatorClass::All)) {
    // sin(x): drop the function character and the argument's brackets.
    Func = base.front();
    // For a four-character f(x) this is substr(2, 1), the x. Under three characters the unsigned
    // size - 3 would wrap around, so the argument is then empty.
    base = base.size() >= 3 ? base.substr(2, base.size() - 3) : u16v();
  } else if (char16_t f; SplitTwoOperandFunction(base, left, right, f)) {
    Func = f;
    base = left;
    haveRight = true;
  }
  // Here base may be a view of left, which is why left and right are declared outside the
  // branches.
  Base = StrToFraction(base);
  if (haveRight) Base2 = StrToFraction(right);
  if (power != u16v::npos) Degree = StrToFraction(exponent);  // otherwise it stays 1
}

u16 TMultiplier::GetString() const {
  u16 out;
  AppendString(out);
  return out;
}

namespace {

// A fraction's text without a copy when it is a plain number or name.
u16v TextOf(const TFraction& f, u16& storage) {
  if (f.Simple) return f.Numerator;
  storage = FractionToStr(f);
  return storage;
}

// The bracket class of an operand of a two-operand function: everything of lower priority,
// and on the right of a percentage another percentage too.
u16v OperandClass(char16_t func, int side) {
  return func == ch::Percent && side == 1 ? u16v(u"All") : u16v(u"\u0005");
}

void AppendWrapped(u16& out, u16v text, bool wrap) {
  if (wrap) out += u'(';
  out += text;
  if (wrap) out += u')';
}

}  // namespace

void TMultiplier::AppendString(u16& out) const {
  u16 bs, ds;
  const u16v b = TextOf(Base, bs), d = TextOf(Degree, ds);
  const bool powered = d != u"1";
  out += FSign.FSign;
  if (Func == ch::None) {
    AppendWrapped(out, b, HasTopLevelOperator(b, u"^", 1));
  } else {
    // A function with a degree is bracketed as a whole, as in *(f(x))^2, so that the power applies
    // to the function's result and not to its argument.
    const bool wrapped = powered;
    if (wrapped) out += u'(';
    if (IsTwoOperandFunction(Func)) {
      u16 b2s;
      const u16v b2 = TextOf(Base2, b2s);
      AppendWrapped(out, b, HasTopLevelOperator(b, OperandClass(Func, 1), 1));
      out += Func;
      AppendWrapped(out, b2, HasTopLevelOperator(b2, OperandClass(Func, 2), 1));
    } else if (IsPostfixFunction(Func)) {
      AppendWrapped(out, b, HasTopLevelOperator(b, u16v(&Func, 1), 1));
      out += Func;
    } else {
      out += Func;
      // These brackets are unconditional because the constructor cuts the argument out by
      // position, without looking at the characters it drops.
      AppendWrapped(out, b, true);
    }
    if (wrapped) out += u')';
  }
  if (powered) {
    out += u'^';
    AppendWrapped(out, d, HasTopLevelOperator(d, u"^", 1));
  }
}

// Sign and Degree stay as they are: *(f(x))^2 keeps degree 2 and gets f(x) as its base. Without a
// function nothing changes, so a repeated call is harmless.
void TMultiplier::FunctionToBase() {
  if (Func == ch::None) return;
  const u16 b = Base.ToString(), b2 = Base2.ToString();
  // In the prefix case the inner parentheses build a string first; Func added directly to the
  // literal would be pointer arithmetic.
  u16 t = IsTwoOperandFunction(Func)
              ? WrapIf(b, HasTopLevelOperator(b, OperandClass(Func, 1), 1)) + Func +
                    WrapIf(b2, HasTopLevelOperator(b2, OperandClass(Func, 2), 1))
              : Func + (u"(" + b + u")");
  Base = StrToFraction(t);
  Func = ch::None;
  Base2 = TFraction();
}

}  // namespace tavrimesh
