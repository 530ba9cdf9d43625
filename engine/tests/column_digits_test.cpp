/*
 * Pins down arithmetic on numbers held as digit text, the building blocks for working out sums
 * digit by digit. Three groups are covered: cleaning and validating a number's text, counting and
 * underlining the cells of a printed line, and the arithmetic itself. Multiplication by a digit
 * and addition work at lengths beyond machine integers, while the division step is bound to the
 * signed 64-bit range and throws outside it. The tests share no state and mostly run tables of
 * cases, so a new edge case is usually one more row.
 */
#include "engine/column_digits.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tavrimesh {
namespace {

// Zeros go from the front of the integer part and the end of the fraction, so 007.50 gives 7.5 but
// 100 keeps its zeros. The separator stays as written, and a zero value loses its minus. Behind a
// minus, leading zeros of a nonzero integer remain: -05 is unchanged.
TEST(ColumnDigits, NormalizeNumberText) {
  struct Case {
    const char16_t* text;
    const char16_t* normal;
  };
  const Case cases[] = {
      {u"000", u"0"},
      {u"", u"0"},
      {u"007.50", u"7.5"},
      {u"0.50", u"0.5"},
      {u".5", u"0.5"},
      {u"12.0", u"12"},
      {u"100", u"100"},
      {u"5", u"5"},
      {u"3,10", u"3,1"},
      {u"-05", u"-05"},
      {u"-0", u"0"},
      {u"-00", u"0"},
      {u"-0.0", u"0"},
      {u"-0.50", u"-0.5"},
      {u" 1 2", u"12"},
      // the value is zero although the text is not all zeros
      {u"0.000", u"0"},
      {u"000.", u"0"},
      {u"-12.30", u"-12.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(NormalizeNumberText(c.text), c.normal);
  }
}

TEST(ColumnDigits, IsColumnNumber) {
  struct Case {
    const char16_t* text;
    bool allowMinus;
    bool valid;
  };
  const Case cases[] = {
      {u"12345678901234567", false, true},    // 17 digits
      {u"123456789012345678", false, false},  // 18 digits
      {u"-12345678901234567", true, true},    // the sign is not a digit
      {u"1234567890123456.7", false, true},   // nor is the point
      {u"-5", true, true},
      {u"-5", false, false},
      {u"5-", true, false},
      {u"-", true, false},
      {u"", true, false},
      {u".", true, false},
      {u"1.2.3", false, false},
      {u"1,2.3", false, false},
      {u"5.", false, false},
      {u"1,5", false, true},
      {u".5", false, true},
      {u"1 5", false, false},
      {u"1E5", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(IsColumnNumber(c.text, MaxColumnDigits, c.allowMinus), c.valid);
  }
  // With a limit of zero or less, even a single digit is too many.
  EXPECT_FALSE(IsColumnNumber(u"1", 0, false));
  EXPECT_FALSE(IsColumnNumber(u"1", -1, false));
}

// Underscores, separators and the bar take no cell of their own; spaces, signs and letters do.
// Underline positions count from 1 and include both ends.
TEST(ColumnDigits, CellCountAndUnderline) {
  EXPECT_EQ(CellCount(u"1.5"), 2u);
  EXPECT_EQ(CellCount(u" _ _4_5_"), 4u);
  EXPECT_EQ(CellCount(u"12|3_,"), 3u);
  EXPECT_EQ(CellCount(u"-X a"), 4u);
  EXPECT_EQ(CellCount(u""), 0u);

  struct Case {
    const char16_t* text;
    long long from, limit;
    const char16_t* underlined;
  };
  const Case cases[] = {
      {u"123", 1, 3, u"1_2_3_"},  {u"123", -5, 2, u"1_2_3"},  // From below 1 counts as 1
      {u"  45", 3, 4, u"  4_5_"}, {u"123", 2, 99, u"12_3_"},  // Limit past the end
      {u"123", 3, 2, u"123"},                                 // empty range
      {u"", 1, 1, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(UnderlineFrom(c.text, c.from, c.limit), c.underlined);
  }
  EXPECT_TRUE(IsAllZeros(u""));
  EXPECT_TRUE(IsAllZeros(u"000"));
  EXPECT_FALSE(IsAllZeros(u"0.0"));
}

TEST(ColumnDigits, MultiplyAndAdd) {
  EXPECT_EQ(MultiplyByDigit(u"123", u'4'), u"492");
  EXPECT_EQ(MultiplyByDigit(u"99", u'9'), u"891");
  // The result has one digit per input digit plus a possible final carry: 99 by 9 gives 81, then
  // 81+8=89, hence 891.
  EXPECT_EQ(MultiplyByDigit(u"12", u'0'), u"00");  // the digits of the line stay
  EXPECT_EQ(MultiplyByDigit(u"05", u'5'), u"25");
  EXPECT_EQ(MultiplyByDigit(u"", u'7'), u"");
  EXPECT_EQ(MultiplyByDigit(u"99999999999999999", u'9'), u"899999999999999991");
  EXPECT_THROW(MultiplyByDigit(u"1.2", u'3'), std::invalid_argument);
  EXPECT_THROW(MultiplyByDigit(u"12", u'x'), std::invalid_argument);

  struct Case {
    const char16_t* a;
    const char16_t* b;
    const char16_t* sum;
    // True only when the leftmost place carries over: 060+360 carries inside (6+6=12) yet stays
    // three digits long, so it is false.
    bool carry;
  };
  const Case cases[] = {
      {u"999", u"1", u"1000", true},
      {u"1", u"999", u"1000", true},
      {u"0", u"60", u"60", false},
      {u"060", u"360", u"420", false},
      {u"5", u"5", u"10", true},
      {u"", u"", u"", false},
      {u"99999999999999999999", u"1", u"100000000000000000000", true},  // no machine limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.a) + "+" + ToUtf8(c.b));
    // Starts as the opposite of the expected value, so a call that never sets the flag fails.
    bool carry = !c.carry;
    EXPECT_EQ(AddDigitStrings(c.a, c.b, carry), c.sum);
    EXPECT_EQ(carry, c.carry);
  }
  bool carry = false;
  EXPECT_THROW(AddDigitStrings(u"1 2", u"3", carry), std::invalid_argument);
}

TEST(ColumnDigits, IntegerDivisionStep) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    // Quotient, remainder, then quotient times divisor: -7 by 2 gives -3, -1 and -6.
    TdivResult result;
  };
  const Case cases[] = {
      {u"10", u"3", {u"3", u"1", u"9"}},
      {u"12", u"2", {u"6", u"0", u"12"}},
      {u"05", u"05", {u"1", u"0", u"5"}},    // leading zeros of partial dividends
      {u"-7", u"2", {u"-3", u"-1", u"-6"}},  // truncating
      {u"000000000000000000000000010", u"7", {u"1", u"3", u"7"}},
      {u"999999999999999999", u"99999999999999999", {u"10", u"9", u"999999999999999990"}},
      {u"-9223372036854775808", u"1", {u"-9223372036854775808", u"0", u"-9223372036854775808"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.a) + ":" + ToUtf8(c.b));
    EXPECT_EQ(DivideIntTexts(c.a, c.b), c.result);
  }
  // The quotient would be 9223372036854775808, one above the signed 64-bit maximum; as an operand,
  // that same number is rejected as invalid.
  EXPECT_THROW(DivideIntTexts(u"-9223372036854775808", u"-1"), std::overflow_error);
  EXPECT_THROW(DivideIntTexts(u"5", u"0"), std::domain_error);
  EXPECT_THROW(DivideIntTexts(u"9223372036854775808", u"2"), std::invalid_argument);
  EXPECT_THROW(DivideIntTexts(u"1.5", u"2"), std::invalid_argument);

  EXPECT_TRUE(IntTextLess(u"09", u"10"));
  EXPECT_FALSE(IntTextLess(u"10", u"010"));
  EXPECT_TRUE(IntTextLess(u"-3", u"2"));
  // Empty text is an error here, whereas NormalizeNumberText turns it into 0.
  EXPECT_THROW(IntTextLess(u"", u"2"), std::invalid_argument);
}

}  // namespace
}  // namespace tavrimesh
