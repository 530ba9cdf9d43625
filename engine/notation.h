// The internal expression notation: every value the solver handles is UTF-16 text in
// which functions, the fraction bar, the mixed-number separator and the constants are
// single characters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tavrimesh {

using u16 = std::u16string;
using u16v = std::u16string_view;

namespace ch {
// Two-operand functions.
inline constexpr char16_t Div = u'\u0005';
inline constexpr char16_t Mod = u'\u0006';
inline constexpr char16_t Root = u'\u0011';
inline constexpr char16_t Log = u'\u00A1';
inline constexpr char16_t Percent = u'%';
// Postfix functions.
inline constexpr char16_t Factorial = u'!';
inline constexpr char16_t DoubleFactorial = u'\u00A2';
// Prefix functions.
inline constexpr char16_t Sin = u'\u0001';
inline constexpr char16_t Cos = u'\u0002';
inline constexpr char16_t Tan = u'\u0003';
inline constexpr char16_t Ctg = u'\u0004';
inline constexpr char16_t ArcSin = u'\u0007';
inline constexpr char16_t ArcCos = u'\u0008';
inline constexpr char16_t ArcTan = u'\u0009';
inline constexpr char16_t ArcCtg = u'\u000A';
inline constexpr char16_t Ln = u'\u000B';
inline constexpr char16_t Lg = u'\u000C';
inline constexpr char16_t Sinh = u'\u000D';
inline constexpr char16_t Cosh = u'\u000E';
inline constexpr char16_t Tanh = u'\u000F';
inline constexpr char16_t Ctgh = u'\u0010';
inline constexpr char16_t Trunc = u'\u0012';
inline constexpr char16_t Frac = u'\u0013';
inline constexpr char16_t Round = u'\u0014';
inline constexpr char16_t ArcSinh = u'\u0015';
inline constexpr char16_t ArcCosh = u'\u0016';
inline constexpr char16_t ArcTanh = u'\u0017';
inline constexpr char16_t ArcCtgh = u'\u0018';
inline constexpr char16_t Abs = u'\u0019';
inline constexpr char16_t Sec = u'\u001A';
inline constexpr char16_t ArcSec = u'\u001B';
inline constexpr char16_t Csc = u'\u001C';
inline constexpr char16_t ArcCsc = u'\u001D';
inline constexpr char16_t Sech = u'\u001E';
inline constexpr char16_t ArcSech = u'\u009C';
inline constexpr char16_t Csch = u'\u009D';
inline constexpr char16_t ArcCsch = u'\u009E';
inline constexpr char16_t Floor = u'\u00A7';
inline constexpr char16_t Ceil = u'\u00A9';
// Fractions and constants.
inline constexpr char16_t FractionBar = u'\u00A5';     // numerator ¥ denominator ("//")
inline constexpr char16_t MixedSeparator = u'\u00A6';  // whole part ¦ fraction (" ")
inline constexpr char16_t Pi = u'\u00A4';
inline constexpr char16_t E = u'\u00AC';
inline constexpr char16_t None = u'\0';
}  // namespace ch

// The operator alphabet in its fixed order, and the priority of each character.
inline constexpr u16v OperatorAlphabet =
    u"+-*/(:^\u0001\u0002\u0003\u0004\u0005\u0006\u0007\u0008\u0009\u000A\u000B\u000C\u000D"
    u"\u000E\u000F\u0010\u0011\u0012\u0013\u0014\u0015\u0016\u0017\u0018\u0019\u001A\u001B"
    u"\u001C\u001D\u001E!\u009C\u009D\u009E\u00A1\u00A2%\u00A5\u00A6\u00A7\u00A9";
// Priority of an operator character; -1 for a character outside the alphabet.
int OperatorPriority(char16_t c);
bool IsOperatorChar(char16_t c);

// Priority-5 functions: the unary function group of the bracket test.
bool IsUnaryFunctionGroup(char16_t c);
bool IsTwoOperandFunction(char16_t c);  // div, mod, root, %, log
bool IsPostfixFunction(char16_t c);     // !, !!
bool IsPrefixFunction(char16_t c);      // every unary function, plus ! and !! (prefix form)

// The named operator classes of the bracket test, beside the names they go by in texts.
enum class TOperatorClass {
  All,                 // every binary operator and unary function
  AlmostAll,           // "All" without the fraction bars
  TwoOperandFunction,  // the operands of div, mod, root and log
  ExpandMult,          // what keeps a factor from being multiplied out
  MultSeparators,      // what separates the factors of a product
  FindFractionBar,
  FindMixedFraction,
  FindDivisionBar,
  FindRootChar,
};
inline constexpr std::pair<TOperatorClass, u16v> kOperatorClassNames[] = {
    {TOperatorClass::All, u"All"},
    {TOperatorClass::AlmostAll, u"AlmostAll"},
    {TOperatorClass::TwoOperandFunction, u"TwoOperandFunction"},
    {TOperatorClass::ExpandMult, u"ExpandMult"},
    {TOperatorClass::MultSeparators, u"MultSeparators"},
    {TOperatorClass::FindFractionBar, u"FindFractionBar"},
    {TOperatorClass::FindMixedFraction, u"FindMixedFraction"},
    {TOperatorClass::FindDivisionBar, u"FindDivisionBar"},
    {TOperatorClass::FindRootChar, u"FindRootChar"},
};
std::optional<TOperatorClass> OperatorClassByName(u16v name);

// The bracket test: does Text hold an operator of OperatorClass at top level (outside every
// bracket)? Side is 1 for a left or single operand, 2 for a right operand. OperatorClass is
// an operator's text ("+-", "^", one operator character) or the name of a named class.
bool HasTopLevelOperator(u16v text, u16v operatorClass, int side = 1);
bool HasTopLevelOperator(u16v text, TOperatorClass operatorClass);
inline u16 WrapInBrackets(u16v text) { return u"(" + u16(text) + u")"; }
// Text begins with "(" and ends with ")".
bool IsBracketed(u16v text);
// The opening bracket at the front closes only at the end: (a+b), but not (a)%(b).
bool EnclosedInOneBracketPair(u16v text);
// Position of the first character c at top level (balance 0 before and after), or npos.
std::size_t FindTopLevel(u16v text, char16_t c);

// Numbers. Text to number accepts an optional sign, digits with an optional ".", and an
// optional exponent; never reads the locale.
bool TryStrToFloat(u16v text, long double& value);
bool TryStrToInt64(u16v text, long long& value);
// A whole number written as 1 to maxDigits digits without a leading zero (so never 0).
std::optional<long long> ShortNatural(u16v text, std::size_t maxDigits);
// General format with 15 significant digits: 0.125, 1E-5, 1.5E20, -3.
u16 FloatToStr(long double value);
u16 IntToStr(long long value);

// UTF-8 at the edges.
u16 FromUtf8(std::string_view text);
std::string ToUtf8(u16v text);

}  // namespace tavrimesh
