// The numeric multiplication and division pass, alone and inside whole solutions.
#include <gtest/gtest.h>

#include "engine/expression.h"

namespace tavrimesh {
namespace {

struct Outcome {
  std::string text;
  std::vector<std::string> actions;
};

Outcome MultDiv(const char16_t* text, const TSolvingConstants& sc) {
  TMathEngine engine(u"1", nullptr, sc);  // its own text adds no action
  engine.SetOnlyOneStep(true);
  TExpression e(text, &engine);
  e[0].NumbersMultDiv();
  Outcome out{ToUtf8(e.GetString()), {}};
  for (const TAction& a : engine.Actions()) out.actions.push_back(ToUtf8(a.ActionString));
  return out;
}

struct Case {
  const char16_t* input;
  const char* output;
  std::vector<std::string> actions;  // empty: nothing merged
};

void Check(const Case& c, const TSolvingConstants& sc) {
  SCOPED_TRACE(ToUtf8(c.input));
  const Outcome o = MultDiv(c.input, sc);
  EXPECT_EQ(o.text, c.output);
  EXPECT_EQ(o.actions, c.actions);
}

TSolvingConstants Approximate() {
  TSolvingConstants sc = DefaultSolvingConstants;
  sc.MaxAccuracy = false;
  return sc;
}

TSolvingConstants SeveralChangesPerStep(TSolvingConstants sc) {
  sc.sdOptions = {};
  return sc;
}

TEST(NumbersMultDiv, Exact) {
  const Case cases[] = {
      {u"2*3", "6", {"2*3=6"}},
      {u"6/4", "1.5", {"6/4=1.5"}},
      {u"1/3", "1¥3", {"1/3=(1//3)"}},
      {u"6:3", "2", {"6:3=2"}},
      {u"x/2*6", "x*3", {"6/2=3"}},  // the quotient 6/2 takes the * sign
      {u"2/x*3", "6/x", {"2*3=6"}},
      {u"/2/3", "/6", {"2*3=6"}},  // two divisors give one divisor
      {u"2^2*3^2", "6^2", {"2^2*3^2=6^2"}},
      {u"2^2*3", "2^2*3", {}},            // different exponents
      {u"\u0001(2)*3", "\x01(2)*3", {}},  // factors with functions take no part
      {u"x*y", "x*y", {}},
      {u"1¥2*2¥3", "1¥3", {"(1//2)*(2//3)=(1//3)"}},
      {u"0.5*4", "2", {"0.5*4=2"}},
      {u"2*(-3)", "-6", {"2*(-3)=(-6)"}},
      {u"6/(-4)", "-1.5", {"6/(-4)=(-1.5)"}},
      // A negative common fraction gives its sign to the summand: 1//(-3) would be read
      // back as the division 1/(-3) and merged again in every later step.
      {u"1/(-3)", "-(1¥3)", {"1/(-3)=-(1//3)"}},
      {u"-1/(-3)", "1¥3", {"1/(-3)=-(1//3)"}},
      {u"1234567890*2", "1234567890*2", {}},  // past the digit limit
      {u"99999*99999", "99999*99999", {}},    // a product past the digit limit
      {u"2¦1¥3*3", "(2¦1¥3)*3", {}},          // a mixed number is no exact value
      {u"2/0", "2/0", {}},                    // a zero divisor has no quotient
      {u"/0/3", "/0/3", {}},
  };
  for (const Case& c : cases) Check(c, DefaultSolvingConstants);
}

TEST(NumbersMultDiv, Approximate) {
  const Case cases[] = {
      // a quotient that repeats keeps its period (in the engine's marks); a long one is cut
      {u"1/3",
       "0.\uE000"
       "3\uE001",
       {"1/3=0.(3)"}},
      {u"5/12",
       "0.41\uE000"
       "6\uE001",
       {"5/12=0.41(6)"}},
      {u"1/97", "0.0103092783505155", {"1/97~~0.0103092783505155"}},
      {u"1/4", "0.25", {"1/4=0.25"}},
      {u"2*3", "6", {"2*3=6"}},
      {u"x/2*6", "x*3", {"6/2=3"}},
      {u"/2/3", "/6", {"2*3=6"}},
      {u"1234567890*2", "2469135780", {"1234567890*2=2469135780"}},
      {u"1.5E3*2", "3000", {"1.5E3*2=3000"}},
      {u"5*0", "0", {"5*0=0"}},   // exact, though 0/0 reproduces nothing
      {u"1¥3*3", "(1¥3)*3", {}},  // a fraction text is no number here
      {u"2/0", "2/0", {}},
  };
  for (const Case& c : cases) Check(c, Approximate());
}

TEST(NumbersMultDiv, RunOfNumbers) {
  // One change per step: the first merge ends it.
  Check({u"2*3*4", "6*4", {"2*3=6"}}, DefaultSolvingConstants);
  // Otherwise the run folds into its first number.
  Check({u"2*3*4", "24", {"2*3=6", "6*4=24"}}, SeveralChangesPerStep(DefaultSolvingConstants));
  Check({u"2*x*3/4", "1.5*x", {"2*3=6", "6/4=1.5"}},
        SeveralChangesPerStep(DefaultSolvingConstants));
}

TEST(NumbersMultDiv, WithoutEngineNothingIsRecorded) {
  TExpression e(u"2*3*4");
  e[0].NumbersMultDiv();
  EXPECT_EQ(e.GetString(), u"24");  // default options without an engine: nothing stops
}

// Whole solutions.
struct Solution {
  const char* input;
  TSolvingMode mode;
  const char* answer;
  const char* brute;
  std::vector<std::string> steps;
  std::vector<std::string> actions;
};

TEST(NumbersMultDiv, Solutions) {
  const Solution cases[] = {
      {"2+3*4", smDefault, "14", "14", {"2+12", "14"}, {"3*4=12", "2+12=14"}},
      {"7", smDefault, "7", "7", {}, {}},
      {"1/3", smDefault, "1//3", "0.333333333333333", {"1//3"}, {"1/3=(1//3)"}},
      {"1/3", smInColumns, "0.(3)", "0.(3)", {"0.(3)"}, {"1/3=0.(3)"}},
      {"22:7", smInColumns, "3.(142857)", "3.(142857)", {"3.(142857)"}, {"22:7=3.(142857)"}},
      {"1:97",
       smInColumns,
       "0.0103092783505155",
       "0.0103092783505155",
       {"0.0103092783505155"},
       {"1:97~~0.0103092783505155"}},
      {"5/0", smDefault, "\u00AE", "\u00AE", {"\u00AE"}, {"5/0"}},
      // The bracketed divisor is opened first, its minus going to the summand.
      {"1/(-3)",
       smDefault,
       "-(1//3)",
       "-0.333333333333333",
       {"-1/3", "-(1//3)"},
       {"1/(-3)=-1/3", "1/3=(1//3)"}},
      {"6/4", smDefault, "1.5", "1.5", {"1.5"}, {"6/4=1.5"}},
      {"6//8", smDefault, "0.75", "0.75", {"0.75"}, {"6//8=0.75"}},
      {"6//8", smInCommonFractions, "3//4", "0.75", {"3//4"}, {"6//8=3//4"}},
      {"x/2*6", smDefault, "x*3", "x*3", {"x*3"}, {"6/2=3"}},
      {"2/x*3", smDefault, "6/x", "6/x", {"6/x"}, {"2*3=6"}},
      {"1//2*2//3",
       smInCommonFractions,
       "1//3",
       "0.333333333333333",
       {"1//3"},
       {"(1//2)*(2//3)=(1//3)"}},
      {"2 1//3+1//6:3//4-0.5",
       smDefault,
       "37//18",
       "2.05555555555556",
       {"(7//3)+(1//6):(3//4)-0.5", "(7//3)+(1//6):0.75-0.5", "(7//3)+(2//9)-0.5", "(23//9)-0.5",
        "37//18"},
       {"2 1//3=7//3", "3//4=0.75", "(1//6):0.75=(2//9)", "(7//3)+(2//9)=(23//9)",
        "(23//9)-0.5=(37//18)"}},
  };
  for (const Solution& c : cases) {
    SCOPED_TRACE(c.input);
    TMathEngine e(FromUtf8(c.input), nullptr, c.mode);
    EXPECT_EQ(ToUtf8(e.Answer()), c.answer);
    EXPECT_EQ(ToUtf8(e.BruteAnswer()), c.brute);
    std::vector<std::string> steps, actions;
    for (const TStep& s : e.Steps()) {
      steps.push_back(ToUtf8(s.StepString));
      EXPECT_EQ(s.ComposingActionsIndexes.size(), 1u);  // one change per step
    }
    for (const TAction& a : e.Actions()) actions.push_back(ToUtf8(a.ActionString));
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(actions, c.actions);
  }
}

TEST(NumbersMultDiv, FindSimplification) {
  TMathEngine product(u"2*3", nullptr, smDefault);
  EXPECT_TRUE(product.FindSimplification(stNumbersMultDiv));
  TMathEngine sum(u"2+3", nullptr, smDefault);
  EXPECT_FALSE(sum.FindSimplification(stNumbersMultDiv));
}

}  // namespace
}  // namespace tavrimesh
