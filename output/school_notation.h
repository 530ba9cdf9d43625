// How formulas are written for the pupil: the engine's plain notation (decimal point, "*",
// "/" and ":", "//" for a fraction), or the exercise book's, whose signs follow the language:
// Russian writes a decimal comma, "·" and ":", English a decimal point, "×" and "÷".
#pragma once

#include <cstdint>

#include "engine/notation.h"
#include "engine/vocabulary.h"

namespace tavrimesh {

class TExprClass;

enum class TNotation : std::uint8_t { Plain, School };

struct TSchoolSigns {
  char16_t DecimalSeparator;
  char16_t Multiplication;
  char16_t Division;
};
TSchoolSigns SchoolSigns(TEngineLocalizationLanguage Language);

// A formula text of the readable notation in school signs: 2*3=6 -> 2·3=6, 6/4=1.5 ->
// 6:4=1,5, 1//3 -> 1/3, 0.(3) -> 0,(3). Only a point between digits is a decimal point.
u16 SchoolText(u16v Text, TEngineLocalizationLanguage Language);

// The same on a typeset formula, before it is measured: numbers take the decimal comma,
// multiplication dots and division signs the language's signs. Captions are left alone.
void ApplySchoolNotation(TExprClass& Formula, TEngineLocalizationLanguage Language);

}  // namespace tavrimesh
