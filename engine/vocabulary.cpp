/*
 * Turns enumeration values into their member names, and engine errors into the keys of the texts
 * that explain them. Everything rests on constant tables indexed by ordinal, so the order of each
 * table must follow the order of its enumeration in the header. The NameOf overloads go through
 * one bounds-checked lookup, while the two error functions check their own index. Nothing here
 * changes after compilation, and the returned views point at string literals, so they stay valid
 * for the whole run.
 */
#include "vocabulary.h"

namespace tavrimesh {
namespace {

// Accepts an enumeration or a plain integer, since both convert to std::size_t. The bound is the
// table's own length, so a value cast from outside the enumeration gives an empty view instead of
// a read past the end: with 3 names, 2 gives the last one and 3 gives an empty view.
template <std::size_t N, typename E>
std::string_view Lookup(const std::array<std::string_view, N>& names, E v) {
  auto i = static_cast<std::size_t>(v);
  return i < N ? names[i] : std::string_view{};
}

// The explicit length catches a surplus name at compile time but not a missing one: the array is
// then padded with empty views, and the names after the gap move down by one ordinal. A new
// enumeration member needs its name at the same position here and a larger length.
constexpr std::array<std::string_view, 3> kModes{"smDefault", "smInColumns", "smInCommonFractions"};
constexpr std::array<std::string_view, 3> kAngles{"radian", "degree", "grad"};
// Also serves ActionTypeName, because an action type is the ordinal of the pass that recorded it.
constexpr std::array<std::string_view, 16> kTasks{"stSimplifyComplexFractions",
                                                  "stMixedNumbersToCommonFractions",
                                                  "stFractionsViewTransformation",
                                                  "stNumFractionsReduction",
                                                  "stNumbersMultDiv",
                                                  "stExpandMultipliers",
                                                  "stExpandSummands",
                                                  "stEquivMultsReduction",
                                                  "stMultsWithSameBaseMultDiv",
                                                  "stPolynomialsMultDiv",
                                                  "stDegreesMultiplicationInInvolution",
                                                  "stInvoluteMultipliers",
                                                  "stSimplifyFuncArguments",
                                                  "stCalculateFunctions",
                                                  "stCollectingTerms",
                                                  "stSimpNullSummands"};
// The first sixteen run parallel to kTasks, as OptionOfTask converts by ordinal alone; the
// seventeenth has no task. Spellings copy the enumeration members exactly, so
// sdoPolinomialsMultDiv differs here from stPolynomialsMultDiv.
constexpr std::array<std::string_view, 17> kOptions{"sdoSimplifyComplexFractions",
                                                    "sdoMixedNumbersToCommonFractions",
                                                    "sdoFractionsViewTransformation",
                                                    "sdoNumFractionsReduction",
                                                    "sdoNumbersMultDiv",
                                                    "sdoExpandMultipliers",
                                                    "sdoExpandSummands",
                                                    "sdoEquivMultsReduction",
                                                    "sdoMultsWithSameBaseMultDiv",
                                                    "sdoPolinomialsMultDiv",
                                                    "sdoDegreesMultiplicationInInvolution",
                                                    "sdoInvoluteMultipliers",
                                                    "sdoSimplifyFuncArguments",
                                                    "sdoCalculateFunctions",
                                                    "sdoCollectingTerms",
                                                    "sdoSimpNullSummands",
                                                    "sdoSimpNumberCoeffs"};
constexpr std::array<std::string_view, 2> kDivisions{"ldkRus", "ldkUSA"};
constexpr std::array<std::string_view, 8> kErrors{
    "meNoError",        "meDivByZero",     "meZeroInvolution", "meWrongFactorialArg",
    "meNotAllowedChar", "meBracketsError", "meWrongLogInput",  "meHaveUndoneFunction"};
constexpr std::array<std::string_view, 4> kGlobal{
    "geIncorrectRequest", "geExceptionDuringCalculating", "geCalculationIsOutOfTime",
    "geThreadsCountExceeded"};
// The ordinals double as the text keys in kErrorKeys, so a string inserted in the enumeration but
// not here would pair later keys with the wrong names.
constexpr std::array<std::string_view, 33> kStrings{"lsExpression_Text",
                                                    "lsAnswer_Text",
                                                    "lsBruteAnswer_Text",
                                                    "lsSolutionByActionsHeader_Text",
                                                    "lsBruteSolutionByActionsHeader_Text",
                                                    "lsSolutionByStepsHeader_Text",
                                                    "lsBruteSolutionByStepsHeader_Text",
                                                    "lsEquationSolutionHeader_LeftText",
                                                    "lsEquation_CantSolve_Text",
                                                    "lsEquation_SolvedVariable_Text",
                                                    "lsEquation_SolvedVariable_TextL",
                                                    "lsEquation_SquareEquation_Text",
                                                    "lsEquation_Findingdiscriminant_Text",
                                                    "lsEquation_DiscriminantLessZero_Text",
                                                    "lsEquation_DiscriminantIsZero_Text",
                                                    "lsEquation_DiscriminantGreaterZero_Text",
                                                    "lsUnknownError_Text",
                                                    "lsDivByZeroError_Text",
                                                    "lsZeroInvolutionError_Text",
                                                    "lsNotAllowedCharError_Text",
                                                    "lsBracketsError_Text",
                                                    "lsWrongLogInput_Text",
                                                    "lsHaveUndoneFunction_Text",
                                                    "lsBracketsErrorSolution_Text",
                                                    "lsWrongLogInputSolution_Text",
                                                    "lsHaveUndoneFunctionSolution_Text",
                                                    "lsNotAllowedCharSolution_Text",
                                                    "lsTestOptionTest_Text",
                                                    "lsIncorrectRequest_Text",
                                                    "lsBruteSolution_Text",
                                                    "lsExceptionDuringCalculating_Text",
                                                    "lsCalculationIsOutOfTime_Text",
                                                    "lsThreadsCountExceeded_Text"};

// Both keys are TLocalizedString ordinals stored as bytes, which leaves room for NoLocalizedString
// (255). Zero could not mean "none", as it is the key of lsExpression_Text.
struct ErrorKeys {
  std::uint8_t message, hint;
};
// Needed because a scoped enumeration does not convert to an integer implicitly.
constexpr std::uint8_t K(TLocalizedString s) { return static_cast<std::uint8_t>(s); }
// Row k belongs to the TMathEngineError with ordinal k. The pairs are spelled out because hints do
// not follow the order of messages: lsNotAllowedCharError_Text is 19 with hint 26, while
// lsBracketsError_Text is 20 with hint 23. Rows 0 and 3, meNoError and meWrongFactorialArg, both
// use the unknown-error text.
constexpr std::array<ErrorKeys, 8> kErrorKeys{{
    {K(lsUnknownError_Text), NoLocalizedString},
    {K(lsDivByZeroError_Text), NoLocalizedString},
    {K(lsZeroInvolutionError_Text), NoLocalizedString},
    {K(lsUnknownError_Text), NoLocalizedString},
    {K(lsNotAllowedCharError_Text), K(lsNotAllowedCharSolution_Text)},
    {K(lsBracketsError_Text), K(lsBracketsErrorSolution_Text)},
    {K(lsWrongLogInput_Text), K(lsWrongLogInputSolution_Text)},
    {K(lsHaveUndoneFunction_Text), K(lsHaveUndoneFunctionSolution_Text)},
}};

}  // namespace

std::uint8_t ErrorMessageKey(TMathEngineError e) {
  auto i = static_cast<std::size_t>(e);
  // A value past the table still gets a real key, so a caller can look up a message without
  // testing for NoLocalizedString.
  return i < kErrorKeys.size() ? kErrorKeys[i].message : K(lsUnknownError_Text);
}
std::uint8_t ErrorHintKey(TMathEngineError e) {
  auto i = static_cast<std::size_t>(e);
  // Unlike the message, the hint may be absent, for an unknown value as well as for four of the
  // eight known errors; callers must test for 255 before using it as a string key.
  return i < kErrorKeys.size() ? kErrorKeys[i].hint : NoLocalizedString;
}

std::string_view NameOf(TSolvingMode v) { return Lookup(kModes, v); }
std::string_view NameOf(TAngleUnit v) { return Lookup(kAngles, v); }
std::string_view NameOf(TSolvingTask v) { return Lookup(kTasks, v); }
std::string_view NameOf(TStepsDetalizationOption v) { return Lookup(kOptions, v); }
std::string_view NameOf(TLongDivisionKind v) { return Lookup(kDivisions, v); }
std::string_view NameOf(TMathEngineError v) { return Lookup(kErrors, v); }
std::string_view NameOf(TGlobalError v) { return Lookup(kGlobal, v); }
std::string_view NameOf(TLocalizedString v) { return Lookup(kStrings, v); }
std::string_view ActionTypeName(std::uint8_t type) {
  // Has to come before the lookup: 255 is past the end of kTasks and would give an empty name.
  if (type == ErrorActionType) return "ErrorActionType";
  return Lookup(kTasks, type);
}

}  // namespace tavrimesh
