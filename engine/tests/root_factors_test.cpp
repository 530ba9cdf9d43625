#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math_engine.h"

namespace tavrimesh {
namespace {

// A root gives up the factors of its radicand that are whole powers of its index, as a step
// of its own, in the exact modes; the column mode computes it.
TEST(RootFactors, TakenOutOfTheRadicand) {
  const struct {
    const char* input;
    TSolvingMode mode;
    const char* answer;
    std::vector<std::string> actions;
  } cases[] = {
      {"2root72", smDefault, "6*2root2", {"2root72=6*2root2"}},
      {"2root72", smInCommonFractions, "6*2root2", {"2root72=6*2root2"}},
      {"3root54", smDefault, "3*3root2", {"3root54=3*3root2"}},
      {"2root(8//9)", smDefault, "(2//3)*2root2", {"2root(8//9)=(2//3)*2root2"}},
      {"2root(35//12)", smDefault, "(1//6)*2root105", {"2root(35//12)=(1//6)*2root105"}},
      {"2root(1//2)", smInCommonFractions, "(1//2)*2root2", {"2root(1//2)=(1//2)*2root2"}},
      // each root of a sum on its own (like roots are not collected into 3*2root2 yet)
      {"2root8+2root2", smDefault, "2*2root2+2root2", {"2root8=2*2root2"}},
      {"1/2root8",
       smDefault,
       "0.5/2root2",
       {"2root8=2*2root2", "1/(2*2root2)=1/2/2root2", "1/2=0.5"}},
      {"2root2", smDefault, "2root2", {}},
      {"2root30", smDefault, "2root30", {}},                       // no square factor
      {"2root(4//9)", smDefault, "2//3", {"2root(4//9)=(2//3)"}},  // a whole root as before
      {"2root72", smInColumns, "8.48528137423857", {"2root72=8.48528137423857"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " mode " + std::to_string(static_cast<int>(c.mode)));
    TMathEngine e(FromUtf8(c.input), nullptr, c.mode);
    EXPECT_EQ(ToUtf8(e.Answer()), c.answer);
    std::vector<std::string> actions;
    for (const TAction& a : e.Actions()) actions.push_back(ToUtf8(a.ActionString));
    EXPECT_EQ(actions, c.actions);
  }
}

}  // namespace
}  // namespace tavrimesh
