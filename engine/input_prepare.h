// Checking and normalising the text a user types (or an engine hands to a child engine)
// into the internal notation that the reverse Polish conversion reads.
#pragma once

#include "engine/notation.h"
#include "engine/vocabulary.h"

namespace tavrimesh {

// Marks of a number in exponent form, present only between normalisation and evaluation:
// they keep 1.5E-3 one operand for the conversion.
namespace ch {
inline constexpr char16_t ExponentMark = u'\u00AA';       // the E of 1.5E3
inline constexpr char16_t ExponentPlusMark = u'\u00AB';   // the + of 1.5E+3
inline constexpr char16_t ExponentMinusMark = u'\u009F';  // the - of 1.5E-3
}  // namespace ch

// Everything the preparation leaves to the engine.
struct TPreparedInput {
  // The input after the look-alike replacement (a root engine: also after the space
  // deletion); the displayed expression and the steps start from it.
  u16 StartExpression;
  // The normalised internal text for the reverse Polish conversion. Empty when the input was
  // empty, when an error stopped the preparation early, or when the text was only spaces or
  // only "=" signs.
  u16 Normalised;
  bool IsEquation = false;
  TMathEngineError Error = meNoError;

  // The engine converts (and later evaluates) only a text that is there and has no error.
  bool ReadyForConversion() const { return Error == meNoError && !Normalised.empty(); }
  friend bool operator==(const TPreparedInput&, const TPreparedInput&) = default;
};

// The whole preparation. rootEngine: the text was typed by the user (spaces that build no
// mixed number are deleted and the characters are checked); false for a child engine, whose
// text the engine wrote itself.
TPreparedInput PrepareInput(u16v input, bool rootEngine);

// The single routines, in the order PrepareInput runs them.
u16 ReplaceLookAlikes(u16v text);
TMathEngineError BracketsCheck(u16v text);  // meBracketsError or meNoError
u16 DeleteNonFractionSpaces(u16v text);
TMathEngineError FindUnallowedChars(u16v text);  // meNotAllowedChar or meNoError
// An equation has one "=", outside every bracket: a second one, or one inside brackets, gives
// meNotAllowedChar. Only the first "=" splits the equation, so the rest would stay in the
// text as part of an operand and send the passes round in circles.
TMathEngineError CheckRelations(u16v text);

// The sizes a typed text may reach, far above any school exercise (the benchmarks' largest
// are 32 nested brackets and chains of 256 numbers). Deeper or longer input throws
// std::length_error, which the request reports as the calculation exception.
inline constexpr int MaxInputNesting = 256;     // brackets open at once
inline constexpr int MaxInputOperators = 4096;  // operator characters in the whole text
void CheckInputLimits(u16v text);
// log(a;b) -> (a)¡(b). Works only while error is meNoError and sets meWrongLogInput for a log
// that is not followed by a closed bracket group with a top-level ";"; that log stays.
u16 ConvertLogarithms(u16v text, TMathEngineError& error);
// TranslateNames (engine/names.h) runs here.
u16 MarkExponents(u16v text);
u16 InsertImplicitMultiplication(u16v text);
u16 CompleteUnaryMinus(u16v text);
// Every decimal point of a typed text (normalised up to here) must stand in a number: at least
// one digit with it, and on either side only what may stand next to a number (an operator, a
// bracket on its own side, a period, an exponent). .m5, x.5, 2.x, ..5, 1.2.3 and (2).5 give
// meNotAllowedChar: nothing would separate such a point from the operand next to it.
TMathEngineError CheckDecimalPoints(u16v text);
// L=R -> L-R with every summand of R negated; isEquation becomes true when there was a "=".
u16 MoveRightSideToLeft(u16v text, bool& isEquation);
TMathEngineError FindUndoneFunctions(u16v text);  // meHaveUndoneFunction or meNoError

}  // namespace tavrimesh
