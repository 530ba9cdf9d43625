/*
 * Checks how an expression splits into summands and a summand into multipliers, and how both are
 * printed, sorted, compared and simplified. Text goes straight into the constructors, and results
 * are read back with GetString or as lists of strings, so spelling and order are compared as well
 * as value. The last three tests attach an engine because they depend on its counter, its
 * constants or its recorded actions; the others work on free-standing objects.
 */
#include "engine/expression.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace tavrimesh {
namespace {

// Each summand prints with its own sign, even the first: "x-2" gives "+x" and "-2", although the
// whole expression prints without the leading plus.
std::vector<std::string> Summands(const TExpression& e) {
  std::vector<std::string> out;
  for (int i = 0; i < e.Count(); ++i) out.push_back(ToUtf8(e[i].GetString()));
  return out;
}

// The order of the lines is kept, so a comparison with the result also checks how the list was
// sorted.
std::vector<std::string> Lines(const TStringList& l) {
  std::vector<std::string> out;
  for (const u16& s : l) out.push_back(ToUtf8(s));
  return out;
}

using V = std::vector<std::string>;

TEST(Expression, ParseAndPrint) {
  struct Case {
    const char16_t* text;
    V summands;
    const char16_t* printed;  // nullptr: unchanged
  };
  // The minus in "1E-5" belongs to the number and must not start a summand, so "1E-5+x" has two of
  // them, not three. Empty text is valid and gives no summands.
  const Case cases[] = {
      {u"x-2", {"+x", "-2"}, nullptr},
      {u"1E-5+x", {"+1E-5", "+x"}, nullptr},
      {u"-a+b", {"-a", "+b"}, nullptr},
      {u"(a+b)", {"+(a+b)"}, u"a+b"},
      {u"(a+b)*(c+d)", {"+(a+b)*(c+d)"}, nullptr},  // outer brackets that are not one pair
      // A percentage keeps its brackets in a summand, an expression of it alone drops them.
      {u"(a+b)%(c+d)", {"+((a+b)%(c+d))"}, nullptr},
      {u"2*(x+1)^2-3/x", {"+2*(x+1)^2", "-3/x"}, nullptr},
      {u"", {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    TExpression e(c.text);
    EXPECT_EQ(Summands(e), c.summands);
    EXPECT_EQ(e.GetString(), c.printed ? c.printed : c.text);
  }
}

TEST(Summand, ParseAndPrint) {
  TSummand s(u"+/2");
  ASSERT_EQ(s.Count(), 1);
  EXPECT_EQ(s[0].Sign(), u'/');
  EXPECT_EQ(s.GetString(), u"+/2");  // a leading divisor keeps its sign
  TSummand p(u"-3*x:y");
  ASSERT_EQ(p.Count(), 3);
  // FSign is compared here because TMultSign's own equality treats ':' and '/' as the same sign;
  // only the character shows that the colon survived parsing.
  EXPECT_EQ(p[2].Sign().FSign, u':');
  EXPECT_EQ(p.GetString(), u"-3*x:y");
  // A summand's text may not begin with a multiplier sign, yet empty text is accepted and holds no
  // multipliers.
  EXPECT_THROW(TSummand(u"*x"), std::invalid_argument);
  TSummand empty(u"");
  EXPECT_EQ(empty.Count(), 0);
}

// Sorting works on two levels: "b*a" first becomes "a*b" inside its summand, and that summand then
// goes before "-a". Within a summand the multiplied factors come before the divided ones, each
// group in alphabetical order, so "/b*z/a*c" ends as "c*z/a/b".
TEST(Expression, AlphSort) {
  TExpression e(u"-a+b*a");
  e.AlphSort();
  EXPECT_EQ(e.GetString(), u"a*b-a");
  TSummand s(u"+/b*z/a*c");
  s.AlphSort();
  EXPECT_EQ(s.GetString(), u"+c*z/a/b");
}

// Each line reads "position=degree", the position being the summand's index in the expression, and
// the highest degree comes first. A variable in a divisor counts as negative: in "x+y/x+2" summand
// 1 has degree -1 and goes after the constant. With the flag set, a degree that occurs twice is
// listed once, under its first summand, so the second x^2 has no line.
TEST(Expression, VarDegreesAndDegreeSort) {
  EXPECT_EQ(Lines(TExpression(u"x^2+3*x+1").GetVarDegrees(u"x", false)), (V{"0=2", "1=1", "2=0"}));
  EXPECT_EQ(Lines(TExpression(u"1+x/y+x^2").GetVarDegrees(u"x", false)), (V{"2=2", "1=1", "0=0"}));
  EXPECT_EQ(Lines(TExpression(u"x+y/x+2").GetVarDegrees(u"x", false)), (V{"0=1", "2=0", "1=-1"}));
  EXPECT_EQ(Lines(TExpression(u"x^2+x^2+1").GetVarDegrees(u"x", true)), (V{"0=2", "2=0"}));
  TExpression e(u"1+x+x^2");
  EXPECT_TRUE(e.DegreeSort(u"x"));
  EXPECT_EQ(e.GetString(), u"x^2+x+1");
}

// Lines read "name=degree", and numbers are left out. Without the flag, x is listed both for x^2
// and for the divisor in z/x, as 2 and -1. With it, a name appears once with the degree met first,
// so "x*y+x^3" gives x=1. A function together with its argument counts as one name.
TEST(Expression, VarList) {
  EXPECT_EQ(Lines(TExpression(u"3*x^2*y+z/x").GetVarList(false)), (V{"x=2", "y=1", "z=1", "x=-1"}));
  EXPECT_EQ(Lines(TExpression(u"x*y+x^3").GetVarList(true)), (V{"x=1", "y=1"}));
  EXPECT_EQ(Lines(TExpression(u"2*\u0001(x)^2").GetVarList(false)), (V{"\u0001(x)=2"}));
}

TEST(Expression, CompareExpressions) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int result;
  };
  const Case cases[] = {
      {u"2", u"x", Incomparable}, {u"x+1", u"x", -1},  {u"x", u"x", 0},      {u"2", u"3", 1},
      {u"3", u"2", -1},           {u"2*x", u"x+x", 0}, {u"1¥2", u"1¥3", -1}, {u"0.5", u"1¥2", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.a) + " vs " + ToUtf8(c.b));
    EXPECT_EQ(CompareExpressions(TExpression(c.a), TExpression(c.b)), c.result);
  }
}

// Whole-number degrees are compared without the general comparison; it must give
// what the general comparison gives for them, up to the 9-digit ends of the shortcut.
TEST(Expression, WholeNumberDegreesSortAsTheGeneralComparisonDoes) {
  const long long numbers[] = {0,  1,   -1, 2,         -2,         3,         7,
                               10, -10, 99, 123456789, -123456789, 999999999, -999999999};
  for (long long a : numbers) {
    for (long long b : numbers) {
      // The checks below expect a strict order, which equal numbers do not have.
      if (a == b) continue;
      SCOPED_TRACE(std::to_string(a) + " vs " + std::to_string(b));
      const int general = CompareExpressions(TExpression(IntToStr(a)), TExpression(IntToStr(b)));
      EXPECT_EQ(general, a > b ? -1 : 1);
      // The smaller number is tried in both positions, since the loops visit each pair both ways
      // round. For -10 and 7 the line "1=7" has to move to the front.
      TStringList lines{u"0=" + IntToStr(a), u"1=" + IntToStr(b)};
      SortNameValueLines(lines, false);
      EXPECT_EQ(lines.front(), a > b ? u"0=" + IntToStr(a) : u"1=" + IntToStr(b));
    }
  }
}

// Splits a summand into one numeric coefficient and the remaining factors, which keep their signs.
// Two numbers, or a number raised to a power, make it fail. A missing number counts as 1/1, and a
// divisor goes into the denominator: x/4 gives 1/4. The coefficient is not reduced, so 0.5 arrives
// as 5/10.
TEST(Summand, AnalyzeSummand) {
  struct Case {
    const char16_t* text;
    bool ok;
    TNumFraction coefficient;
    V factors;
  };
  const Case cases[] = {
      {u"+3*x*y", true, {3, 1}, {"*x", "*y"}},
      {u"+2*3", false, {}, {}},
      {u"+2^2*x", false, {}, {}},
      {u"+x", true, {1, 1}, {"*x"}},
      {u"+x/4", true, {1, 4}, {"*x"}},
      {u"+0.5*x", true, {5, 10}, {"*x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    TNumFraction n;
    long double ext;
    TStringList list;
    EXPECT_EQ(TSummand(c.text).AnalyzeSummand(n, ext, list), c.ok);
    if (c.ok) {
      EXPECT_EQ(n, c.coefficient);
      EXPECT_EQ(Lines(list), c.factors);
    }
  }
}

// Fix gives a summand that has only a divisor a factor of 1 to divide. FindMultiplier returns a
// zero-based index or -1, and the sign is part of the match: "/x^2" is not found where "*x^2"
// stands.
TEST(Summand, FixAndFindMultiplier) {
  TSummand s(u"+/x");
  s.Fix();
  EXPECT_EQ(s.GetString(), u"+/x*1");
  TSummand t(u"+2*x^2:y");
  EXPECT_EQ(t.FindMultiplier(TMultiplier(u"*x^2")), 1);
  EXPECT_EQ(t.FindMultiplier(TMultiplier(u"/y")), 2);  // '/' matches ':'
  EXPECT_EQ(t.FindMultiplier(TMultiplier(u"/x^2")), -1);
}

// The sum passes on free-standing expressions (default constants, nothing recorded).
TEST(Expression, SumPasses) {
  struct Case {
    const char16_t* text;
    const char16_t* simplified;
  };
  // Terms that cancel leave "0" and not an empty expression. Like terms are found whatever the
  // order of their factors: y*x is taken from 2*x*y. For 1¥2+1¥3 the sum is 3/6+2/6, so 5¥6.
  const Case cases[] = {
      {u"2*x+3*x", u"5*x"},
      {u"x-x", u"0"},
      {u"3+4", u"7"},
      {u"2*x*y-y*x", u"x*y"},
      {u"5*x*0", u"0"},
      {u"x*0^2", u"0"},
      {u"0+x", u"x"},
      {u"1*x", u"x"},
      {u"1/x", u"1/x"},
      {u"x*1/y", u"x/y"},
      {u"1/x*y", u"y/x"},
      {u"1¥2+1¥3", u"5¥6"},
      {u"-2*x-3*x", u"-5*x"},
      {u"x/2+x/2", u"x"},
      {u"0+0", u"0"},
      {u"999999999+1", u"999999999+1"},  // past the digit limit: left as two summands
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    TExpression e(c.text);
    e.FullProcess();
    EXPECT_EQ(e.GetString(), c.simplified);
  }
}

// A lone number has nothing to simplify, so FullProcess must neither raise the engine's SimpCount
// nor leave the expression's flag set.
TEST(Expression, SimpleTextRunsOneCycle) {
  TMathEngine engine(u"7", nullptr, DefaultSolvingConstants);
  TExpression e(u"7", &engine);
  e.FullProcess();
  EXPECT_EQ(engine.SimpCount, 0);
  EXPECT_FALSE(e.CallIncSimpCountFlag);
}

// With the option off, the pass must leave both texts alone, although SumPasses shows the default
// constants turning each into "x". The engine is what carries the changed constants to the
// expressions.
TEST(Expression, NoDeleteMeaninglessParts) {
  TSolvingConstants sc = DefaultSolvingConstants;
  sc.DeleteMeaninglessParts = false;
  TMathEngine engine(u"1", nullptr, sc);
  TExpression a(u"0+x", &engine);
  a.DeleteMeaninglessParts();
  EXPECT_EQ(a.GetString(), u"0+x");
  TExpression b(u"1*x", &engine);
  b.DeleteMeaninglessParts();
  EXPECT_EQ(b.GetString(), u"1*x");
}

TEST(Expression, ApproximateCollectingMarksInexactSums) {
  TSolvingConstants sc = DefaultSolvingConstants;
  sc.MaxAccuracy = false;
  TMathEngine engine(u"1", nullptr, sc);
  engine.SetOnlyOneStep(true);
  engine.SolvingConstants.sdOptions = {};
  TExpression e(u"0.1+0.2", &engine);
  // Only this one pass is run, not FullProcess, so the single recorded action can be put down to
  // it. With MaxAccuracy off, the action joins its two sides by "~~" instead of "=".
  e.CollectingTerms();
  EXPECT_EQ(e.GetString(), u"0.3");
  ASSERT_EQ(engine.Actions().size(), 1u);  // the recorded change; "1" itself adds no step
  EXPECT_EQ(engine.Actions()[0].ActionString, u"0.1+0.2~~0.3");
}

}  // namespace
}  // namespace tavrimesh
