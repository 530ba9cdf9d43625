// Inputs found by fuzzing, each with the fault it showed, and the limits that keep hostile
// input from running away (too deep, too long, too many digits). A limit must sit far above
// anything a school exercise needs: each is tested just below and just above.
#include <gtest/gtest.h>

#include "engine/math_engine.h"

namespace tavrimesh {
namespace {

// An input that fails its checks has no solution to record: the unchecked text must not be
// solved behind the error (control characters in it read as functions, slow or throwing).
TEST(Robustness, InputErrorRecordsNoSolution) {
  const char16_t* inputs[] = {
      u"\x04\x13\x04\x04\x04\x04\x04\x04\x04\x04",  // threw "Stack is empty" from Actions
      u"/\x04\x13\x04\x04\x04",                     // nine steps of nested functions
      u"\xfffd\xfffd\xfffd\xfffd~\x01" u"1 1/",       // invalid UTF-8 as typed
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

}  // namespace
}  // namespace tavrimesh
