// The name table: the names a user types (and an action text shows) for the single
// characters of the internal notation, and the translation between the two.
#pragma once

#include <array>

#include "engine/notation.h"

namespace tavrimesh {

struct TNamePair {
  u16v Name;
  char16_t Char;
};

// The order is the order of replacement and matters: a name may contain another one
// (arcsinh contains arcsin, sinh and sin), so the longer names come first. Where a character
// has two names, the first pair is the one written back.
// clang-format off
inline constexpr std::array<TNamePair, 52> NameTable{{
    {u"//", ch::FractionBar},   {u" ", ch::MixedSeparator},
    {u"arcctgh", ch::ArcCtgh},  {u"actgh", ch::ArcCtgh},
    {u"arctanh", ch::ArcTanh},  {u"atanh", ch::ArcTanh},
    {u"arcsinh", ch::ArcSinh},  {u"asinh", ch::ArcSinh},
    {u"arccosh", ch::ArcCosh},  {u"acosh", ch::ArcCosh},
    {u"arcsech", ch::ArcSech},  {u"asech", ch::ArcSech},
    {u"arccsch", ch::ArcCsch},  {u"acsch", ch::ArcCsch},
    {u"tanh", ch::Tanh},        {u"ctgh", ch::Ctgh},
    {u"sinh", ch::Sinh},        {u"cosh", ch::Cosh},
    {u"sech", ch::Sech},        {u"csch", ch::Csch},
    {u"arcsin", ch::ArcSin},    {u"asin", ch::ArcSin},
    {u"arccos", ch::ArcCos},    {u"acos", ch::ArcCos},
    {u"arctan", ch::ArcTan},    {u"atan", ch::ArcTan},
    {u"arcctg", ch::ArcCtg},    {u"actg", ch::ArcCtg},
    {u"arcsec", ch::ArcSec},    {u"asec", ch::ArcSec},
    {u"arccsc", ch::ArcCsc},    {u"acsc", ch::ArcCsc},
    {u"sin", ch::Sin},          {u"cos", ch::Cos},
    {u"ctg", ch::Ctg},          {u"tan", ch::Tan},
    {u"sec", ch::Sec},          {u"csc", ch::Csc},
    {u"ln", ch::Ln},            {u"lg", ch::Lg},
    {u"log", ch::Log},          {u"root", ch::Root},
    {u"div", ch::Div},          {u"mod", ch::Mod},
    {u"trunc", ch::Trunc},      {u"frac", ch::Frac},
    {u"round", ch::Round},      {u"floor", ch::Floor},
    {u"ceil", ch::Ceil},        {u"abs", ch::Abs},
    {u"!!", ch::DoubleFactorial}, {u"pi", ch::Pi},
}};
// clang-format on

// toText false: every name (in any letter case) becomes its character, pair by pair in table
// order; a space becomes the mixed-number separator. toText true: every character becomes its
// first name, and the constant e becomes "e".
u16 TranslateNames(u16v text, bool toText);
// Whether TranslateNames(text, false) may give another text than `text`: a character that
// begins a name, or a bracket and a point that may mark a period.
bool NamesMayChange(u16v text);

// A text that the engine wrote with TranslateNames(..., true) (a child solver's answer or
// expression) in the internal notation again: besides the names, the letter e becomes the
// constant once more. (Typed text keeps its e for MarkExponents, which tells the exponent of
// 1.5e3 from the constant; the engine writes exponents with a capital E.) Left as a letter,
// e would be taken for a variable, and the minus after it for the sign of an exponent.
u16 EncodeAnswer(u16v text);

}  // namespace tavrimesh
