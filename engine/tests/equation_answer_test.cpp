#include "engine/equation_answer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math_engine.h"

namespace tavrimesh {
namespace {

std::vector<std::string> Texts(const TEqSolvingResult& r, std::uint8_t type) {
  std::vector<std::string> out;
  for (const auto& e : r.ResultExpressions.FResultExpressionsArray)
    if (e.reType == type) out.push_back(ToUtf8(e.reString));
  return out;
}

std::vector<std::string> Utf8(const std::vector<u16>& texts) {
  std::vector<std::string> out;
  for (const u16& t : texts) out.push_back(ToUtf8(t));
  return out;
}

// Every kind of solution ends in its roots as the answer writes them, and each root put back
// into the typed equation gives two equal sides.
TEST(EquationAnswer, RootsAndChecks) {
  struct Case {
    const char* input;
    TSolvingMode mode;
    bool answered;
    std::vector<std::string> answer;  // the answer's entries
    std::vector<std::string> roots;   // the exact roots
  };
  const Case cases[] = {
      {"2x+1=x+8", smDefault, true, {"x=7"}, {"7"}},
      {"3(x-2)=2x+1", smDefault, true, {"x=7"}, {"7"}},
      {"x^2-5x+6=0", smDefault, true, {"x_1=3", "x_2=2"}, {"3", "2"}},
      {"x^2-2x+1=0", smDefault, true, {"x=1"}, {"1"}},
      {"x^2+1=0", smDefault, true, {}, {}},
      {"x^3=8", smDefault, true, {"x=2"}, {"2"}},
      {"x^4=16", smDefault, true, {"x_1=2", "x_2=-2"}, {"2", "-2"}},
      {"y^2=9", smDefault, true, {"y_1=3", "y_2=-3"}, {"3", "-3"}},
      {"x^2=0", smDefault, true, {"x=0"}, {"0"}},       // the same root twice is one answer
      {"3x=1", smDefault, true, {"x=1//3"}, {"1//3"}},  // rational: no approximate value
      {"x^2-5x+6=0", smInColumns, true, {"x_1=3", "x_2=2"}, {"3", "2"}},
      {"3x=1", smInCommonFractions, true, {"x=1//3"}, {"1//3"}},
      // x2 is a name of its own: the root of x goes into x alone, not into x2
      {"x2*x=6", smDefault, true, {"x=6/x2"}, {"6/x2"}},
      // the powers of m in the check cancel: m^0 would stay, and m^0*3 is no 3
      {"m*K*K*K*K*K*K*K*K*K*K*F*F=3",
       smDefault,
       true,
       {"K_1=10root3/10rootm/F^0.2~~1.1161231740339/10rootm/F^0.2",
        "K_2=-10root3/10rootm/F^0.2~~-1.1161231740339/10rootm/F^0.2"},
       {"10root3/10rootm/F^0.2", "-10root3/10rootm/F^0.2"}},
      {"1/x=2", smDefault, false, {}, {}},
      {"2=3", smDefault, false, {}, {}},
      {"5/0=x", smDefault, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " mode " + std::to_string(static_cast<int>(c.mode)));
    TMathEngine e(FromUtf8(c.input), nullptr, c.mode);
    const TEqSolvingResult& r = e.Solution();
    EXPECT_EQ(HasEquationAnswer(r), c.answered);
    EXPECT_EQ(Texts(r, reAnswerRoot), c.answer);
    EXPECT_EQ(Utf8(FinalRoots(r)), c.roots);
    EXPECT_EQ(Texts(r, reCheckRoot).size(), c.roots.size());
    EXPECT_EQ(Texts(r, reCheckHolds), std::vector<std::string>(c.roots.size(), "1"));
    EXPECT_TRUE(EquationChecked(r));
  }
}

TEST(EquationAnswer, TheCheckComputesBothTypedSides) {
  TMathEngine e(u"2x+1=x+8", nullptr, smDefault);
  const TEqSolvingResult& r = e.Solution();
  EXPECT_EQ(Texts(r, reCheckRoot), std::vector<std::string>{"x=7"});
  EXPECT_EQ(Texts(r, reCheckLeft), std::vector<std::string>{"2*7+1=14+1=15"});
  EXPECT_EQ(Texts(r, reCheckRight), std::vector<std::string>{"7+8=15"});

  // A negative root goes in brackets: (-2)^4, not -2^4.
  TMathEngine power(u"x^4=16", nullptr, smDefault);
  EXPECT_EQ(Texts(power.Solution(), reCheckLeft)[1], "(-2)^4=16");
  // A root with a parameter goes in as it is; the other letter stays.
  TMathEngine parameter(u"x*y=1", nullptr, smDefault);
  EXPECT_EQ(Utf8(FinalRoots(parameter.Solution())), std::vector<std::string>{"1/y"});
  EXPECT_EQ(Texts(parameter.Solution(), reCheckLeft), std::vector<std::string>{"1/y*y=1"});
}

// An irrational root keeps its exact form first, its approximate value beside it.
TEST(EquationAnswer, IrrationalRootsCarryTheirApproximateValue) {
  TMathEngine e(u"x^2=2", nullptr, smDefault);
  const std::vector<std::string> answer = Texts(e.Solution(), reAnswerRoot);
  ASSERT_EQ(answer.size(), 2u);
  EXPECT_NE(answer[0].find("root"), std::string::npos);
  EXPECT_NE(answer[0].find("~~1.4142135623"), std::string::npos);
  EXPECT_TRUE(EquationChecked(e.Solution()));
}

// The roots of a square equation end at their simplest exact form in the exact modes, as one
// more stage of their derivation; the column mode keeps its decimals.
TEST(EquationAnswer, SquareRootsEndAtTheirSimplestForm) {
  const struct {
    const char* input;
    TSolvingMode mode;
    std::vector<std::string> roots;
  } cases[] = {
      {"x^2-2=0", smDefault, {"2root2", "-2root2"}},
      {"x^2-12=0", smDefault, {"2*2root3", "-2*2root3"}},
      {"2//3x^2+1//2x-1=0", smDefault, {"-3//8+2root105/8", "-3//8-2root105/8"}},
      {"2//3x^2+1//2x-1=0", smInCommonFractions, {"-3//8+2root105/8", "-3//8-2root105/8"}},
      {"x^2+x-1=0", smDefault, {"-1//2+2root5/2", "-1//2-2root5/2"}},
      {"-x^2+2x+1=0", smDefault, {"1-2root2", "1+2root2"}},  // a < 0: the first root subtracts
      {"0.5x^2-x-1=0", smDefault, {"1+2root3", "1-2root3"}},
      {"x^2-5x+6=0", smDefault, {"3", "2"}},  // a square discriminant: plain numbers
      {"2//3x^2+1//2x-1=0", smInColumns, {"0.90586884574495", "-1.65586884574495"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " mode " + std::to_string(static_cast<int>(c.mode)));
    TMathEngine e(FromUtf8(c.input), nullptr, c.mode);
    const TEqSolvingResult& r = e.Solution();
    EXPECT_EQ(Utf8(FinalRoots(r)), c.roots);
    EXPECT_TRUE(EquationChecked(r));
  }
  TMathEngine e(u"2//3x^2+1//2x-1=0", nullptr, smDefault);
  const std::string root1 = Texts(e.Solution(), reSquareRoot1)[0];
  EXPECT_NE(root1.find("=0.125*2root105-0.375=-3//8+2root105/8~~0.9058688457"), std::string::npos)
      << root1;
}

TEST(EquationAnswer, LastStage) {
  EXPECT_EQ(LastStage(u"(1+5)/2=6/2=3"), u"3");
  EXPECT_EQ(LastStage(u"2root8/2~~1.41421356237309"), u"2root8/2");
  EXPECT_EQ(LastStage(u"7"), u"7");
}

}  // namespace
}  // namespace tavrimesh
