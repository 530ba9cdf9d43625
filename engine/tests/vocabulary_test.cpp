/*
 * Pins the vocabulary at points where a shifted entry or a changed default would show: the
 * constants of each mode, the text keys of engine errors and the member names.
 */
#include "engine/vocabulary.h"

#include <gtest/gtest.h>

namespace tavrimesh {
namespace {

TEST(Vocabulary, ModeDefaults) {
  const auto& col = SolvingConstantsForMode(smInColumns);
  EXPECT_FALSE(col.MaxAccuracy);
  EXPECT_EQ(col.NumberConstants.MaxFracLen, 14);
  EXPECT_EQ(col.NumberConstants.MaxIntLen, 15);
  const auto& frac = SolvingConstantsForMode(smInCommonFractions);
  EXPECT_TRUE(frac.MaxAccuracy);
  EXPECT_EQ(frac.NumberConstants.MaxFracLen, 0);
  // 7 is outside the enumeration, so the switch takes its default branch.
  EXPECT_EQ(SolvingConstantsForMode(static_cast<TSolvingMode>(7)), DefaultSolvingConstants);
  EXPECT_TRUE(DefaultSolvingConstants.sdOptions.contains(sdoSimpNullSummands));
  // firstN(16) sets ordinals 0 to 15; this option has ordinal 16.
  EXPECT_FALSE(DefaultSolvingConstants.sdOptions.contains(sdoSimpNumberCoeffs));
  EXPECT_TRUE(DefaultSolvingConstants.SolvingTasks.contains(stSimplifyComplexFractions));
  EXPECT_TRUE(DefaultSolvingConstants.evOptions.empty());
}

TEST(Vocabulary, ErrorKeys) {
  // A wrong factorial argument has no text of its own and shares the unknown-error one.
  EXPECT_EQ(ErrorMessageKey(meWrongFactorialArg), static_cast<std::uint8_t>(lsUnknownError_Text));
  EXPECT_EQ(ErrorHintKey(meDivByZero), NoLocalizedString);
  EXPECT_EQ(ErrorHintKey(meBracketsError), static_cast<std::uint8_t>(lsBracketsErrorSolution_Text));
}

TEST(Vocabulary, Names) {
  EXPECT_EQ(NameOf(stSimpNullSummands), "stSimpNullSummands");
  EXPECT_EQ(NameOf(lsThreadsCountExceeded_Text), "lsThreadsCountExceeded_Text");
  EXPECT_EQ(ActionTypeName(ErrorActionType), "ErrorActionType");
  // 200 is neither 255 nor below the sixteen task names, so the lookup comes back empty.
  EXPECT_EQ(ActionTypeName(200), "");
  EXPECT_EQ(NameOf(geCalculationIsOutOfTime), "geCalculationIsOutOfTime");
}

}  // namespace
}  // namespace tavrimesh
