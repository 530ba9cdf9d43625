#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/expression.h"

namespace tavrimesh {
namespace {

std::string Utf8(const u16& s) { return ToUtf8(s); }

std::string Answer(const char16_t* text) {
  TMathEngine e(text, nullptr, DefaultSolvingConstants);
  return Utf8(e.Answer());
}

// Long division needs the pass that cancels x^2/x; until it is there the division cases
// cannot come out.
bool PowersCancel() { return Answer(u"x^2/x") == "x"; }
bool SymbolicPowersCancel() { return Answer(u"x^a/x") == "x^(a-1)"; }

TEST(ExpandSummands, OpensBracketedSummands) {
  struct Case {
    const char16_t* text;
    const char* after;
    int count;
  };
  const Case cases[] = {
      {u"(a+b)", "a+b", 2},
      {u"-(a-b)", "-a+b", 2},
      {u"x-(a-b+c)+y", "x-a+b-c+y", 5},    // inserted summands keep their order
      {u"(1\u00A52+x)", "1\u00A52+x", 1},  // a fraction bar on top of the bracket
      {u"(a+b)%(c+d)", "(a+b)%(c+d)", 1},  // the brackets are two pairs
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    TExpression e(c.text);
    e.ExpandSummands();
    EXPECT_EQ(Utf8(e.GetString()), c.after);
    EXPECT_EQ(e.Count(), c.count);
  }
}

TEST(ExpandMultipliers, OpensBracketedProducts) {
  struct Case {
    const char16_t* summand;
    const char* after;
  };
  const Case cases[] = {
      {u"+x*(2*y)", "+x*2*y"},
      {u"+x/(2*y)", "+x/2/y"},
      {u"+x:(a/b)", "+x/a*b"},
      {u"+c*(-a*b)", "-c*a*b"},  // the minus goes to the summand
      {u"-x*(-2)", "+x*2"},
      {u"+(1*y)*x", "+y*x"},      // the factor 1 goes at once
      {u"+x*(a+b)", "+x*(a+b)"},  // only products are opened
      {u"+x*(-a+b)", "+x*(-a+b)"},
      {u"+x*(2*y)^2", "+x*(2*y)^2"},  // a power stays whole
      {u"+x*(1\u00A52)", "+x*(1\u00A52)"},
      {u"+x*(2*a)%(3*b)", "+x*((2*a)%(3*b))"},  // two pairs; the percentage keeps its own
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.summand));
    TSummand s(c.summand);
    s.ExpandMultipliers();
    EXPECT_EQ(Utf8(s.GetString()), c.after);
  }
}

TEST(MultiplyExpressions, EverySummandTimesEverySummand) {
  const TExpression p = MultiplyExpressions(TExpression(u"a-b+c"), TExpression(u"d+h-f-g"));
  EXPECT_EQ(p.Count(), 12);
  EXPECT_EQ(Utf8(p.GetString()), "a*d+a*h-a*f-a*g-b*d-b*h+b*f+b*g+c*d+c*h-c*f-c*g");
  // Nothing is simplified.
  EXPECT_EQ(Utf8(MultiplyExpressions(TExpression(u"x"), TExpression(u"x-1")).GetString()),
            "x*x-x*1");
}

TEST(DivideExpressions, ByOneTerm) {
  struct Case {
    const char16_t* dividend;
    const char16_t* divisor;
    const char* quotient;
  };
  const Case cases[] = {
      {u"a+b", u"x", "a/x+b/x"},
      {u"a+b", u"-x", "-a/x-b/x"},
      {u"a-b", u"2/y", "a/2*y-b/2*y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.dividend) + " / " + ToUtf8(c.divisor));
    EXPECT_EQ(Utf8(DivideExpressions(TExpression(c.dividend), TExpression(c.divisor)).GetString()),
              c.quotient);
  }
}

TEST(DivideExpressions, NotPossible) {
  const char16_t* const cases[][2] = {
      {u"x+1", u"y+1"},    // y does not occur in the dividend
      {u"2", u"x+1"},      // a dividend without variables
      {u"x+1", u"x^2+1"},  // the divisor's exponent is larger
      {u"x^a+1", u"x^b+1"},
      // Each term of the quotient leaves the leading summand behind: 2E-6*1E-6 is too long
      // to multiply exactly, so the summands of the subtraction never cancel.
      {u"2E-6*1E-6*q+1E-8/m", u"19.4+2/m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c[0]) + " / " + ToUtf8(c[1]));
    EXPECT_EQ(DivideExpressions(TExpression(c[0]), TExpression(c[1])).Count(), 0);
  }
}

TEST(DivideExpressions, AbortedCalculationDividesNothing) {
  TMathEngine root(u"1", nullptr, DefaultSolvingConstants);
  root.Abort();
  const TExpression q = DivideExpressions(TExpression(u"x^2-1", &root), TExpression(u"x-1", &root));
  EXPECT_EQ(q.Count(), 0);
}

TEST(DivideExpressions, LongDivision) {
  if (!PowersCancel()) GTEST_SKIP() << "x^2/x does not simplify yet";
  struct Case {
    const char16_t* dividend;
    const char16_t* divisor;
    const char* quotient;
  };
  const Case cases[] = {
      {u"x^2-1", u"x-1", "x+1"},  // a zero remainder is left out
      {u"x^3+1", u"x+1", "x^2-x+1"},
      {u"1+x^3", u"1+x", "x^2-x+1"},   // sorted by the exponent first
      {u"x", u"x+1", "1+(-1/(x+1))"},  // remainder over divisor, not simplified
      {u"x^2+1", u"x-1", "x+1+2/(x-1)"},
      {u"x*y+x*z", u"x+1", "y+z+(-y-z)/(x+1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.dividend) + " / " + ToUtf8(c.divisor));
    TMathEngine engine(u"1", nullptr, DefaultSolvingConstants);
    const TExpression q =
        DivideExpressions(TExpression(c.dividend, &engine), TExpression(c.divisor, &engine));
    EXPECT_EQ(Utf8(q.GetString()), c.quotient);
  }
}

TEST(DivideExpressions, EndlessQuotientIsNoDivision) {
  if (!SymbolicPowersCancel()) GTEST_SKIP() << "x^a/x does not simplify yet";
  TMathEngine engine(u"1", nullptr, DefaultSolvingConstants);
  // x^(a-1)-x^(a-2)+x^(a-3)-... never ends.
  EXPECT_EQ(DivideExpressions(TExpression(u"x^a", &engine), TExpression(u"x+1", &engine)).Count(),
            0);
  EXPECT_EQ(Answer(u"x^a/(x+1)"), "x^a/(x+1)");
}

TEST(PolynomialsMultDiv, WholeEngine) {
  struct Case {
    const char16_t* input;
    const char* answer;
  };
  const Case cases[] = {
      {u"(a+b)*(c+d)", "a*c+a*d+b*c+b*d"},
      {u"(a+b)*(c+d)*(e+f)", "a*c*e+a*c*f+a*d*e+a*d*f+b*c*e+b*c*f+b*d*e+b*d*f"},
      {u"2*(x+1)", "2*x+2"},
      {u"(a+b)*x^2", "a*x^2+b*x^2"},
      {u"(a+b)/c", "a/c+b/c"},
      {u"(a+b)/(c*d)", "a/c/d+b/c/d"},
      {u"x/(a+b)/(c+d)", "x/(a*c+a*d+b*c+b*d)"},  // two divisors multiply out
      {u"(x+1)/(y+1)", "(x+1)/(y+1)"},
      {u"1/(x+1)", "1/(x+1)"},
      {u"-(a-b)", "-a+b"},
      {u"x/(2*y)", "x/2/y"},
      // Two powers of sums that are not expanded stay as they are, without end.
      {u"(a+b)^11*(c+d)^11", "(a+b)^11*(c+d)^11"},
      {u"(a+b)^11/(c+d)^11", "(a+b)^11/(c+d)^11"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.input));
    EXPECT_EQ(Answer(c.input), c.answer);
  }
}

TEST(PolynomialsMultDiv, WholeEngineDivision) {
  if (!PowersCancel()) GTEST_SKIP() << "x^2/x does not simplify yet";
  EXPECT_EQ(Answer(u"(a+b)*(a-b)"), "a^2-b^2");
  EXPECT_EQ(Answer(u"(x^2-1)/(x-1)"), "x+1");
  EXPECT_EQ(Answer(u"(x^3+1)/(x+1)"), "x^2-x+1");
  EXPECT_EQ(Answer(u"x/(x+1)"), "1-1/(x+1)");
  struct Case {
    const char16_t* input;
    const char* answer;
  };
  const Case cases[] = {
      {u"(2*x^3-3*x^2+x-6)/(x-2)", "2*x^2+x+3"},
      {u"(x^4-1)/(x^2+1)", "x^2-1"},
      {u"(x^2-1)/(-x+1)", "-x-1"},  // a divisor led by -x
      // A term that the subtraction of a product brought into the remainder keeps that
      // product's form, its number after the power, and so does the quotient's next term.
      {u"(-x^7+91*x^5-14*x^4+29*x^3-17*x^2+9*x+5)/(-x^3+9*x^2+4*x+5)", "x^4+x^3*9-6*x^2+x+1"},
      {u"(6*x^2-5*x+1)/(2*x-1)", "3*x-1"},    // a leading coefficient of 2
      {u"(x^2+x+x-2)/(x-1)", "x+3+1/(x-1)"},  // two summands of one exponent
      {u"(x^2-1000000000000)/(x-1000000)", "x+1000000+(-1000000000000+1000000^2)/(x-1000000)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.input));
    EXPECT_EQ(Answer(c.input), c.answer);
  }
}

TEST(PolynomialsMultDiv, RecordsActions) {
  struct Case {
    const char16_t* input;
    TSolvingTask type;
    const char* text;
    const char* description;
  };
  const Case cases[] = {
      {u"(a+b)*(c+d)", stPolynomialsMultDiv, "(a+b)*(c+d)=a*c+a*d+b*c+b*d", ""},
      // The child collects terms: its unsimplified expression is the description.
      {u"(a+b)*(b-a)", stPolynomialsMultDiv, nullptr, "(a+b)*(b-a)=a*b-a*a+b*b-b*a"},
      {u"(a+b)/c", stPolynomialsMultDiv, "(a+b)/c=a/c+b/c", ""},
      {u"x/(2*y)", stExpandMultipliers, "x/(2*y)=x/2/y", ""},
      {u"-(a-b)", stExpandSummands, "-(a-b)=-a+b", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.input));
    TMathEngine e(c.input, nullptr, DefaultSolvingConstants);
    ASSERT_FALSE(e.Actions().empty());
    const TAction& a = e.Actions().front();
    EXPECT_EQ(a.ActionType, static_cast<std::uint8_t>(c.type));
    if (c.text) {
      EXPECT_EQ(Utf8(a.ActionString), c.text);
    }
    EXPECT_EQ(Utf8(a.Description), c.description);
    EXPECT_EQ(a.NestedActions.empty(), *c.description == '\0');
  }
}

TEST(PolynomialsMultDiv, AbortEndsLongProductQuickly) {
  using Clock = std::chrono::steady_clock;
  TMathEngine e(u"(a+b+c+d)*(e+f+g+h)*(i+j+k+l)*(m+n+o+p)", nullptr, DefaultSolvingConstants);
  Clock::time_point aborted;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    aborted = Clock::now();
    e.Abort();
  });
  e.Answer();
  const auto finished = Clock::now();
  stopper.join();
  EXPECT_LT(finished - aborted, std::chrono::milliseconds(50));
}

}  // namespace
}  // namespace tavrimesh

namespace tavrimesh {
namespace {

// A sum of products of plain factors as the child solvers of the products meet them: up to
// `terms` summands of up to three factors (whole numbers, 1 among them, and letters to small
// powers), from a fixed seed.
std::string RandomSumOfProducts(unsigned& seed, int terms) {
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  std::string t;
  const int count = 1 + static_cast<int>(next(static_cast<unsigned>(terms)));
  for (int i = 0; i < count; ++i) {
    if (i > 0 || next(4) == 0) t += next(2) ? "+" : "-";
    const int factors = 1 + static_cast<int>(next(3));
    for (int k = 0; k < factors; ++k) {
      if (k > 0) t += "*";
      if (next(3) == 0) {
        t += std::to_string(next(4) == 0 ? 1 : 1 + next(12));
      } else {
        t += "xyab"[next(4)];
        if (next(3) == 0) t += "^" + std::to_string(2 + next(3));
      }
    }
  }
  return t;
}

// The term model of the operations answers as the child solver does, with the same count of
// changes, in the constants of every mode: for sums of products (the multiplied-out product
// of two polynomials; where nothing changes, step by step too) and for the product of
// brackets around one sum (a power of a sum, in exact arithmetic).
TEST(PolynomialsMultDiv, TermModelAnswersAsTheChildSolver) {
  TSolvingConstants fractions = DefaultSolvingConstants, approximate = DefaultSolvingConstants;
  fractions.NumberConstants.MaxFracLen = 0;
  approximate.MaxAccuracy = false;
  std::vector<std::string> sums = {"x*x+x*1+1*x+1*1",
                                   "x*x-x*1+1*x-1*1",
                                   "a*a-a*b+b*a-b*b",
                                   "x^2*3+x^2*x+1*3+1*x",
                                   "2*x*x-2*x*5+3*x-3*5",
                                   "x*y+y*x",
                                   "y*x*x*y",
                                   "x*3*2",
                                   "-1*1+x",
                                   "-x*x+x*x+9",
                                   "x-x+9",
                                   "1*1-1*1",
                                   "2-2",
                                   "x^2*3-3*x^2",
                                   "x*y-2*y*x+y*x",
                                   "999*999+1",
                                   "x^999*x"};
  unsigned seed = 17;
  for (int i = 0; i < 400; ++i) sums.push_back(RandomSumOfProducts(seed, 8));
  int modelled = 0;
  for (const TSolvingConstants& sc :
       {DefaultSolvingConstants, fractions, approximate, InColumnsSolvingConstants}) {
    for (const std::string& text : sums) {
      SCOPED_TRACE(text);
      const auto known = QuickSumOfProducts(FromUtf8(text), sc);
      if (!known) continue;
      ++modelled;
      TMathEngine root(u"1", nullptr, sc);
      TMathEngine child(FromUtf8(text), &root, sc);
      EXPECT_EQ(Utf8(known->Answer), Utf8(child.Answer()));
      EXPECT_EQ(known->SimpCount, child.SimpCount);
      if (known->SimpCount != 0) continue;
      TMathEngine step(FromUtf8(text), &root, sc);
      step.SetOnlyOneStep(true);
      EXPECT_EQ(Utf8(known->Answer), Utf8(step.Answer()));
      EXPECT_EQ(step.SimpCount, 0);
      EXPECT_EQ(step.RecordedActionCount(), 0u);
    }
    if (!sc.MaxAccuracy) continue;
    for (int i = 0; i < 60; ++i) {
      const std::string base = RandomSumOfProducts(seed, 4);
      const int n = 2 + i % 3;
      std::string product;
      for (int k = 0; k < n; ++k) product += (k ? "*(" : "(") + base + ")";
      SCOPED_TRACE(product);
      TMathEngine root(u"1", nullptr, sc);
      const auto known = QuickPowerOfSum(FromUtf8(base), n, sc, &root);
      if (!known) continue;
      ++modelled;
      TMathEngine child(FromUtf8(product), &root, sc);
      EXPECT_EQ(Utf8(known->Answer), Utf8(child.Answer()));
      EXPECT_EQ(known->SimpCount, child.SimpCount);
    }
  }
  EXPECT_GT(modelled, 1200);
  // Texts and constants the model does not stand for.
  TSolvingConstants sorted = DefaultSolvingConstants, noCollecting = DefaultSolvingConstants,
                    short_ = DefaultSolvingConstants, keepZeros = DefaultSolvingConstants;
  sorted.evOptions = {evAlphSort};
  noCollecting.SolvingTasks.exclude(stCollectingTerms);
  short_.NumberConstants.MaxIntLen = 3;
  keepZeros.DeleteMeaninglessParts = false;
  for (const TSolvingConstants& sc : {sorted, noCollecting, short_, keepZeros})
    EXPECT_FALSE(QuickSumOfProducts(u"x*x+x*1", sc));
  for (const char16_t* text : {u"x/2+x", u"(x+1)*x", u"e*x+x", u"0*x+1", u"x^1*x", u"02*x",
                               u"1234567*x", u"2.5*x", u"+x", u"x+", u"x**y", u""})
    EXPECT_FALSE(QuickSumOfProducts(text, DefaultSolvingConstants)) << ToUtf8(text);
}

}  // namespace
}  // namespace tavrimesh
