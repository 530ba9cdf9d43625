#include "engine/equation.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/math_engine.h"

namespace tavrimesh {
namespace {

std::map<int, std::string> Results(TEqSolvingResult& r) {
  std::map<int, std::string> out;
  for (const auto& e : r.ResultExpressions.FResultExpressionsArray)
    out[e.reType] = ToUtf8(e.reString);
  return out;
}

// The value after the last "=" or "~~" of a derivation.
std::string Last(const std::string& derivation) {
  auto p = derivation.find_last_of("=~");
  return derivation.substr(p + 1);
}

TEST(Equation, Classification) {
  struct Case {
    const char* input;
    int type, solution;
    const char* variable;
    std::vector<std::pair<int, const char*>> roots;  // reType, final value
  };
  const Case cases[] = {
      {"2x+4=0", etSimple, stSimpleOneRoot, "x", {{reSimpleRoot1, "-2"}}},
      {"x^2-4=0", etSquare, stSquareTwoRoots, "x", {{reSquareRoot1, "2"}, {reSquareRoot2, "-2"}}},
      {"x^2+1=0", etSquare, stSquareNoRoots, "x", {}},
      {"x^2-2x+1=0", etSquare, stSquareOneRoot, "x", {{reSquareRoot1, "1"}}},
      {"x^3=8", etSimple, stSimpleOneRoot, "x", {{reSimpleRoot1, "2"}}},
      {"x^4=16", etSimple, stSimpleTwoRoots, "x", {{reSimpleRoot1, "2"}, {reSimpleRoot2, "-2"}}},
      {"x^2-5x+6=0", etSquare, stSquareTwoRoots, "x", {{reSquareRoot1, "3"}, {reSquareRoot2, "2"}}},
      {"3(x-2)=2x+1", etSimple, stSimpleOneRoot, "x", {{reSimpleRoot1, "7"}}},
      {"x^2+y=1", etSquare, stSquareTwoRoots, "x", {}},
      {"x^2-a=0",
       etSquare,
       stSquareTwoRoots,
       "x",
       {{reSquareRoot1, "2roota"}}},                       // a parameter counts as positive
      {"x^2-a^2=0", etSquare, stSquareTwoRoots, "a", {}},  // equal exponents: the names decide
      {"x*y=1", etSimple, stSimpleOneRoot, "x", {{reSimpleRoot1, "1/y"}}},
      {"1/x=2", etCantSolve, 0, nullptr, {}},
      {"x^3+x=0", etCantSolve, 0, nullptr, {}},
      {"2=3", etCantSolve, 0, nullptr, {}},
      {"5/0=x", etCantSolve, 0, nullptr, {}},
      // A number, a fraction or a constant factor is never the unknown.
      {"x/2+x/3=5", etSimple, stSimpleOneRoot, "x", {{reSimpleRoot1, "6"}}},
      {"2x/3=4", etSimple, stSimpleOneRoot, "x", {{reSimpleRoot1, "6"}}},
      {"1//2x+1//3x=5", etSimple, stSimpleOneRoot, "x", {{reSimpleRoot1, "6"}}},
      {"2x+1//3=0", etSimple, stSimpleOneRoot, "x", {{reSimpleRoot1, "-0.166666666666667"}}},
      {"(2x+1)/3-(x-1)/2=1", etSimple, stSimpleOneRoot, "x", {{reSimpleRoot1, "1"}}},
      {"pi*x=2pi", etSimple, stSimpleOneRoot, "x", {{reSimpleRoot1, "2"}}},
      {"e*x=2e", etSimple, stSimpleOneRoot, "x", {{reSimpleRoot1, "2"}}},
      {"x*e-e=0", etSimple, stSimpleOneRoot, "x", {{reSimpleRoot1, "1"}}},  // was solved for e
      // A square term divided by a number: the coefficient is 1/n.
      {"x^2/2-2=0", etSquare, stSquareTwoRoots, "x", {{reSquareRoot1, "2"}, {reSquareRoot2, "-2"}}},
      {"-x^2/2+2=0",
       etSquare,
       stSquareTwoRoots,
       "x",
       {{reSquareRoot1, "-2"}, {reSquareRoot2, "2"}}},
      {"(x+1)^2/2=8",
       etSquare,
       stSquareTwoRoots,
       "x",
       {{reSquareRoot1, "3"}, {reSquareRoot2, "-5"}}},
      // An even power equal to a negative number: a square equation in x^(n/2) with D<0.
      {"x^4=-16", etSquare, stSquareNoRoots, "x^2", {}},
      {"x^6+64=0", etSquare, stSquareNoRoots, "x^3", {}},
      {"x^4*y=-16", etSimple, stSimpleTwoRoots, "x", {}},  // the sign of a parameter is unknown
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    TMathEngine e(FromUtf8(c.input), nullptr, smDefault);
    TEqSolvingResult& r = e.Solution();
    EXPECT_TRUE(r.Solved);
    EXPECT_EQ(r.EquationType, c.type);
    EXPECT_EQ(r.SolutionType, c.solution);
    auto results = Results(r);
    if (c.variable) {
      EXPECT_EQ(results[reVariable], c.variable);
    }
    if (c.type == etSquare) {
      EXPECT_TRUE(results.count(reDiscriminant));
    }
    for (auto [type, value] : c.roots) EXPECT_EQ(Last(results[type]), value) << "reType " << type;
    EXPECT_EQ(&e.Solution(), &r);  // computed once
  }
}

TEST(Equation, DerivationTexts) {
  TMathEngine e(u"x^2-2=0", nullptr, smDefault);
  auto results = Results(e.Solution());
  EXPECT_EQ(results[reSquareRoot1].rfind("x_1=(2root8-0)/(2*1)", 0), 0u);
  // 2root8 loses its square factor on the way: the root ends at 2root2.
  EXPECT_NE(results[reSquareRoot1].find("=2root2~~1.4142135623731"), std::string::npos);
  EXPECT_EQ(results[reSquareRoot2].rfind("x_2=", 0), 0u);
  TMathEngine one(u"x^2-2x+1=0", nullptr, smDefault);
  EXPECT_EQ(Results(one.Solution())[reSquareRoot1].rfind("x=", 0), 0u);  // one root: no index
}

TEST(Equation, ZeroDiscriminantInTheColumnMode) {
  // The rounded thirds leave a tiny discriminant; the equation has one root.
  TMathEngine e(u"x^2/3-(2//3)x+1//3=0", nullptr, smInColumns);
  EXPECT_EQ(e.Solution().SolutionType, stSquareOneRoot);
  EXPECT_EQ(Last(Results(e.Solution())[reSquareRoot1]), "1");
}

TEST(Equation, AFailedEvaluationIsNotSolved) {
  TMathEngine d(u"x^2-x/0=0", nullptr, smDefault);
  EXPECT_EQ(d.Solution().EquationType, etCantSolve);
  EXPECT_TRUE(d.Solution().ResultExpressions.FResultExpressionsArray.empty());
}

// A derivation's texts are the same whether or not the actions of its steps are read; the
// actions are recorded all the same, without the steps of the child solvers behind them.
TEST(Equation, DerivationTextsDoNotDependOnReadingItsActions) {
  auto nested = [](const TActionsArray& actions) {
    std::size_t n = 0;
    for (const TAction& a : actions) n += a.NestedActions.size();
    return n;
  };
  std::size_t nestedRead = 0, nestedUnread = 0;
  for (TSolvingMode mode : {smDefault, smInColumns, smInCommonFractions})
    for (const char* text :
         {"(-0.5+2root5/2)^2+(-(1//2)+2root5/2)-1", "(2root5-1)/(2*1)",
          "(-1//2-2root5/2)^2+(-1//2-2root5/2)-1", "(x+1)^2/2-8", "2 1//3*1//2+(1//2)^2",
          "2root(27)*x^2/2root3", "(7-3*4)/(2*5)", "37*41-6//8"}) {
      SCOPED_TRACE(std::string(text) + " in mode " + std::to_string(static_cast<int>(mode)));
      TMathEngine read(FromUtf8(text), nullptr, mode);
      TMathEngine unread(FromUtf8(text), nullptr, mode);
      unread.ActionsUnread = true;
      EXPECT_EQ(ToUtf8(unread.Expression()), ToUtf8(read.Expression()));
      ASSERT_EQ(unread.Steps().size(), read.Steps().size());
      for (std::size_t i = 0; i < read.Steps().size(); ++i)
        EXPECT_EQ(ToUtf8(unread.Steps()[i].StepString), ToUtf8(read.Steps()[i].StepString));
      EXPECT_EQ(ToUtf8(unread.Answer()), ToUtf8(read.Answer()));
      EXPECT_EQ(ToUtf8(unread.BruteAnswer()), ToUtf8(read.BruteAnswer()));
      ASSERT_EQ(unread.Actions().size(), read.Actions().size());
      for (std::size_t i = 0; i < read.Actions().size(); ++i)
        EXPECT_EQ(unread.Actions()[i].ActionType, read.Actions()[i].ActionType);
      EXPECT_LE(nested(unread.Actions()), nested(read.Actions()));
      nestedRead += nested(read.Actions());
      nestedUnread += nested(unread.Actions());
    }
  // The steps of child solvers are left out.
  EXPECT_LT(nestedUnread, nestedRead);
}

}  // namespace
}  // namespace tavrimesh
