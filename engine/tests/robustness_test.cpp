// Inputs found by fuzzing, each with the fault it showed, and the limits that keep hostile
// input from running away (too deep, too long, too many digits). A limit must sit far above
// anything a school exercise needs: each is tested just below and just above.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/input_prepare.h"
#include "engine/math_engine.h"

namespace tavrimesh {
namespace {

// An input that fails its checks has no solution to record: the unchecked text must not be
// solved behind the error (control characters in it read as functions, slow or throwing).
TEST(Robustness, InputErrorRecordsNoSolution) {
  const char16_t* inputs[] = {
      u"\x04\x13\x04\x04\x04\x04\x04\x04\x04\x04",  // threw "Stack is empty" from Actions
      u"/\x04\x13\x04\x04\x04",                     // nine steps of nested functions
      u"\xfffd\xfffd\xfffd\xfffd~\x01"
      u"1 1/",                                 // invalid UTF-8 as typed
      u"2//m5%1E-5/5%1E-5/4/.5 2%.m5%1E-5/4",  // .m5 is no operand; its steps threw
  };
  for (const char16_t* input : inputs) {
    SCOPED_TRACE(ToUtf8(input));
    TMathEngine e(input, nullptr, smDefault);
    EXPECT_GE(e.Error(), meNotAllowedChar);
    EXPECT_TRUE(e.Actions().empty());
    EXPECT_TRUE(e.Steps().empty());
    EXPECT_TRUE(e.BruteSteps().empty());
  }
}

// Inputs that once never finished; each must now end with this answer.
TEST(Robustness, FormerHangsFinish) {
  struct Case {
    const char16_t* input;
    const char16_t* answer;
  };
  const Case cases[] = {
      {u"1E-5%1E-5", u"1E-5^2/100"},  // the second exponent's minus was read as an operator
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.input));
    TMathEngine e(c.input, nullptr, smDefault);
    EXPECT_EQ(e.Answer(), c.answer);
    EXPECT_EQ(e.Error(), meNoError);
    e.Steps();
    e.BruteSteps();
  }
}

// Only the first "=" splits an equation; any other one stayed inside an operand, where the
// passes went round in circles (C=B=C!(x+1) never finished) or answered nonsense.
TEST(Robustness, OneEquationSignOutsideBrackets) {
  struct Case {
    const char16_t* input;
    TMathEngineError error;
  };
  const Case cases[] = {
      {u"x+1=2*x-3", meNoError},
      {u"2+2=", meNoError},  // a trailing "=" is dropped first
      {u"x=1=2", meNotAllowedChar},
      {u"C=B=C!(x+1)", meNotAllowedChar},  // fixed: looped in the passes
      {u"(x=1)+2", meNotAllowedChar},
      {u"x+(1=2)", meNotAllowedChar},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.input));
    TMathEngine e(c.input, nullptr, smDefault);
    EXPECT_EQ(e.Error(), c.error);
  }
}

std::u16string Nested(int depth) {
  std::u16string s = u"1";
  for (int i = 0; i < depth; ++i) s = u"(" + s + u"+1)";
  return s;
}
std::u16string Chain(int operators) {
  std::u16string s = u"1";
  for (int i = 0; i < operators; ++i) s += i % 2 ? u"*2" : u"+3";
  return s;
}

TEST(Robustness, InputLimits) {
  struct Case {
    std::u16string input;
    bool throws;
  };
  const Case cases[] = {
      {Nested(MaxInputNesting), false},
      {Nested(MaxInputNesting + 1), true},
      {Chain(MaxInputOperators), false},
      {Chain(MaxInputOperators + 1), true},
      {u"x^2=" + Chain(MaxInputOperators - 2), false},  // "=" counts as an operator too
      {u"x^2=" + Chain(MaxInputOperators - 1), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.size());
    if (c.throws) {
      EXPECT_THROW(TMathEngine(c.input, nullptr, smDefault), std::length_error);
    } else {
      EXPECT_NO_THROW(TMathEngine(c.input, nullptr, smDefault));
    }
  }
  // A limit reached only past an input error leaves the error to be reported.
  TMathEngine broken(Nested(MaxInputNesting + 1) + u")", nullptr, smDefault);
  EXPECT_EQ(broken.Error(), meBracketsError);
}

}  // namespace
}  // namespace tavrimesh
