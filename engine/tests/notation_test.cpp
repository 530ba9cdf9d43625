#include "engine/notation.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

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
  EXPECT_TRUE(TryStrToInt64(u"+12", i));
  EXPECT_EQ(i, 12);
  for (const char16_t* bad : {u"", u"+", u"-9223372036854775809", u"12a", u"1 2", u"--1"})
    EXPECT_FALSE(TryStrToInt64(bad, i)) << ToUtf8(bad);
  EXPECT_EQ(i, 12);  // unchanged by a failure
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

// The general formatter's text of a value, in the notation's exponent form.
std::string GeneralText(long double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  std::string s(buf, end);
  if (auto e = s.find('e'); e != std::string::npos) {
    std::size_t i = e + 1;
    const bool negative = s[i] == '-';
    ++i;
    while (i + 1 < s.size() && s[i] == '0') ++i;
    s = s.substr(0, e) + "E" + (negative ? "-" : "") + s.substr(i);
  }
  return s;
}

// Decimals are read and printed without the general routines where that is exact; the
// results must be theirs, at the edges of the short ways too: ties between two 15-digit
// neighbours, values next to powers of ten, the ends of the fixed form, 19 and 20 digits.
TEST(Notation, DecimalsReadAndPrintAsTheGeneralRoutinesDo) {
  // Values as the general reader gives them; texts as typed.
  std::vector<long double> values;
  std::vector<std::string> texts;
  std::istringstream edges(
      "0.1 0.25 0.8333333333333333333 1e-4 9.99999999999999e-5 0.000123 100000000000000.5 "
      "999999999999999.5 999999999999999.75 12345678901234.25 12345678901234.75 "
      "1234567890123.125 0.19999999999999999999 99999999999999.95 0.99999999999999995 5e-5 "
      "123.456 0.142857142857142857 -0.0001");
  for (std::string t; edges >> t;) values.push_back(std::strtold(t.c_str(), nullptr));
  std::istringstream edgeTexts(
      "0.1 2.5 -0.25 1.5E-3 1.5e3 0.0 -0.0 1e-27 1e27 1e-28 1e28 0.000 1234567890123456789 "
      "12345678901234567891 0.1234567890123456789 .5 5. 0e5000 1.0000000000000000000000001 "
      "3.14159265358979323846");
  for (std::string t; edgeTexts >> t;) texts.push_back(t);
  std::uint64_t state = 88172645463325252ULL;
  auto next = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  for (int k = 0; k < 4000; ++k) {
    const int exponent = static_cast<int>(next() % 26) - 8;
    const long double mantissa = static_cast<long double>(next() % 1000000000000ULL) / 1e11L;
    long double v = mantissa * std::pow(10.0L, exponent);
    if (next() % 2) v = -v;
    values.push_back(v);
    // Ties and near ties in the 15th digit.
    const long double t = static_cast<long double>(next() % 100000000000000ULL) + 0.5L;
    values.push_back(t / static_cast<long double>(1ULL << (next() % 8)));
    std::string text = std::to_string(next() % 100000000000ULL);
    text.insert(next() % (text.size() + 1), ".");
    if (next() % 3 == 0) text += "e" + std::to_string(static_cast<int>(next() % 60) - 30);
    texts.push_back(text);
  }
  for (long double v : values) {
    SCOPED_TRACE(double(v));
    EXPECT_EQ(ToUtf8(FloatToStr(v)), GeneralText(v));
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    long double general = 0, ours = 0;
    std::string ascii = text[0] == '.' ? "0" + text : text;
    auto [p, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), general);
    if (ec == std::errc::result_out_of_range) general = 0;
    ASSERT_TRUE(TryStrToFloat(FromUtf8(text), ours));
    EXPECT_EQ(ours, general);
    EXPECT_EQ(std::signbit(ours), std::signbit(general));
  }
}

// The evaluator passes such decimals on as they stand, without reading and writing them.
TEST(Notation, DecimalsOfUpTo15DigitsPrintAsThemselves) {
  std::vector<std::string> texts = {"0.1",
                                    "0.0001",
                                    "-0.0001",
                                    "0.25",
                                    "123456789012.345",
                                    "99999999999999.9",
                                    "0.999999999999999",
                                    "0.000123456789012345",
                                    "1.5",
                                    "-2.75"};
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  auto next = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  for (int k = 0; k < 3000; ++k) {
    const int digits = 1 + static_cast<int>(next() % 15);
    std::string d;
    for (int i = 0; i < digits; ++i) d += char('0' + next() % 10);
    d[0] = char('1' + next() % 9);
    d.back() = char('1' + next() % 9);
    const int point = static_cast<int>(next() % static_cast<std::uint64_t>(digits + 4)) - 3;
    std::string t = point <= 0 ? "0." + std::string(static_cast<std::size_t>(-point), '0') + d
                               : d.substr(0, static_cast<std::size_t>(point)) + "." +
                                     d.substr(static_cast<std::size_t>(point));
    if (t.back() == '.') continue;
    texts.push_back(next() % 2 ? "-" + t : t);
  }
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    long double v = 0;
    ASSERT_TRUE(TryStrToFloat(FromUtf8(t), v));
    EXPECT_EQ(ToUtf8(FloatToStr(v)), t);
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
