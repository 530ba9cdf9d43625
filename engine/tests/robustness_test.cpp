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

}  // namespace
}  // namespace tavrimesh
