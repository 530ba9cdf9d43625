// The solution check on chains a pupil writes: right ones of every kind, and wrong ones with
// the line and the reason that must be found.
#include "engine/solution_check.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/solution_compare.h"

namespace tavrimesh {
namespace {

// One row: the chain, the verdict of each line (r right, w wrong, u unfinished), and the
// reason of the first line that is not right (crNone when all are right).
struct Case {
  const char* chain;
  const char* verdicts;
  TCheckReason reason;
};

std::string Verdicts(const TChainCheck& c) {
  std::string out;
  for (const TCheckedLine& l : c.Lines)
    out += l.Verdict == cvRight ? 'r' : l.Verdict == cvWrong ? 'w' : 'u';
  return out;
}

TCheckReason FirstReason(const TChainCheck& c) {
  for (const TCheckedLine& l : c.Lines)
    if (l.Verdict != cvRight) return l.Reason;
  return crNone;
}

const Case kRightChains[] = {
    // arithmetic
    {"2+3*4; 2+12; 14", "rrr", crNone},
    {"2*(3+4); 2*7; 14", "rrr", crNone},
    {"2+3*4=2+12=14", "r", crNone},
    // fractions and mixed numbers
    {"2 1//3+1//6; 7//3+1//6; 14//6+1//6; 15//6; 2 1//2", "rrrrr", crNone},
    {"12//8; 3//2; 1 1//2", "rrr", crNone},
    {"1//2+1//3; 3//6+2//6; 5//6", "rrr", crNone},
    // decimals
    {"0.5+0.25; 0.75", "rr", crNone},
    {"1.2*3-0.6\n3.6-0.6\n3", "rrr", crNone},
    // powers and roots
    {"2^3+2root(9); 8+3; 11", "rrr", crNone},
    {"(2root2)^2+1; 2+1; 3", "rrr", crNone},
    // polynomials
    {"(x+1)^2-2x; x^2+2x+1-2x; x^2+1", "rrr", crNone},
    {"(a+b)*(a-b)+b^2; a^2-b^2+b^2; a^2", "rrr", crNone},
    {"x^2+2x+1; (x+1)^2", "rr", crNone},  // factored: no longer than the expanded form
    // linear equations
    {"2x+4=0; 2x=-4; x=-2", "rrr", crNone},
    {"5x+3=2x+9; 5x-2x=9-3; 3x=6; x=2", "rrrr", crNone},
    {"2(x+3)=10; 2x+6=10; 2x=4; x=2", "rrrr", crNone},
    {"2y+4=0; y=-2", "rr", crNone},
    // fractional coefficients: right whether the solver solves them or the left sides are
    // compared at random points
    {"x/2+x/3=5; 5x/6=5; x=6", "rrr", crNone},
    // quadratic equations
    {"x^2-5x+6=0; D=25-24=1; x=3; x=2", "rrrr", crNone},
    {"x^2-5x+6=0; D=25-24=1; x_1=(5+1)/2=3; x_2=(5-1)/2=2", "rrrr", crNone},
    {"x^2-4=0; x^2=4; x=2; x=-2", "rrrr", crNone},
    {"x^2-2x+1=0; D=0; x=1", "rrr", crNone},
    // no roots
    {"x^2+1=0; D=-4; нет корней", "rrr", crNone},
    {"x^2+4=0\nx^2=-4\nno roots", "rrr", crNone},
};

const Case kWrongChains[] = {
    {"2+3*4; 5*4; 20", "rww", crOrderOfActions},
    {"10-3+2; 10-5; 5", "rww", crOrderOfActions},
    {"2+3*4; 2+13; 15", "rww", crArithmeticSlip},
    {"3*4=13", "w", crArithmeticSlip},
    {"1//2+1//3; 2//5", "rw", crFractionsAddedApart},
    {"3//4-1//2; 2//2", "rw", crFractionsAddedApart},
    {"1//2+1//3; 3//5", "rw", crValueChanged},
    {"2x+4=0; 2x=4; x=2", "rww", crSignLost},
    {"3x-7=2; 3x=2-7", "rw", crSignLost},
    {"2x+4=0; 2x=-4; x=-4-2", "rrw", crNotARoot},
    {"x^2-5x+6=0; D=25+24=49", "rw", crWrongDiscriminant},
    {"x^2-5x+6=0; D=25-24=2", "rw", crArithmeticSlip},
    {"x^2-5x+6=0; D=25-24=1; x=3", "rrw", crMissedRoot},
    {"x^2-5x+6=0; D=25-24=1; x=3; x=2; x=5", "rrrrw", crNotARoot},
    {"x^2+x+1=0; D=1-4=-3; x=1", "rrw", crNotARoot},
    {"x^2=9; x=3", "rw", crMissedRoot},
    {"(2+3)*4; 2+12", "rw", crOrderOfActions},  // the brackets left out
    {"x/2+x/3=5; 5x=5", "rw", crRootsChanged},
    {"x^2-4=0; x=2", "rw", crMissedRoot},
    {"x^2-4=0; нет корней", "rw", crMissedRoot},
    {"(x+1)^2; x^2+1", "rw", crValueChanged},
};

const Case kUnfinishedChains[] = {
    {"2 1//3+1//6; 15//6", "ru", crFractionNotReduced},
    {"2 1//3+1//6; 5//2", "ru", crWholePartNotExtracted},
    {"2+3*4; 2+12", "ru", crOperationLeft},
    {"(x+1)^2-2x; x^2+2x+1-2x", "ru", crOperationLeft},
    {"2x+4=0; 2x=-4", "ru", crRootsNotGiven},
    {"2x+4=0; x=-4/2", "ru", crOperationLeft},
};

void Check(const Case& c) {
  SCOPED_TRACE(c.chain);
  const TChainCheck r = CheckSolution(FromUtf8(c.chain), smDefault, degree);
  EXPECT_EQ(Verdicts(r), c.verdicts);
  EXPECT_EQ(NameOf(FirstReason(r)), NameOf(c.reason));
}

TEST(SolutionCheck, RightChainsOfEveryKind) {
  for (const Case& c : kRightChains) Check(c);
}

TEST(SolutionCheck, WrongChainsFindTheLineAndTheReason) {
  for (const Case& c : kWrongChains) Check(c);
}

TEST(SolutionCheck, UnfinishedAnswers) {
  for (const Case& c : kUnfinishedChains) Check(c);
}

// Chains the solver cannot solve yet (a square divided by a number): the left sides are
// still compared at random points, but missed roots cannot be named. Enable once it can.
TEST(SolutionCheck, EquationsWithDividedSquares) {
  const Case cases[] = {
      {"x^2/2-2=0; x^2=4; x=2", "rrw", crMissedRoot},
      {"x^2/4-1=0; x=2; x=-2", "rrr", crNone},
  };
  for (const Case& c : cases) Check(c);
  EXPECT_FALSE(CheckSolution(u"x/2+x/3=5; 5x/6=5; x=6", smDefault, degree).UsedFallback);
}

TEST(SolutionCheck, FallsBackToRandomPointsWhereTheSolverCannotDecide) {
  // today the solver takes 5//6 for the unknown here; the left sides are compared instead
  const TChainCheck r = CheckSolution(u"x/2+x/3=5; 5x/6=5", smDefault, degree);
  EXPECT_EQ(Verdicts(r), "ru");
  EXPECT_NE(r.Lines[1].Method, cmUndecided);
  // a divided fraction of polynomials that the solver does not reduce to 0
  const TChainCheck q = CheckSolution(u"(x^2-1)/(x-1); x+1", smDefault, degree);
  EXPECT_EQ(Verdicts(q), "rr");
}

TEST(SolutionCheck, ALineThatOnlyCarriesAMistakeOnSaysSo) {
  for (const char* chain :
       {"2+3*4; 2+13; 15", "2x+4=0; 2x=4; x=2", "2x+4=10; 2x=14; 2x-14=0", "2+3*4; 5*4=20"}) {
    SCOPED_TRACE(chain);
    const TChainCheck r = CheckSolution(FromUtf8(chain), smDefault, degree);
    ASSERT_EQ(r.FirstWrong, 1u);
    EXPECT_NE(r.Lines[1].Reason, crFollowsMistake);
    if (r.Lines.size() > 2) {
      EXPECT_EQ(r.Lines[2].Reason, crFollowsMistake);
    }
  }
  // a new mistake after the first is named for what it is
  const TChainCheck r = CheckSolution(u"2+3*4; 2+13; 16", smDefault, degree);
  EXPECT_EQ(r.Lines[2].Reason, crArithmeticSlip);
}

TEST(SolutionCheck, NamesTheRightActionAndTheNextStep) {
  TChainCheck r = CheckSolution(u"2+3*4; 2+13", smDefault, degree);
  ASSERT_EQ(r.FirstWrong, 1u);
  EXPECT_EQ(r.Lines[1].Action, caProduct);
  EXPECT_EQ(ToUtf8(r.Lines[1].RightAction), "3*4=12");
  ASSERT_TRUE(r.NextStep);
  EXPECT_EQ(ToUtf8(*r.NextStep), "2+12");
  ASSERT_EQ(r.NextActions.size(), 1u);
  EXPECT_EQ(ToUtf8(r.NextActions[0].ActionString), "3*4=12");

  r = CheckSolution(u"x^2-5x+6=0; D=25-24=1; x=3", smDefault, degree);
  ASSERT_EQ(r.MissedRoots.size(), 1u);
  EXPECT_EQ(ToUtf8(r.MissedRoots[0]), "2");
  ASSERT_TRUE(r.NextStep);
  EXPECT_TRUE(ToUtf8(*r.NextStep).starts_with("x_2="));

  r = CheckSolution(u"2x+4=0; 2x=4; x=2", smDefault, degree);
  ASSERT_EQ(r.ExtraRoots.size(), 1u);
  EXPECT_EQ(ToUtf8(r.ExtraRoots[0]), "2");

  // a right chain has no next step
  EXPECT_FALSE(CheckSolution(u"2+3*4; 14", smDefault, degree).NextStep);
}

TEST(SolutionCheck, SaysWhenALineWasNotCheckedExactly) {
  // roots the solver leaves unsimplified are compared in decimals
  TChainCheck r = CheckSolution(u"2root(12); 2*2root(3)", smDefault, degree);
  EXPECT_EQ(Verdicts(r), "rr");
  EXPECT_EQ(r.Lines[1].Method, cmApproximate);
  EXPECT_TRUE(r.UsedFallback);
  r = CheckSolution(u"2root(12); 3root(3)", smDefault, degree);
  EXPECT_EQ(Verdicts(r), "rw");
  // exact answers need no fallback
  EXPECT_FALSE(CheckSolution(u"2+3*4; 14", smDefault, degree).UsedFallback);
}

TEST(SolutionCheck, SplitsAtSemicolonsAndLineEndsButNotInsideBrackets) {
  const std::vector<u16> lines = SplitChain(u" log(2;8)+1 ;\n\n3+1\r\n4; ");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(ToUtf8(lines[0]), "log(2;8)+1");
  EXPECT_EQ(ToUtf8(lines[1]), "3+1");
  EXPECT_EQ(ToUtf8(lines[2]), "4");
  EXPECT_TRUE(CheckSolution(u" ;\n", smDefault, degree).Lines.empty());
}

TEST(SolutionCheck, ACancelledCheckSaysItIsIncomplete) {
  TCheckCancel cancel;
  cancel.Cancel();
  EXPECT_TRUE(CheckSolution(u"2+3*4; 15", smDefault, degree, &cancel).Cancelled);
  EXPECT_FALSE(CheckSolution(u"2+3*4; 15", smDefault, degree).Cancelled);
}

TEST(SolutionCheck, UnreadableLinesAreWrongNotFatal) {
  TChainCheck r = CheckSolution(u"2+3; 5/0; 5", smDefault, degree);
  EXPECT_EQ(Verdicts(r), "rwr");
  EXPECT_EQ(r.Lines[1].Reason, crNotUnderstood);
  r = CheckSolution(u"2+(3; 5", smDefault, degree);
  EXPECT_EQ(r.Lines[0].Reason, crNotUnderstood);
}

TEST(SolutionCheck, NumberForms) {
  using check::NumberForm;
  using check::TNumberForm;
  long long w = 0, n = 0, d = 0;
  EXPECT_EQ(NumberForm(u"-2 1//3", &w, &n, &d), TNumberForm::nfMixed);
  EXPECT_EQ(w, -2);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(d, 3);
  EXPECT_EQ(NumberForm(u"-15//6", &w, &n, &d), TNumberForm::nfFraction);
  EXPECT_EQ(n, -15);
  EXPECT_EQ(NumberForm(u"1.5E-3"), TNumberForm::nfDecimal);
  EXPECT_EQ(NumberForm(u"42"), TNumberForm::nfInteger);
  // the solver's form of a negative fraction
  EXPECT_EQ(NumberForm(u"-(5//6)", &w, &n, &d), TNumberForm::nfFraction);
  EXPECT_EQ(n, -5);
  EXPECT_EQ(d, 6);
  for (const char16_t* t : {u"", u"-", u"2//0", u"2//", u"x", u"2+3", u"2 1",
                            u"99999999999999999999//2", u"-(-2)", u"(2+3)"})
    EXPECT_EQ(NumberForm(t), TNumberForm::nfNone) << ToUtf8(t);
}

}  // namespace
}  // namespace tavrimesh
