#include "engine/column_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/periodic.h"

namespace tavrimesh {
namespace {

// A layout as text: one line per row, so that a failure shows the whole picture.
std::string Picture(const std::vector<u16>& lines) {
  std::string s;
  for (const u16& line : lines) s += "[" + ToUtf8(line) + "]\n";
  return s;
}

std::string Picture(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& line : lines) s += "[" + line + "]\n";
  return s;
}

struct Golden {
  const char* name;
  TArithmeticsInColumn layout;
  const char16_t* answer;
  std::vector<std::string> lines;
};

void ExpectGolden(const Golden& g) {
  SCOPED_TRACE(g.name);
  EXPECT_FALSE(g.layout.ErrorFlag);
  EXPECT_EQ(g.layout.Answer, g.answer);
  EXPECT_EQ(Picture(g.layout.Column), Picture(g.lines));
}

TEST(ColumnLayout, AdditionAndSubtraction) {
  // clang-format off
  const Golden cases[] = {
      {"1234+567", ColumnAddition(u"1234", u"567"), u"1801",
       {"+1234",
        " _ _5_6_7_",
        " 1801"}},
      {"123+45", ColumnAddition(u"123", u"45"), u"168",
       {"+123",
        " _ _4_5_",
        " 168"}},
      // the operands get equal decimals; the points are corner dots of their cells
      {"0.5+0.25", ColumnAddition(u"0,5", u"0.25"), u"0.75",
       {"+0.50",
        " _0_._2_5_",
        " 0.75"}},
      // the carry widens the sum past the plus sign's column
      {"999+1", ColumnAddition(u"999", u"1"), u"1000",
       {"+999",
        " _ _ _1_",
        "1000"}},
      {"12+0.5", ColumnAddition(u"12", u"0.5"), u"12.5",
       {"+12.0",
        " _ _0_._5_",
        " 12.5"}},
      {"1000-1", ColumnSubtraction(u"1000", u"1"), u"999",
       {"-1000",
        " _ _ _ _1_",
        " 0999"}},
      // the larger on top, the sign on the result line; the answer is canonical
      {"45-123", ColumnSubtraction(u"45", u"123"), u"-78",
       {"-123",
        " _ _4_5_",
        "-078"}},
      {"1.25-1.5", ColumnSubtraction(u"1.25", u"1.5"), u"-0.25",
       {"-1.50",
        " _1_._2_5_",
        "-0.25"}},
      {"7-7", ColumnSubtraction(u"7", u"7"), u"0",
       {"-7",
        " _7_",
        " 0"}},
  };
  // clang-format on
  for (const Golden& g : cases) ExpectGolden(g);
}

TEST(ColumnLayout, Multiplication) {
  // clang-format off
  const Golden cases[] = {
      {"12.5*0.4", ColumnMultiplication(u"12.5", u"0.4"), u"5",
       {"X12.5",
        " _ _0_._4_",
        " 500",
        "0_0_0_ _",
        "5   "}},
      // 12 * 35 under 12, the zeros of 1200 standing out to the right
      {"1200*35", ColumnMultiplication(u"1200", u"35"), u"42000",
       {"X1200",
        " _3_5_ _ _",
        " 60  ",
        "3_6_ _ _ _",
        "42000"}},
      // a single partial product is the product itself and is left out
      {"7*8", ColumnMultiplication(u"7", u"8"), u"56",
       {"X7",
        " _8_",
        "56"}},
      {"-12*3", ColumnMultiplication(u"-12", u"3"), u"-36",
       {"X-12",
        " _ _ _3_",
        " -36"}},
      // the factor with more significant digits goes on top
      {"5*123", ColumnMultiplication(u"5", u"123"), u"615",
       {"X123",
        " _ _ _5_",
        " 615"}},
      {"25^2", ColumnSquare(u"25"), u"625",
       {"X25",
        " _2_5_",
        "125",
        "5_0_ _",
        "625"}},
      // 12 * 12 and 12 * 144 side by side
      {"12^3", ColumnCube(u"12"), u"",
       {"X12  X144",
        " _1_2_   _ _1_2_",
        " 24   288",
        "1_2_ _  1_4_4_ _",
        "144  1728"}},
  };
  // clang-format on
  for (const Golden& g : cases) ExpectGolden(g);
}

TEST(ColumnLayout, LongDivision) {
  // clang-format off
  const Golden cases[] = {
      {"1234:2", LongDivisionRus(u"1234", u"2"), u"617",
       {"1234|2_ _",
        "1_2_  |617",
        " 03",
        "  2_",
        "  14",
        "  1_4_",
        "   0"}},
      // remainders go on into decimals until the remainder is 0
      {"1235:4", LongDivisionRus(u"1235", u"4"), u"308.75",
       {"1235|4_ _",
        "1_2_  |308.75",
        " 035",
        "  3_2_",
        "   30",
        "   2_8_",
        "    20",
        "    2_0_",
        "     0"}},
      // 1 becomes 1.0; the partial dividend 40 comes back, so 6 repeats for ever
      {"1:6", LongDivisionRus(u"1", u"6"), u"0.1(6)",
       {"1.0|6_ _",
        " 6_|0.1(6)",
        " 40",
        " 3_6_",
        "  4"}},
      // laid out as 120 : 3
      {"1200:30", LongDivisionRus(u"1200", u"30"), u"40",
       {"120|3_ _",
        "1_2_ |40",
        " 0"}},
      // the divisor's decimal shifts the point past the quotient's digits: 6170, not 617
      {"1234:0.2", LongDivisionRus(u"1234", u"0.2"), u"6170",
       {"1234|0_._2_ _",
        "1_2_  |6170",
        " 03",
        "  2_",
        "  14",
        "  1_4_",
        "   0"}},
      {"-1234:2", LongDivisionRus(u"-1234", u"2"), u"-617",
       {"-1234|2_ _",
        " 1_2_  |-617",
        "  03",
        "   2_",
        "   14",
        "   1_4_",
        "    0"}},
      // the dividend gets more significant cells than the divisor's three: 0.5000
      {"0.5:-0.25", LongDivisionRus(u"0.5", u"-0.25"), u"-2",
       {"0.5000|-_0_._2_5_ _",
        " 5_0_  |-2",
        "  0"}},
      // the US form: the quotient on top, above divisor | dividend
      {"US 1234:2", LongDivisionUSA(u"1234", u"2"), u"617",
       {" 6_1_7_",
        "2|1234",
        " 1_2_ ",
        "  03",
        "   2_",
        "   14",
        "   1_4_",
        "    0"}},
      {"US -7:2", LongDivisionUSA(u"-7", u"2"), u"-3.5",
       {" -_3_._5_",
        "2|-7.0",
        "  6_",
        "  10",
        "  1_0_",
        "   0"}},
  };
  // clang-format on
  for (const Golden& g : cases) ExpectGolden(g);
}

TEST(ColumnLayout, Failures) {
  struct Case {
    const char* name;
    TArithmeticsInColumn layout;
  };
  const Case cases[] = {
      {"0:5", LongDivisionRus(u"0", u"5")},
      {"5:0", LongDivisionRus(u"5", u"0")},
      {"US 5:0", LongDivisionUSA(u"5", u"0")},
      {"5:-0.00", LongDivisionRus(u"5", u"-0.00")},
      {"5:-000", LongDivisionRus(u"5", u"-000")},  // zero, though not canonical
      {"-000:5", LongDivisionUSA(u"-000", u"5")},
      {"minus in addition", ColumnAddition(u"-5", u"1")},
      {"minus in subtraction", ColumnSubtraction(u"5", u"-1")},
      {"two points", ColumnAddition(u"1.2.3", u"1")},
      {"point at the end", ColumnMultiplication(u"5.", u"2")},
      {"exponent", ColumnMultiplication(u"1E5", u"2")},
      {"empty", ColumnSubtraction(u"", u"2")},
      {"18 digits", ColumnMultiplication(u"123456789012345678", u"2")},
      {"18 digits divisor", LongDivisionRus(u"1", u"123456789012345678")},
      // the square has 19 digits, too many for the second product
      {"cube of 1234567890", ColumnCube(u"1234567890")},
      {"cube of 5.", ColumnCube(u"5.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.layout.ErrorFlag);
    EXPECT_TRUE(c.layout.Column.empty());
    EXPECT_TRUE(c.layout.Answer.empty());
  }
}

long double Value(const u16& text) {
  long double v = 0;
  EXPECT_TRUE(TryStrToFloat(MarkPeriods(text), v)) << ToUtf8(text);
  return v;
}

// The value of an operand as written: "," is a decimal point too.
long double NumberValue(u16 text) {
  for (char16_t& c : text)
    if (c == u',') c = u'.';
  return Value(text);
}

void ExpectNear(const TArithmeticsInColumn& layout, long double expected, const char* what) {
  SCOPED_TRACE(what);
  ASSERT_FALSE(layout.ErrorFlag);
  ASSERT_FALSE(layout.Column.empty());
  EXPECT_EQ(NormalizeNumberText(layout.Answer), layout.Answer);
  const long double got = Value(layout.Answer);
  EXPECT_LE(std::fabs(got - expected), 1e-15L * std::fabs(expected) + 1e-300L)
      << ToUtf8(layout.Answer);
}

// Every builder on every pair of a list of operands: the digit-by-digit answer is the value
// of the operation (long division cut at 17 digits), and nothing throws.
TEST(ColumnLayout, AnswersAreTheValues) {
  const char16_t* operands[] = {
      u"5",
      u"-5",
      u"0.5",
      u"-0.25",
      u"12",
      u"1200",
      u"99999999999999999",
      u"0.0000000000000001",
      u"-0.0000000000000003",
      u"12345678901234567",
      u"1,5",
      u"007",
      u"3.14159",
      u"100.5",
      u"10",
      u"0.07",
      u"1234.5678",
  };
  for (const char16_t* p : operands) {
    const u16 a = p;
    const long double x = NumberValue(a);
    SCOPED_TRACE(ToUtf8(a));
    ExpectNear(ColumnSquare(a), x * x, "square");
    for (const char16_t* q : operands) {
      const u16 b = q;
      const long double y = NumberValue(b);
      SCOPED_TRACE(ToUtf8(b));
      ExpectNear(ColumnMultiplication(a, b), x * y, "product");
      if (x >= 0 && y >= 0) {
        ExpectNear(ColumnAddition(a, b), x + y, "sum");
        ExpectNear(ColumnSubtraction(a, b), x - y, "difference");
      }
      const TArithmeticsInColumn rus = LongDivisionRus(a, b);
      const TArithmeticsInColumn usa = LongDivisionUSA(a, b);
      EXPECT_EQ(rus.ErrorFlag, usa.ErrorFlag);
      EXPECT_EQ(rus.Answer, usa.Answer);
      if (!rus.ErrorFlag) {
        // The quotient is cut after 17 digits, leading zeros counted: the value lies
        // between the answer and one unit of its last digit further from 0.
        const long double expected = std::fabs(x / y);
        const long double got = std::fabs(Value(rus.Answer));
        const std::size_t point = rus.Answer.find(u'.');
        const int fraction = point == u16::npos ? 0 : int(rus.Answer.size() - point - 1);
        const long double eps = 1e-17L * expected;
        EXPECT_GE(expected - got, -eps) << ToUtf8(rus.Answer);
        EXPECT_LE(expected - got, std::pow(10.0L, -fraction) + eps) << ToUtf8(rus.Answer);
        EXPECT_EQ(rus.Answer[0] == u'-', (x < 0) != (y < 0));
      }
    }
  }
}

// A quotient that repeats stops where a partial dividend comes back and shows its period in
// brackets, shortened as far as it goes; a period too long for the digit limit is cut at 17
// digits as before. Both forms agree.
TEST(ColumnLayout, LongDivisionMarksThePeriod) {
  const struct {
    const char16_t *dividend, *divisor, *answer;
  } cases[] = {
      {u"1", u"3", u"0.(3)"},
      {u"1", u"6", u"0.1(6)"},
      {u"1", u"7", u"0.(142857)"},
      {u"5", u"12", u"0.41(6)"},
      {u"22", u"7", u"3.(142857)"},
      {u"10", u"3", u"3.(3)"},
      {u"1", u"12", u"0.08(3)"},
      {u"1", u"300", u"0.00(3)"},
      {u"0.12", u"0.99", u"0.(12)"},
      {u"1.25", u"3", u"0.41(6)"},
      {u"-1", u"3", u"-0.(3)"},
      {u"2", u"-11", u"-0.(18)"},
      {u"1", u"4", u"0.25"},
      {u"1", u"97", u"0.0103092783505154"},
      {u"1", u"17", u"0.0588235294117647"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.dividend) + ":" + ToUtf8(c.divisor));
    const TArithmeticsInColumn rus = LongDivisionRus(c.dividend, c.divisor);
    EXPECT_EQ(rus.Answer, c.answer);
    EXPECT_EQ(LongDivisionUSA(c.dividend, c.divisor).Answer, c.answer);
    ASSERT_GE(rus.Column.size(), 2u);
    EXPECT_NE(rus.Column[1].find(u16(u"|") + c.answer), u16::npos);
  }
}

// The digit limit counts the quotient's leading zeros; it cuts the fraction, never the
// integer part.
TEST(ColumnLayout, LongDivisionKeepsTheIntegerPart) {
  struct Case {
    const char16_t* dividend;
    const char16_t* divisor;
    const char16_t* answer;
  };
  const Case cases[] = {
      {u"308200266", u"8.655200210588", u"35608681"},
      {u"99999999999999998", u"0.0000000000000003", u"333333333333333326666666666666666"},
      {u"5", u"3.14159", u"1.59155077524"},  // 5 leading zeros, 12 significant digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.dividend) + ":" + ToUtf8(c.divisor));
    EXPECT_EQ(LongDivisionRus(c.dividend, c.divisor).Answer, c.answer);
    EXPECT_EQ(LongDivisionUSA(c.dividend, c.divisor).Answer, c.answer);
  }
}

TEST(ColumnLayout, CubeAnswersAreTheValues) {
  // The cube's own answer stays empty; its right half ends in the cube.
  struct Case {
    const char16_t* a;
    const char* cube;
  };
  const Case cases[] = {{u"12", "1728"}, {u"-3", "-27"}, {u"0.5", "0.125"}, {u"100", "1000000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.a));
    const TArithmeticsInColumn cube = ColumnCube(c.a);
    ASSERT_FALSE(cube.ErrorFlag);
    EXPECT_TRUE(cube.Answer.empty());
    const std::string last = ToUtf8(cube.Column.back());
    EXPECT_EQ(last.substr(last.size() - std::string(c.cube).size()), c.cube) << last;
  }
}

TEST(ColumnLayout, CopiesAndKinds) {
  const TArithmeticsInColumn sum = ColumnAddition(u"1", u"2");
  const TArithmeticsInColumn copy = sum;  // a plain value
  EXPECT_EQ(copy, sum);
  const TArithmeticsInColumn lines = TArithmeticsInColumn::CopyLines(sum);
  EXPECT_EQ(lines.Column, sum.Column);
  EXPECT_TRUE(lines.Answer.empty());
  EXPECT_FALSE(lines.ErrorFlag);
  EXPECT_NE(lines, sum);

  EXPECT_EQ(LongDivisionFuncFor(ldkRus), &LongDivisionRus);
  EXPECT_EQ(LongDivisionFuncFor(ldkUSA), &LongDivisionUSA);
}

}  // namespace
}  // namespace tavrimesh
