#include "engine/input_prepare.h"

#include <array>
#include <stdexcept>

#include "engine/expression.h"
#include "engine/names.h"
#include "engine/periodic.h"

namespace tavrimesh {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLatinLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsConstant(char16_t c) { return c == ch::Pi || c == ch::E; }
// Every one-operand function written before its argument (not ! and !!).
bool IsPrefixOnly(char16_t c) { return IsPrefixFunction(c) && !IsPostfixFunction(c); }
bool IsExponentMarker(char16_t c) {
  return c == ch::ExponentMark || c == ch::ExponentPlusMark || c == ch::ExponentMinusMark;
}

struct TLookAlike {
  char16_t From, To;
};
// Cyrillic letters typed in place of the Latin letters of the same shape, and the other
// brackets and the decimal comma.
// clang-format off
constexpr std::array<TLookAlike, 23> LookAlikes{{
    {u'\u0443', u'y'}, {u'\u0435', u'e'}, {u'\u0445', u'x'}, {u'\u0430', u'a'},
    {u'\u0440', u'p'}, {u'\u043E', u'o'}, {u'\u0441', u'c'}, {u'\u041A', u'K'},
    {u'\u0415', u'E'}, {u'\u041D', u'H'}, {u'\u0425', u'X'}, {u'\u0412', u'B'},
    {u'\u0410', u'A'}, {u'\u0420', u'P'}, {u'\u041E', u'O'}, {u'\u0421', u'C'},
    {u'\u041C', u'M'}, {u'\u0422', u'T'}, {u',', u'.'},      {u'[', u'('},
    {u']', u')'},      {u'{', u'('},      {u'}', u')'},
}};
// clang-format on

bool IsAllowedChar(char16_t c) {
  static constexpr u16v kSigns = u" !%()*+-./:;=^";
  return IsDigit(c) || IsLatinLetter(c) || kSigns.find(c) != u16v::npos;
}

// Recognised functions that the solver does not compute.
bool IsUndoneFunction(char16_t c) {
  return (c >= u'\u0007' && c <= u'\u0010') || (c >= u'\u0015' && c <= u'\u0018') ||
         c == ch::ArcSec || c == ch::ArcCsc || c == ch::Sech || c == ch::ArcSech || c == ch::Csch ||
         c == ch::ArcCsch || c == ch::Log || c == ch::DoubleFactorial;
}

char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// Position of the first "log" in any letter case at or after from, or npos.
std::size_t FindLog(u16v text, std::size_t from) {
  for (std::size_t i = from; i + 2 < text.size(); ++i)
    if (AsciiLower(text[i]) == u'l' && AsciiLower(text[i + 1]) == u'o' &&
        AsciiLower(text[i + 2]) == u'g')
      return i;
  return u16v::npos;
}

// Does the rule of implicit multiplication put a "*" between c and n?
bool NeedsImplicitMultiplication(char16_t c, char16_t n) {
  const bool operand = IsDigit(c) || IsLatinLetter(c);
  // Most pairs end no operand, or are followed by a digit or a sign: asked first.
  if (!operand && !(c == u')' || c == ch::PeriodClose || IsConstant(c) || IsPostfixFunction(c)))
    return false;
  if (IsDigit(n)) return !operand;
  const bool nStartsOperand = IsLatinLetter(n) || IsConstant(n) || n == u'(' || IsPrefixOnly(n);
  // 2x, 2(x+1), 2pi, 2sin(x); xy; but x2 stays one operand.
  if (operand) return nStartsOperand;
  // (a)(b), (a)2, pi x, 3!2
  return nStartsOperand;
}

bool NeedsAnyImplicitMultiplication(u16v text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (NeedsImplicitMultiplication(text[i], text[i + 1])) return true;
  return false;
}

// Does CompleteUnaryMinus put a 0 anywhere?
bool HasUnaryMinus(u16v text) {
  if (!text.empty() && text[0] == u'-') return true;
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == u'(' && text[i + 1] == u'-') return true;
  return false;
}

}  // namespace

u16 ReplaceLookAlikes(u16v text) {
  u16 out(text);
  for (char16_t& c : out) {
    // Letters, digits and signs stand for themselves; only a few ASCII characters have a twin.
    if (c < 0x80 && c != u',' && c != u'[' && c != u']' && c != u'{' && c != u'}') continue;
    for (const TLookAlike& pair : LookAlikes)
      if (c == pair.From) {
        c = pair.To;
        break;
      }
  }
  return out;
}

TMathEngineError BracketsCheck(u16v text) {
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'(') {
      ++depth;
      if (i + 1 < text.size() && text[i + 1] == u')') return meBracketsError;  // ()
    } else if (text[i] == u')') {
      if (--depth < 0) return meBracketsError;  // a ) before its (
    }
  }
  return depth == 0 ? meNoError : meBracketsError;
}

u16 DeleteNonFractionSpaces(u16v text) {
  // A space stays only between a whole part and its fraction: 2 1//3, (a) (1//2). A deleted
  // space does not count, so of several spaces in a row at most the last one stays.
  u16 out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u' ') {
      const bool afterWhole = !out.empty() && (IsDigit(out.back()) || out.back() == u')');
      const bool beforeFraction =
          i + 1 < text.size() && (IsDigit(text[i + 1]) || text[i + 1] == u'(');
      if (!afterWhole || !beforeFraction) continue;
    }
    out += c;
  }
  return out;
}

TMathEngineError FindUnallowedChars(u16v text) {
  for (char16_t c : text)
    if (!IsAllowedChar(c)) return meNotAllowedChar;
  return meNoError;
}

TMathEngineError CheckRelations(u16v text) {
  int depth = 0;
  bool seen = false;
  for (char16_t c : text) {
    depth += (c == u'(') - (c == u')');
    if (c != u'=') continue;
    if (seen || depth != 0) return meNotAllowedChar;
    seen = true;
  }
  return meNoError;
}

void CheckInputLimits(u16v text) {
  int depth = 0, operators = 0;
  for (char16_t c : text) {
    depth += (c == u'(') - (c == u')');
    if (depth > MaxInputNesting) throw std::length_error("brackets nested too deep");
    if (u16v(u"+-*/:^!%=").find(c) != u16v::npos && ++operators > MaxInputOperators)
      throw std::length_error("too many operators");
  }
}

u16 ConvertLogarithms(u16v source, TMathEngineError& error) {
  u16 text(source);
  for (std::size_t p; error == meNoError && (p = FindLog(text, 0)) != u16::npos;) {
    // log(a;b) -> (a)¡(b)
    // The group must open right after the name; without that check a "log" that never
    // changes would be searched for again and again.
    if (p + 3 >= text.size() || text[p + 3] != u'(') {
      error = meWrongLogInput;
      break;
    }
    std::size_t end = p + 4;  // position of the ) that closes the group
    for (int depth = 1; end < text.size(); ++end) {
      depth += (text[end] == u'(') - (text[end] == u')');
      if (depth == 0) break;
    }
    if (end >= text.size()) {
      error = meWrongLogInput;  // the group is not closed
      break;
    }
    const u16v group = u16v(text).substr(p + 4, end - (p + 4));
    const std::size_t semicolon = FindTopLevel(group, u';');
    if (semicolon == u16v::npos) {
      error = meWrongLogInput;
      break;
    }
    u16 replacement;
    replacement.reserve(group.size() + 5);
    replacement.append(u"(").append(group.substr(0, semicolon)).append(u")");
    replacement.append(1, ch::Log);
    replacement.append(u"(").append(group.substr(semicolon + 1)).append(u")");
    // Replaced where it was found: the name may be written in capitals.
    text.replace(p, end + 1 - p, replacement);
  }
  return text;
}

u16 MarkExponents(u16v source) {
  u16 text(source);
  const std::size_t n = text.size();
  // An E between a digit and an integer exponent (1.5E3, 2e-4) marks a number; every other
  // E or e is the constant e.
  for (std::size_t i = 1; i + 1 < n; ++i) {
    if (text[i] != u'E' && text[i] != u'e') continue;
    if (!IsDigit(text[i - 1])) continue;
    // The digits must be a number, not the end of a name: in p0E+1 the E is no exponent (a
    // marked exponent inside a name would put a "+" into one operand). The letter e is the
    // constant, never part of a name: e2e5 is e*2E5.
    std::size_t m = i;
    while (m > 0 && (IsDigit(text[m - 1]) || text[m - 1] == u'.')) --m;
    if (m > 0 && IsLatinLetter(text[m - 1]) && text[m - 1] != u'e' && text[m - 1] != u'E') continue;
    const bool signed_ =
        (text[i + 1] == u'+' || text[i + 1] == u'-') && i + 2 < n && IsDigit(text[i + 2]);
    if (!IsDigit(text[i + 1]) && !signed_) continue;
    // 1E5E3: the number already has an exponent.
    bool hasExponent = false;
    for (std::size_t j = i; j-- > 0 && (IsDigit(text[j]) || IsExponentMarker(text[j]));)
      if (text[j] == ch::ExponentMark) {
        hasExponent = true;
        break;
      }
    if (hasExponent) continue;
    // 1e2.5: exponents are integers.
    std::size_t k = signed_ ? i + 2 : i + 1;
    while (k < n && IsDigit(text[k])) ++k;
    if (k < n && text[k] == u'.') continue;
    text[i] = ch::ExponentMark;
    if (signed_) text[i + 1] = text[i + 1] == u'+' ? ch::ExponentPlusMark : ch::ExponentMinusMark;
  }
  for (char16_t& c : text)
    if (c == u'E' || c == u'e') c = ch::E;
  return text;
}

u16 InsertImplicitMultiplication(u16v text) {
  // An inserted "*" is never part of a rule, so every pair of the original text decides alone.
  u16 out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (i + 1 < text.size() && NeedsImplicitMultiplication(text[i], text[i + 1])) out += u'*';
  }
  return out;
}

u16 CompleteUnaryMinus(u16v text) {
  // -x+(-2) -> 0-x+(0-2)
  u16 out;
  out.reserve(text.size() + 8);
  if (!text.empty() && text[0] == u'-') out += u'0';
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == u'(' && i + 1 < text.size() && text[i + 1] == u'-') out += u'0';
  }
  return out;
}

TMathEngineError CheckDecimalPoints(u16v text) {
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] != u'.') continue;
    std::size_t start = i, end = i + 1;
    while (start > 0 && IsDigit(text[start - 1])) --start;
    while (end < n && IsDigit(text[end])) ++end;
    if (end - start < 2) return meNotAllowedChar;  // a point without a digit
    // Before the number: the start, an opening bracket, an operator or a function that
    // takes it as its operand, or the "=" of an equation.
    if (start > 0) {
      const char16_t b = text[start - 1];
      if (!(b == u'=' || (IsOperatorChar(b) && !IsPostfixFunction(b)))) return meNotAllowedChar;
    }
    // After it: the end, a closing bracket, its period or exponent, or an operator that takes
    // it as its left operand.
    if (end < n) {
      const char16_t a = text[end];
      if (!(a == u')' || a == u'=' || a == ch::PeriodOpen || a == ch::ExponentMark ||
            (IsOperatorChar(a) && a != u'(' && !IsPrefixOnly(a))))
        return meNotAllowedChar;
    }
    i = end - 1;
  }
  return meNoError;
}

u16 MoveRightSideToLeft(u16v text, bool& isEquation) {
  // L=R -> L-R: x+1=2*x-3 -> x+1-2*x+3
  const std::size_t eq = text.find(u'=');
  if (eq == u16v::npos) return u16(text);
  isEquation = true;
  TExpression left(text.substr(0, eq));
  const TExpression right(text.substr(eq + 1));
  for (int i = 0; i < right.Count(); ++i) {
    TSummand s = right[i];
    s.ChangeSign();
    left.AddSummand(s);
  }
  return left.GetString();
}

TMathEngineError FindUndoneFunctions(u16v text) {
  for (char16_t c : text)
    if (IsUndoneFunction(c)) return meHaveUndoneFunction;
  return meNoError;
}

TPreparedInput PrepareInput(u16v input, bool rootEngine) {
  TPreparedInput r;
  // A trailing "=" is ignored: 2+2= is 2+2.
  if (!input.empty() && input.back() == u'=') input.remove_suffix(1);
  r.StartExpression = ReplaceLookAlikes(input);
  if (r.StartExpression.empty()) return r;
  r.Error = BracketsCheck(r.StartExpression);
  if (rootEngine) {
    // Both run even after a bracket error, so a character that is not allowed wins.
    r.StartExpression = DeleteNonFractionSpaces(r.StartExpression);
    if (TMathEngineError e = FindUnallowedChars(r.StartExpression); e != meNoError) r.Error = e;
    if (r.Error == meNoError) r.Error = CheckRelations(r.StartExpression);
  }
  if (r.Error != meNoError || r.StartExpression.empty()) return r;
  if (rootEngine) CheckInputLimits(r.StartExpression);
  // The chain runs to its end even after a wrong log: the log stays in the text and is then
  // reported as a function that is not computed.
  u16 text = ConvertLogarithms(r.StartExpression, r.Error);
  // A ";" that separates no logarithm's base from its argument (2;3, x+;0) would be part of
  // an operand.
  const bool straySemicolon = rootEngine && text.find(u';') != u16::npos;
  // Most texts a calculation passes on hold no name, period or exponent: they are left alone.
  if (NamesMayChange(text)) text = TranslateNames(text, false);
  if (text.find_first_of(u"eE") != u16::npos) text = MarkExponents(text);
  // The last three steps leave most texts as they are (every child engine's text comes
  // this way): they are only run where they change something.
  if (NeedsAnyImplicitMultiplication(text)) text = InsertImplicitMultiplication(text);
  if (HasUnaryMinus(text)) text = CompleteUnaryMinus(text);
  const TMathEngineError points = rootEngine ? CheckDecimalPoints(text) : meNoError;
  if (text.find(u'=') != u16::npos) text = MoveRightSideToLeft(text, r.IsEquation);
  if (TMathEngineError e = FindUndoneFunctions(text); e != meNoError) r.Error = e;
  if (r.Error == meNoError) r.Error = straySemicolon ? meNotAllowedChar : points;
  r.Normalised = std::move(text);
  return r;
}

}  // namespace tavrimesh
