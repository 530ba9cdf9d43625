// The engine's vocabulary: enumerations, option records, per-mode defaults, the error
// rules and one name table per enumeration (used by JSON output and tests alike).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <type_traits>

namespace tavrimesh {

enum class TSolvingMode : std::uint8_t { smDefault, smInColumns, smInCommonFractions };
using enum TSolvingMode;

enum class TAngleUnit : std::uint8_t { radian, degree, grad };
using enum TAngleUnit;

// The sixteen simplification passes. A member is both the switch that enables a pass and
// the type of the action the pass records.
enum class TSolvingTask : std::uint8_t {
  stSimplifyComplexFractions,
  stMixedNumbersToCommonFractions,
  stFractionsViewTransformation,
  stNumFractionsReduction,
  stNumbersMultDiv,
  stExpandMultipliers,
  stExpandSummands,
  stEquivMultsReduction,
  stMultsWithSameBaseMultDiv,
  stPolynomialsMultDiv,
  stDegreesMultiplicationInInvolution,
  stInvoluteMultipliers,
  stSimplifyFuncArguments,
  stCalculateFunctions,
  stCollectingTerms,
  stSimpNullSummands
};
using enum TSolvingTask;
inline constexpr int SolvingTaskCount = 16;

// The type of an action recorded for the operation during which an engine error arose.
inline constexpr std::uint8_t ErrorActionType = 255;

// Member k (0..15) belongs to the task with ordinal k; sdoSimpNumberCoeffs has no task.
enum class TStepsDetalizationOption : std::uint8_t {
  sdoSimplifyComplexFractions,
  sdoMixedNumbersToCommonFractions,
  sdoFractionsViewTransformation,
  sdoNumFractionsReduction,
  sdoNumbersMultDiv,
  sdoExpandMultipliers,
  sdoExpandSummands,
  sdoEquivMultsReduction,
  sdoMultsWithSameBaseMultDiv,
  sdoPolinomialsMultDiv,
  sdoDegreesMultiplicationInInvolution,
  sdoInvoluteMultipliers,
  sdoSimplifyFuncArguments,
  sdoCalculateFunctions,
  sdoCollectingTerms,
  sdoSimpNullSummands,
  sdoSimpNumberCoeffs
};
using enum TStepsDetalizationOption;

enum class TExprViewOptions : std::uint8_t { evAlphSort };
using enum TExprViewOptions;

enum class TLongDivisionKind : std::uint8_t { ldkRus, ldkUSA };
using enum TLongDivisionKind;

enum class TMathEngineError : std::uint8_t {
  meNoError,
  meDivByZero,
  meZeroInvolution,
  meWrongFactorialArg,
  meNotAllowedChar,
  meBracketsError,
  meWrongLogInput,
  meHaveUndoneFunction
};
using enum TMathEngineError;

enum class TGlobalError : std::uint8_t {
  geIncorrectRequest,
  geExceptionDuringCalculating,
  geCalculationIsOutOfTime,
  geThreadsCountExceeded
};
using enum TGlobalError;

enum class TEngineLocalizationLanguage : std::uint8_t { ellRU, ellEN };
using enum TEngineLocalizationLanguage;

enum class TLocalizedString : std::uint8_t {
  lsExpression_Text,
  lsAnswer_Text,
  lsBruteAnswer_Text,
  lsSolutionByActionsHeader_Text,
  lsBruteSolutionByActionsHeader_Text,
  lsSolutionByStepsHeader_Text,
  lsBruteSolutionByStepsHeader_Text,
  lsEquationSolutionHeader_LeftText,
  lsEquation_CantSolve_Text,
  lsEquation_SolvedVariable_Text,
  lsEquation_SolvedVariable_TextL,
  lsEquation_SquareEquation_Text,
  lsEquation_Findingdiscriminant_Text,
  lsEquation_DiscriminantLessZero_Text,
  lsEquation_DiscriminantIsZero_Text,
  lsEquation_DiscriminantGreaterZero_Text,
  lsUnknownError_Text,
  lsDivByZeroError_Text,
  lsZeroInvolutionError_Text,
  lsNotAllowedCharError_Text,
  lsBracketsError_Text,
  lsWrongLogInput_Text,
  lsHaveUndoneFunction_Text,
  lsBracketsErrorSolution_Text,
  lsWrongLogInputSolution_Text,
  lsHaveUndoneFunctionSolution_Text,
  lsNotAllowedCharSolution_Text,
  lsTestOptionTest_Text,
  lsIncorrectRequest_Text,
  lsBruteSolution_Text,
  lsExceptionDuringCalculating_Text,
  lsCalculationIsOutOfTime_Text,
  lsThreadsCountExceeded_Text
};
using enum TLocalizedString;
inline constexpr int LocalizedStringCount = 33;
// "No key": a value outside TLocalizedString.
inline constexpr std::uint8_t NoLocalizedString = 255;

// A small bit set over an enumeration whose ordinals are below Bits.
template <typename E, int Bits>
class TEnumSet {
 public:
  using Storage =
      std::conditional_t<(Bits <= 8), std::uint8_t,
                         std::conditional_t<(Bits <= 16), std::uint16_t, std::uint32_t>>;
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> members) {
    for (E m : members) include(m);
  }
  static constexpr TEnumSet firstN(int n) {
    TEnumSet s;
    for (int i = 0; i < n; ++i) s.bits_ |= Storage(Storage(1) << i);
    return s;
  }
  constexpr bool contains(E m) const { return (bits_ >> static_cast<int>(m)) & 1u; }
  constexpr void include(E m) { bits_ |= Storage(Storage(1) << static_cast<int>(m)); }
  constexpr void exclude(E m) { bits_ &= Storage(~(Storage(1) << static_cast<int>(m))); }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr Storage bits() const { return bits_; }
  friend constexpr bool operator==(TEnumSet, TEnumSet) = default;

 private:
  Storage bits_ = 0;
};

using TSetOfSolvingTasks = TEnumSet<TSolvingTask, 16>;
using TSetOfsdOptions = TEnumSet<TStepsDetalizationOption, 17>;
using TSetOfevOptions = TEnumSet<TExprViewOptions, 1>;

struct TNumberConstants {
  int MaxFracLen = 3;
  int MaxIntLen = 9;
  int MaxPolynomPowerValue = 10;
  friend constexpr bool operator==(const TNumberConstants&, const TNumberConstants&) = default;
};

struct TSolvingConstants {
  bool MaxAccuracy = true;
  bool DeleteMeaninglessParts = true;
  TNumberConstants NumberConstants;
  TAngleUnit AngleUnit = degree;
  TSetOfsdOptions sdOptions = TSetOfsdOptions::firstN(16);
  TSetOfSolvingTasks SolvingTasks = TSetOfSolvingTasks::firstN(16);
  TSetOfevOptions evOptions;
  TLongDivisionKind LongDivisionKind = ldkRus;
  friend constexpr bool operator==(const TSolvingConstants&, const TSolvingConstants&) = default;
};

inline constexpr TSolvingConstants DefaultSolvingConstants{};
inline constexpr TSolvingConstants InColumnsSolvingConstants{
    false, true,  {14, 15, 10}, degree, TSetOfsdOptions::firstN(16), TSetOfSolvingTasks::firstN(16),
    {},    ldkRus};
inline constexpr TSolvingConstants InCommonFractionsSolvingConstants{
    true, true,  {0, 9, 10}, degree, TSetOfsdOptions::firstN(16), TSetOfSolvingTasks::firstN(16),
    {},   ldkRus};

// The constants a request engine starts from; unknown mode values get the defaults.
constexpr const TSolvingConstants& SolvingConstantsForMode(TSolvingMode mode) {
  switch (mode) {
    case smInColumns:
      return InColumnsSolvingConstants;
    case smInCommonFractions:
      return InCommonFractionsSolvingConstants;
    default:
      return DefaultSolvingConstants;
  }
}

constexpr TStepsDetalizationOption OptionOfTask(TSolvingTask t) {
  return static_cast<TStepsDetalizationOption>(static_cast<int>(t));
}

// Message and hint keys of each engine error; NoLocalizedString where there is none.
std::uint8_t ErrorMessageKey(TMathEngineError e);
std::uint8_t ErrorHintKey(TMathEngineError e);

// Member names, for JSON and tests. Out-of-range values give an empty view.
std::string_view NameOf(TSolvingMode v);
std::string_view NameOf(TAngleUnit v);
std::string_view NameOf(TSolvingTask v);
std::string_view NameOf(TStepsDetalizationOption v);
std::string_view NameOf(TLongDivisionKind v);
std::string_view NameOf(TMathEngineError v);
std::string_view NameOf(TGlobalError v);
std::string_view NameOf(TLocalizedString v);
// An action type: a TSolvingTask ordinal or ErrorActionType ("ErrorActionType").
std::string_view ActionTypeName(std::uint8_t type);

}  // namespace tavrimesh
