/*
 * Checks the plain-text form of solved requests, mostly by filling a fake request with actions,
 * steps and answers and comparing the written lines with literal text. Such a test sets the
 * request's fields, makes a TOutputContext, builds a TTextResult over both and then asks it for
 * one part or for the full solution. The fields have to be set before a part is first asked for,
 * because the text result builds a part on demand and keeps it. The golden test at the end runs
 * the real engine instead and compares whole solutions with files on disk.
 */
#include "output/text_result.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "output/lang_texts.h"
#include "output/tests/fake_request.h"

namespace tavrimesh {
namespace {

using FakeRequest = fakes::TFakeRequest;

using fakes::FakeAction;
// The nested list is taken by value and moved on, so calls can stand inside one another and build
// a whole action tree in one expression. An empty description leads to no description line in the
// text.
TAction Act(u16v text, std::vector<TAction> nested = {}, u16v description = u"") {
  return FakeAction(text, std::move(nested), description);
}

// Sets the type by which the text result recognises a failed action. The message itself comes from
// the request's error field, so a test that uses this must set r.error too.
TAction Failed(u16v text) {
  TAction a = Act(text);
  a.ActionType = ErrorActionType;
  return a;
}

// Ends every line with LF, the last one included, so an empty line shows up as an extra "\n" and
// an empty list gives an empty string.
std::string Lines(const TStringList& lines) {
  std::string out;
  for (const u16& line : lines) out += ToUtf8(line) + "\n";
  return out;
}

// Two steps; step 2 is made of actions 2 and 3, and its first action has three nested ones.
FakeRequest NestedSolution() {
  FakeRequest r;
  r.expression = u"2*3+(1+1+1+1)";
  r.answer = u"10";
  r.bruteAnswer = u"10";
  r.simpCount = 3;
  r.actions = {
      Act(u"2*3=6"),
      Act(u"(1+1+1+1)=4", {Act(u"1+1=2"), Act(u"2+1=3"), Act(u"3+1=4", {Act(u"n")})}, u"1+1+1+1=4"),
      Act(u"6+4=10"),
  };
  // The indexes count from zero within r.actions, so {1, 2} names the actions that the action list
  // prints as 2 and 3.
  r.steps = {{u"6+(1+1+1+1)", {0}}, {u"10", {1, 2}}};
  return r;
}

TEST(TextResult, NumberingAndIndentsOfActionsAndSteps) {
  FakeRequest r = NestedSolution();
  TOutputContext context;
  TTextResult tr(r, context, true);
  TStringList lines;
  tr.SolutionByActions().WriteOnStringList(lines, tr, true, 0);
  // Descriptions stand at twice the list's indent plus one level: 2 at the top, 6 below.
  EXPECT_EQ(Lines(lines),
            "Решаем по действиям:\n"
            "1. 2*3=6\n"
            "2. (1+1+1+1)=4\n"
            "  1+1+1+1=4\n"
            "  2.1. 1+1=2\n"
            "  2.2. 2+1=3\n"
            "  2.3. 3+1=4\n"
            "    2.3.1. n\n"
            "3. 6+4=10\n");
  lines.clear();
  // Composing actions start one level in, at 2. The description of 2.1 therefore goes to 2*2+2=6,
  // while its nested actions go to 4.
  tr.SolutionBySteps().WriteOnStringList(lines, tr, true, 0);
  EXPECT_EQ(Lines(lines),
            "Решаем по шагам:\n"
            "1. 6+(1+1+1+1)\n"
            "  1.1. 2*3=6\n"
            "2. 10\n"
            "  2.1. (1+1+1+1)=4\n"
            "      1+1+1+1=4\n"
            "    2.1.1. 1+1=2\n"
            "    2.1.2. 2+1=3\n"
            "    2.1.3. 3+1=4\n"
            "      2.1.3.1. n\n"
            "  2.2. 6+4=10\n");
  lines.clear();
  // Without nesting the description of action 2 disappears along with its nested actions. The
  // header takes the indent of 4 as well.
  tr.SolutionByActions().WriteOnStringList(lines, tr, false, 4);
  EXPECT_EQ(Lines(lines),
            "    Решаем по действиям:\n"
            "    1. 2*3=6\n"
            "    2. (1+1+1+1)=4\n"
            "    3. 6+4=10\n");
}

// The error shows in two ways: it is added behind the text of the failed action, and it replaces
// the whole text of a step whose last composing action failed. The third step has no composing
// actions and must keep its own text.
TEST(TextResult, FailedActionAndStepCarryTheErrorMessage) {
  FakeRequest r;
  r.error = meDivByZero;
  r.answer = r.bruteAnswer = u"®";
  r.simpCount = 1;
  r.actions = {Act(u"2*3=6"), Failed(u"5/0")};
  r.steps = {{u"6+5/0", {0}}, {u"®", {1}}, {u"no actions", {}}};
  TOutputContext context;
  TTextResult tr(r, context, true);
  TStringList lines;
  tr.SolutionByActions().WriteOnStringList(lines, tr, true, 0);
  // Writing appends to the list without clearing it, so the steps follow the actions here.
  tr.SolutionBySteps().WriteOnStringList(lines, tr, true, 0);
  EXPECT_EQ(Lines(lines),
            "Решаем по действиям:\n"
            "1. 2*3=6\n"
            "2. 5/0 - Ошибка, деление на 0\n"
            "Решаем по шагам:\n"
            "1. 6+5/0\n"
            "  1.1. 2*3=6\n"
            "2. Ошибка, деление на 0\n"
            "  2.1. 5/0 - Ошибка, деление на 0\n"
            "3. no actions\n");
  // The inserted error text takes the formulas' appearance.
  EXPECT_EQ(ToUtf8(tr.Answer()), "Ответ:\u00A0Ошибка, деление на 0");
}

// The ordinary action "not brute" is there to show up in the output if the brute lists ever read
// the wrong source. The brute step's index 0 has to be looked up among the brute actions.
TEST(TextResult, BruteListsUseTheBruteTemplatesAndActions) {
  FakeRequest r;
  r.answer = u"1//3";
  r.bruteAnswer = u"0.333";
  r.bruteActions = {Act(u"1//3=0.333")};
  r.bruteSteps = {{u"0.333", {0}}};
  r.actions = {Act(u"not brute")};
  TOutputContext context(ellEN);
  TTextResult tr(r, context, true);
  TStringList lines;
  // With an indent of 3 the header stands at 3, the parts under it at 5 and the step's composing
  // action at 7.
  tr.WriteBruteSolutionOnStringList(lines, false, 3);
  EXPECT_EQ(Lines(lines),
            "   Performing to the final answer with the possible loss of exactness:\n"
            "\n"
            "     Final answer:\u00A00.333\n"
            "\n"
            "     By manipulations:\n"
            "     1. 1//3=0.333\n"
            "\n"
            "     Step by step:\n"
            "     1. 0.333\n"
            "       1.1. 1//3=0.333\n");
}

// Each row sets the three things that decide which parts appear: the simplification count, whether
// the two answers are equal, and the equation flag. The expression and the exact answer stay at
// the fake's defaults, which print as e and a, so a brute answer of "a" means equal answers.
TEST(TextResult, FullSolutionShowsThePartsItsConditionsAllow) {
  struct Case {
    const char* name;
    int simpCount;
    const char* bruteAnswer;
    bool isEquation;
    const char* expected;
  };
  const Case cases[] = {
      {"simplest", 0, "a", false, "Выражение:\u00A0e\n\nОтвет:\u00A0a\n"},
      {"simplest equation", 0, "a", true,
       "Выражение:\u00A0e\n\nОтвет:\u00A0a\n\n\n"
       "Решаем уравнение\u00A0a: \n"
       "Тестовая функция, правильность не гарантируется\n"
       "Не можем решить.\n"},
      {"only the brute answer differs", 0, "b", false,
       "Выражение:\u00A0e\n\nОтвет:\u00A0a\n\n\n"
       "Приводим к окончательному ответу с возможной потерей точности:\n\n"
       "  Окончательный ответ:\u00A0b\n\n"
       "  По действиям:\n\n"
       "  По шагам:\n"},
      {"exact only", 1, "a", false,
       "Выражение:\u00A0e\n\nОтвет:\u00A0a\n\n"
       "Решаем по действиям:\n1. x=a\n\n"
       "Решаем по шагам:\n1. a\n  1.1. x=a\n"},
      {"exact and brute", 1, "b", false,
       "Выражение:\u00A0e\n\nОтвет:\u00A0a\n\n"
       "Решаем по действиям:\n1. x=a\n\n"
       "Решаем по шагам:\n1. a\n  1.1. x=a\n\n\n"
       "Приводим к окончательному ответу с возможной потерей точности:\n\n"
       "  Окончательный ответ:\u00A0b\n\n"
       "  По действиям:\n\n"
       "  По шагам:\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new request and text result for each row, since a text result would go on returning the
    // parts it built for the row before.
    FakeRequest r;
    r.simpCount = c.simpCount;
    r.bruteAnswer = FromUtf8(c.bruteAnswer);
    r.isEquation = c.isEquation;
    // Set in every row, also where the request is no equation: the flag alone must decide whether
    // the equation part is written.
    r.solution.EquationType = etCantSolve;
    // Rows with a count of zero keep empty lists. The brute lists are empty in all rows, which is
    // why their headers stand there with nothing below them.
    if (c.simpCount > 0) {
      r.actions = {Act(u"x=a")};
      r.steps = {{u"a", {0}}};
    }
    TOutputContext context;
    TTextResult tr(r, context, true);
    EXPECT_EQ(Lines(tr.GetFullSolution()), c.expected);
  }
}

// The equation flag and a positive count would each add a part to the solution of a valid request.
// With an input error neither may do so.
TEST(TextResult, InputErrorGivesOnlyMessageAndHintInOneItem) {
  FakeRequest r;
  r.error = meBracketsError;
  r.isEquation = true;  // an input error stops before the equation part too
  r.simpCount = 2;
  TOutputContext context;
  TTextResult tr(r, context, true);
  const TStringList lines = tr.GetFullSolution();
  // The message, the empty line and the hint are joined by CR LF inside one string, so the list
  // must have one item and not three.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(ToUtf8(lines[0]), "Ошибка в расстановке скобок\r\n\r\nВнимательнее запишите пример");
}

// Each row pairs an equation type with a solution type and expects the text of the template chosen
// for that pair. The last row pairs the square type with a solution type of simple equations.
TEST(TextResult, EquationTemplateIsChosenByTypeAndSolution) {
  struct Case {
    std::uint8_t equationType, solutionType;
    const char* expected;
  };
  const Case cases[] = {
      {etCantSolve, 0, "Не можем решить.\n"},
      {etSimple, stSimpleOneRoot, "Решаем относительно\u00A0x: \nx=1. \n"},
      {etSimple, stSimpleTwoRoots, "Решаем относительно\u00A0x: \nx=1; \nx=2. \n"},
      {etSquare, stSquareNoRoots,
       "Квадратное уравнение,\u00A0решаем относительно\u00A0x: \n\nИщем дискриминант:\nD=-4; "
       "\n\nДискриминант меньше 0, уравнение не имеет корней.\n"},
      {etSquare, stSquareOneRoot,
       "Квадратное уравнение,\u00A0решаем относительно\u00A0x: \n\nИщем дискриминант:\nD=0; "
       "\n\nДискриминант равен 0, уравнение имеет 1 корень:\nx=sqrt1. \n"},
      {etSquare, stSquareTwoRoots,
       "Квадратное уравнение,\u00A0решаем относительно\u00A0x: \n\nИщем дискриминант:\nD=4;\n\n"
       "Дискриминант больше 0, уравнение имеет 2 корня:\nx_1=sqrt1;\nx_2=sqrt2.\n"},
      // No row matches: the solution repeats the header.
      {etSquare, stSimpleOneRoot,
       "Решаем уравнение\u00A0x=0: \nТестовая функция, правильность не гарантируется\n"},
  };
  for (const Case& c : cases) {
    // The cast makes the trace print a number; a std::uint8_t would be printed as a character.
    SCOPED_TRACE(int(c.solutionType));
    FakeRequest r;
    // Both answers hold the same text, which the header shows as the equation.
    r.answer = r.bruteAnswer = u"x=0";
    r.isEquation = true;
    r.solution.EquationType = c.equationType;
    r.solution.SolutionType = c.solutionType;
    // All the result expressions are added in every row, so the expected text also shows that a
    // template takes just the ones it refers to: the row with one simple root must not print x=2.
    auto& results = r.solution.ResultExpressions;
    results.AddResultExpression(reVariable, u"x");
    results.AddResultExpression(reSimpleRoot1, u"x=1");
    results.AddResultExpression(reSimpleRoot2, u"x=2");
    // The root's name depends on the row because the templates print the stored expression as it
    // is and add no index of their own.
    results.AddResultExpression(reSquareRoot1,
                                c.solutionType == stSquareTwoRoots ? u"x_1=sqrt1" : u"x=sqrt1");
    results.AddResultExpression(reSquareRoot2, u"x_2=sqrt2");
    results.AddResultExpression(reDiscriminant, c.solutionType == stSquareNoRoots   ? u"D=-4"
                                                : c.solutionType == stSquareOneRoot ? u"D=0"
                                                                                    : u"D=4");
    TOutputContext context;
    TTextResult tr(r, context, true);
    EXPECT_EQ(Lines(tr.EquationSolution().Solution), c.expected);
    EXPECT_EQ(Lines(tr.EquationSolution().Header),
              "Решаем уравнение\u00A0x=0: \nТестовая функция, правильность не гарантируется\n");
  }
}

TEST(TextResult, GlobalErrorMessageFollowsTheErrorAskedFor) {
  FakeRequest r;
  TOutputContext context;
  TTextResult tr(r, context, true);
  EXPECT_EQ(ToUtf8(tr.GetGlobalErrorMsg(geCalculationIsOutOfTime)),
            "Вычисление превысило отведенный временной интервал");
  EXPECT_EQ(ToUtf8(tr.GetGlobalErrorMsg(geExceptionDuringCalculating)),
            "Во время вычисления произошла ошибка");
  EXPECT_EQ(ToUtf8(tr.GetGlobalErrorMsg(geIncorrectRequest)), "Неверный запрос");
  EXPECT_EQ(ToUtf8(tr.GetGlobalErrorMsg(geThreadsCountExceeded)),
            "В настоящий момент сервер обрабатывает максимальное количество одновременных "
            "запросов");
  // Asks for the first error again after three others. A result that kept its first message, or
  // failed to replace the last one, would fail here or above.
  EXPECT_EQ(ToUtf8(tr.GetGlobalErrorMsg(geCalculationIsOutOfTime)),
            "Вычисление превысило отведенный временной интервал");
}

// Sends the same path through both lookups. GetAction reads the first position as a place in the
// action list, GetComposingAction reads it as a step, and all positions count from zero.
TEST(TextResult, NavigationFollowsPathsAndGivesNoneOutsideThem) {
  FakeRequest r = NestedSolution();
  r.bruteActions = {Act(u"brute")};
  r.bruteSteps = {{u"b", {0}}};
  TOutputContext context;
  TTextResult tr(r, context, true);
  auto text = [](const TTextAction* a) { return a ? ToUtf8(a->ActionString) : "none"; };
  struct Case {
    TNestingOrder path;
    const char* action;
    const char* composing;
  };
  // The path {1, 1} leads to two different actions that both print as 2.2: the second nested
  // action of action 2, and the second composing action of step 2. The path {1, 0, 2} exists only
  // under the steps, since the nested action 1+1=2 has nothing nested. The rows with 5, -1 and 2
  // in front cover positions outside the lists and an action without nested ones.
  const Case cases[] = {
      {{}, "none", "none"},
      {{0}, "1. 2*3=6", "none"},
      {{1, 2}, "2.3. 3+1=4", "none"},
      {{1, 1}, "2.2. 2+1=3", "2.2. 6+4=10"},
      {{1, 0, 2}, "none", "2.1.3. 3+1=4"},
      {{1, 2, 0}, "2.3.1. n", "none"},
      {{0, 0}, "none", "1.1. 2*3=6"},
      {{5}, "none", "none"},
      {{-1, 0}, "none", "none"},
      {{2, 0}, "none", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.path));
    EXPECT_EQ(text(tr.GetAction(c.path, false)), c.action);
    EXPECT_EQ(text(tr.GetComposingAction(c.path, false)), c.composing);
  }
  EXPECT_EQ(text(tr.GetAction(2, false)), "3. 6+4=10");
  EXPECT_EQ(text(tr.GetAction(3, false)), "none");
  EXPECT_EQ(text(tr.GetAction(0, true)), "1. brute");
  EXPECT_EQ(text(tr.GetComposingAction({0, 0}, true)), "1.1. brute");
  // An assertion that stops the test, because the next check dereferences the pointer.
  ASSERT_NE(tr.GetStep(1, false), nullptr);
  EXPECT_EQ(ToUtf8(tr.GetStep(1, false)->StepString), "2. 10");
  EXPECT_EQ(tr.GetStep(2, false), nullptr);
}

TEST(TextResult, ColumnActionHasAnAdditionalDataList) {
  FakeRequest r;
  r.actions = {Act(u"12*3=36"), Act(u"1+1=2")};
  // No layout attached yet: give it a real one once the engine records column layouts.
  r.actions[0].AdditionalDataType = adtArithmeticInColumn;
  TOutputContext context;
  TTextResult tr(r, context, true);
  const auto& actions = tr.SolutionByActions().Actions;
  // The list is present though it has no lines: the action's data type decides whether it exists,
  // not the layout.
  EXPECT_TRUE(actions.Item(0)->AdditionalDataStringList.has_value());
  EXPECT_FALSE(actions.Item(1)->AdditionalDataStringList.has_value());
}

// A dependent text result reads the catalogue as the graphic result left it; an independent
// one resolves a copy and leaves the shared catalogue untouched.
TEST(TextResult, DependentResultReadsTheCatalogueAsResolved) {
  FakeRequest r;
  r.expression = u"1+1";
  TOutputContext context;
  {
    TTextResult independent(r, context, true);
    EXPECT_EQ(ToUtf8(independent.Expression()), "Выражение:\u00A01+1");
  }
  // Prints nothing after the label, which proves two things: the independent result above did not
  // write its value into the catalogue, and a dependent one does not fetch the value from the
  // request.
  TTextResult unresolved(r, context, false);
  EXPECT_EQ(ToUtf8(unresolved.Expression()), "Выражение:\u00A0");

  struct Values : TPlaceholderValues {
    TMathEngineError Error() override { return meNoError; }
    // Differs from the request's 1+1, so the last check can tell which source the text came from.
    u16 Expression() override { return u"resolved"; }
    u16 Answer() override { return u""; }
    u16 BruteAnswer() override { return u""; }
    std::optional<u16> ResultExpression(int) override { return std::nullopt; }
  } values;
  ResolvePlaceholders(context.Templates.Simple.ExpressionTemplate, values, context.Appearance,
                      context.LangIniFile(), context.Language());
  // A new object is needed, since the one above has already kept its expression text and would not
  // see the resolved template.
  TTextResult dependent(r, context, false);
  EXPECT_EQ(ToUtf8(dependent.Expression()), "Выражение:\u00A0resolved");
}

TEST(OutputContext, NumberingConstantsAndLanguage) {
  // These are the prefix, the delimiter and the suffix: positions 2 and 1 print as "2.1. ", with
  // the delimiter between the numbers and the suffix once at the end.
  const TIndexConstants expected{u"", u'.', u". "};
  TOutputContext context(static_cast<TEngineLocalizationLanguage>(2));
  EXPECT_EQ(context.Language(), ellRU);
  for (const TIndexConstants* c :
       {&context.ActionIndexConstants, &context.BruteActionIndexConstants,
        &context.StepIndexConstants, &context.BruteStepIndexConstants})
    EXPECT_EQ(*c, expected);
  EXPECT_EQ(TOutputContext(ellEN).Language(), ellEN);
  EXPECT_EQ(context.Appearance.FontName, u"Courier New");
  EXPECT_EQ(context.Appearance.FontHeight, 20);
  EXPECT_EQ(context.Appearance.ExprFontColor, 0u);
}

// Whole text solutions of the engine, compared byte for byte with the files in
// tests/golden/text_result. TAVRIMESH_UPDATE_GOLDEN=1 rewrites them; review the diff.
std::string FullTextSolution(u16v input, TEngineLocalizationLanguage language) {
  TOutputContext context(language);
  std::string out;
  // The text is built inside the try block too, because building it reads the engine and may throw
  // as well. The engine is declared before the text result and so outlives it.
  try {
    TMathEngine engine(input, nullptr, smDefault);
    engine.SolvingConstants.LongDivisionKind = ldkRus;
    TTextResult tr(engine, context, true);
    for (const u16& line : tr.GetFullSolution()) out += ToUtf8(line) + "\n";
  } catch (const std::exception&) {
    // As the calculation worker does: an exception replaces the whole solution.
    FakeRequest nothing;
    TTextResult tr(nothing, context, true);
    // Assigns instead of appending, so that lines collected before an exception do not stay in the
    // result. The context was made outside the try block, so the message keeps the requested
    // language.
    out = ToUtf8(tr.GetGlobalErrorMsg(geExceptionDuringCalculating)) + "\n";
  }
  // The input error's item keeps CR LF between its lines; the files hold LF only.
  for (std::size_t at = out.find("\r\n"); at != std::string::npos; at = out.find("\r\n", at))
    out.erase(at, 1);
  return out;
}

// Has two modes: by default it compares each solution with its file, and in rewrite mode it stores
// the solutions and compares nothing. The case name is also the file name, so it must be unique,
// and a new row needs a new file.
TEST(TextResult, GoldenFullSolutions) {
  struct Case {
    const char* name;
    const char* input;
    TEngineLocalizationLanguage language;
  };
  const Case cases[] = {
      {"sum-product", "2+3*4", ellRU},
      {"unary-minus", "-5+3", ellRU},
      {"decimal-en", "1.5+1", ellEN},
      {"fractions", "1//3+1//6", ellRU},
      {"division", "1/3", ellRU},
      {"simplest", "7", ellRU},
      {"power", "2^3", ellRU},
      {"function", "sin(30)", ellRU},
      {"polynomial", "(x+1)*(x-1)", ellRU},
      {"div-by-zero", "5/0", ellRU},
      {"div-by-zero-en", "5/0", ellEN},
      {"div-by-zero-later", "2*3+5/0", ellRU},
      {"zero-power", "0^0", ellRU},
      {"brackets-error", "(2+3", ellRU},
      {"brackets-error-en", "(2+3", ellEN},
      {"not-allowed-char", "2*ж", ellRU},
      {"undone-function", "sinh(1)", ellRU},
      {"exception", "2*-3", ellRU},
      {"simple-equation", "x+1=3", ellRU},
      {"simple-equation-en", "x+1=3", ellEN},
      {"square-no-roots", "x^2+1=0", ellRU},
      {"square-two-roots", "x^2-5x+6=0", ellRU},
      {"square-two-roots-en", "x^2-5x+6=0", ellEN},
  };
  // Built from the path of this source file, so the files are found whatever the working directory
  // is.
  const std::filesystem::path dir =
      std::filesystem::path(__FILE__).parent_path() / "golden" / "text_result";
  const char* update = std::getenv("TAVRIMESH_UPDATE_GOLDEN");
  const bool rewrite = update && std::string(update) == "1";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string got = FullTextSolution(FromUtf8(c.input), c.language);
    const std::filesystem::path file = dir / (std::string(c.name) + ".txt");
    if (rewrite) {
      std::filesystem::create_directories(dir);
      // Binary mode keeps LF as it is on Windows, so the files have the same bytes on all
      // platforms. The temporary stream is closed at the end of the statement, which flushes the
      // file.
      std::ofstream(file, std::ios::binary) << got;
      continue;
    }
    std::ifstream in(file, std::ios::binary);
    // A missing file ends the whole test, while a difference in text is recorded and the next
    // cases still run.
    ASSERT_TRUE(in) << "missing " << file << "; run with TAVRIMESH_UPDATE_GOLDEN=1";
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(got, expected.str()) << "input " << c.input;
  }
}

}  // namespace
}  // namespace tavrimesh
