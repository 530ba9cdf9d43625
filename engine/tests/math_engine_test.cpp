#include "engine/math_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "engine/expression.h"

namespace tavrimesh {
namespace {

std::string Rpn(const char* input) {
  TMathEngine e(FromUtf8(input), nullptr, DefaultSolvingConstants);
  return ToUtf8(e.PolishRecord());
}

TEST(MathEngine, ConstructorDefaults) {
  TMathEngine columns(u"1", nullptr, smInColumns);
  EXPECT_FALSE(columns.SolvingConstants.MaxAccuracy);
  EXPECT_EQ(columns.SolvingConstants.NumberConstants.MaxFracLen, 14);
  EXPECT_EQ(columns.SolvingConstants.NumberConstants.MaxIntLen, 15);
  EXPECT_EQ(columns.SolvingMode(), smInColumns);
  const auto unknown = static_cast<TSolvingMode>(9);
  TMathEngine other(u"1", nullptr, unknown);
  EXPECT_EQ(other.SolvingConstants, DefaultSolvingConstants);
  EXPECT_EQ(other.SolvingMode(), unknown);
  TMathEngine child(u"1", &columns, DefaultSolvingConstants);
  EXPECT_EQ(child.SolvingMode(), smInColumns);  // a child reads its root's mode
}

TEST(MathEngine, ErrorStopsSimplification) {
  TMathEngine e(u"1", nullptr, DefaultSolvingConstants);
  EXPECT_FALSE(e.StopSimplify());
  e.SetError(meDivByZero);
  EXPECT_TRUE(e.StopSimplify());
  e.SetError(meNoError);
  EXPECT_TRUE(e.StopSimplify());
}

TEST(MathEngine, AbortReachesEveryEngine) {
  TMathEngine root(u"1+1", nullptr, DefaultSolvingConstants);
  TMathEngine before(u"1+1", &root, root.SolvingConstants);
  root.Abort();
  EXPECT_TRUE(root.Aborted());
  EXPECT_TRUE(before.Aborted());
  EXPECT_TRUE(before.StopSimplify());
  TMathEngine after(u"1+1", &root, root.SolvingConstants);
  EXPECT_TRUE(after.StopSimplify());
  after.Abort();                      // a child's abort does nothing
  EXPECT_EQ(after.Answer(), u"1+1");  // only assembled
}

TEST(MathEngine, ReversePolishConversion) {
  struct Case {
    const char* input;
    const char* rpn;
  };
  const Case cases[] = {
      {"2+3*4", "2 3 4 * + "},
      {"2^3^2", "2 3 2 ^ ^ "},  // right-associative
      {"8/4/2", "8 4 / 2 / "},  // left-associative
      {"2-3-4", "2 3 - 4 - "},
      {"2*(x+1)^2", "2 x 1 + 2 ^ * "},
      {"sin(x)^2", "x 2 ^ \x01 "},    // the sine of x^2
      {"2^sin(30)", "2 30 \x01 ^ "},  // a prefix function takes nothing off the stack
      {"1+2^sin(30)", "1 2 30 \x01 ^ + "},
      {"2 1//3", "2 1 3 \xC2\xA5 \xC2\xA6 "},
      {"1.5e3",
       "1.5\xC2\xAA"
       "3 "},
      {"x2", "x2 "},
  };
  for (const auto& c : cases) EXPECT_EQ(Rpn(c.input), c.rpn) << c.input;
}

TEST(MathEngine, Evaluation) {
  struct Case {
    const char* input;
    const char* expression;
    const char* answer;
    TMathEngineError error;
  };
  const Case cases[] = {
      {"2+2=", "2+2", "4", meNoError},
      {"-5+3", "-5+3", "-2", meNoError},
      {"5/0", "5/0", "®", meDivByZero},
      {"5/(2-2)", "5/(2-2)", "®", meDivByZero},  // the divisor collects to 0 first
      {"0^0", "0^0", "®", meZeroInvolution},
      {"0^(-2)", "0^(-2)", "®", meZeroInvolution},
      {"0^x", "0^x", "0", meNoError},  // no error; a power of 0 is 0
      {"x+1=3", "x+1=3", "x-2=0", meNoError},
      {"x-x", "x-x", "0", meNoError},
      {"1.5e3", "1500", "1500", meNoError},
      {"2e", "2*e", "2*e", meNoError},
      {"1//3+1//6", "1//3+1//6", "0.5", meNoError},
      // A sum multiplied out by a child comes back with the constant e as a letter, which
      // must not become a variable (whose minus was read as an exponent's).
      {"(1-sin(x))*e", "(1-sin(x))*e", "e-sin(x)*e", meNoError},
      {"(3-floor(x))*e", "(3-floor(x))*e", "3*e-floor(x)*e", meNoError},
      {"(1-sin(x))*(e+1)", "(1-sin(x))*(e+1)", "e+1-sin(x)*e-sin(x)", meNoError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    TMathEngine e(FromUtf8(c.input), nullptr, smDefault);
    EXPECT_EQ(ToUtf8(e.Expression()), c.expression);
    EXPECT_EQ(ToUtf8(e.Answer()), c.answer);
    EXPECT_EQ(e.Error(), c.error);
  }
}

// The texts the operations assemble, with no pass running, so that they stay the same when
// later passes change answers.
std::vector<std::string> g_operations;
void Record1(const u16& operand, char16_t op, TMathEngine* e, u16& result) {
  DefaultOperation1(operand, op, e, result);
  g_operations.push_back(ToUtf8(result));
}
void Record2(const u16& l, const u16& r, char16_t op, TMathEngine* e, u16& result) {
  DefaultOperation2(l, r, op, e, result);
  g_operations.push_back(ToUtf8(result));
}

TEST(MathEngine, OperationTexts) {
  struct Case {
    const char* input;
    std::vector<std::string> operations;
  };
  const Case cases[] = {
      {"2 1//3", {"1¥3", "2¦1¥3"}},        // a mixed number
      {"2.5 1//3", {"1¥3", "2.5+(1¥3)"}},  // a decimal whole part makes a sum
      {"(a+b)//2", {"a+b", "(a+b)/2"}},    // a division
      {"2 1/3", {"2+1", "(2+1)/3"}},       // the space binds tighter than the slash
      {"1 2//3//4", {"3¥4", "2¥(3¥4)", "1¦2¥(3¥4)"}},
      {"sin(x)^2", {"x^2", "\x01(x^2)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    g_operations.clear();
    TMathEngine e(FromUtf8(c.input), nullptr, Record1, Record2);
    e.SolvingConstants.SolvingTasks = {};
    e.Answer();
    EXPECT_EQ(g_operations, c.operations);
  }
}

TEST(MathEngine, MalformedTextThrows) {
  for (const char* input : {"2*-3", "+3"}) {
    TMathEngine e(FromUtf8(input), nullptr, smDefault);
    EXPECT_ANY_THROW(e.Answer()) << input;
  }
}

// An operation that solves its own text again in a child, without end: the calculation must
// end with an exception, not a stack overflow, and leave the thread able to calculate.
void EndlessOperation(const u16& left, const u16& right, char16_t op, TMathEngine* engine,
                      u16& result) {
  TMathEngine child(left + op + right, engine, DefaultOperation1, EndlessOperation);
  result = child.Answer();
}

TEST(MathEngine, EndlessNestingEndsWithAnException) {
  TMathEngine endless(u"1+1", nullptr, DefaultOperation1, EndlessOperation);
  try {
    endless.Answer();
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Calculations nested too deeply");
  }
  TMathEngine after(u"2+3", nullptr, smDefault);
  EXPECT_EQ(after.Answer(), u"5");
}

TEST(MathEngine, StepsOfAnError) {
  TMathEngine e(u"5/0", nullptr, smDefault);
  ASSERT_EQ(e.Steps().size(), 1u);
  EXPECT_EQ(e.Steps()[0].StepString, u"®");
  ASSERT_EQ(e.Actions().size(), 1u);
  EXPECT_EQ(e.Actions()[0].ActionType, ErrorActionType);
  EXPECT_EQ(e.Actions()[0].ActionString, u"5/0");
}

// The shown expression reads back as what was solved, every step ends where the answer is,
// and the answer is final.
TEST(MathEngine, ShownExpressionStepsAndAnswerAgree) {
  struct Case {
    const char* input;
    TSolvingMode mode;
    const char* expression;
    const char* answer;
  };
  const Case cases[] = {
      {"100+(10%50)", smDefault, "100+(10%50)", "105"},
      {"(30%90)+(10%90)", smDefault, "30%90+(10%90)", "36"},
      {"2*(10%50)", smDefault, "2*(10%50)", "10"},
      {"100+10%50", smDefault, "(100+10)%50", "55"},
      {"7mod(10%50)", smDefault, "7mod(10%50)", "2"},
      {"2*(7 mod 3)", smDefault, "2*(7mod3)", "2"},
      {"sin(30)+cos(120)", smDefault, "sin(30)+cos(120)", "0"},
      {"cos(60)+sin(210)", smDefault, "cos(60)+sin(210)", "0"},
      {"sin(30)+cos(120)", smInCommonFractions, "sin(30)+cos(120)", "0"},
      {"2*cos(120)", smDefault, "2*cos(120)", "-1"},
      {"(-cos(40))^2", smDefault, "(-cos(40))^2", "(cos(40))^2"},  // not cos(1600)
      {"1/(9//5)-(1 2//6)*(3//3)", smDefault, "1/(9//5)-(1 2//6)*(3//3)", "-(7//9)"},
      {"(-5 3//8)/8.7*(2 1//2)", smInCommonFractions, "(-5 3//8)/8.7*(2 1//2)", "-(1075//696)"},
      // A step assembles 0.5 2 before it is read as a sum; it must be written as it stands.
      {"1/5*x/.5 2", smDefault, "1/5*x/0.5 2", "0.08*x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    TMathEngine e(FromUtf8(c.input), nullptr, c.mode);
    EXPECT_EQ(ToUtf8(e.Answer()), c.answer);
    EXPECT_EQ(ToUtf8(e.Expression()), c.expression);
    ASSERT_FALSE(e.Steps().empty());
    EXPECT_EQ(ToUtf8(e.Steps().back().StepString), c.answer);
    TMathEngine again(e.Answer(), nullptr, c.mode);
    EXPECT_EQ(ToUtf8(again.Answer()), c.answer);
  }
}

// For every pair of operators, an operand built with one inside the other keeps its
// brackets where they matter: the shown expression solved again gives the same answer.
TEST(MathEngine, ShownExpressionKeepsBracketsForEveryPriority) {
  const std::pair<const char*, std::pair<const char*, const char*>> ops[] = {
      {"+", {"7", "3"}},     {"-", {"7", "3"}},    {"*", {"7", "3"}},   {"/", {"8", "4"}},
      {":", {"8", "4"}},     {"^", {"2", "3"}},    {"%", {"50", "20"}}, {" mod ", {"7", "3"}},
      {" div ", {"7", "3"}}, {"root", {"3", "8"}}, {"//", {"1", "2"}},
  };
  for (const auto& [outer, outerOperands] : ops) {
    for (const auto& [inner, innerOperands] : ops) {
      const std::string part =
          std::string("(") + innerOperands.first + inner + innerOperands.second + ")";
      for (const std::string& input :
           {outerOperands.first + std::string(outer) + part, part + outer + outerOperands.second}) {
        SCOPED_TRACE(input);
        TMathEngine e(FromUtf8(input), nullptr, smDefault);
        TMathEngine shown(e.Expression(), nullptr, smDefault);
        EXPECT_EQ(ToUtf8(shown.BruteAnswer()), ToUtf8(e.BruteAnswer())) << ToUtf8(e.Expression());
      }
    }
  }
}

// Numbers added, subtracted, multiplied, divided or raised to a power come out as the passes
// over the term model make them, with the same count of changes, in every set of constants.
TEST(MathEngine, OperationsOnTwoNumbersAreThoseOfThePasses) {
  TSolvingConstants exact = DefaultSolvingConstants, approximate = exact, short_ = exact,
                    noCollecting = exact, keepZeros = exact, fractions = exact;
  fractions.NumberConstants.MaxFracLen = 0;
  approximate.MaxAccuracy = false;
  short_.NumberConstants.MaxIntLen = 3;
  noCollecting.SolvingTasks.exclude(stCollectingTerms);
  keepZeros.DeleteMeaninglessParts = false;
  const char16_t* texts[] = {
      u"1024-100", u"100-1024", u"7+3",   u"5-5",     u"999999999+1", u"999+1",  u"99+1",
      u"0+5",      u"5-0",      u"10+30", u"123-999", u"1-999999",    u"12+3.5", u"1234567890+1",
      u"2^10",     u"10^2",     u"3^3",   u"1^5",     u"5^1",         u"10^9",   u"2^62",
      u"2^64",     u"99^2",     u"7^7",   u"1*5",     u"5/1",         u"1*1"};
  for (const TSolvingConstants& sc :
       {exact, approximate, short_, noCollecting, keepZeros, fractions}) {
    // Also as one step of a derivation, whose actions nobody reads: the same change, recorded
    // once, ending the step.
    for (bool unreadStep : {false, true}) {
      for (const char16_t* text : texts) {
        SCOPED_TRACE(ToUtf8(text) + (unreadStep ? " as an unread step" : ""));
        TMathEngine root(u"1", nullptr, sc);
        TMathEngine solved(text, &root, sc);  // a child: the text is in the engine's notation
        TMathEngine parent(u"1", nullptr, sc);
        for (TMathEngine* e : {&solved, &parent}) {
          e->SetOnlyOneStep(unreadStep);
          e->ActionsUnread = unreadStep;
        }
        const u16 answer = solved.Answer();
        TExpression e(text, &parent);
        u16 passes;
        e.FullProcess(&passes, false);
        EXPECT_EQ(ToUtf8(answer), ToUtf8(TranslateToText(passes)));
        EXPECT_EQ(solved.SimpCount, parent.SimpCount);
        EXPECT_EQ(solved.RecordedActionCount(), parent.RecordedActionCount());
        EXPECT_EQ(solved.StopSimplify(), parent.StopSimplify());
      }
    }
  }
}

// A fraction that comes into an operation in another form than its written one (a mixed
// number's improper fraction: 185//8, which is written 23.125) is first written so, in a change
// of its own; a power of a fraction past the digit limit stays as it stands.
TEST(MathEngine, FractionsInOperationsCountAsTheirWrittenForms) {
  const struct {
    const char* input;
    const char* answer;
    int count;
  } cases[] = {
      {"23 3//24*16 30//6", "485.625", 4},
      {"10 38//16*24 33//33", "309.375", 4},
      {"2 1//2*3", "7.5", 3},
      {"(7//2)^3", "42.875", 2},
      {"(180//7)^4", "(180//7)^4", 0},
      {"(197//3)^4*2", "(197//3)^4*2", 0},
  };
  for (const auto& c : cases) {
    TMathEngine e(FromUtf8(c.input), nullptr, smDefault);
    EXPECT_EQ(ToUtf8(e.Answer()), c.answer) << c.input;
    EXPECT_EQ(e.SimpCount, c.count) << c.input;
  }
}

// The quick answers for sums without like terms, for a decimal and a fraction, and for a
// fraction alone are those of the passes, with the same count, in every set of constants and
// step by step too.
TEST(MathEngine, QuickSumsAndFractionsAreThoseOfThePasses) {
  TSolvingConstants exact = DefaultSolvingConstants, approximate = exact, short_ = exact,
                    noCollecting = exact, noView = exact, fractions = exact, sorted = exact;
  fractions.NumberConstants.MaxFracLen = 0;
  approximate.MaxAccuracy = false;
  short_.NumberConstants.MaxIntLen = 3;
  noCollecting.SolvingTasks.exclude(stCollectingTerms);
  noView.SolvingTasks.exclude(stFractionsViewTransformation);
  sorted.evOptions = {evAlphSort};
  // # stands for the fraction bar.
  const char* texts[] = {"2*x+3*y", "-x+3*y",  "3*x-2*y+5", "a*b+a",   "x+1",     "1*x+y",
                         "x*y+y*x", "2*x+3*x", "5+x+7",     "x*x+y",   "x*y*z-y", "0*x+y",
                         "-5",      "25",      "b*a+c",     "1#2",     "5#6",     "2#4",
                         "3#1",     "1#4",     "0.5+1#3",   "1#3-0.2", "0.2-1#3", "0.5-1#6",
                         "0.5+2#6", "0.1+1#4", "1+1.5",     "1.5-1",   "1-1.5",   "2.5+1",
                         "1#3+1#6", "1#6-1#6", "1#6-1#3",   "2+1#3",   "1#3-5"};
  for (const TSolvingConstants& sc :
       {exact, approximate, short_, noCollecting, noView, fractions, sorted}) {
    for (bool oneStep : {false, true}) {
      for (const char* written : texts) {
        u16 text = FromUtf8(written);
        std::replace(text.begin(), text.end(), u'#', ch::FractionBar);
        TMathEngine root(u"1", nullptr, sc);
        TMathEngine solved(text, &root, sc);
        solved.SetOnlyOneStep(oneStep);
        const u16 answer = solved.Answer();
        TMathEngine parent(u"1", nullptr, sc);
        parent.SetOnlyOneStep(oneStep);
        TExpression e(text, &parent);
        u16 passes;
        e.FullProcess(&passes, false);
        SCOPED_TRACE(ToUtf8(text) + (oneStep ? " step by step" : ""));
        EXPECT_EQ(solved.SimpCount > 0, parent.SimpCount > 0);
        // A step ends with its first change, made on a part or on the whole.
        if (!oneStep || solved.SimpCount == 0) {
          EXPECT_EQ(ToUtf8(answer), ToUtf8(TranslateToText(passes)));
          EXPECT_EQ(solved.SimpCount, parent.SimpCount);
        }
      }
    }
  }
}

// A summand that the passes are not run on is one that each of them leaves as it is.
TEST(MathEngine, SummandsThePassesSkipAreThoseTheyLeaveAlone) {
  TSolvingConstants exact = DefaultSolvingConstants, approximate = exact, fractions = exact;
  approximate.MaxAccuracy = false;
  fractions.NumberConstants.MaxFracLen = 0;
  struct Case {
    const char16_t* summand;
    bool skipped;  // under the exact constants
  };
  const Case cases[] = {{u"+3*x*y", true},         {u"-x", true},         {u"+0.25", true},
                        {u"+1\u00A53*x", true},    {u"+12*a*b*C", true},  {u"+7", true},
                        {u"+1.5*x", true},         {u"+x*2", true},       {u"+2*x*x", false},
                        {u"+2*3", false},          {u"+x/y", false},      {u"+x^2", false},
                        {u"+e*x", false},          {u"+2\u00A54", false}, {u"+1\u00A54", false},
                        {u"+0.3333333333", false}, {u"+(x+1)*x", false},  {u"+0*x", false},
                        {u"+sin(x)", false},       {u"+0.250", false},    {u"+x1", false}};
  using TPass = void (TSummand::*)();
  const TPass passes[] = {&TSummand::ExpandMultipliers,
                          &TSummand::SimplifyFuncArguments,
                          &TSummand::CalculateFunctions,
                          &TSummand::TakeFactorsOutOfRoots,
                          &TSummand::DegreesMultiplicationInInvolution,
                          &TSummand::MixedNumbersToCommonFractions,
                          &TSummand::SimplifyComplexFractions,
                          &TSummand::FractionsViewTransformation,
                          &TSummand::NumFractionsReduction,
                          &TSummand::NumbersMultDiv,
                          &TSummand::EquivMultsReduction,
                          &TSummand::InvoluteMultipliers,
                          &TSummand::PolynomialsMultDiv,
                          &TSummand::MultsWithSameBaseMultDiv};
  for (const TSolvingConstants& sc : {exact, approximate, fractions}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(ToUtf8(c.summand));
      TMathEngine parent(u"1", nullptr, sc);
      TExpression e(u16v(c.summand).substr(c.summand[0] == u'+' ? 1 : 0), &parent);
      ASSERT_EQ(e.Count(), 1);
      const bool skipped = NoSummandPassChanges(e[0], sc);
      if (sc == exact) {
        EXPECT_EQ(skipped, c.skipped);
      }
      if (!skipped) continue;
      const u16 before = e[0].GetString();
      for (TPass pass : passes) {
        (e[0].*pass)();
        EXPECT_EQ(ToUtf8(e[0].GetString()), ToUtf8(before));
        EXPECT_EQ(parent.SimpCount, 0);
      }
    }
  }
}

TEST(MathEngine, CanonicalFormIgnoresOrder) {
  EXPECT_EQ(CanonicalForm(u"b*a+c", nullptr), CanonicalForm(u"c+a*b", nullptr));
  EXPECT_EQ(CanonicalForm(u"x", nullptr), u"x");
}

}  // namespace
}  // namespace tavrimesh

namespace tavrimesh {
namespace {

TEST(Markup, ExpressionToMarkup) {
  struct Case {
    const char* text;
    const char* markup;
  };
  const Case cases[] = {
      {"x^2/(x+1)", "x^2/(x+1)"},
      {"2root9", "sqrt(9)"},
      {"3root8", "root(3,8)"},
      {"(a/b)^2", "!(a/b)^2"},
      {"7 div 2", "7&string(\"div\")&2"},
      {"1//2", "1/2"},
      {"2 1//3", "2&1/3"},
      {"x!", "x!"},
      {"(x+1)!", "(x+1)!"},
      {"x+1=3", "x+1=3"},
      {"a*b/c", "a*b/c"},
      {"a*(b/c)", "a*.b/c"},  // the product needs no brackets, the dot marks it
      {"-x+1", "-x+1"},
      // Brackets around a text joined with "&" always show; the typesetter drops plain ones.
      {"2*(7 mod 3)", "2*!(7&string(\"mod\")&3)"},
      // The words of a percentage are the output layer's: the markup holds their mark (P).
      {"30%90+(10%90)", "30&string(\"P\")&90+!(10&string(\"P\")&90)"},
      {"(10%50)%20", "!(10&string(\"P\")&50)&string(\"P\")&20"},
  };
  for (const auto& c : cases) {
    u16 markup = ExpressionToMarkup(FromUtf8(c.text), nullptr);
    for (char16_t& x : markup)
      if (x == kPercentOfMark) x = u'P';
    EXPECT_EQ(ToUtf8(markup), c.markup) << c.text;
  }
}

}  // namespace
}  // namespace tavrimesh
