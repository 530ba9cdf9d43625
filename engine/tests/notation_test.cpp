#include "engine/notation.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace tavrimesh {
namespace {

TEST(Notation, BracketTest) {
  struct Case {
    const char16_t* text;
    const char16_t* cls;
    int side;
    bool expected;
  };
  const Case cases[] = {
      {u"x", u"All", 1, false},  // one character never has an operator
      {u"a+b", u"+-", 1, true},
      {u"(a+b)", u"+-", 1, false},  // inside brackets
      {u"(a+b)*(c)", u"*/", 1, true},
      {u"1E-5", u"+-", 1, false},  // the minus of an exponent
      {u"1e-5", u"All", 1, false},
      {u"1E-5%1E-5", u"+-", 1, false},  // fixed: the second exponent read as a minus (hang)
      {u"1E-5*1E-5-1", u"+-", 1, true},
      {u"-a", u"/", 1, false},  // a leading sign is ignored on side 1
      {u"-a", u"/", 2, true},
      {u"a*b", u"/", 1, false},
      {u"a*b", u"/", 2, true},
      {u"a*b", u":", 2, true},  // ":" is "/"
      {u"a-b", u"+", 2, false},
      {u"-a", u"+", 2, true},
      {u"-a", u"+", 1, false},
      {u"a+b", u"-", 1, false},
      {u"a+b", u"-", 2, true},
      {u"2\u00A53", u"\u00A5", 1, true},
      {u"2\u00A53", u"AlmostAll", 1, false},
      {u"2\u00A53", u"All", 1, true},
      {u"\u0001(x)", u"^", 1, true},  // sin(x) must be bracketed under a power
      {u"\u0001(x)", u"All", 1, true},
      {u"x!", u"^", 1, true},
      {u"x!", u"!", 1, true},
      {u"x^2", u"%", 1, true},
      {u"2\u00113", u"\u0011", 1, true},  // root's class is "All"
      {u"2\u00113", u"ExpandMult", 1, true},
      {u"a+b", u"Unknown", 1, false},
      {u"(a+b", u"+-", 1, false},  // unbalanced: nothing is top level
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text) + " / " + ToUtf8(c.cls));
    EXPECT_EQ(HasTopLevelOperator(c.text, c.cls, c.side), c.expected);
  }
}

// A named class answers the same whether it is asked for by its enumerator or by its name.
TEST(Notation, NamedOperatorClasses) {
  const char16_t* texts[] = {u"a+b",      u"2\u00A53",  u"1\u00A62\u00A53", u"a/b",
                             u"2\u00113", u"\u0001(x)", u"(a+b)*(c)",       u"x^2%5"};
  for (const auto& [cls, name] : kOperatorClassNames) {
    EXPECT_EQ(OperatorClassByName(name), cls);
    for (const char16_t* t : texts) {
      SCOPED_TRACE(ToUtf8(name) + " / " + ToUtf8(t));
      EXPECT_EQ(HasTopLevelOperator(t, cls), HasTopLevelOperator(t, name, 1));
    }
  }
  EXPECT_FALSE(OperatorClassByName(u"+-"));
  EXPECT_TRUE(HasTopLevelOperator(u"1\u00A62\u00A53", TOperatorClass::FindMixedFraction));
  EXPECT_FALSE(HasTopLevelOperator(u"2\u00A53", TOperatorClass::AlmostAll));
}

TEST(Notation, NumbersToText) {
  struct Case {
    long double value;
    const char* text;
  };
  const Case cases[] = {
      {0.125L, "0.125"},
      {1e-5L, "1E-5"},
      {1.5e20L, "1.5E20"},
      {-3, "-3"},
      {0, "0"},
      {1.0L / 3, "0.333333333333333"},
      {123456789012345678.0L, "1.23456789012346E17"},
      {2.5L, "2.5"},
      {-0.75L, "-0.75"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToUtf8(FloatToStr(c.value)), c.text);
  EXPECT_EQ(ToUtf8(IntToStr(INT64_MIN)), "-9223372036854775808");
}

TEST(Notation, TextToNumbers) {
  long double v = 0;
  EXPECT_TRUE(TryStrToFloat(u"1E-5", v));
  EXPECT_DOUBLE_EQ(double(v), 1e-5);
  EXPECT_TRUE(TryStrToFloat(u"-2.5", v));
  EXPECT_TRUE(TryStrToFloat(u".5", v));
  EXPECT_TRUE(TryStrToFloat(u"5.", v));
  for (const char16_t* bad :
       {u"", u"-", u"e5", u"1e", u"1,5", u"x", u"1e5x", u"inf", u"nan", u"1e99999"})
    EXPECT_FALSE(TryStrToFloat(bad, v)) << ToUtf8(bad);
  long long i = 0;
  EXPECT_TRUE(TryStrToInt64(u"-9223372036854775808", i));
  EXPECT_EQ(i, INT64_MIN);
  EXPECT_FALSE(TryStrToInt64(u"9223372036854775808", i));
  EXPECT_FALSE(TryStrToInt64(u"1.0", i));
  EXPECT_FALSE(TryStrToInt64(u"-", i));
}

// Whole numbers are read and printed without the general routines; the results must be the
// general routines' own, at the edges of the short way too.
TEST(Notation, WholeNumbersReadAndPrintAsTheGeneralRoutinesDo) {
  for (const char* text : {"0", "-0", "007", "-12", "999999999999999999", "1000000000000000000",
                           "-999999999999999999", "18446744073709551615"}) {
    SCOPED_TRACE(text);
    long double general = 0, ours = 0;
    std::from_chars(text, text + std::strlen(text), general);
    ASSERT_TRUE(TryStrToFloat(FromUtf8(text), ours));
    EXPECT_EQ(ours, general);
    EXPECT_EQ(std::signbit(ours), std::signbit(general));
  }
  for (long double value : {1.0L, -7.0L, 999999999999999.0L, -999999999999999.0L, 1e15L,
                            4503599627370497.0L, 123456789012345.0L}) {
    SCOPED_TRACE(double(value));
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string general(buf, end);
    if (auto e = general.find("e+"); e != std::string::npos) general.replace(e, 2, "E");
    EXPECT_EQ(ToUtf8(FloatToStr(value)), general);
  }
}

TEST(Notation, Utf8RoundTrip) {
  const std::string s = "2*х+\xC2\xA0π😀";
  EXPECT_EQ(ToUtf8(FromUtf8(s)), s);
  EXPECT_EQ(FromUtf8("\xFF"), u"\uFFFD");
  EXPECT_EQ(FromUtf8("\xC0\xAF"), u"\uFFFD");  // overlong
}

}  // namespace
}  // namespace tavrimesh
