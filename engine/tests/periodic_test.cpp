/*
 * Checks repeating decimals from both directions: a fraction expanded into a decimal with its
 * period in brackets, and a typed decimal turned back into an exact fraction. The first two tests
 * call the conversion functions directly, while the later ones run whole solutions through the
 * engine, where the solving mode decides whether a quotient ends as a period or as a common
 * fraction. Periods are held in internal marks, so results are translated to readable brackets
 * before they are compared.
 */
#include "engine/periodic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math_engine.h"
#include "engine/names.h"

namespace tavrimesh {
namespace {

// Readable brackets for a failure message and the expectations below.
std::string Readable(u16v internal) { return ToUtf8(TranslateNames(internal, true)); }

// The sign may sit on either part of the fraction: 1/-3 and -1/3 both give -0.(3). A period of 6
// digits (1/7) is still written out, but the 16 digits of 1/17 are not.
TEST(Periodic, ExpansionOfAFraction) {
  const struct {
    std::int64_t num, den;
    const char* text;  // empty: the expansion terminates or its period is too long
  } cases[] = {
      {1, 3, "0.(3)"},
      {1, 6, "0.1(6)"},
      {1, 7, "0.(142857)"},
      {5, 12, "0.41(6)"},
      {22, 7, "3.(142857)"},
      {-1, 3, "-0.(3)"},
      {1, -3, "-0.(3)"},
      {4, 11, "0.(36)"},
      {1, 12, "0.08(3)"},
      {1, 97, ""},
      {1, 17, ""},
      {1, 4, ""},
      {6, 3, ""},
      {0, 5, ""},
      {1, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.num) + "/" + std::to_string(c.den));
    const std::optional<u16> text = PeriodicDecimalText({c.num, c.den});
    // A missing result is compared as an empty string, which is how the table expresses a refusal.
    EXPECT_EQ(text ? Readable(*text) : std::string(), c.text);
  }
}

TEST(Periodic, TypedNumbersAreMarkedAndReadExactly) {
  // Expected fractions are unreduced: the digits through the first period, minus those before it,
  // over nines followed by zeros. For 0.1(6) that is (16-1)/90 = 15/90, and for 2.(3) it is
  // (23-2)/9 = 21/9.
  const struct {
    const char16_t* typed;
    const char* marked;     // readable again: unchanged when no period was seen
    std::int64_t num, den;  // 0/0: no periodic number
  } cases[] = {
      {u"0.(3)", "0.(3)", 3, 9},           {u"0.(36)", "0.(36)", 36, 99},
      {u"0.1(6)", "0.1(6)", 15, 90},       {u"2.(3)", "2.(3)", 21, 9},
      {u"-0.(3)", "-0.(3)", -3, 9},        {u"2(3)", "2(3)", 0, 0},  // no point: a product
      {u"0.5(x+1)", "0.5(x+1)", 0, 0},     {u"x.(3)", "x.(3)", 0, 0},
      {u"2root0.(4)", "2root0.(4)", 0, 0},  // marked inside: the radicand is periodic
      {u"1.2.(3)", "1.2.(3)", 0, 0},
  };
  TNumberConstants nc;
  nc.MaxIntLen = 18;
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.typed));
    const u16 marked = MarkPeriods(c.typed);
    EXPECT_EQ(Readable(marked), c.marked);
    TNumFraction n;
    const bool periodic = PeriodicToNumFraction(marked, nc, n);
    EXPECT_EQ(periodic, c.den != 0);
    long double v = 0;
    if (periodic) {
      EXPECT_EQ(n, (TNumFraction{c.num, c.den}));
      // The marked text must also be readable as an ordinary number, with a value that agrees with
      // the fraction.
      ASSERT_TRUE(TryStrToFloat(marked, v));
      EXPECT_NEAR(static_cast<double>(v), double(c.num) / double(c.den), 1e-15);
    }
  }
}

struct Solved {
  const char* input;
  TSolvingMode mode;
  const char* answer;
  std::vector<std::string> steps;
};

void ExpectSolved(const Solved& c) {
  SCOPED_TRACE(std::string(c.input) + " mode " + std::to_string(static_cast<int>(c.mode)));
  TMathEngine e(FromUtf8(c.input), nullptr, c.mode);
  EXPECT_EQ(ToUtf8(e.Answer()), c.answer);
  std::vector<std::string> steps;
  for (const TStep& s : e.Steps()) steps.push_back(ToUtf8(s.StepString));
  EXPECT_EQ(steps, c.steps);
}

// Typed periodic decimals become common fractions step by step; quotients of the column mode
// keep their period; a period past the digit limit gives the usual rounding.
TEST(Periodic, Solutions) {
  // In 0.1(6)*6 the decimal first becomes 15//90, then reduces to 1//6, and only then is
  // multiplied to give 1. The same kind of input in column mode, 0.(3)*3, reaches 1 in a single
  // step.
  const Solved cases[] = {
      {"0.(3)+0", smDefault, "1//3", {"3//9", "1//3"}},
      {"0,(3)+0", smDefault, "1//3", {"3//9", "1//3"}},
      {"0.(36)+0", smDefault, "4//11", {"36//99", "4//11"}},
      {"0.(9)+0", smDefault, "1", {"1"}},
      {"2root0.(4)", smDefault, "2//3", {"2//3"}},
      {"0.1(6)*6", smDefault, "1", {"(15//90)*6", "(1//6)*6", "1"}},
      {"2x+0.(3)x", smDefault, "(7//3)*x", {"2*x+(3//9)*x", "2*x+(1//3)*x", "(7//3)*x"}},
      {"1:3", smInColumns, "0.(3)", {"0.(3)"}},
      {"1:6", smInColumns, "0.1(6)", {"0.1(6)"}},
      {"1:7", smInColumns, "0.(142857)", {"0.(142857)"}},
      {"5:12", smInColumns, "0.41(6)", {"0.41(6)"}},
      {"22:7", smInColumns, "3.(142857)", {"3.(142857)"}},
      {"1:97", smInColumns, "0.0103092783505155", {"0.0103092783505155"}},
      {"0.(3)*3", smInColumns, "1", {"1"}},
      {"1:4", smInColumns, "0.25", {"0.25"}},
  };
  for (const Solved& c : cases) ExpectSolved(c);
}

// In default mode the exact answer is a common fraction, and the approximate one is cut to 15
// digits with no period marked.
TEST(Periodic, TheFinalApproximateAnswerStays) {
  TMathEngine e(u"1:3", nullptr, smDefault);
  EXPECT_EQ(e.Answer(), u"1//3");
  EXPECT_EQ(e.BruteAnswer(), u"0.333333333333333");
}

}  // namespace
}  // namespace tavrimesh
