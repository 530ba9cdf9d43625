// Function evaluation: the exact value tables, the rounding functions, factorials, the
// rewritten functions and roots, on expressions owned by an engine and through the engine.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include "engine/expression.h"
#include "engine/function_tables.h"
#include "engine/names.h"

namespace tavrimesh {
namespace {

// Converts a readable test text to the engine's internal form, in which a name such as sin is a
// single character. The second argument of TranslateNames gives the direction: false reads names
// into characters, true writes them out again.
u16 Encode(const char* readable) { return TranslateNames(FromUtf8(readable), false); }
// The way back from Encode, so expected results in the case tables can be written as plain text.
std::string Decode(u16v internal) { return ToUtf8(TranslateNames(internal, true)); }

// Starts from the exact or the in-columns constants and overrides the two settings the cases vary.
// MaxFracLen decides whether a decimal may be written: with 3 the sine of 30 degrees comes out as
// 0.5, with 0 it has to be 1//2.
TSolvingConstants Constants(bool exact, TAngleUnit unit, int maxFracLen = 3) {
  TSolvingConstants sc = exact ? DefaultSolvingConstants : InColumnsSolvingConstants;
  sc.AngleUnit = unit;
  sc.NumberConstants.MaxFracLen = maxFracLen;
  return sc;
}

// ---------------------------------------------------------------------------------------
// The tables

// The value of an angle text of the tables: 30, -100/3, pi, -5*pi/6, 2*pi.
long double AngleValue(std::string t) {
  // The sign comes off first, so the rest starts with a number or with pi. Traced for -5*pi/6:
  // sign -1, divisor 6, then pi and its star are cut, 5 is left, and the result is -1 * 5 * pi /
  // 6.
  long double sign = 1;
  if (!t.empty() && t[0] == '-') sign = -1, t.erase(0, 1);
  long double factor = 1, divisor = 1;
  // The divisor must be cut off before pi is looked for, because erasing at pi drops the whole
  // rest of the text and would take the "/6" of 5*pi/6 with it.
  if (auto slash = t.find('/'); slash != std::string::npos) {
    divisor = std::stold(t.substr(slash + 1));
    t.erase(slash);
  }
  if (auto pi = t.find("pi"); pi != std::string::npos) {
    factor = 3.1415926535897932385L;
    t.erase(pi);
    if (!t.empty() && t.back() == '*') t.pop_back();
  }
  // A bare pi leaves nothing to read and counts as one times pi; std::stold would throw on the
  // empty text.
  const long double k = t.empty() ? 1 : std::stold(t);
  return sign * k * factor / divisor;
}

// Reads a value of the tables as a number. In 2root3/2 the degree stands before the name, so this
// is the square root of 3, halved. These forms are compared as whole texts because std::stold
// stops at the first character it can't use: it would read 2root2/2 as 2 and 1//2 as 1. Plain
// values such as 0 and -1 go to std::stold.
long double ExactValue(const std::string& v) {
  if (v == "2root2/2" || v == "-2root2/2") return (v[0] == '-' ? -1 : 1) * std::sqrt(2.0L) / 2;
  if (v == "2root3/2" || v == "-2root3/2") return (v[0] == '-' ? -1 : 1) * std::sqrt(3.0L) / 2;
  if (v == "1//2" || v == "-1//2") return (v[0] == '-' ? -0.5L : 0.5L);
  return std::stold(v);
}

// Checks the tables against the maths library, independently of the lookup code: each listed angle
// is turned into radians and its sine or cosine compared with the value of the row. The second
// half checks that the engine can read the row values themselves.
TEST(FunctionTables, EveryAngleHasItsRowValue) {
  // Factors from degrees, radians and grads to radians. The order must match lists and units
  // below, since one index picks from all three. For example 50 grads give 50 * pi / 200, which is
  // pi/4.
  const long double toRadians[] = {3.1415926535897932385L / 180, 1, 3.1415926535897932385L / 200};
  for (const TFuncAndHerTable& entry : FunctionTables) {
    for (const TAnglesAndValueRow& row : entry.Table) {
      const long double value = ExactValue(ToUtf8(row.Value));
      const u16v lists[] = {row.Degrees, row.Radians, row.Grads};
      for (int unit = 0; unit < 3; ++unit) {
        std::string list = ToUtf8(lists[unit]);
        std::size_t start = 0;
        while (start < list.size()) {
          // The last angle of a list has no space after it: find then returns npos and the minimum
          // turns that into the end of the list. The step to end + 1 passes the size and ends the
          // loop.
          std::size_t end = std::min(list.find(' ', start), list.size());
          const std::string angle = list.substr(start, end - start);
          SCOPED_TRACE(angle + " -> " + ToUtf8(row.Value));
          const long double x = AngleValue(angle) * toRadians[unit];
          // An entry that is not the sine is taken to be the cosine, so a table for a third
          // function would fail here until this line knows it.
          EXPECT_NEAR(entry.Func == ch::Sin ? std::sin(x) : std::cos(x), value, 1e-12L);
          // and the lookup reads it as that angle
          const TAngleUnit units[] = {degree, radian, grad};
          TNumFraction degrees;
          // The angle is encoded first because the lookup works on internal text, where pi is one
          // character. ASSERT is used since the fraction below has no meaning after a failed
          // reading.
          ASSERT_TRUE(AngleInDegrees(Encode(angle.c_str()), units[unit], degrees));
          // The cast comes before the division to keep it from being done in integers. The looser
          // tolerance suits values up to hundreds of degrees, where the check above compares
          // numbers no larger than 1.
          EXPECT_NEAR(static_cast<long double>(degrees.Numerator) / degrees.Denomenator,
                      x * 180 / 3.1415926535897932385L, 1e-9L);
          start = end + 1;
        }
      }
    }
  }
  // Pins the sine as the first table, so a change of the order shows up here.
  EXPECT_EQ(FunctionTables[0].Func, ch::Sin);
  for (const TFuncAndHerTable& entry : FunctionTables) {
    for (const TAnglesAndValueRow& row : entry.Table) {
      // A row value must split into a rational coefficient times the square root of a whole
      // number. For 2root3/2 a coefficient of 1/2 with the radicand 3 fits: 0.5 * 1.732 = 0.866.
      // The product is what is compared, so another split with the same value passes too.
      TNumFraction coefficient;
      std::int64_t radicand = 0;
      EXPECT_TRUE(ReadTableValue(row.Value, coefficient, radicand)) << ToUtf8(row.Value);
      EXPECT_NEAR(static_cast<long double>(coefficient.Numerator) / coefficient.Denomenator *
                      std::sqrt(static_cast<long double>(radicand)),
                  ExactValue(ToUtf8(row.Value)), 1e-15L);
    }
  }
}

// The argument is both input and output: a found value replaces the angle text, and a failed
// lookup must leave it as it was. That is why the rows marked false repeat their argument as the
// expected value.
TEST(FunctionTables, FindExactFunctionValue) {
  struct Case {
    char16_t func;
    const char* argument;
    TAngleUnit unit;
    int maxFracLen;
    // The expected return value, checked apart from the text so that a lookup which changes the
    // argument but reports failure is caught.
    bool found;
    const char* value;  // readable
  };
  // The rows cover what counts as the same angle. 60/2, 2*15 and 30.0 all match 30 degrees by
  // value, and (5//6)*pi matches 5*pi/6, while 30.1 and 390 must find nothing.
  const Case cases[] = {
      {ch::Sin, "30", degree, 3, true, "0.5"},
      {ch::Sin, "30", degree, 0, true, "1//2"},
      {ch::Sin, "45", degree, 3, true, "2root2/2"},
      {ch::Sin, "-30", degree, 3, true, "-0.5"},  // the same form as a positive value
      {ch::Sin, "-30", degree, 0, true, "-1//2"},
      {ch::Cos, "60", degree, 3, true, "0.5"},
      {ch::Cos, "90", degree, 3, true, "0"},
      {ch::Cos, "-45", degree, 3, true, "2root2/2"},
      {ch::Sin, "31", degree, 3, false, "31"},
      {ch::Sin, "60/2", degree, 3, true, "0.5"},  // matched by value, not as text
      {ch::Sin, "2*15", degree, 3, true, "0.5"},
      {ch::Sin, "30.0", degree, 3, true, "0.5"},
      {ch::Sin, "30.1", degree, 3, false, "30.1"},
      {ch::Sin, "pi/6", radian, 3, true, "0.5"},
      {ch::Sin, "pi*5/6", radian, 3, true, "0.5"},  // canonical order of the factors
      {ch::Sin, "-pi", radian, 3, true, "0"},
      {ch::Sin, "30", radian, 3, false, "30"},
      {ch::Cos, "pi/3", radian, 3, true, "0.5"},
      {ch::Cos, "(1//3)*pi", radian, 3, true, "0.5"},
      {ch::Sin, "(5//6)*pi", radian, 3, true, "0.5"},
      {ch::Sin, "5*pi/6", radian, 3, true, "0.5"},
      {ch::Sin, "1.5*pi", radian, 3, true, "-1"},
      {ch::Sin, "-pi/4", radian, 3, true, "-2root2/2"},
      {ch::Cos, "(2//3)*pi", radian, 3, true, "-0.5"},
      {ch::Cos, "pi", radian, 3, true, "-1"},
      {ch::Sin, "0", radian, 3, true, "0"},
      {ch::Sin, "pi/pi", radian, 3, false, "pi/pi"},  // one radian, not a table angle
      {ch::Sin, "pi*pi", radian, 3, false, "pi*pi"},
      {ch::Sin, "pi/6+pi", radian, 3, false, "pi/6+pi"},  // a sum is not read
      {ch::Sin, "pi/6", degree, 3, false, "pi/6"},
      {ch::Sin, "50", grad, 3, true, "2root2/2"},
      {ch::Sin, "100//3", grad, 3, true, "0.5"},
      {ch::Cos, "100//3", grad, 3, true, "2root3/2"},
      {ch::Cos, "0", grad, 3, true, "1"},
      {ch::Sin, "390", degree, 3, false, "390"},  // exact values for the listed angles only
      {ch::Sin, "x", degree, 3, false, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.argument) + " in " + std::string(NameOf(c.unit)));
    // The engine serves here as the carrier of the angle unit and the number limits; its own text
    // "0" plays no part in the lookup.
    TMathEngine solver(u"0", nullptr, Constants(true, c.unit, c.maxFracLen));
    u16 argument = Encode(c.argument);
    EXPECT_EQ(FindExactFunctionValue(c.func, argument, &solver), c.found);
    EXPECT_EQ(Decode(argument), c.value);
  }
  // A new variable is needed because the lookup writes its result into the argument.
  u16 argument = u"30";
  EXPECT_TRUE(FindExactFunctionValue(ch::Sin, argument, nullptr));  // the defaults: degrees
  EXPECT_EQ(Decode(argument), "0.5");
}

// ---------------------------------------------------------------------------------------
// CalculateFunctions and SimplifyFuncArguments on one summand

struct PassCase {
  // Turned into internal characters by Encode before the expression is built.
  const char* input;  // readable
  // Picks the exact constants or the approximate ones; RunPassCases also derives the length of
  // decimals from it.
  bool exact;
  TAngleUnit unit;
  const char* output;  // readable; ignored when an error is expected
  // With meNoError the output text is compared as well; with another code the engine's error is
  // the whole check.
  TMathEngineError error;
};

// Runs one pass of TSummand, given as a member pointer, on the first summand of each input. No
// other pass follows, so the outputs show the state right after that pass: sin(30)^2 ends as
// 0.5^2, not as 0.25.
void RunPassCases(const std::vector<PassCase>& cases, void (TSummand::*pass)()) {
  for (const PassCase& c : cases) {
    SCOPED_TRACE(std::string(c.input) + (c.exact ? "" : " (approximate)"));
    // Errors are recorded in the engine that owns the expression, so each case gets a new one; a
    // shared engine would carry the error of one case into the next.
    TMathEngine engine(u"0", nullptr, Constants(c.exact, c.unit, c.exact ? 3 : 14));
    TExpression e(Encode(c.input), &engine);
    (e[0].*pass)();
    EXPECT_EQ(engine.Error(), c.error);
    // After an error the text of the expression is not part of the contract, and the rows leave it
    // empty.
    if (c.error == meNoError) {
      EXPECT_EQ(Decode(e.GetString()), c.output);
    }
  }
}

// Exact constants replace a function when its value can be written exactly, so sin(31) stays,
// while approximate constants turn it into a decimal. The rounding rows fix the choice of
// neighbour: halves go to the even one (2.5 to 2, 3.5 to 4), trunc goes towards zero (-2.7 to -2)
// and floor goes down (-2.7 to -3).
TEST(CalculateFunctions, NumericAndTableValues) {
  // Angles outside the first turn are brought back before the sine is compared: -391 degrees is
  // one turn before -31, hence the negated value of sin(31).
  RunPassCases(
      {
          {"sin(30)", true, degree, "0.5", meNoError},
          {"sin(30)^2", true, degree, "0.5^2", meNoError},  // the exponent stays
          {"2/cos(60)", true, degree, "2/0.5", meNoError},  // and the sign
          {"sin(45)", true, degree, "2root2/2", meNoError},
          {"sin(31)", true, degree, "sin(31)", meNoError},
          {"sin(x)*cos(90)", true, degree, "sin(x)*0", meNoError},
          {"sin(31)", false, degree, "0.515038074910054", meNoError},
          {"sin(0.5)", false, radian, "0.479425538604203", meNoError},
          {"sin(100)", false, grad, "1", meNoError},  // from the table, also approximately
          // an angle computed from a rounded pi is still the table angle
          {"cos(1.0471975511966)", false, radian, "0.5", meNoError},
          {"cos(2.09439510239319)", false, radian, "-0.5", meNoError},
          {"sin(3.14159265358979)", false, radian, "0", meNoError},
          {"sin(720)", false, degree, "0", meNoError},  // a whole turn on
          {"sin(30.0000001)", false, degree, "0.500000001511499", meNoError},
          {"sin(1E20)", false, degree, "-0.984807753012208", meNoError},  // 280 degrees on
          {"sin(-391)", false, degree, "-0.515038074910054", meNoError},
          {"round(2.5)", true, degree, "2", meNoError},
          {"round(3.5)", true, degree, "4", meNoError},
          {"round(-2.5)", true, degree, "-2", meNoError},
          {"round(2.51)", true, degree, "3", meNoError},
          {"trunc(-2.7)", true, degree, "-2", meNoError},
          {"frac(-2.7)", true, degree, "-0.7", meNoError},
          {"frac(3)", true, degree, "0", meNoError},
          {"floor(-2.7)", true, degree, "-3", meNoError},
          {"ceil(-2.2)", true, degree, "-2", meNoError},
          {"ceil(-0.2)", true, degree, "0", meNoError},  // not -0
          {"abs(-3)", true, degree, "3", meNoError},
          {"abs(x)", true, degree, "abs(x)", meNoError},
          {"round(1E300)", true, degree, "1E300", meNoError},
      },
      &TSummand::CalculateFunctions);
}

// Tells apart two ways of not getting a number. An argument too large for the constants leaves the
// factorial standing without an error, as with 13! in exact mode, while a negative or broken
// argument is an error in both modes. (6//3)! passes because its argument is worth 2.
TEST(CalculateFunctions, Factorials) {
  RunPassCases(
      {
          {"0!", true, degree, "1", meNoError},
          {"2!", true, degree, "2", meNoError},
          {"13!", true, degree, "13!", meNoError},  // beyond exact factorials
          {"999999999!", true, degree, "999999999!", meNoError},
          {"3!!", true, degree, "3", meNoError},
          {"20!!", true, degree, "20!!", meNoError},
          {"x!", true, degree, "x!", meNoError},
          {"(6//3)!", true, degree, "2", meNoError},  // an integer written as a fraction
          {"(-1)!", true, degree, "", meWrongFactorialArg},
          {"2.5!", true, degree, "", meWrongFactorialArg},
          {"(1//2)!", true, degree, "", meWrongFactorialArg},
          {"(-1)!!", true, degree, "", meWrongFactorialArg},
          {"13!", false, degree, "6227020800", meNoError},
          {"2000!", false, degree, "2000!", meNoError},  // beyond extended range
          {"1E300!", false, degree, "1E300!", meNoError},
          {"2.5!", false, degree, "", meWrongFactorialArg},
          {"(-1)!", false, degree, "", meWrongFactorialArg},
          {"(1//2)!", false, degree, "", meWrongFactorialArg},  // a fraction: exact path
      },
      &TSummand::CalculateFunctions);
}

// No later pass runs here, so the division by zero in tan(90), ctg(0), xmod0 and 0root4 must be
// noticed while the function is being rewritten. The remaining rows are roots the pass has to
// leave as roots.
TEST(CalculateFunctions, RewrittenFunctionsAndRoots) {
  RunPassCases(
      {
          {"tan(90)", true, degree, "", meDivByZero},  // met in sin(90)/cos(90)
          {"ctg(0)", true, degree, "", meDivByZero},
          {"xmod0", true, degree, "", meDivByZero},
          {"0root4", true, degree, "", meDivByZero},              // 4^(1/0)
          {"2root(x+1)", true, degree, "2root(x+1)", meNoError},  // a sum stays whole
          {"2root(-1)", true, degree, "2root(-1)", meNoError},    // not split into -1 and 1
          {"sin(x)*2root(x)", true, degree, "sin(x)*2rootx", meNoError},
      },
      &TSummand::CalculateFunctions);
}

// A root of a root must collapse into a single multiplier whose degree combines both degrees and
// whose radicand is the innermost one.
TEST(CalculateFunctions, NestedRootBecomesOneRoot) {
  TMathEngine engine(u"0", nullptr, DefaultSolvingConstants);
  TExpression e(Encode("3root(2root(x))"), &engine);
  e[0].CalculateFunctions();
  // Must hold before the multiplier is indexed below, and it also rules out a rewrite into several
  // factors.
  ASSERT_EQ(e[0].Count(), 1);
  EXPECT_EQ(e[0][0].Func, ch::Root);
  EXPECT_EQ(e[0][0].Base2.ToString(), u"x");
  // Base holds the degree and Base2 the radicand. The test asks just for a degree other than the
  // outer 3, so it doesn't matter whether the product 3*2 has already been worked out to 6 at this
  // point.
  EXPECT_NE(e[0][0].Base.ToString(), u"3");
}

// The whole root of a whole number is known without solving its power, and so is a power
// that stays: the answer must be the power's, reached by a power rule, and a power that
// stays must have none, under every constant that lets them be known.
TEST(CalculateFunctions, WholeRootsAreThoseOfThePowers) {
  // Variants that shift the limit of what can be written: integers of at most three digits, no
  // decimals, and approximate solving. The shortcuts must agree with the full solution under each
  // of them.
  TSolvingConstants exact = DefaultSolvingConstants, shortInts = exact, noDecimals = exact,
                    approximate = InColumnsSolvingConstants;
  shortInts.NumberConstants.MaxIntLen = 3;
  noDecimals.NumberConstants.MaxFracLen = 0;
  // Chosen to meet the degrees below, both with whole roots and without. 15625 is 5^6,
  // 4611686018427387904 is 2^62 and 999999998000000001 is 999999999^2; the last ones are close to
  // the limit of a signed 64-bit integer, where a careless power would overflow.
  const char* radicands[] = {"4",
                             "8",
                             "9",
                             "12",
                             "27",
                             "49",
                             "64",
                             "81",
                             "1024",
                             "15625",
                             "1000000",
                             "1000000000000",
                             "4096",
                             "1",
                             "2",
                             "10000000000000000",
                             "4611686018427387904",
                             "999999998000000001",
                             "4052555153018976267"};  // 3^39
  const char* degrees[] = {"2", "3", "4", "5", "6", "7", "10", "12", "39", "62", "64"};
  // Count how often each shortcut gave an answer. Without the lower bounds after the loops,
  // shortcuts that always declined would pass the test.
  int known = 0, kept = 0;
  for (const TSolvingConstants& sc : {exact, shortInts, noDecimals, approximate}) {
    TMathEngine root(u"1", nullptr, sc);
    for (const char* radicand : radicands) {
      for (const char* degree : degrees) {
        // The text of a multiplier starts with its operation sign, hence the star before the
        // number.
        const TMultiplier r(u"*" + FromUtf8(radicand));
        // Two shortcuts are asked about the same root: the first returns the whole root if it
        // knows it, the second says whether the power remains unsolved. Neither solves the power.
        const std::optional<u16> quick = WholeRootOfPower(FromUtf8(degree), r, sc);
        const bool stays = PowerOfRootStays(FromUtf8(degree), r, sc);
        // No answer from either one is allowed and simply means the power has to be solved in the
        // ordinary way.
        if (!quick && !stays) continue;
        // The two answers contradict each other: a root with a known whole value can't also remain
        // a power.
        EXPECT_FALSE(quick && stays);
        known += quick.has_value();
        kept += stays;
        // The root written as the power it stands for: 49 with degree 2 becomes (49)^(1/(2)). The
        // child engine solves this text in full and is the reference for both shortcuts.
        const u16 text = u"(" + FromUtf8(radicand) + u")^(1/(" + FromUtf8(degree) + u"))";
        TChildSolver child = SolveChild(&root, text, sc);
        const std::string where = std::string(radicand) + " root " + degree;
        EXPECT_EQ(child.Error(), meNoError) << where;
        if (quick) {
          // The child's answer is written with names, so it is encoded first to compare two
          // internal texts.
          EXPECT_EQ(ToUtf8(*quick), ToUtf8(EncodeAnswer(child.Answer()))) << where;
        }
        // Either power rule in the child's steps counts as raising the power. With a known root
        // one of them must have been used, and with a power that stays neither may appear, so both
        // directions are checked by one comparison.
        EXPECT_EQ(!stays, child.FindSimplification(stDegreesMultiplicationInInvolution) ||
                              child.FindSimplification(stInvoluteMultipliers))
            << where;
      }
    }
  }
  EXPECT_GT(known, 40);
  EXPECT_GT(kept, 100);
  // A power that comes back as a number was raised: so the steps of its child say.
  int raised = 0;
  // The third predicate works from the finished answer: when it says the power was surely raised,
  // the child's steps must contain a power rule. It may decline, and a declined pair is skipped
  // without a check, so the bound on raised keeps the loop from being empty.
  for (const TSolvingConstants& sc : {approximate, exact}) {
    TMathEngine root(u"1", nullptr, sc);
    for (const char* radicand : radicands) {
      for (const char* degree : degrees) {
        const u16 text = u"(" + FromUtf8(radicand) + u")^(1/(" + FromUtf8(degree) + u"))";
        TChildSolver child = SolveChild(&root, text, sc);
        const u16 answer = EncodeAnswer(child.Answer());
        if (!RootPowerSurelyRaised(FromUtf8(degree), TMultiplier(u"*" + FromUtf8(radicand)),
                                   answer))
          continue;
        ++raised;
        EXPECT_TRUE(child.FindSimplification(stDegreesMultiplicationInInvolution) ||
                    child.FindSimplification(stInvoluteMultipliers))
            << radicand << " root " << degree;
      }
    }
  }
  EXPECT_GT(raised, 150);
  // The limits of the shortcuts: approximate constants get no answer even for 49, and exact ones
  // get none for a variable, for 2.25 although its root is 1.5, or for 8, which has no whole
  // square root.
  EXPECT_FALSE(WholeRootOfPower(u"2", TMultiplier(u"*49"), approximate));
  EXPECT_FALSE(PowerOfRootStays(u"2", TMultiplier(u"*2"), approximate));
  EXPECT_FALSE(WholeRootOfPower(u"2", TMultiplier(u"*x"), exact));
  EXPECT_FALSE(WholeRootOfPower(u"2", TMultiplier(u"*2.25"), exact));
  EXPECT_FALSE(WholeRootOfPower(u"2", TMultiplier(u"*8"), exact));
}

// The full evaluation of a whole root of a whole number is done without the passes: text and
// count must be those of the passes, under every constant.
TEST(CalculateFunctions, WholeRootOperationsAreThoseOfThePasses) {
  // Six sets of constants, among them one with function calculation switched off. The shortcut has
  // to respect that switch and the length limits just as the passes do.
  TSolvingConstants exact = DefaultSolvingConstants, shortInts = exact, noDecimals = exact,
                    noFunctions = exact, approximate = InColumnsSolvingConstants,
                    approximateShort = approximate;
  shortInts.NumberConstants.MaxIntLen = 3;
  approximateShort.NumberConstants.MaxIntLen = 5;
  noDecimals.NumberConstants.MaxFracLen = 0;
  noFunctions.SolvingTasks.exclude(stCalculateFunctions);
  // Mixes whole roots with inputs at the edges: degree 0 and 1, radicand 0, degrees 64 and 65, a
  // bracketed radicand, and roots such as 2root72 that are not whole.
  const char* texts[] = {"2root49",
                         "3root27",
                         "2root2",
                         "2root1",
                         "3root64",
                         "2root144",
                         "10root1024",
                         "64root1",
                         "5root100000",
                         "2root0",
                         "2root10000000000",
                         "2root999998000001",
                         "3root1000000000000000000",
                         "2root72",
                         "1root5",
                         "0root4",
                         "65root1",
                         "2root(49)"};
  int used = 0;
  for (const TSolvingConstants& sc :
       {exact, shortInts, noDecimals, noFunctions, approximate, approximateShort}) {
    for (const char* readable : texts) {
      const u16 text = Encode(readable);
      TMathEngine engine(u"1", nullptr, sc);
      u16 quick = text;
      // The shortcut replaces the text in place and returns true when it handled the root. A
      // refusal is no failure; the root is then left to the passes.
      if (!WholeRootOperation(quick, engine)) continue;
      ++used;
      // A second engine is needed so that its SimpCount counts the passes alone and can be
      // compared with the count the shortcut left in the first one.
      TMathEngine parent(u"1", nullptr, sc);
      TExpression e(text, &parent);
      u16 passes;
      e.FullProcess(&passes, false);
      EXPECT_EQ(ToUtf8(quick), ToUtf8(passes)) << readable;
      // The count is part of the result: a shortcut that gave the right text but counted its work
      // differently would still be a change in behaviour.
      EXPECT_EQ(engine.SimpCount, parent.SimpCount) << readable;
    }
  }
  EXPECT_GT(used, 30);
  // Step by step the root is a recorded change of the passes.
  TMathEngine oneStep(u"1", nullptr, DefaultSolvingConstants);
  // With single steps switched on the shortcut must refuse even 2root49, which it could otherwise
  // take, since it would skip the change that has to be recorded.
  oneStep.SetOnlyOneStep(true);
  u16 text = Encode("2root49");
  EXPECT_FALSE(WholeRootOperation(text, oneStep));
}

// The readable steps and actions of an engine, nested actions included.
std::string Written(const TActionsArray& actions) {
  // Each action becomes its type, text and description, followed by its nested actions in braces.
  // The function calls itself for these, and an action without any ends in {}, so a difference at
  // a deeper level also changes the text.
  std::string out;
  for (const TAction& a : actions)
    out += std::to_string(a.ActionType) + " " + ToUtf8(a.ActionString) + " [" +
           ToUtf8(a.Description) + "] {" + Written(a.NestedActions) + "}\n";
  return out;
}
// Puts the answer, the steps and the actions of an engine into one text, so two engines can be
// compared with a single check.
std::string Written(TMathEngine& e) {
  std::string out = ToUtf8(e.Answer()) + "\n";
  for (const TStep& step : e.Steps()) {
    out += ToUtf8(step.StepString);
    // The indexes tie a step to the actions it is made of. Writing them out catches a different
    // grouping even where the step and action texts are equal.
    for (int k : step.ComposingActionsIndexes) out += " " + std::to_string(k);
    out += "\n";
  }
  return out + Written(e.Actions());
}

// The full evaluation remembers the whole roots it took for the steps that take them again:
// the steps come out as they do when they are computed first.
TEST(CalculateFunctions, StepsTakeRootsAsTheFullEvaluationDid) {
  // Several inputs take a root more than once, such as 2root49*2root49-2root49, so a remembered
  // root has a chance to be used again.
  for (const char* text : {"2root49+3root27", "3root64*x", "2root49*2root49-2root49",
                           "5root32-2root(4*x^2)", "2root144/3root8", "(2root49)^2"}) {
    for (TSolvingMode mode : {smDefault, smInColumns, smInCommonFractions}) {
      TMathEngine answerFirst(FromUtf8(text), nullptr, mode),
          stepsFirst(FromUtf8(text), nullptr, mode);
      // The order of the first request is the sole difference between the two engines: one
      // evaluates fully before any steps exist, the other builds the steps first.
      answerFirst.Answer();
      stepsFirst.Actions();
      EXPECT_EQ(Written(answerFirst), Written(stepsFirst)) << text;
    }
  }
}

// The pass solves the argument inside a rounding function and leaves the function itself in place.
// In round(1/(1-1)) the subtraction gives the child something to change, and the division by zero
// comes to light; a bare 1/0 stays as typed.
TEST(SimplifyFuncArguments, OnlyRoundingFunctionsAndErrors) {
  RunPassCases(
      {
          {"round(2.5)", true, degree, "round(2.5)", meNoError},  // nothing to compute
          {"sin(1/0)", true, degree, "sin(1/0)", meNoError},      // not a rounding function
          {"abs(1/0)", true, degree, "abs(1/0)", meNoError},
          {"round(1/0)", true, degree, "round(1/0)", meNoError},  // the child changed nothing
          {"round(1/(1-1))", true, degree, "", meDivByZero},
          // a decimal form of an argument with variables would flip back in the next step
          {"round(x+1//2)", true, degree, "round(x+1//2)", meNoError},
          {"floor(1/(2-2))", false, degree, "", meDivByZero},
      },
      &TSummand::SimplifyFuncArguments);
}

TEST(CalculateFunctions, TaskSwitchAndStop) {
  TSolvingConstants sc = DefaultSolvingConstants;
  // Excluding the task must make the pass do nothing, even for a value that is in the tables.
  sc.SolvingTasks.exclude(stCalculateFunctions);
  TMathEngine off(u"0", nullptr, sc);
  TExpression e(Encode("sin(30)"), &off);
  e[0].CalculateFunctions();
  EXPECT_EQ(Decode(e.GetString()), "sin(30)");

  TMathEngine stopped(u"0", nullptr, DefaultSolvingConstants);
  stopped.SetStopSimplify(true);
  // One factor has a table value and the other would raise an error. Unchanged text together with
  // meNoError shows that the stopped pass did neither.
  TExpression f(Encode("sin(30)*(-1)!"), &stopped);
  f[0].CalculateFunctions();
  EXPECT_EQ(Decode(f.GetString()), "sin(30)*(-1)!");
  EXPECT_EQ(stopped.Error(), meNoError);
}

// ---------------------------------------------------------------------------------------
// Through the engine: answers, actions and errors

struct EngineCase {
  const char* input;
  TSolvingMode mode;
  TAngleUnit unit;
  const char* answer;
  TMathEngineError error;
  const char* firstAction;  // "" for none
};

// Runs whole inputs through the engine and checks the answer, the error and the recorded actions
// together. Rows that fail expect a one-character answer and an action holding the part that
// failed, such as tan(90).
TEST(FunctionsInEngine, AnswersAndActions) {
  // An action puts a composite result in brackets, as in sin(30)=(1//2), while the answer itself
  // is written without them.
  const EngineCase cases[] = {
      {"sin(30)", smDefault, degree, "0.5", meNoError, "sin(30)=0.5"},
      {"sin(30)", smInCommonFractions, degree, "1//2", meNoError, "sin(30)=(1//2)"},
      {"cos(90)", smDefault, degree, "0", meNoError, "cos(90)=0"},
      {"sin(pi/6)", smDefault, radian, "0.5", meNoError, "sin(pi/6)=0.5"},
      {"cos(pi/3)", smDefault, radian, "0.5", meNoError, "cos(pi/3)=0.5"},
      {"sin(50)", smDefault, grad, "2root2/2", meNoError, "sin(50)=(2root2/2)"},
      {"sin(31)", smDefault, degree, "sin(31)", meNoError, ""},
      {"sin(31)", smInColumns, degree, "0.515038074910054", meNoError, "sin(31)=0.515038074910054"},
      {"2!", smDefault, degree, "2", meNoError, "2!=2"},
      {"13!", smDefault, degree, "13!", meNoError, ""},
      {"round(2.5)", smDefault, degree, "2", meNoError, "round(2.5)=2"},
      {"tan(90)", smDefault, degree, "\u00AE", meDivByZero, "tan(90)"},
      {"(-1)!", smDefault, degree, "\u00AE", meWrongFactorialArg, "(-1)!"},
      {"2.5!", smDefault, degree, "\u00AE", meWrongFactorialArg, "2.5!"},
  };
  for (const EngineCase& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " " + std::string(NameOf(c.mode)) + " " +
                 std::string(NameOf(c.unit)));
    TMathEngine e(FromUtf8(c.input), nullptr, c.mode);
    // The unit has to be set before the first call to Answer, which evaluates the input with the
    // constants in force at that time.
    e.SolvingConstants.AngleUnit = c.unit;
    EXPECT_EQ(ToUtf8(e.Answer()), c.answer);
    EXPECT_EQ(e.Error(), c.error);
    const TActionsArray& actions = e.Actions();
    // An empty expected text means that nothing may have been recorded; the continue keeps the
    // code below from indexing an empty array.
    if (*c.firstAction == 0) {
      EXPECT_TRUE(actions.empty());
      continue;
    }
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(ToUtf8(actions[0].ActionString), c.firstAction);
    // A failed calculation must end with an action of the error type. In the rows that succeed one
    // function value is the whole work, so the last action has the type of function calculation.
    const std::uint8_t type =
        c.error == meNoError ? static_cast<std::uint8_t>(stCalculateFunctions) : ErrorActionType;
    EXPECT_EQ(actions.back().ActionType, type);
  }
}

// The rewrite to 1/cos(60) is the description of the action, and the table lookup it needed is
// kept as a nested action instead of a step of its own.
TEST(FunctionsInEngine, RewrittenFunctionCarriesItsSubCalculation) {
  TMathEngine e(u"sec(60)", nullptr, smDefault);
  const TActionsArray& actions = e.Actions();
  ASSERT_FALSE(actions.empty());
  EXPECT_EQ(actions[0].ActionType, static_cast<std::uint8_t>(stCalculateFunctions));
  EXPECT_EQ(ToUtf8(actions[0].Description), "sec(60)=1/cos(60)");
  ASSERT_FALSE(actions[0].NestedActions.empty());
  EXPECT_EQ(ToUtf8(actions[0].NestedActions[0].ActionString), "cos(60)=0.5");
}

// Rewritten functions and roots finish only with the numeric and the power passes.
bool EngineComputes() {
  // Probes one product and one fractional power, the two abilities the cases of the next test rely
  // on.
  TMathEngine product(u"2*3", nullptr, smDefault), root(u"4^(1//2)", nullptr, smDefault);
  return product.Answer() == u"6" && root.Answer() == u"2";
}

TEST(FunctionsInEngine, WithArithmetic) {
  // Skips instead of failing when the arithmetic is absent, so the result points at the missing
  // passes and not at the functions.
  if (!EngineComputes()) GTEST_SKIP() << "numbers and powers are not computed yet";
  struct Case {
    const char* input;
    const char* answer;
    const char* description;  // of the first action
  };
  // The descriptions show the formula a function stands for, and the answers follow from it: 7mod3
  // is 7-3*2, which is 1, and 20%50 is 20*50/100, which is 10.
  const Case cases[] = {
      {"5!", "120", "5!=1*2*3*4*5"},
      {"tan(45)", "1", "tan(45)=sin(45)/cos(45)"},
      {"7mod3", "1", "7mod3=7-3*(7div3)"},
      {"7div2", "3", "7div2=floor(7:2)"},
      {"20%50", "10", "20%50=20*50/100"},
      {"sec(60)", "2", "sec(60)=1/cos(60)"},
      {"csc(30)", "2", "csc(30)=1/sin(30)"},
      {"2root9", "3", ""},
      {"2root(4*x)", "2*2rootx", ""},
      {"3root(2root(x))", "6rootx", "3*2=6"},
      {"2root(4*x^2)", "2*x", "2root(4*x^2)=2root4*2root(x^2)"},
      {"2root(-4)", "2root(-1)*2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    TMathEngine e(FromUtf8(c.input), nullptr, smDefault);
    EXPECT_EQ(ToUtf8(e.Answer()), c.answer);
    // Checked before the first action is read, since an input without actions would make the index
    // below invalid.
    ASSERT_FALSE(e.Actions().empty());
    EXPECT_EQ(ToUtf8(e.Actions()[0].Description), c.description);
  }
  TMathEngine engine(u"0", nullptr, DefaultSolvingConstants);
  // The expression is built directly from internal characters, which goes round the check of typed
  // input. The double factorial takes every second number: 6*4*2 = 48.
  TExpression twice(u"6\u00A2", &engine);  // 6!! is refused as typed input
  twice[0].CalculateFunctions();
  EXPECT_EQ(twice.GetString(), u"48");
  TMathEngine columns(u"2root2", nullptr, smInColumns);
  // The square root of 2 to 15 significant digits is 1.41421356237310; the zero at the end is not
  // written.
  EXPECT_EQ(ToUtf8(columns.Answer()), "1.4142135623731");
}

// The answer and the final (approximate) answer where a pupil expects an exact value.
TEST(FunctionsInEngine, ExactValuesAndFinalAnswers) {
  // Compares the answer in the chosen mode with BruteAnswer, its decimal form. They differ where
  // the exact value is no short decimal: tan(120) answers -2root3, minus the square root of 3, and
  // its decimal form is -1.73205080756888.
  struct Case {
    const char* input;
    TSolvingMode mode;
    TAngleUnit unit;
    const char* answer;
    const char* brute;
  };
  // Some rows guard against rounding. trunc(3root(64)) would give 3 if the computed root landed
  // just below 4, and the 15-digit operands of mod leave little room for an inexact quotient. The
  // negative operand must give -5, not the positive remainder 2.
  const Case cases[] = {
      {"cos(pi/3)", smDefault, radian, "0.5", "0.5"},
      {"sin(5*pi/6)", smDefault, radian, "0.5", "0.5"},
      {"cos(2*pi/3)", smDefault, radian, "-0.5", "-0.5"},
      {"sin(3*pi/2)", smDefault, radian, "-1", "-1"},
      {"cos(pi)", smDefault, radian, "-1", "-1"},
      {"cos(pi/3)", smInColumns, radian, "0.5", "0.5"},
      {"sin(11*pi/6)", smInColumns, radian, "-0.5", "-0.5"},
      {"cos(200//3)", smDefault, grad, "0.5", "0.5"},
      {"sin(-30)", smDefault, degree, "-0.5", "-0.5"},
      {"sin(-30)", smInCommonFractions, degree, "-(1//2)", "-0.5"},
      {"tan(120)", smDefault, degree, "-2root3", "-1.73205080756888"},
      {"999999999999999mod7", smDefault, degree, "5", "5"},
      {"-999999999999999mod7", smDefault, degree, "-5", "-5"},
      {"trunc(3root(64))", smInColumns, degree, "4", "4"},
      {"3root(0.001)", smInColumns, degree, "0.1", "0.1"},
      {"frac(2//6)", smInCommonFractions, degree, "1//3", "0.333333333333333"},
      {"frac(2//6)", smDefault, degree, "1//3", "0.333333333333333"},
      {"round(5//2)", smInCommonFractions, degree, "2", "2"},  // halves to the even neighbour
      {"floor(-1//6)", smInCommonFractions, degree, "-1", "-1"},
      {"floor(pi)", smDefault, degree, "3", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " " + std::string(NameOf(c.mode)) + " " +
                 std::string(NameOf(c.unit)));
    TMathEngine e(FromUtf8(c.input), nullptr, c.mode);
    e.SolvingConstants.AngleUnit = c.unit;
    EXPECT_EQ(ToUtf8(e.Answer()), c.answer);
    EXPECT_EQ(ToUtf8(e.BruteAnswer()), c.brute);
  }
}

// A tangent found from the tables shows the two values it divides; an integer division
// shows the form it stands for.
TEST(FunctionsInEngine, ExactQuotientsShowWhereTheyCameFrom) {
  struct Case {
    const char* input;
    const char* text;
    const char* description;
    // The expected texts of the nested actions in their order; an empty list requires that there
    // are none.
    std::vector<std::string> nested;
  };
  // For tan(-30) the quotient is -0.5 divided by half the root of 3, which is minus the root of 3
  // divided by 3. In the mod row the description keeps the integer division unsolved, and no
  // nested action may appear.
  const Case cases[] = {
      {"tan(-30)",
       "tan(-30)=(-2root3/3)",
       "tan(-30)=sin(-30)/cos(-30)",
       {"sin(-30)=-0.5", "cos(-30)=2root3/2"}},
      {"csc(45)", "csc(45)=(2root2)", "csc(45)=1/sin(45)", {"sin(45)=2root2/2"}},
      {"9999999999mod7", "9999999999mod7=3", "9999999999mod7=9999999999-7*9999999999div7", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    TMathEngine e(FromUtf8(c.input), nullptr, smDefault);
    ASSERT_FALSE(e.Actions().empty());
    const TAction& a = e.Actions()[0];
    EXPECT_EQ(ToUtf8(a.ActionString), c.text);
    EXPECT_EQ(ToUtf8(a.Description), c.description);
    // Copies the texts of the first level only, so that a missing, additional or reordered action
    // shows up in a single comparison of lists.
    std::vector<std::string> nested;
    for (const TAction& n : a.NestedActions) nested.push_back(ToUtf8(n.ActionString));
    EXPECT_EQ(nested, c.nested);
  }
}

// A limit on time, not on results: the answers are not looked at. The inputs tempt the engine into
// long loops or huge numbers, such as multiplying out 999999999! or handling an exponent of 4000.
TEST(FunctionsInEngine, HugeArgumentsEndQuickly) {
  const char* inputs[] = {"999999999!",
                          "sin(1E4000)",
                          "round(1E4000)",
                          "1E300 mod 7",
                          "999999999 div 0.000001",
                          "2root(2root(2root(2root(x))))",
                          "2root(-4)",
                          "trunc(999999999*y/100)"};
  for (const char* input : inputs) {
    // Both modes are timed because exact and approximate solving take different paths for the same
    // input.
    for (TSolvingMode mode : {smDefault, smInColumns}) {
      SCOPED_TRACE(std::string(input) + " " + std::string(NameOf(mode)));
      // The clock starts before the engine is built, so preparing the input counts towards the
      // limit as well. The check runs after the calls have returned: it reports slow work but
      // can't interrupt an endless loop.
      const auto start = std::chrono::steady_clock::now();
      TMathEngine e(FromUtf8(input), nullptr, mode);
      e.Answer();
      // The actions are requested as well because building the steps is work beyond the answer and
      // could be slow by itself.
      e.Actions();
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
  }
}

}  // namespace
}  // namespace tavrimesh
