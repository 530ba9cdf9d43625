// The exponent passes: distributing an exponent over a product, raising factors to their
// exponents, merging factors with the same base.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "engine/expression.h"

namespace tavrimesh {
namespace {

struct PassCase {
  const char16_t* summand;
  const char16_t* result;
};

// Runs one pass on the single summand of a free-standing expression.
void CheckPass(void (TSummand::*pass)(), const PassCase* begin, const PassCase* end,
               TMathEngine* engine = nullptr) {
  for (const PassCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(ToUtf8(c->summand));
    TExpression e(c->summand, engine);
    ASSERT_EQ(e.Count(), 1);
    (e[0].*pass)();
    EXPECT_EQ(e.GetString(), c->result);
  }
}

TEST(Powers, DegreesMultiplicationInInvolution) {
  const PassCase cases[] = {
      {u"(a*b)^2", u"a^2*b^2"},
      {u"(a/b)^n", u"a^n/b^n"},
      {u"(x^2)^y", u"x^(2*y)"},      // the exponents multiplied by a child solver
      {u"x/(a*b)^2", u"x/a^2/b^2"},  // replacing a divisor reverses every sign
      {u"x/(a/b)^2", u"x/a^2*b^2"},
      {u"(a*b)^2*(c*d)^3", u"a^2*b^2*c^3*d^3"},  // inserted factors are stepped over
      {u"(-a*b)^2", u"(-a*b)^2"},                // a negative base is left to InvoluteMultipliers
      {u"(a+b)^2", u"(a+b)^2"},
      {u"(2¥3)^2", u"(2¥3)^2"},  // one factor: nothing to distribute
      {u"(\u0001(x))^2", u"(\u0001(x))^2"},
      {u"a*b", u"a*b"},
  };
  CheckPass(&TSummand::DegreesMultiplicationInInvolution, std::begin(cases), std::end(cases));
}

TEST(Powers, InvoluteMultipliersExact) {
  const PassCase cases[] = {
      {u"2^3", u"8"},
      {u"(2¥3)^2", u"4¥9"},
      {u"4^(1¥2)", u"2"},
      {u"8^(2¥3)", u"4"},
      {u"2^(2¥3)", u"4^(1¥3)"},  // the inexact root stays in the exponent
      {u"2^(1¥2)", u"2^(1¥2)"},
      {u"x/2^3", u"x/8"},  // one replacing factor takes the divisor sign
      {u"x:2^3", u"x:8"},
      {u"x^(-2)", u"1/x^2"},
      {u"y/x^(-2)", u"y/1*x^2"},  // the 1 is removed later
      {u"(1¥4)^(-1¥2)", u"1/0.5"},
      {u"(-2)^3", u"(-1)*8"},     // the numeric pass multiplies the two
      {u"(-a*b)^2", u"a^2*b^2"},  // (-1)^2 is 1 and removed
      {u"1^x", u"1"},
      {u"0^x", u"0"},
      {u"2^x", u"2^x"},
      {u"x^2", u"x^2"},
      {u"x^(n+1)", u"x^(n+1)"},    // an exponent that is a sum stays
      {u"(x+1)^11", u"(x+1)^11"},  // past MaxPolynomPowerValue
      {u"(x+1)^(1¥2)", u"(x+1)^(1¥2)"},
      {u"(2\u0011x)^a", u"x^(a/2)"},         // a root becomes a fractional power
      {u"(\u0001(x))^2", u"(\u0001(x))^2"},  // a function is not raised here
  };
  CheckPass(&TSummand::InvoluteMultipliers, std::begin(cases), std::end(cases));
}

TEST(Powers, InvoluteMultipliersWithAPoweredFactorOnlyInverts) {
  // (-a*b^2) keeps b's own exponent, so no power is taken; the inverse keeps the exponent.
  TExpression e(u"(-a*b^2)^(-3)");
  e[0].InvoluteMultipliers();
  EXPECT_EQ(e.GetString(), u"1/(-a*b^2)^3");
}

// A power that changes nothing must not count as a change: FullProcess would repeat forever.
TEST(Powers, PowersThatChangeNothingAreNoChange) {
  for (const char16_t* text : {u"4^(1/x)", u"2^((-3))", u"x^2", u"2^(1¥2)"}) {
    SCOPED_TRACE(ToUtf8(text));
    TMathEngine engine(u"1", nullptr, DefaultSolvingConstants);
    TExpression e(text, &engine);
    e[0].InvoluteMultipliers();
    EXPECT_EQ(engine.SimpCount, 0);
  }
}

TEST(Powers, InvoluteMultipliersApproximate) {
  TMathEngine engine(u"1", nullptr, smInColumns);
  const PassCase cases[] = {
      {u"2^0.5", u"1.4142135623731"},
      {u"2^(1/2)", u"1.4142135623731"},  // a divisor in the exponent divides it
      {u"(-2)^3", u"(-1)*8"},
      {u"(-1)^0.5", u"(-1)^0.5"},  // a negative base only to an integer power
      {u"10^5000", u"10^5000"},    // beyond extended precision: left as it is
  };
  CheckPass(&TSummand::InvoluteMultipliers, std::begin(cases), std::end(cases), &engine);
}

TEST(Powers, InvoluteMultipliersExpandsSmallPowersOfSums) {
  // Without the like-bases pass the child solver multiplies the copies out factor by factor,
  // which shows what it was given.
  TSolvingConstants sc = DefaultSolvingConstants;
  sc.SolvingTasks.exclude(stMultsWithSameBaseMultDiv);
  TMathEngine engine(u"1", nullptr, sc);
  TExpression e(u"(a+b)^3", &engine);
  e[0].InvoluteMultipliers();
  EXPECT_EQ(e.GetString(), u"a*a*a+3*a*a*b+3*a*b*b+b*b*b");
  engine.SolvingConstants.NumberConstants.MaxPolynomPowerValue = 2;
  TExpression f(u"(a+b)^3", &engine);
  f[0].InvoluteMultipliers();
  EXPECT_EQ(f.GetString(), u"(a+b)^3");
}

// A raised common fraction is printed for its action as a child that only assembles
// would print it; the form known without that child must be the same.
TEST(Powers, AssembledCommonFractionsAreThoseOfTheChild) {
  const char16_t* texts[] = {u"(4\u00A59)",
                             u"(12\u00A58)",
                             u"(1\u00A51)",
                             u"(5\u00A51)",
                             u"(1\u00A5100)",
                             u"(123456789012345\u00A57)",
                             u"(7\u00A5999999999999999)",
                             u"(1234567890123456\u00A57)",
                             u"(7\u00A51000000000000000)",
                             u"(0\u00A55)",
                             u"(4\u00A59)*x",
                             u"4\u00A59",
                             u"(-4\u00A59)",
                             u"(4\u00A509)",
                             u"(4.5\u00A59)"};
  TMathEngine root(u"1", nullptr, DefaultSolvingConstants);
  int known = 0;
  for (const char16_t* text : texts) {
    const std::optional<u16> quick = AssembledCommonFraction(text);
    if (!quick) continue;
    ++known;
    const u16 child =
        SolveChild(&root, text, DefaultSolvingConstants, {.StopSimplify = true}).Answer();
    EXPECT_EQ(ToUtf8(*quick), ToUtf8(child)) << ToUtf8(text);
  }
  EXPECT_EQ(known, 7);
}

TEST(Powers, MultsWithSameBaseMultDiv) {
  const PassCase cases[] = {
      {u"x^a*x^b", u"x^(a+b)"},
      {u"x^a/x^b", u"x^(a-b)"},
      {u"y/x^a*x^b", u"y*x^(-a+b)"},  // the divisor first: it becomes a product factor
      {u"y/x^a/x^b", u"y/x^(a+b)"},
      {u"x^(a+b)/x^(a-b)", u"x^(2*b)"},  // a subtracted sum keeps its brackets (not x^0)
      {u"x^a*x^b*x^c", u"x^(a+b+c)"},
      {u"(a+b)^2*(b+a)^3", u"(a+b)^5"},  // bases compared by canonical form
      {u"\u0001(x)*\u0001(x)", u"(\u0001(x))^2"},
      {u"\u0001(x)*\u0002(x)", u"\u0001(x)*\u0002(x)"},
      {u"\u0001(x)*\u0001(y)", u"\u0001(x)*\u0001(y)"},
      {u"x*y", u"x*y"},
      {u"x", u"x"},
  };
  CheckPass(&TSummand::MultsWithSameBaseMultDiv, std::begin(cases), std::end(cases));
}

// What a one-step engine records.
TEST(Powers, RecordedActions) {
  struct Case {
    const char* input;
    TSolvingTask type;
    const char* text;
    const char* description;
    std::size_t nested;
  };
  const Case cases[] = {
      {"x^2*x^3", stMultsWithSameBaseMultDiv, "x^2*x^3=x^5", "x^2*x^3=x^(2+3)", 1},
      {"y/x*x^5", stMultsWithSameBaseMultDiv, "x^5/x=x^4", "x^5/x=x^(-1+5)", 1},
      {"1/x/x", stMultsWithSameBaseMultDiv, "1/x/x=1/x^2", "1/x/x=1/x^(1+1)", 1},
      {"x^a*x^b", stMultsWithSameBaseMultDiv, "x^a*x^b=x^(a+b)", "", 0},
      {"(a*b)^2", stDegreesMultiplicationInInvolution, "(a*b)^2=a^2*b^2", "", 0},
      {"(x^2)^y", stDegreesMultiplicationInInvolution, "(x^2)^y=x^(2*y)", "(x^2)^y=x^(2*y)", 0},
      {"2^3", stInvoluteMultipliers, "2^3=8", "", 0},
      {"x^(-2)", stInvoluteMultipliers, "x^(-2)=1/x^2", "", 0},
      {"(-2)^3", stInvoluteMultipliers, "(-2)^3=(-1)*8", "(-2)^3=(-1)^3*2^3", 2},
      {"(2root(x))^a", stCalculateFunctions, "(2rootx)^a=x^(a/2)", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    TMathEngine e(FromUtf8(c.input), nullptr, smDefault);
    ASSERT_FALSE(e.Actions().empty());
    const TAction& a = e.Actions()[0];
    EXPECT_EQ(a.ActionType, static_cast<std::uint8_t>(c.type));
    EXPECT_EQ(ToUtf8(a.ActionString), c.text);
    EXPECT_EQ(ToUtf8(a.Description), c.description);
    EXPECT_EQ(a.NestedActions.size(), c.nested);
  }
}

// The action that computes a power carries its written squaring or cubing.
TEST(Powers, SquaresAndCubesCarryTheirLayout) {
  struct Case {
    const char* input;
    TSolvingMode mode;
    const char* action;
    char kind;           // 's' square, 'c' cube, 0 none
    const char* number;  // the number written out
  };
  const Case cases[] = {
      {"3^2", smDefault, "3^2=9", 's', "3"},
      {"12^2", smDefault, "12^2=144", 's', "12"},
      {"2^3", smDefault, "2^3=8", 'c', "2"},
      {"(2*x)^2", smDefault, "2^2=4", 's', "2"},
      {"1.5^2", smInColumns, "1.5^2=2.25", 's', "1.5"},
      {"0.5^3", smDefault, "0.5^3=0.125", 'c', "0.5"},
      {"(2//3)^2", smDefault, "(2//3)^2=4//9", 0, ""},  // a common fraction has no column form
      {"2^4", smDefault, "2^4=16", 0, ""},
      {"(-3)^2", smDefault, "(-1)^2=1", 0, ""},  // the sign, split off
      {"(-3)^2", smDefault, "3^2=9", 's', "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    TMathEngine e(FromUtf8(c.input), nullptr, c.mode);
    const TAction* found = nullptr;
    std::function<void(const TActionsArray&)> find = [&](const TActionsArray& actions) {
      for (const TAction& a : actions) {
        if (ToUtf8(a.ActionString) == c.action) found = &a;
        find(a.NestedActions);
      }
    };
    find(e.Actions());
    ASSERT_NE(found, nullptr);
    std::vector<u16> expected;
    if (c.kind == 's') expected = ColumnSquare(FromUtf8(c.number)).Column;
    if (c.kind == 'c') expected = ColumnCube(FromUtf8(c.number)).Column;
    ASSERT_EQ(found->ArithmeticInColumn != nullptr, c.kind != 0);
    if (c.kind) {
      EXPECT_EQ(found->ArithmeticInColumn->Column, expected);
    }
    EXPECT_EQ(found->AdditionalDataType, c.kind ? adtArithmeticInColumn : adNoData);
  }
}

TEST(Powers, Answers) {
  struct Case {
    const char* input;
    TSolvingMode mode;
    const char* answer;
  };
  const Case cases[] = {
      {"x^2*x^3", smDefault, "x^5"},
      {"x^5/x^2", smDefault, "x^3"},
      // exponents that cancel leave 1, as x/x does (the roots become powers one by one)
      {"x*y/2rootx/2rootx", smDefault, "y"},
      {"a^2*b/3roota/3roota/3roota/3roota/3roota/3roota", smDefault, "b"},
      {"a*2/10roota/10roota/10roota/10roota/10roota/10roota/10roota/10roota/10roota/10roota",
       smDefault, "2"},
      {"x^3/x^2", smDefault, "x"},  // exponent 1 is not printed
      {"y/x*x^5", smDefault, "y*x^4"},
      {"x^a*x^b", smDefault, "x^(a+b)"},
      {"(2*x)^2", smDefault, "4*x^2"},
      {"8^(2//3)", smDefault, "4"},
      {"(2//3)^2", smDefault, "4//9"},
      {"2^(1//2)", smDefault, "2^0.5"},  // the exponent is written as a decimal
      {"x^(-2)", smDefault, "1/x^2"},
      {"(-a*b)^2", smDefault, "a^2*b^2"},
      {"(x+1)^11", smDefault, "(x+1)^11"},
      {"2^0.5", smInColumns, "1.4142135623731"},
      // the exponent 1//3 arrives as 0.333333333333333; an exact root is still exact
      {"64^(1//3)", smInColumns, "4"},
      {"(-8)^(1//3)", smInColumns, "-2"},
      {"(-8)^(1//3)", smDefault, "-2"},
      {"2^(1//3)", smInColumns, "1.25992104989487"},
      {"64^0.333", smInColumns, "3.99445866440412"},  // a decimal exponent as written
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    TMathEngine e(FromUtf8(c.input), nullptr, c.mode);
    EXPECT_EQ(ToUtf8(e.Answer()), c.answer);
    EXPECT_EQ(e.Error(), meNoError);
  }
}

}  // namespace
}  // namespace tavrimesh
