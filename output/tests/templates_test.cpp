/*
 * Follows output templates from the catalogue to finished text. The catalogue test dumps the
 * filled templates into a compact notation and compares strings. The Resolution tests replace
 * placeholders in place with values from FakeValues, then render the result as one text or as a
 * list of lines. The remaining tests cover the element helpers, the graphic options, and the
 * answer and check templates built from an equation's result strings. Resolving changes the
 * template it is given, so a test that needs the original works on a copy.
 */
#include "output/templates.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/equation_answer.h"
#include "output/lang_texts.h"

namespace tavrimesh {
namespace {

// A template in the catalogue's own notation: LS(key), P(code), IDX, GAP(n), "text".
std::string Describe(const TTemplate& t) {
  // The separator depends on out being non-empty, which holds after the first element because each
  // branch writes something.
  std::string out;
  for (const auto& e : t) {
    if (!out.empty()) out += " + ";
    // mVType decides which member holds the element's value, so a branch must read the member that
    // belongs to its kind.
    switch (e.mVType) {
      case vtLocalizedString:
        out += "LS(" + std::string(NameOf(e.mVLocalizedString)) + ")";
        break;
      case vtExprClassType:
        out += "P(" + std::to_string(e.mVExprClassType) + ")";
        break;
      case vtIndex:
        out += "IDX";
        break;
      case vtIndentMultiplier:
        out += "GAP(" + std::to_string(e.mVIndentMultiplier) + ")";
        break;
      // The quotes make trailing spaces visible, so "; " and ";" differ in the dump.
      case vtStringConstant:
        out += "\"" + ToUtf8(e.mVStringConstant) + "\"";
        break;
      // Kinds without a notation show their number alone, not their content; such an element needs
      // a separate check, as the equation header gets at the end of the catalogue test.
      default:
        out += "kind " + std::to_string(static_cast<int>(e.mVType));
        break;
    }
  }
  return out;
}

// Each line gets its own parentheses with nothing between them, so a composite of one line still
// differs from a simple template: "(P(200))" against "P(200)".
std::string Describe(const TCompositeTemplate& t) {
  std::string out;
  for (const auto& line : t) out += "(" + Describe(line) + ")";
  return out;
}

TEST(Templates, Catalogue) {
  TCatalogOfTemplates c;
  FillCatalogOfTemplates(c);
  const auto& h = c.Headers;
  const auto& s = c.Simple;
  const auto& q = c.Equations;
  const auto& e = c.Errors;
  struct Case {
    const char* name;
    std::string got;
    std::string expected;
  };
  // The outermost parentheses belong to the raw string syntax; the inner pair is the one Describe
  // writes around a line.
  const std::string solveFor = R"((LS(lsEquation_SolvedVariable_Text) + P(109) + ": "))";
  // Shared opening of the three square equation templates: the title line, a gap and the
  // discriminant heading. The endings are spelled out per case because their punctuation differs:
  // the discriminant is followed by "; " with no roots or one root, but by ";" with two.
  const std::string square =
      R"((LS(lsEquation_SquareEquation_Text) + LS(lsEquation_SolvedVariable_TextL) + P(109) + ": "))"
      R"((GAP(1))(LS(lsEquation_Findingdiscriminant_Text)))";
  const Case cases[] = {
      {"SolutionByActionsHeader", Describe(h.SolutionByActionsHeaderTemplate),
       "LS(lsSolutionByActionsHeader_Text)"},
      {"BruteSolutionByActionsHeader", Describe(h.BruteSolutionByActionsHeaderTemplate),
       "LS(lsBruteSolutionByActionsHeader_Text)"},
      {"SolutionByStepsHeader", Describe(h.SolutionByStepsHeaderTemplate),
       "LS(lsSolutionByStepsHeader_Text)"},
      {"BruteSolutionByStepsHeader", Describe(h.BruteSolutionByStepsHeaderTemplate),
       "LS(lsBruteSolutionByStepsHeader_Text)"},
      {"EquationSolutionHeader", Describe(h.EquationSolutionHeaderTemplate),
       R"((LS(lsEquationSolutionHeader_LeftText) + P(101) + ": ")(kind 8))"},
      {"BruteSolutionHeader", Describe(h.BruteSolutionHeaderTemplate), "LS(lsBruteSolution_Text)"},
      {"Expression", Describe(s.ExpressionTemplate), "LS(lsExpression_Text) + P(100)"},
      {"Answer", Describe(s.AnswerTemplate), "LS(lsAnswer_Text) + P(101)"},
      {"BruteAnswer", Describe(s.BruteAnswerTemplate), "LS(lsBruteAnswer_Text) + P(102)"},
      {"ActionString", Describe(s.ActionStringTemplate), "IDX + P(103)"},
      {"BruteActionString", Describe(s.BruteActionStringTemplate), "IDX + P(104)"},
      {"Description", Describe(s.DescriptionTemplate), "P(107)"},
      {"StepString", Describe(s.StepStringTemplate), "IDX + P(105)"},
      {"BruteStepString", Describe(s.BruteStepStringTemplate), "IDX + P(106)"},
      {"CantSolve", Describe(q.CantSolveTemplate), "(LS(lsEquation_CantSolve_Text))"},
      {"SimpleOneRoot", Describe(q.SimpleEquationWithOneRootTemplate),
       (solveFor + R"((P(112) + ". "))")},
      {"SimpleTwoRoots", Describe(q.SimpleEquationWithTwoRootsTemplate),
       (solveFor + R"((P(112) + "; ")(P(113) + ". "))")},
      {"SquareNoRoots", Describe(q.SquareEquationWithNoRootsTemplate),
       (square + R"((P(108) + "; ")(GAP(1))(LS(lsEquation_DiscriminantLessZero_Text)))")},
      {"SquareOneRoot", Describe(q.SquareEquationWithOneRootTemplate),
       (square + R"((P(108) + "; ")(GAP(1))(LS(lsEquation_DiscriminantIsZero_Text)))"
                 R"((P(110) + ". "))")},
      {"SquareTwoRoots", Describe(q.SquareEquationWithTwoRootsTemplate),
       (square + R"((P(108) + ";")(GAP(1))(LS(lsEquation_DiscriminantGreaterZero_Text)))"
                 R"((P(110) + ";")(P(111) + "."))")},
      {"InputError", Describe(e.InputErrorTemplate), "(P(200))(GAP(1))(P(201))"},
      {"ExceptionDuringCalculating", Describe(e.ExceptionDuringCalculatingTemplate), "P(202)"},
      {"CalculationIsOutOfTime", Describe(e.CalculationIsOutOfTimeTemplate), "P(203)"},
      {"ThreadsCountExceeded", Describe(e.ThreadsCountExceededTemplate), "P(204)"},
      {"IncorrectRequest", Describe(e.IncorrectRequestTemplate), "P(205)"},
  };
  // Inside this loop c is a case and hides the catalogue; the check after the loop reaches the
  // catalogue through h.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.expected);
  }
  // The dump shows this element as "kind 8", so its text key, colour 255, size 20 and font are
  // compared here.
  EXPECT_EQ(h.EquationSolutionHeaderTemplate[1][0].mVTLocalizedTextRecord,
            MakeLocalizedTextRecord(lsTestOptionTest_Text, 255, 20, {}, u"Courier New"));
}

// A solver stand-in: counts what is asked, and like the solver knows a calculation error only
// once the answer has been evaluated.
struct FakeValues : TPlaceholderValues {
  TMathEngineError error = meNoError;
  bool errorOnlyAfterAnswer = false;
  bool answered = false;
  std::map<int, u16> results;
  // Calls per method name. Reading a name through [] gives 0 if it was never called, but also
  // inserts it, so a check that the map is empty has to come before such reads.
  std::map<std::string, int> asked;
  TMathEngineError Error() override {
    ++asked["Error"];
    // With errorOnlyAfterAnswer set, a caller that asks for the error before calling Answer() sees
    // meNoError and misses the failure.
    return errorOnlyAfterAnswer && !answered ? meNoError : error;
  }
  u16 Expression() override { return ++asked["Expression"], u"5/0"; }
  // The comma operator runs the parts from left to right and returns the last one, so the flag and
  // the count are updated before the text is returned.
  u16 Answer() override { return answered = true, ++asked["Answer"], u"2//3"; }
  u16 BruteAnswer() override { return ++asked["BruteAnswer"], u"0.667"; }
  // A type absent from results gives nullopt, which differs from an empty text: the placeholder
  // then stays in the template.
  std::optional<u16> ResultExpression(int type) override {
    ++asked["ResultExpression"];
    auto it = results.find(type);
    if (it == results.end()) return std::nullopt;
    return it->second;
  }
};

// GoogleTest builds a new fixture object for each test, so templates resolved in place and call
// counts do not carry over to the next one.
class Resolution : public ::testing::Test {
 protected:
  void SetUp() override { FillCatalogOfTemplates(c); }
  // Takes simple and composite templates alike, leaving the choice of overload to
  // ResolvePlaceholders. The language here affects resolving; Text and Lines render in Russian
  // regardless, so a test in English calls TemplateToLines itself.
  template <typename T>
  void Resolve(T& t, TEngineLocalizationLanguage language = ellRU) {
    ResolvePlaceholders(t, values, look, *ini, language);
  }
  u16 Text(const TTemplate& t) { return TemplateToText(t, *ini, ellRU); }
  std::vector<u16> Lines(const TCompositeTemplate& t) { return TemplateToLines(t, *ini, ellRU); }

  std::unique_ptr<TResIniFile> ini = LoadLangsIni();
  TCatalogOfTemplates c;
  FakeValues values;
  // Font, size and three distinct colours, so a record shows which role it was given: 0x111111 for
  // a calculation error in an answer, 0x222222 for a hint, 0x333333 for an error message.
  TTemplateAppearance look{u"Mono", 17, 0x111111, 0x222222, 0x333333};
};

TEST_F(Resolution, AnswerAndExpressionBecomeFormulas) {
  Resolve(c.Simple.ExpressionTemplate);
  Resolve(c.Simple.AnswerTemplate);
  Resolve(c.Simple.BruteAnswerTemplate);
  // Element 0 is the label and element 1 the former placeholder, now an expression string to be
  // built as a formula.
  EXPECT_EQ(c.Simple.AnswerTemplate[1].mVType, vtBuildExprString);
  EXPECT_EQ(Text(c.Simple.ExpressionTemplate), u"Выражение:\u00A05/0");
  EXPECT_EQ(Text(c.Simple.AnswerTemplate), u"Ответ:\u00A02//3");
  EXPECT_EQ(Text(c.Simple.BruteAnswerTemplate), u"Окончательный ответ:\u00A00.667");
  // Codes 100 to 102 are served by Expression, Answer and BruteAnswer; the lookup by type is not
  // used for them.
  EXPECT_EQ(values.asked["ResultExpression"], 0);
}

TEST_F(Resolution, CalculationErrorReplacesTheAnswerWithPlainText) {
  values.error = meDivByZero;
  // Passes only if resolving calls Answer() before it trusts Error(); in the other order the
  // template would show "2//3" as a valid answer.
  values.errorOnlyAfterAnswer = true;  // resolved before anything else read the answer
  Resolve(c.Simple.AnswerTemplate);
  Resolve(c.Simple.BruteAnswerTemplate);
  const TMyVarRec& answer = c.Simple.AnswerTemplate[1];
  ASSERT_EQ(answer.mVType, vtTextRecord);
  EXPECT_EQ(answer.mVTTextRecord,
            MakeTextRecord(u"Ошибка, деление на 0", 0x111111, 17, {}, u"Mono"));
  EXPECT_EQ(Text(c.Simple.AnswerTemplate), u"Ответ:\u00A0Ошибка, деление на 0");
  EXPECT_EQ(Text(c.Simple.BruteAnswerTemplate), u"Окончательный ответ:\u00A0Ошибка, деление на 0");
  // Once the error is known, the brute answer is replaced without being computed.
  EXPECT_EQ(values.asked["BruteAnswer"], 0);
}

TEST_F(Resolution, ResolvedInPlaceAndOnlyOnce) {
  Resolve(c.Simple.AnswerTemplate);
  Resolve(c.Simple.AnswerTemplate);
  // The first call turned the placeholder into an expression string, so the second finds nothing
  // to replace and does not ask again.
  EXPECT_EQ(values.asked["Answer"], 1);
  EXPECT_EQ(values.asked["Expression"], 0);
}

TEST_F(Resolution, InputErrorIsMessageGapHint) {
  values.error = meBracketsError;
  Resolve(c.Errors.InputErrorTemplate);
  const auto& t = c.Errors.InputErrorTemplate;
  EXPECT_EQ(t[0][0].mVTLocalizedTextRecord,
            MakeLocalizedTextRecord(lsBracketsError_Text, 0x333333, 17, {}, u"Mono"));
  EXPECT_EQ(t[2][0].mVTLocalizedTextRecord.Color, 0x222222u);
  EXPECT_EQ(Lines(t), (std::vector<u16>{u"Ошибка в расстановке скобок", u"",
                                        u"Внимательнее запишите пример"}));
}

TEST_F(Resolution, ErrorsWithoutHintLookUpNoKey) {
  values.error = meDivByZero;
  Resolve(c.Errors.InputErrorTemplate);
  // Division by zero has no hint, so the record holds NoLocalizedString. Rendering it does not
  // fail but gives the general localization error text.
  EXPECT_EQ(c.Errors.InputErrorTemplate[2][0].mVTLocalizedTextRecord.LocalizedText,
            static_cast<TLocalizedString>(NoLocalizedString));
  EXPECT_EQ(Lines(c.Errors.InputErrorTemplate)[2], u"Ошибка локализации");
}

TEST_F(Resolution, GlobalErrors) {
  struct Case {
    // Points into the fixture's catalogue, so the checks after Resolve see the template that was
    // changed.
    TTemplate* t;
    const char16_t* text;
  };
  auto& e = c.Errors;
  const Case cases[] = {
      {&e.ExceptionDuringCalculatingTemplate, u"Во время вычисления произошла ошибка"},
      {&e.CalculationIsOutOfTimeTemplate, u"Вычисление превысило отведенный временной интервал"},
      {&e.ThreadsCountExceededTemplate,
       u"В настоящий момент сервер обрабатывает максимальное количество одновременных запросов"},
      {&e.IncorrectRequestTemplate, u"Неверный запрос"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(ToUtf8(k.text));
    // values reports no error here, so the message follows from the placeholder code, 202 to 205,
    // and not from Error().
    Resolve(*k.t);
    // The placeholder is replaced one for one; a message added next to it would make the size 2.
    ASSERT_EQ(k.t->size(), 1u);
    EXPECT_EQ((*k.t)[0].mVType, vtLocalizedTextRecord);
    EXPECT_EQ((*k.t)[0].mVTLocalizedTextRecord.Color, 0x333333u);
    EXPECT_EQ(Text(*k.t), k.text);
  }
}

TEST_F(Resolution, SquareEquationWithTwoRoots) {
  values.results = {{phSolvedVariable, u"x"},
                    {phDiscriminant, u"D=1-4*(-2)=9"},
                    {phSquareRoot1, u"x_1=(-1+\u00113)//2=1"},
                    {phSquareRoot2, u"x_2=-2"}};
  auto& t = c.Equations.SquareEquationWithTwoRootsTemplate;
  Resolve(t);
  // Each inner template gives one line and a gap gives an empty one. Constants are joined to the
  // filled value: P(110) + ";" ends as "x_1=(-1+root3)//2=1;".
  EXPECT_EQ(Lines(t), (std::vector<u16>{
                          u"Квадратное уравнение,\u00A0решаем относительно\u00A0x: ",
                          u"",
                          u"Ищем дискриминант:",
                          u"D=1-4*(-2)=9;",
                          u"",
                          u"Дискриминант больше 0, уравнение имеет 2 корня:",
                          u"x_1=(-1+root3)//2=1;",  // function codes written as names
                          u"x_2=-2.",
                      }));
}

TEST_F(Resolution, MissingResultStaysAPlaceholder) {
  values.results = {{phSolvedVariable, u"y"}};
  auto& t = c.Equations.SimpleEquationWithOneRootTemplate;
  Resolve(t, ellEN);
  // No root was supplied, so the element keeps its kind. When rendered it adds nothing, and the
  // line holds just the constant ". ".
  EXPECT_EQ(t[1][0].mVType, vtExprClassType);
  EXPECT_EQ(TemplateToLines(t, *ini, ellEN), (std::vector<u16>{u"Solve for\u00A0y: ", u". "}));
}

TEST_F(Resolution, ListPlaceholdersAreLeftToTheBuilders) {
  TTemplate t = CopyTemplate(c.Simple.BruteActionStringTemplate);
  Resolve(t);
  // Resolving must leave the index and code 104 alone, since the text of a list item differs from
  // item to item and is filled in per copy.
  EXPECT_EQ(t, c.Simple.BruteActionStringTemplate);
  EXPECT_TRUE(values.asked.empty());

  // An ordinary list fills only the ordinary code; the catalogue keeps its placeholders.
  TTemplate action = CopyTemplate(c.Simple.ActionStringTemplate);
  SetIndexText(action, u"2.1. ");
  // FillPlaceholder returns how many elements it replaced. This template holds code 103, not 104,
  // so the first call gives 0 and the next one gives 1.
  EXPECT_FALSE(FillPlaceholder(action, phBruteActionString, u"x"));
  EXPECT_EQ(FillPlaceholder(action, phActionString, u"2+3=5"), 1u);
  // The template has two elements, index and action, so position 2 equals its size and the note is
  // appended after the formula.
  InsertTemplateElement(MakeTextElement(MakeTextRecord(u" - Ошибка", 0, 20, {}, u"Mono")), action,
                        2);
  EXPECT_EQ(Text(action), u"2.1. 2+3=5 - Ошибка");
  EXPECT_EQ(c.Simple.ActionStringTemplate[1].mVType, vtExprClassType);

  // A failed step shows the message in place of its formula.
  TTemplate step = CopyTemplate(c.Simple.StepStringTemplate);
  SetIndexText(step, u"3. ");
  auto message = MakeTextElement(MakeTextRecord(u"Ошибка", 0, 20, {}, u"Mono"));
  // Passing a whole element instead of a string replaces the placeholder with it unchanged, so the
  // message stays a text record and is not built as a formula.
  EXPECT_EQ(FillPlaceholder(step, phStepString, message), 1u);
  EXPECT_EQ(step[1], message);
  EXPECT_EQ(Text(step), u"3. Ошибка");
  // The index text was set on copies; the catalogue's own index has to stay empty for the next
  // item.
  EXPECT_TRUE(c.Simple.ActionStringTemplate[0].mVIndex.empty());
}

TEST(Templates, InsertTemplateElement) {
  TTemplate t = {MakeStringElement(vtStringConstant, u"a"),
                 MakeStringElement(vtStringConstant, u"c")};
  // Step by step: "ac" becomes "abc", then "_abc", then "_abcd". Position 4 equals the size at
  // that moment and appends.
  InsertTemplateElement(MakeStringElement(vtStringConstant, u"b"), t, 1);
  InsertTemplateElement(MakeStringElement(vtStringConstant, u"_"), t, 0);
  InsertTemplateElement(MakeStringElement(vtStringConstant, u"d"), t, 4);
  std::u16string joined;
  for (const auto& e : t) joined += e.mVStringConstant;
  EXPECT_EQ(joined, u"_abcd");
  // The size is now 5, so 5 would still append and 6 is the first position out of range.
  EXPECT_THROW(InsertTemplateElement(t[0], t, 6), std::out_of_range);
}

TEST(Templates, ElementConstructors) {
  EXPECT_EQ(MakeStringElement(vtIndex, u"1. ").mVIndex, u"1. ");
  EXPECT_EQ(MakeStringElement(vtBuildExprString, u"x").mVBuildExprString, u"x");
  // A kind without a string member of its own does not throw: the text goes to mVBuildExprString.
  EXPECT_EQ(MakeStringElement(vtExprClass, u"x").mVBuildExprString, u"x");  // any other kind
  EXPECT_EQ(MakeIntegerElement(vtIndentMultiplier, 3).mVIndentMultiplier, 3);
  EXPECT_EQ(MakeIntegerElement(vtExprClassType, 108).mVExprClassType, 108);
}

TEST(Templates, GraphicOptionsReachTheEquationHeader) {
  TCatalogOfTemplates c;
  FillCatalogOfTemplates(c);
  ApplyGraphicOptionsToHeaders(c, 26, u"Mono");
  const auto& header = c.Headers.EquationSolutionHeaderTemplate;
  // Size and font change from 20 and Courier New to the given values, while the text key and
  // colour 255 stay as the catalogue set them.
  EXPECT_EQ(header[1][0].mVTLocalizedTextRecord,
            MakeLocalizedTextRecord(lsTestOptionTest_Text, 255, 26, {}, u"Mono"));
  EXPECT_EQ(header[0][0].mVType, vtLocalizedString);  // kinds stay
}

// The answer line and the check of an equation, from its result strings, in both languages:
// roots separated by "; ", the text of no roots, a side that is its value left out, and a
// root whose sides differ.
TEST(Templates, EquationAnswerAndCheck) {
  const auto ini = LoadLangsIni();
  auto lines = [&](const TCompositeTemplate& t, TEngineLocalizationLanguage language) {
    std::vector<std::string> out;
    for (const u16& line : TemplateToLines(t, *ini, language)) out.push_back(ToUtf8(line));
    return out;
  };
  TEqSolvingResult r;
  r.EquationType = etSquare;
  auto add = [&](std::uint8_t type, const char* text) {
    r.ResultExpressions.AddResultExpression(type, FromUtf8(text));
  };
  // Answer roots and check entries are separate groups: the answer shows the approximation after
  // ~~, the check names the root without it. 2root2 is the root of degree 2 of 2, about 1.414, so
  // its square minus 9 is -7.
  add(reAnswerRoot, "x_1=3");
  add(reAnswerRoot, "x_2=2root2~~1.4142135623731");
  // Each check is a run of four entries: root, left side, right side and a flag, "1" if the sides
  // agree and "0" if not. The two runs give two templates.
  add(reCheckRoot, "x_1=3");
  add(reCheckLeft, "3^2-9=9-9=0");
  add(reCheckRight, "0");
  add(reCheckHolds, "1");
  add(reCheckRoot, "x_2=2root2");
  add(reCheckLeft, "(2root2)^2-9=2-9=-7");
  add(reCheckRight, "0");
  add(reCheckHolds, "0");
  EXPECT_EQ(ToUtf8(TemplateToText(EquationAnswerTemplate(r, ellRU), *ini, ellRU)),
            "Ответ:\u00A0x_1=3; x_2=2root2~~1.4142135623731");
  EXPECT_EQ(ToUtf8(TemplateToText(EquationAnswerTemplate(r, ellEN), *ini, ellEN)),
            "Answer:\u00A0x_1=3; x_2=2root2~~1.4142135623731");
  EXPECT_EQ(ToUtf8(TemplateToText(EquationCheckHeaderTemplate(r, ellRU), *ini, ellRU)),
            "Проверка:");
  const std::vector<TCompositeTemplate> ru = EquationCheckTemplates(r, ellRU);
  ASSERT_EQ(ru.size(), 2u);
  // The last line compares the final values of both sides: "3^2-9=9-9=0" ends in 0, and the right
  // side is already 0, so it gets no line of its own.
  EXPECT_EQ(lines(ru[0], ellRU),
            (std::vector<std::string>{"x_1=3:", "3^2-9=9-9=0", "0=0, верно."}));
  EXPECT_EQ(lines(ru[1], ellRU), (std::vector<std::string>{"x_2=2root2:", "(2root2)^2-9=2-9=-7",
                                                           "-7 \u2260 0, неверно."}));
  EXPECT_EQ(lines(EquationCheckTemplates(r, ellEN)[1], ellEN).back(), "-7 \u2260 0, false.");

  // A solved type without answer roots means the equation has no roots: the answer line says so
  // and there is no check header. etCantSolve below differs, as its answer template is empty and
  // prints no line at all.
  TEqSolvingResult none;
  none.EquationType = etSquare;
  EXPECT_EQ(ToUtf8(TemplateToText(EquationAnswerTemplate(none, ellRU), *ini, ellRU)),
            "Ответ:\u00A0корней нет");
  EXPECT_EQ(ToUtf8(TemplateToText(EquationAnswerTemplate(none, ellEN), *ini, ellEN)),
            "Answer:\u00A0no roots");
  EXPECT_TRUE(EquationCheckHeaderTemplate(none, ellRU).empty());
  TEqSolvingResult unsolved;
  unsolved.EquationType = etCantSolve;
  EXPECT_TRUE(EquationAnswerTemplate(unsolved, ellRU).empty());
}

}  // namespace
}  // namespace tavrimesh
