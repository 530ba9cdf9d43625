// The fraction passes, each run alone on one summand of an engine that records actions.
#include <gtest/gtest.h>

#include "engine/column_layout.h"
#include "engine/expression.h"
#include "engine/names.h"

namespace tavrimesh {
namespace {

using Pass = void (TSummand::*)();

struct Outcome {
  std::string text;
  std::vector<std::string> actions;
  TActionsArray recorded;
};

// Runs one pass on the first summand of text. The engine's own text ("1") adds no action.
Outcome RunPass(Pass pass, const char16_t* text, const TSolvingConstants& sc) {
  TMathEngine engine(u"1", nullptr, sc);
  engine.SetOnlyOneStep(true);
  TExpression e(text, &engine);
  (e[0].*pass)();
  Outcome out{ToUtf8(e.GetString()), {}, engine.Actions()};
  for (const TAction& a : out.recorded) out.actions.push_back(ToUtf8(a.ActionString));
  return out;
}

TSolvingConstants Approximate() {
  TSolvingConstants sc = DefaultSolvingConstants;
  sc.MaxAccuracy = false;
  return sc;
}

TSolvingConstants WithMaxFracLen(int n) {
  TSolvingConstants sc = DefaultSolvingConstants;
  sc.NumberConstants.MaxFracLen = n;
  return sc;
}

struct Case {
  const char16_t* input;
  const char* output;
  std::vector<std::string> actions;  // empty: the pass changes nothing
};

void Check(Pass pass, const Case& c, const TSolvingConstants& sc) {
  SCOPED_TRACE(ToUtf8(c.input));
  const Outcome o = RunPass(pass, c.input, sc);
  EXPECT_EQ(o.text, c.output);
  EXPECT_EQ(o.actions, c.actions);
}

TEST(FractionPasses, MixedNumberBecomesCommonFraction) {
  const Outcome o =
      RunPass(&TSummand::MixedNumbersToCommonFractions, u"2¦1¥3", DefaultSolvingConstants);
  EXPECT_EQ(o.text, "7¥3");
  ASSERT_EQ(o.recorded.size(), 1u);
  const TAction& a = o.recorded[0];
  EXPECT_EQ(a.ActionType, static_cast<std::uint8_t>(stMixedNumbersToCommonFractions));
  EXPECT_EQ(ToUtf8(a.ActionString), "2 1//3=7//3");
  EXPECT_EQ(ToUtf8(a.Description), "2 1//3=(2*3+1)//3");
  ASSERT_EQ(a.NestedActions.size(), 2u);  // the child's own solution
  EXPECT_EQ(ToUtf8(a.NestedActions[0].ActionString), "2*3=6");
  EXPECT_EQ(ToUtf8(a.NestedActions[1].ActionString), "6+1=7");
}

TEST(FractionPasses, MixedNumberTakesWhatTheChildAnswers) {
  // Even a whole part of 0 or a big value: the child's answer is the base.
  Check(&TSummand::MixedNumbersToCommonFractions, {u"0¦3¥4", "3¥4", {"0 3//4=3//4"}},
        DefaultSolvingConstants);
  Check(&TSummand::MixedNumbersToCommonFractions, {u"x*5¦1¥2", "x*(11¥2)", {"5 1//2=11//2"}},
        DefaultSolvingConstants);
  // An approximate child writes the value as a decimal.
  Check(&TSummand::MixedNumbersToCommonFractions,
        {u"2¦1¥3", "2.33333333333333", {"2 1//3=2.33333333333333"}}, Approximate());
}

TEST(FractionPasses, MixedNumberRecordsItsChildsSolution) {
  // The base, the description and the nested actions with their columns are those of the
  // child solver of (w*d+n)¥(d) that keeps common fractions, however they are reached.
  struct Mixed {
    const char16_t* number;
    const char16_t* child;
  };
  const Mixed cases[] = {
      {u"2¦1¥3", u"(2*3+1)¥(3)"},
      {u"1¦1¥6", u"(1*6+1)¥(6)"},
      {u"12¦5¥7", u"(12*7+5)¥(7)"},
      {u"3¦7¥4", u"(3*4+7)¥(4)"},
      {u"2¦2¥4", u"(2*4+2)¥(4)"},
      {u"999999¦1¥999998", u"(999999*999998+1)¥(999998)"},
      {u"99¦1¥999999", u"(99*999999+1)¥(999999)"},
      {u"5¦1¥1", u"(5*1+1)¥(1)"},
      {u"0¦3¥4", u"(0*4+3)¥(4)"},
  };
  TSolvingConstants sc = DefaultSolvingConstants;
  sc.NumberConstants.MaxFracLen = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.number));
    const Outcome o =
        RunPass(&TSummand::MixedNumbersToCommonFractions, c.number, DefaultSolvingConstants);
    TMathEngine root(u"1", nullptr, sc);
    TMathEngine child(c.child, &root, sc);
    EXPECT_EQ(o.text, ToUtf8(EncodeAnswer(child.Answer())));
    ASSERT_EQ(o.recorded.size(), 1u);
    const TAction& a = o.recorded[0];
    const std::string description = ToUtf8(a.Description);
    EXPECT_EQ(description.substr(description.find('=') + 1), ToUtf8(child.Expression()));
    const TActionsArray& expected = child.Actions();
    ASSERT_EQ(a.NestedActions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const TAction& x = a.NestedActions[i];
      const TAction& y = expected[i];
      EXPECT_EQ(x.ActionType, y.ActionType);
      EXPECT_EQ(ToUtf8(x.ActionString), ToUtf8(y.ActionString));
      EXPECT_EQ(ToUtf8(x.Description), ToUtf8(y.Description));
      EXPECT_TRUE(x.NestedActions.empty() && y.NestedActions.empty());
      EXPECT_EQ(x.AdditionalDataType, y.AdditionalDataType);
      ASSERT_EQ(!x.ArithmeticInColumn, !y.ArithmeticInColumn);
      if (x.ArithmeticInColumn) {
        EXPECT_TRUE(*x.ArithmeticInColumn == *y.ArithmeticInColumn);
      }
    }
  }
}

TEST(FractionPasses, ComplexFractions) {
  const Case cases[] = {
      {u"(1¥2)¥(3¥4)", "2¥3", {"(1//2)//(3//4)=2//3"}},
      {u"1¥(3¥4)", "4¥3", {"1//(3//4)=4//3"}},
      {u"(2¥3)¥5", "2¥15", {"(2//3)//5=2//15"}},
      // A negative part stays one operand of the division (it was read as 6//5:0-9).
      {u"(6¥5)¥(-9)", "-(2¥15)", {"(6//5)//(-9)=-(2//15)"}},
      {u"1¥2", "1¥2", {}},  // plain numerator and denominator
      {u"6¥8", "6¥8", {}},
  };
  for (const Case& c : cases)
    Check(&TSummand::SimplifyComplexFractions, c, DefaultSolvingConstants);
}

TEST(FractionPasses, ComplexFractionRecordsTheChildsWork) {
  const Outcome o =
      RunPass(&TSummand::SimplifyComplexFractions, u"(1¥2)¥(3¥4)", DefaultSolvingConstants);
  ASSERT_EQ(o.recorded.size(), 1u);
  EXPECT_EQ(ToUtf8(o.recorded[0].Description), "(1//2):(3//4)");
  ASSERT_EQ(o.recorded[0].NestedActions.size(), 1u);
  EXPECT_EQ(o.recorded[0].NestedActions[0].ActionType, static_cast<std::uint8_t>(stNumbersMultDiv));
}

TEST(FractionPasses, ViewOfANumber) {
  struct ViewCase {
    int maxFracLen;
    Case c;
  };
  const ViewCase cases[] = {
      {3, {u"1¥8", "0.125", {"1//8=0.125"}}},
      {3, {u"3¥4", "0.75", {"3//4=0.75"}}},
      {3, {u"1¥16", "1¥16", {}}},
      {3, {u"1¥3", "1¥3", {}}},
      {3, {u"4¥2", "2", {"4//2=2"}}},
      {3, {u"0.3333", "3333¥10000", {"0.3333=3333//10000"}}},
      {3, {u"2.50", "2.5", {"2.50=2.5"}}},
      {3, {u"\u0001(1¥4)", "\x01(0.25)", {"1//4=0.25"}}},  // the function plays no part
      {3, {u"x^(1¥2)", "x^(1¥2)", {}}},                    // nor does the exponent
      {3, {u"1234567890¥2", "1234567890¥2", {}}},          // past the digit limit
      {0, {u"1¥8", "1¥8", {}}},
      {0, {u"4¥2", "2", {"4//2=2"}}},
      {0, {u"0.5", "5¥10", {"0.5=5//10"}}},
  };
  for (const ViewCase& v : cases)
    Check(&TSummand::FractionsViewTransformation, v.c, WithMaxFracLen(v.maxFracLen));
  // Approximate arithmetic has no exact view.
  Check(&TSummand::FractionsViewTransformation, {u"3¥4", "3¥4", {}}, Approximate());
}

TEST(FractionPasses, Reduction) {
  const Case exact[] = {
      {u"6¥8", "3¥4", {"6//8=3//4"}},
      {u"4¥2", "2", {"4//2=2"}},
      {u"x*10¥15", "x*(2¥3)", {"10//15=2//3"}},
      {u"0¥5", "0¥5", {}},        // a zero numerator is never reduced
      {u"(-2)¥4", "(-2)¥4", {}},  // nor a negative one
      {u"3¥4", "3¥4", {}},
      {u"6", "6", {}},  // not a fraction
  };
  for (const Case& c : exact) Check(&TSummand::NumFractionsReduction, c, WithMaxFracLen(0));
  // Reduced values take their written form: 6/8 is 0.75 with three decimals allowed.
  Check(&TSummand::NumFractionsReduction, {u"6¥8", "0.75", {"6//8=0.75"}}, DefaultSolvingConstants);

  const Case approximate[] = {
      {u"1¥3", "0.333333333333333", {"1//3~~0.333333333333333"}},
      {u"1¥4", "0.25", {"1//4=0.25"}},
      {u"2¥3*x", "0.666666666666667*x", {"2//3~~0.666666666666667"}},
      {u"(a+1)¥2", "(a+1)¥2", {}},  // not a number
  };
  for (const Case& c : approximate) Check(&TSummand::NumFractionsReduction, c, Approximate());
}

TEST(FractionPasses, EquivalentFactorsCancel) {
  const Case cases[] = {
      {u"x*y/x", "1*y", {"x/x=1"}},
      {u"x/x", "1", {"x/x=1"}},
      {u"/x*x", "1", {"x/x=1"}},                 // the divisor may come first
      {u"(a+b)/(b+a)", "1", {"(a+b)/(b+a)=1"}},  // compared in canonical form
      {u"x^2/x^2", "1", {"x^2/x^2=1"}},
      {u"\u0001(x)/\u0001(x)", "1", {"sin(x)/sin(x)=1"}},
      {u"x*x", "x*x", {}},                // equal signs
      {u"x^2/x", "x^2/x", {}},            // different exponents
      {u"\u0001(x)/x", "\x01(x)/x", {}},  // different functions
      {u"x", "x", {}},
  };
  for (const Case& c : cases) Check(&TSummand::EquivMultsReduction, c, DefaultSolvingConstants);
}

TEST(FractionPasses, CancelledFactorOneIsRemovedLater) {
  TMathEngine engine(u"1", nullptr, DefaultSolvingConstants);
  TExpression e(u"x*y/x", &engine);
  e.FullProcess();
  EXPECT_EQ(e.GetString(), u"y");
}

TEST(FractionPasses, OneChangePerStep) {
  // With the default options the first change ends the step: x*y/x/y keeps /y*... for later.
  const Outcome o = RunPass(&TSummand::EquivMultsReduction, u"x*y/x/y", DefaultSolvingConstants);
  EXPECT_EQ(o.text, "1*y/y");
  EXPECT_EQ(o.actions, std::vector<std::string>{"x/x=1"});
}

TEST(FractionPasses, LockedFractionsStayAsWritten) {
  for (bool locked : {true, false}) {
    SCOPED_TRACE(locked);
    TMathEngine engine(u"1", nullptr, DefaultSolvingConstants);
    engine.LockFractions = locked;
    TExpression e(u"2¥4", &engine);
    e.FullProcess();
    EXPECT_EQ(e.GetString(), locked ? u"2¥4" : u"0.5");
  }
}

TEST(FractionPasses, DisabledTaskChangesNothing) {
  TSolvingConstants sc = WithMaxFracLen(0);
  sc.SolvingTasks.exclude(stNumFractionsReduction);
  Check(&TSummand::NumFractionsReduction, {u"6¥8", "6¥8", {}}, sc);
}

}  // namespace
}  // namespace tavrimesh
