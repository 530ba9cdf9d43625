// Child solvers are computed once per calculation; what they give must not depend on it.
#include <gtest/gtest.h>

#include <thread>

#include "engine/equation.h"
#include "engine/expression.h"
#include "engine/math_engine.h"

namespace tavrimesh {
namespace {

std::string Dump(const TActionsArray& actions, int depth = 0) {
  std::string out;
  for (const TAction& a : actions) {
    out += std::string(depth, ' ') + std::to_string(a.ActionType) + " " + ToUtf8(a.ActionString) +
           " | " + ToUtf8(a.Description) + (a.ArithmeticInColumn ? " [column]" : "") + "\n";
    out += Dump(a.NestedActions, depth + 1);
  }
  return out;
}

std::string Dump(const TStepsArray& steps) {
  std::string out;
  for (const TStep& s : steps) {
    out += ToUtf8(s.StepString) + " <";
    for (int i : s.ComposingActionsIndexes) out += " " + std::to_string(i);
    out += ">\n";
  }
  return out;
}

// Everything the request worker reads of a calculation.
std::string FullSolution(TMathEngine& e) {
  std::string out = ToUtf8(e.Expression()) + "\n" + ToUtf8(e.Answer()) + "\n";
  out += Dump(e.Actions()) + Dump(e.Steps());
  out += ToUtf8(e.BruteAnswer()) + "\n" + Dump(e.BruteActions()) + Dump(e.BruteSteps());
  if (e.IsEquation) {
    const TEqSolvingResult& r = e.Solution();
    out += std::to_string(r.EquationType) + " " + std::to_string(r.SolutionType) + "\n";
    for (const TResultExpression& x : r.ResultExpressions.FResultExpressionsArray)
      out += std::to_string(x.reType) + " " + ToUtf8(x.reString) + "\n";
  }
  return out + std::to_string(e.SimpCount) + " " + std::to_string(e.BruteSimpCount);
}

// The memo belongs to the first thread that asks; a calculation run on another thread after
// that computes every child afresh, as if there were no memo.
std::string WithoutMemo(const char* text, TSolvingMode mode) {
  TMathEngine e(FromUtf8(text), nullptr, mode);
  std::thread([&] { SolveChild(&e, u"1", e.SolvingConstants); }).join();
  return FullSolution(e);
}

TEST(ChildMemo, ResultsAreThoseOfFreshChildren) {
  const char* problems[] = {
      "(x+1)^4", "(a+b)*(a-b)-(a-b)^2", "2 1//3+1 1//6:3//4-0.5", "(x^2-1)/(x-1)",
      "2root(49)+3root(27)", "sin(30)+cos(60)^2", "x^2+x-1=0", "3*(x-2)=2*x+1", "5/(2-2)+(x+1)^2",
      "1//2+1//3+1//4", "0^(1-1)", "(1.5+x)^3",
      // roots left as they are in one summand and taken in another
      "x^2-2=0", "2root(12)+2root3*2root5-2root(20)/2+2root5*x^2-3root(8)*2root5",
      // sums assembled after a step: zeros, exponents, brackets
      "1*2+2*3+0*4-5*6+7*8-(1+2)", "2*((a))+3*4-1.5E-3*2+x*e-3", "x*2+0*y+3*4+0*z",
      "(x+y+1)^3-(x-1)*(x+2)*(x+3)",
      // summands met again in later steps, alike and in other forms
      "x*x*y+y*x*x-2*x^2*y+(x*y)^2*x-x*(x*y)^2", "(a*b)^2*a*b+a*b*(a*b)^2+2//4*a+0.5*a",
      "(x+1)*(x+1)+(x+1)^2*1", "a*b+c+x*0+b*a+(c)+1*c-0+(a+c)*(b+c)",
      // products assembled after a step: factors 1, divisors, fractions, percents, brackets
      "2*a*3*b*1*c/1/d*x*x", "1/x*y*z*y*2", "x/1*y*1*(a+b)*c*c", "a*b*(c+d)*e*1//2*f*f",
      "x*2%3*y*y*z*y", "a*b*1.5E-3*c*a*2E-6", "x*(-2)*y*(-3)*x", "2^a*y*z/2^a*z:y",
      "m*K*K*K*K*K*F*F=3", "a*x*x*x/(b*x)*x*1=2",
      // long sums simplified again at every + and - before a step's change: like terms far
      // apart, a bracketed summand, a mixed number, a decimal exponent
      "a*b+c*d+e*f+g*h+i*j+k*l+m*n+o*p+q*r+s*t+u*v+a*b*2+c*c*c+e*f-x*y+1",
      "x^3+x^2*y+x*y^2+y^3+x^2+y^2+x*y+x+y+1+(x+y)*(x-y)-x^2+2 1//3+1.5E-3*x+2*x^2*y",
      "1*2+2*3+3*4+4*5+5*6+6*7+7*8+8*9+9*10+10*11+11*12+12*13-13*14",
      // steps of long sums solved on a head of the text, the rest appended: plain monomials
      // behind the change, in front of them summands that are not plain (a name with a
      // digit, a decimal exponent, a mixed number, a bracket, the constant e, a factor 1)
      "(a+b+c+d)^3-(a-b)^2", "(a+b+e+1)^4", "(a1+b2+c+1)^4",
      "x1*y2*y2+1.5E-3*x*x+2 1//3*x+x*(y+1)+x*e-x*1+(x-y)^2*(y+1)+(x+y+z+1)^4-x^2*y^2",
      // texts changed outside a step met again: roots of square equations and their checks,
      // exact and approximate, with fractions, decimals and a mixed number
      "x^2+5*x-4=0", "-27*x^2+(8//6)*x+(8.41)=0", "0.4*x^2+(15)*x+(5.32)=0", "x^4=-23",
      "2 1//3*x^2-x-1=0", "x^2-10*x+38=0", "2root(x^2+1)-2root(5)=0"};
  for (const char* p : problems) {
    for (TSolvingMode mode : {smDefault, smInCommonFractions, smInColumns}) {
      SCOPED_TRACE(std::string(p) + " mode " + std::to_string(static_cast<int>(mode)));
      TMathEngine e(FromUtf8(p), nullptr, mode);
      EXPECT_EQ(FullSolution(e), WithoutMemo(p, mode));
    }
  }
}

// The memo keeps what passes found per summand structure: summands that print alike but
// are built otherwise must not share it.
TEST(ChildMemo, SummandStructureTellsApartWhatPrintsAlike) {
  auto structure = [](const TSummand& s) {
    u16 out;
    s.AppendStructure(out);
    return out;
  };
  // A fraction 1/2 and a plain text with the fraction bar in it.
  TSummand fraction(u"+a*x");
  fraction[0].Base = TFraction(u"1\u00A52");
  TSummand plain(fraction);
  plain[0].Base = TFraction::Plain(u"1\u00A52");
  ASSERT_EQ(fraction.GetString(), plain.GetString());
  EXPECT_NE(structure(fraction), structure(plain));
  EXPECT_NE(structure(TSummand(u"+x*y")), structure(TSummand(u"+(x*y)")));
  EXPECT_EQ(structure(fraction), structure(TSummand(fraction, nullptr)));
}

// A text assembled from the kept forms of its summands is the text the term model prints;
// one reported stable assembles to itself again.
TEST(ChildMemo, AssemblyFromKeptSummandFormsIsThatOfTheTermModel) {
  const char16_t* texts[] = {
      u"1*2+3*4",        u"0+x*1-0", u"0+0",           u"((a))",           u"2*((a))+1*b",
      u"-1*x+y/1-(a+b)", u"1E-5+x",  u"x*e-3+2",       u"(a+b)",           u"((a+b))",
      u"+-3+x",          u"2*-3-x",  u"a//b+1 1//2-c", u"(x+1)*(x-1)+0*y", u"sin(x)*1+x^(1+1)"};
  TChildMemo memo;
  for (const char16_t* t : texts) {
    SCOPED_TRACE(ToUtf8(t));
    TExpression e(t);
    e.DeleteMeaninglessParts();
    const u16 expected = e.GetString();
    bool stable = false;
    EXPECT_EQ(WithoutMeaninglessParts(t, &memo, &stable), expected);
    EXPECT_EQ(WithoutMeaninglessParts(t, &memo), expected);  // from the memo
    EXPECT_EQ(WithoutMeaninglessParts(t, nullptr), expected);
    if (stable) {
      EXPECT_EQ(WithoutMeaninglessParts(expected, &memo), expected);
      TExpression longer(expected + u"+y*1");
      longer.DeleteMeaninglessParts();
      EXPECT_EQ(longer.GetString(), expected + u"+y");
    }
  }
}

TEST(ChildMemo, OneChildPerTextConstantsAndFlags) {
  TMathEngine root(u"1", nullptr, DefaultSolvingConstants);
  TSolvingConstants approximate = root.SolvingConstants;
  approximate.MaxAccuracy = false;
  TChildSolver a = SolveChild(&root, u"1//3+1//3", root.SolvingConstants);
  TChildSolver b = SolveChild(&root, u"1//3+1//3", root.SolvingConstants);
  TChildSolver c = SolveChild(&root, u"1//3+1//3", approximate);
  TChildSolver d = SolveChild(&root, u"1//3+1//3", root.SolvingConstants, {.StopSimplify = true});
  EXPECT_EQ(&a.Answer(), &b.Answer());  // one engine
  EXPECT_NE(&a.Answer(), &c.Answer());
  EXPECT_EQ(ToUtf8(a.Answer()), "2//3");
  EXPECT_NE(a.Answer(), c.Answer());
  EXPECT_EQ(ToUtf8(d.Answer()), "(1//3)+(1//3)");  // only assembled
  EXPECT_EQ(&a.Actions(), &b.Actions());
}

TEST(ChildMemo, NotUsedAfterAnAbort) {
  TMathEngine root(u"1", nullptr, DefaultSolvingConstants);
  TChildSolver before = SolveChild(&root, u"2+3", root.SolvingConstants);
  EXPECT_EQ(ToUtf8(before.Answer()), "5");
  root.Abort();
  EXPECT_EQ(ToUtf8(SolveChild(&root, u"2+3", root.SolvingConstants).Answer()), "2+3");
  // Cleared again, the flag does not bring back what was computed around the abort.
  root.SetAborted(false);
  EXPECT_EQ(root.ChildMemo(), nullptr);
  EXPECT_NE(&SolveChild(&root, u"2+3", root.SolvingConstants).Answer(), &before.Answer());
}

}  // namespace
}  // namespace tavrimesh
