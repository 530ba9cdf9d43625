/*
 * Checks the number layer under the expressions: reading text into fraction parts, exact
 * arithmetic on pairs of 64-bit integers, and the multipliers built around a base and a degree.
 * TFraction holds its parts as text; FractionToNumFraction turns them into integers when they fit
 * the limits, and NumFractionToFraction chooses how to write a pair back. The conversions and
 * operations between them report by their return value whether a result could be given, so that
 * flag has to be read before the output. The tests share one set of default limits.
 */
#include "engine/fraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/multiplier.h"

namespace tavrimesh {
namespace {

// Under these limits a whole number of nine digits is accepted and one of ten is refused; several
// cases below sit right at that edge.
constexpr TNumberConstants kDefaults = DefaultSolvingConstants.NumberConstants;

// The bar ¥ separates numerator from denominator, and ¦ sets off a whole part. Text that is not
// read as a fraction is Simple: all of it stays in Numerator and the other two parts are empty.
// Brackets around a part are dropped on reading and put back on printing where the part needs
// them.
TEST(Fraction, ParseAndPrint) {
  struct Case {
    const char16_t* text;
    bool simple;
    const char16_t* whole;
    const char16_t* num;
    const char16_t* den;
    const char16_t* printed;  // nullptr: prints back unchanged
  };
  // For "1¥2¥3" the denominator is "2¥3", and the printed brackets fix that reading. In "(1¥2)"
  // the bar lies inside brackets, so the text is not split.
  const Case cases[] = {
      {u"1¥2", false, u"", u"1", u"2", nullptr},
      {u"(x+1)¥(x-1)", false, u"", u"x+1", u"x-1", nullptr},
      {u"2¦1¥3", false, u"2", u"1", u"3", nullptr},
      {u"(a+b)¦1¥3", false, u"a+b", u"1", u"3", nullptr},
      {u"1¥2¥3", false, u"", u"1", u"2¥3", u"1¥(2¥3)"},  // split at the first bar
      {u"(-1)¥3", false, u"", u"-1", u"3", nullptr},
      {u"-1¥3", true, u"", u"-1¥3", u"", nullptr},            // a leading minus is an operator
      {u"2¦(1¦2)¥3", true, u"", u"2¦(1¦2)¥3", u"", nullptr},  // two mixed separators
      // A separator without a fraction after it (a sum not yet read as one) stays whole.
      {u"0.5¦2", true, u"", u"0.5¦2", u"", nullptr},
      {u"2¦(x+1)", true, u"", u"2¦(x+1)", u"", nullptr},
      {u"(1¥2)", true, u"", u"(1¥2)", u"", nullptr},
      {u"x", true, u"", u"x", u"", nullptr},
      {u"", true, u"", u"", u"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    TFraction f(c.text);
    EXPECT_EQ(f.Simple, c.simple);
    EXPECT_EQ(f.WholePart, c.whole);
    EXPECT_EQ(f.Numerator, c.num);
    EXPECT_EQ(f.Denomenator, c.den);
    EXPECT_EQ(f.ToString(), c.printed ? c.printed : c.text);
  }
}

// Decimals become powers of ten without being reduced: 0.25 is 25/100, and 1.5E-3 is 15/10 divided
// by 1000, so 15/10000. Positive exponents, mixed numbers and letters are refused. After a refusal
// the output is not compared.
TEST(NumFraction, FromFraction) {
  struct Case {
    const char16_t* text;
    bool ok;
    std::int64_t num, den;
  };
  const Case cases[] = {
      {u"0.25", true, 25, 100},
      {u"1.5E-3", true, 15, 10000},
      {u"2E5", false, 0, 0},
      {u"1234567890", false, 0, 0},
      {u"123456789", true, 123456789, 1},
      {u"-7", true, -7, 1},
      {u"3¥4", true, 3, 4},
      {u"1¦3¥4", false, 0, 0},
      {u"x", false, 0, 0},
      {u"1E-9", false, 0, 0},  // exponent not below MaxIntLen
      {u"(-1)¥3", true, -1, 3},
      {u"-9223372036854775808", false, 0, 0},
      // whole numbers are read as integers, with the signs and zeros a number may have
      {u"+12", true, 12, 1},
      {u"-0", true, 0, 1},
      {u"007", true, 7, 1},
      {u"-", false, 0, 0},
      {u"+", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    TNumFraction n;
    EXPECT_EQ(FractionToNumFraction(TFraction(c.text), kDefaults, n), c.ok);
    if (c.ok) {
      EXPECT_EQ(n, (TNumFraction{c.num, c.den}));
    }
  }
  // Too long for a long double, and so for the digit limit too.
  TNumFraction n;
  EXPECT_FALSE(FractionToNumFraction(TFraction(u16(6000, u'9')), kDefaults, n));
}

// A fraction is written as a decimal only when that is exact and short enough: 1/8 becomes 0.125,
// while 5/16 = 0.3125 needs a fourth place and keeps its bar. A negative numerator is bracketed,
// because "-1¥3" would be read back as Simple text and not as a fraction.
TEST(NumFraction, ToFraction) {
  struct Case {
    std::int64_t num, den;
    const char16_t* printed;
  };
  const Case cases[] = {
      {3, 4, u"0.75"},      {5, 16, u"5¥16"},
      {7, 1, u"7"},         {-1, 3, u"(-1)¥3"},
      {1, 8, u"0.125"},     {1, 3, u"1¥3"},
      {1, 100000, u"1E-5"}, {INT64_MIN, 1, u"-9223372036854775808"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.printed));
    EXPECT_EQ(NumFractionToFraction({c.num, c.den}, kDefaults).ToString(), c.printed);
  }
  // With no decimal places allowed, even 1/2 has to keep its bar instead of becoming 0.5.
  TNumberConstants fractionsOnly = kDefaults;
  fractionsOnly.MaxFracLen = 0;
  EXPECT_EQ(NumFractionToFraction({1, 2}, fractionsOnly).ToString(), u"1¥2");
}

TEST(NumFraction, IntegerRoutines) {
  struct Gcd {
    std::int64_t a, b, g;
  };
  // An argument of zero or below gives 1, so the calls to ReduceNumFraction below leave 0/5 and
  // -2/4 as they are. The pair INT64_MIN and -1 matters because the remainder of that division
  // overflows in C++.
  const Gcd gcds[] = {{12, 18, 6},        {7, 1, 1},         {0, 5, 1},
                      {-2, 4, 1},         {5, 0, 1},         {INT64_MAX, INT64_MAX, INT64_MAX},
                      {INT64_MIN, -1, 1}, {1, INT64_MIN, 1}, {100, 75, 25}};
  for (const auto& c : gcds) EXPECT_EQ(GreatestCommonDivisor(c.a, c.b), c.g) << c.a << "," << c.b;
  TNumFraction n{0, 5};
  EXPECT_FALSE(ReduceNumFraction(n));
  n = {-2, 4};
  EXPECT_FALSE(ReduceNumFraction(n));
  n = {25, 100};
  EXPECT_TRUE(ReduceNumFraction(n));
  EXPECT_EQ(n, (TNumFraction{1, 4}));

  // The sign is not counted, and zero has one digit. Eighteen nines round to 10^18 in a double, so
  // counting through a double logarithm would give 19. INT64_MIN has no positive counterpart in 64
  // bits and cannot simply be negated first.
  EXPECT_EQ(DigitCount(0), 1);
  EXPECT_EQ(DigitCount(-999), 3);
  EXPECT_EQ(DigitCount(999999999999999999), 18);
  EXPECT_EQ(DigitCount(INT64_MIN), 19);
  EXPECT_EQ(DigitCount(INT64_MAX), 19);
  // A negative argument gives the empty product, 1. The double factorial takes every second
  // factor: 7*5*3*1 = 105.
  EXPECT_EQ(Factorial(-5), 1.0L);
  EXPECT_EQ(DoubleFactorial(7), 105.0L);
  // Without the early stop this call would run through about two billion multiplications.
  EXPECT_TRUE(std::isinf(Factorial(2000000000)));  // stops once the product is infinite
}

// Results are left unreduced: 2/3 times 3/4 is 6/12, and 1/2 divided by 3/4 is 4/6. Multiplication
// and division return false both for too many digits and for 64-bit overflow.
TEST(NumFraction, Arithmetic) {
  TNumFraction r;
  EXPECT_TRUE(MultiplyNumFractions({2, 3}, {3, 4}, kDefaults, r));
  EXPECT_EQ(r, (TNumFraction{6, 12}));
  EXPECT_FALSE(MultiplyNumFractions({123456789, 1}, {100, 1}, kDefaults, r));  // 11 digits
  EXPECT_FALSE(MultiplyNumFractions({INT64_MAX, 1}, {2, 1}, kDefaults, r));    // overflow
  // Cross-multiplying needs INT64_MIN * -1, which is one more than INT64_MAX.
  EXPECT_FALSE(DivideNumFractions({INT64_MIN, 1}, {1, -1}, kDefaults, r));
  EXPECT_TRUE(DivideNumFractions({1, 2}, {3, 4}, kDefaults, r));
  EXPECT_EQ(r, (TNumFraction{4, 6}));

  bool negative = false;
  // The fourth argument chooses adding (true) or subtracting (false). The sign comes back
  // separately and the fraction itself stays positive: 1/3-1/2 gives 1/6 with negative set. Equal
  // denominators are kept, so 1/4+1/4 is 2/4 and not 8/16.
  EXPECT_TRUE(AddSubNumFractions({1, 2}, {1, 3}, true, negative, r, kDefaults));
  EXPECT_EQ(r, (TNumFraction{5, 6}));
  EXPECT_FALSE(negative);
  EXPECT_TRUE(AddSubNumFractions({1, 3}, {1, 2}, false, negative, r, kDefaults));
  EXPECT_EQ(r, (TNumFraction{1, 6}));
  EXPECT_TRUE(negative);
  EXPECT_TRUE(AddSubNumFractions({1, 4}, {1, 4}, true, negative, r, kDefaults));
  EXPECT_EQ(r, (TNumFraction{2, 4}));
  // A sum that is merely too long, here ten digits, returns false, but one that leaves the 64-bit
  // range throws. Callers cannot rely on the return value alone, as they can with multiplication.
  EXPECT_FALSE(AddSubNumFractions({999999999, 1}, {1, 1}, true, negative, r, kDefaults));
  EXPECT_THROW(AddSubNumFractions({INT64_MAX, 1}, {1, 1}, true, negative, r, kDefaults),
               std::overflow_error);
  EXPECT_THROW(AddSubNumFractions({INT64_MIN, 1}, {0, 1}, true, negative, r, kDefaults),
               std::overflow_error);  // negating INT64_MIN
}

// Base and exponent are both rewritten, and whatever cannot be worked out exactly stays in the
// exponent: 2^(2/3) becomes 4^(1/3), while 8^(2/3) ends as 4^1. True does not mean that something
// changed: 10^10 and 2^(-2) return true untouched. A negative base is refused, except -1 with a
// whole exponent, where only parity counts.
TEST(NumFraction, Power) {
  struct Case {
    TNumFraction base, exponent;
    bool ok;
    TNumFraction newBase, newExponent;
  };
  const Case cases[] = {
      {{-1, 1}, {4, 1}, true, {1, 1}, {1, 1}},
      {{-1, 1}, {3, 1}, true, {-1, 1}, {1, 1}},
      {{4, 9}, {1, 2}, true, {2, 3}, {1, 1}},
      {{8, 1}, {2, 3}, true, {4, 1}, {1, 1}},
      {{2, 1}, {2, 3}, true, {4, 1}, {1, 3}},
      {{-8, 1}, {1, 3}, false, {-8, 1}, {1, 3}},
      {{-1, 2}, {2, 1}, false, {-1, 2}, {2, 1}},
      {{2, 3}, {3, 1}, true, {8, 27}, {1, 1}},
      {{10, 1}, {10, 1}, true, {10, 1}, {10, 1}},  // 11 digits: left as it is
      {{2, 1}, {INT64_MAX, 1}, true, {2, 1}, {INT64_MAX, 1}},
      {{2, 1}, {-2, 1}, true, {2, 1}, {-2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.base.Numerator) + "/" + std::to_string(c.base.Denomenator) +
                 " ^ " + std::to_string(c.exponent.Numerator) + "/" +
                 std::to_string(c.exponent.Denomenator));
    // PowerNumFraction writes to both arguments, so it gets copies and the table keeps its values.
    TNumFraction b = c.base, e = c.exponent;
    EXPECT_EQ(PowerNumFraction(b, e, kDefaults), c.ok);
    EXPECT_EQ(b, c.newBase);
    EXPECT_EQ(e, c.newExponent);
  }
}

// The digit limit decides where factorials stop: 12! = 479001600 has nine digits, 13! = 6227020800
// has ten. For the double factorial, 9*7*5*3*1 = 945.
TEST(NumFraction, Factorials) {
  TNumFraction r;
  EXPECT_TRUE(FactorialNumFraction({12, 1}, kDefaults, r));
  EXPECT_EQ(r.Numerator, 479001600);
  EXPECT_FALSE(FactorialNumFraction({13, 1}, kDefaults, r));
  EXPECT_FALSE(FactorialNumFraction({INT64_MAX, 1}, kDefaults, r));
  EXPECT_TRUE(DoubleFactorialNumFraction({9, 1}, kDefaults, r));
  EXPECT_EQ(r.Numerator, 945);
}

// '/' and ':' both divide and compare equal, which lets a search for one find the other. Code that
// must tell them apart has to read FSign.
TEST(MultSign, Equality) {
  EXPECT_EQ(TMultSign(u'/'), TMultSign(u':'));
  EXPECT_NE(TMultSign(u'*'), TMultSign(u'/'));
  EXPECT_NE(TMultSign(u'*'), u':');
  EXPECT_EQ(TMultSign(u'*'), u'*');
}

// A multiplier is read as a sign, a base, an optional function and a degree, which is 1 when none
// is written. Base2 holds the second operand of the root and the logarithm and is empty otherwise.
// Printing may normalise: a function raised to a power gets brackets around it, and needless ones
// around a logarithm's argument are dropped.
TEST(Multiplier, ParseAndPrint) {
  struct Case {
    const char16_t* text;
    char16_t func;
    const char16_t* base;
    const char16_t* base2;
    const char16_t* degree;
    const char16_t* printed;  // nullptr: unchanged
  };
  const Case cases[] = {
      {u"*2", 0, u"2", u"", u"1", nullptr},
      {u"*x^(1¥2)", 0, u"x", u"", u"1¥2", nullptr},
      {u"*x^(-2)", 0, u"x", u"", u"-2", nullptr},
      {u"*2.5", 0, u"2.5", u"", u"1", nullptr},
      {u"*(\u0001(x))^2", ch::Sin, u"x", u"", u"2", nullptr},
      {u"*\u0001(x)^2", ch::Sin, u"x", u"", u"2", u"*(\u0001(x))^2"},
      {u"*x!", ch::Factorial, u"x", u"", u"1", nullptr},
      {u"*(a+b)!", ch::Factorial, u"a+b", u"", u"1", nullptr},
      {u"/2\u00119", ch::Root, u"2", u"9", u"1", nullptr},
      {u"*(a+b)\u00A1(x)", ch::Log, u"a+b", u"x", u"1", u"*(a+b)\u00A1x"},
      {u":(x+1)", 0, u"x+1", u"", u"1", nullptr},
      {u"*(x+1)^2", 0, u"x+1", u"", u"2", nullptr},
      {u"*1E-5", 0, u"1E-5", u"", u"1", nullptr},
      {u"*2¦1¥3", 0, u"2¦1¥3", u"", u"1", u"*(2¦1¥3)"},  // a fraction base is bracketed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    TMultiplier m(c.text);
    EXPECT_EQ(m.Func, c.func);
    EXPECT_EQ(m.Base.ToString(), c.base);
    EXPECT_EQ(m.Base2.ToString(), c.base2);
    EXPECT_EQ(m.Degree.ToString(), c.degree);
    EXPECT_EQ(m.GetString(), c.printed ? c.printed : c.text);
  }
  // The leading sign is required, so empty text throws here, unlike an empty TSummand.
  EXPECT_THROW(TMultiplier(u"+x"), std::invalid_argument);
  EXPECT_THROW(TMultiplier(u""), std::invalid_argument);
}

// FunctionToBase moves the whole function into the base as text and clears Func, so the multiplier
// can be handled as a plain one. Nothing is lost: parsing the printed form again finds the
// factorial and its argument x.
TEST(Multiplier, FunctionToBaseAndSign) {
  TMultiplier m(u"*x!");
  m.FunctionToBase();
  EXPECT_EQ(m.Func, ch::None);
  EXPECT_EQ(m.Base.ToString(), u"!(x)");
  TMultiplier back(m.GetString());
  EXPECT_EQ(back.Func, ch::Factorial);
  EXPECT_EQ(back.Base.ToString(), u"x");

  TMultiplier r(u"*2\u00119^3");
  // The degree stays outside, so the cube applies to the whole root and not to the 9 under it.
  r.FunctionToBase();
  EXPECT_EQ(r.GetString(), u"*(2\u00119)^3");
  r.ChangeSign();
  EXPECT_EQ(r.Sign(), u'/');
  TMultiplier colon(u":x");
  // A colon turns into '*' just as a slash does. SetSign refuses '+', which belongs to summands,
  // by throwing.
  colon.ChangeSign();
  EXPECT_EQ(colon.Sign().FSign, u'*');
  EXPECT_THROW(colon.SetSign(u'+'), std::invalid_argument);
}

}  // namespace
}  // namespace tavrimesh
