#include "output/graphic_result.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/column_layout.h"
#include "engine/markup.h"
#include "output/column_picture.h"
#include "output/expr_builder.h"
#include "output/formula_text.h"
#include "output/lang_texts.h"
#include "output/recording_bitmap.h"
#include "output/tests/fake_request.h"

namespace tavrimesh {
namespace {

struct FakeRequest : fakes::TFakeRequest {
  FakeRequest() {
    expression = u"1+2";
    answer = bruteAnswer = u"3";
  }
};

using fakes::FakeAction;
TAction Act(u16v text, std::vector<TAction> nested = {}, u16v description = u"") {
  return FakeAction(text, std::move(nested), description);
}

std::string Dump(TExprClassesArray& a, int line) {
  TRecordingCanvas canvas;
  a.SetCanvas(&canvas);
  std::string dump = DumpExpr(a.Line(line));
  a.SetCanvas(nullptr);
  return dump;
}

// The texts drawn, one "text ..." entry per call, from drawing the array on a fresh picture.
std::vector<std::string> DrawnTexts(TExprClassesArray& a) {
  TRecordingBitmap picture(0, 0);
  int h = 0;
  a.DrawOnBitmap(picture, 0, h, 0);
  std::vector<std::string> texts;
  for (const std::string& entry : picture.Log())
    if (entry.starts_with("text ")) texts.push_back(entry);
  return texts;
}

// One request typeset twice at one width: once measuring every break, once as the sheet does.
struct TwoBreakings {
  FakeRequest measured, quick;
  TGraphicResult every, some;
  TwoBreakings(const std::function<void(FakeRequest&)>& fill, int width,
               TRecordingBitmapFactory& bitmaps)
      : measured(Filled(fill)),
        quick(Filled(fill)),
        every{measured, nullptr, ellRU, bitmaps},
        some{quick, nullptr, ellRU, bitmaps} {
    TGraphicOptions o = InitGraphicOptions();
    o.MaxImageWidth = width;
    every.BuildEveryBreak = true;
    every.SetGraphicOptions(o);
    some.SetGraphicOptions(o);
  }
  static FakeRequest Filled(const std::function<void(FakeRequest&)>& fill) {
    FakeRequest r;
    fill(r);
    return r;
  }
};

struct Fixture : ::testing::Test {
  FakeRequest request;
  TRecordingBitmapFactory bitmaps;
  TGraphicResult gr{request, nullptr, ellRU, bitmaps};

  void SetWidth(int maxImageWidth) {
    TGraphicOptions o = InitGraphicOptions();
    o.MaxImageWidth = maxImageWidth;
    gr.SetGraphicOptions(o);
  }
};

using GraphicResult = Fixture;

const char16_t* const kLongSum = u"1+22+333+4444+55555+666666+7777777+88888888";

TEST_F(GraphicResult, DefaultOptionsNeverBreak) {
  request.expression = kLongSum;
  for (int i = 0; i < 6; ++i) request.expression += u"+" + u16(kLongSum);
  ASSERT_EQ(gr.Expression()->Count(), 1);
  EXPECT_GT(gr.Expression()->Width(), 3000);
}

// The notation of the options reaches every typeset formula of the result.
TEST_F(GraphicResult, SchoolNotationOnTheSheetsFormulas) {
  request.expression = u"2.5*x:4";
  request.answer = u"0.625*x";
  TGraphicOptions o = InitGraphicOptions();
  o.Notation = TNotation::School;
  gr.SetGraphicOptions(o);
  const std::string expression = Dump(*gr.Expression(), 0), answer = Dump(*gr.Answer(), 0);
  EXPECT_NE(expression.find("TExprNumber 2,5"), std::string::npos) << expression;
  EXPECT_NE(expression.find("\":\""), std::string::npos) << expression;
  EXPECT_NE(answer.find("TExprNumber 0,625"), std::string::npos) << answer;
  EXPECT_NE(answer.find("Ответ:"), std::string::npos) << answer;  // captions stay

  FakeRequest english;
  english.expression = u"2.5*x:4";
  TGraphicResult en{english, nullptr, ellEN, bitmaps};
  en.SetGraphicOptions(o);
  const std::string dump = Dump(*en.Expression(), 0);
  EXPECT_NE(dump.find("TExprNumber 2.5"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"\u00F7\""), std::string::npos) << dump;
}

TEST_F(GraphicResult, NarrowWidthBreaksALongSumBeforeAPlus) {
  request.expression = kLongSum;
  SetWidth(260);
  TExprClassesArray& e = *gr.Expression();
  ASSERT_GE(e.Count(), 2);
  const int room = gr.CalculateMaxWidth(1, false);
  for (int i = 0; i < e.Count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LE(e.Line(i)->Width(), room);
    if (i == 0) continue;
    // A continuation: an invisible box, then the repeated "+" before the rest.
    const std::string dump = Dump(e, i);
    const auto empty = dump.find("TExprEmpty"), plus = dump.find("TExprSign '+'");
    ASSERT_NE(empty, std::string::npos) << dump;
    ASSERT_NE(plus, std::string::npos) << dump;
    EXPECT_LT(empty, plus) << dump;
    EXPECT_GT(dump.find("TExprNumber"), plus) << dump;  // nothing stands before the "+"
  }
  // The first line ends in the "+" it broke before, then an invisible box.
  const std::string first = Dump(e, 0);
  EXPECT_LT(first.rfind("TExprSign '+'"), first.rfind("TExprEmpty")) << first;
}

// Chains of relations and long sums break as they would if every break position were built
// and measured: at many widths, after a pending operator, with "~~", brackets and relations
// inside them, fractions, factorials, unary signs and decimal exponents.
TEST_F(GraphicResult, RelationChainsBreakAsWhenEveryBreakIsMeasured) {
  const char16_t* const chains[] = {
      u"x1=(2root5-1)/(2*1)=2root5/2-1/2=2root5/2-0.5=-1//2+2root5/2~~0.61803398874989",
      u"(-1//2+2root5/2)^2+(-1//2+2root5/2)-1=(-0.5+2root5/2)^2+(-(1//2)+2root5/2)-1=1.5-0.25*"
      u"2root5-2root5*0.25+(-(1//2)+2root5/2)-1=1",
      u"D=1^2-4*1*(-1)=1-4*(-1)=1-(-4)=1+4=5",
      u"2*3*4*5*6*7*8*9*10*11*12=479001600=2*239500800=4*119750400=8*59875200",
      u"(a+b)*(a-b)*(a+1)=(a^2-b^2)*(a+1)=a^3+a^2-a*b^2-b^2",
      u"a*b+1=2+3*4=4~~4.0001=5-1//3~~4.667",
      u"12345678901234567890=1+2=3",
      u"space*2+1=3+comma*4=5+6=7",
      u"1*2+2*3+3*4+4*5+5*6+6*7+7*8+8*9+9*10+10*11+11*12+12*13-13*14",
      u"3!+4!*5!-6!+7!-8!*2!+3!+4!-5!+6!*7!",
      u"1+2-3+4-5+6-7+8-9+10-11+12-13+14-15+16-17+18",
      u"x^2*y+2*x*y^2-3*x^3+4*y^3-5*x*y+6*x-7*y+8-x^(-2)",
      u"1/2+3/4-5/6+7/8-9/10+11/12-13/14",
      u"-a*b+c-d*e+f-g+h*i-j*k+l",
      u"2.5E-3+x-4+y=3+z-5+w-1E-5*x+1",
      u"a+b=c+d-e+f=g-h+i-j~~k+l-m*n",
      // The constant e and names ending in e before a sign, beside decimal exponents.
      u"4*a^3*e+6*a^2*b^2+12*a^2*b*e-e+e*e+de-2.5e+3*x+1e-2*y-3*ye+4*e^2",
      u"e+x-e*y+e^2-3*e+e=2*e+x-e*y~~2.71828182845905*e+x-2.5E+2",
  };
  for (const char16_t* chain : chains) {
    for (int width = 120; width <= 720; width += 12) {
      SCOPED_TRACE(ToUtf8(chain) + " at " + std::to_string(width));
      TwoBreakings t([&](FakeRequest& r) { r.expression = chain; }, width, bitmaps);
      TExprClassesArray& a = *t.every.Expression();
      TExprClassesArray& b = *t.some.Expression();
      ASSERT_EQ(a.Count(), b.Count());
      for (int line = 0; line < a.Count(); ++line) ASSERT_EQ(Dump(a, line), Dump(b, line));
    }
  }
}

// Long rests are measured from a formula of their start alone: long sums and relation
// chains break as when every break is built and measured.
TEST_F(GraphicResult, LongFormulasBreakAsWhenEveryBreakIsMeasured) {
  u16 sum, relations, mixed;
  for (int i = 1; i <= 150; ++i) {
    sum += (i > 1 ? u"+" : u"") + IntToStr(i) + u"*" + IntToStr(i % 7 + 2);
    relations += (i > 1 ? u"=" : u"") + IntToStr(i * 37 % 1000) + u"-x";
    mixed += (i > 1 ? (i % 5 ? u"-" : u"~~") : u"") + IntToStr(i) + u"//" + IntToStr(i + 1);
  }
  for (const u16& formula : {sum, relations, mixed})
    for (int width = 250; width <= 750; width += 500) {
      SCOPED_TRACE(ToUtf8(formula.substr(0, 20)) + " at " + std::to_string(width));
      TwoBreakings t([&](FakeRequest& r) { r.expression = formula; }, width, bitmaps);
      TExprClassesArray& a = *t.every.Expression();
      TExprClassesArray& b = *t.some.Expression();
      ASSERT_EQ(a.Count(), b.Count());
      EXPECT_GT(a.Count(), 3);
      for (int line = 0; line < a.Count(); ++line) ASSERT_EQ(Dump(a, line), Dump(b, line));
    }
}

// The steps of one solution share long tails, which then break the way they broke in an
// earlier step: every step's lines are the same as when each break is built and measured.
TEST_F(GraphicResult, StepsSharingTailsBreakAsWhenEveryBreakIsMeasured) {
  auto series = [](int n, auto term, const char16_t* joint) {
    std::vector<u16> steps;
    for (int k = 0; k < n; ++k) {
      u16 s = u"(" + IntToStr(k) + u")";
      for (int i = k; i < n; ++i) s += joint + term(i);
      steps.push_back(s);
    }
    return steps;
  };
  auto number = [](int i) { return IntToStr(i); };
  const std::vector<u16> solutions[] = {
      series(
          24, [&](int i) { return number(i) + u"*" + number(i + 1); }, u"+"),
      series(
          24, [&](int i) { return number(i % 7 + 2) + (i % 2 ? u"!" : u"^2"); }, u"*"),
      series(
          20, [&](int i) { return u"x-" + number(i) + u"//" + number(i + 3); }, u"="),
      series(
          20, [&](int i) { return number(i * 37 % 1000) + u"~~" + number(i); }, u"-"),
      series(
          24, [&](int i) { return u"e*" + number(i) + u"*x-y*e"; }, u"+"),
  };
  for (const auto& steps : solutions) {
    int broken = 0;  // steps of three lines or more: their third line repeats a tail
    for (int width = 140; width <= 600; width += 92) {
      SCOPED_TRACE(ToUtf8(steps[0]) + " at " + std::to_string(width));
      TwoBreakings t(
          [&](FakeRequest& r) {
            for (const u16& s : steps) r.steps.push_back({s, {}});
          },
          width, bitmaps);
      const TGraphicStepsArray& a = *t.every.SolutionBySteps()->Steps;
      const TGraphicStepsArray& b = *t.some.SolutionBySteps()->Steps;
      ASSERT_EQ(a.Count(), b.Count());
      for (int k = 0; k < a.Count(); ++k) {
        TExprClassesArray& x = *a.Item(k).StepString;
        TExprClassesArray& y = *b.Item(k).StepString;
        ASSERT_EQ(x.Count(), y.Count()) << k;
        broken += x.Count() > 2;
        for (int line = 0; line < x.Count(); ++line) ASSERT_EQ(Dump(x, line), Dump(y, line)) << k;
      }
    }
    EXPECT_GT(broken, 10);
  }
}

// The steps that repeat a long tail hold its lines once, all but the tail's last line, which
// what follows may still join; each step draws exactly as when every line is its own, in
// whatever order the steps are drawn.
TEST_F(GraphicResult, RepeatedTailsShareTheirLinesAndDrawAsBuiltAlone) {
  std::vector<u16> steps;
  for (int k = 0; k < 16; ++k) {
    u16 s = IntToStr(k * 7);
    for (int i = k; i < 40; ++i) s += u"+" + IntToStr(i) + u"*" + IntToStr(i + 1);
    steps.push_back(s);
  }
  TwoBreakings t(
      [&](FakeRequest& r) {
        for (const u16& s : steps) r.steps.push_back({s, {}});
      },
      260, bitmaps);
  const TGraphicStepsArray& a = *t.every.SolutionBySteps()->Steps;
  const TGraphicStepsArray& b = *t.some.SolutionBySteps()->Steps;
  ASSERT_EQ(a.Count(), b.Count());

  std::map<const TExprClass*, int> holders;  // line -> how many steps hold it
  for (int k = 0; k < b.Count(); ++k) {
    TExprClassesArray& y = *b.Item(k).StepString;
    std::set<const TExprClass*> own;
    for (int line = 0; line < y.Count(); ++line) own.insert(y.Line(line));
    for (const TExprClass* line : own) ++holders[line];
  }
  int shared = 0;
  for (const auto& [line, count] : holders) shared += count > 1;
  EXPECT_GT(shared, 10);
  for (int k = 0; k < b.Count(); ++k) EXPECT_EQ(holders[b.Item(k).StepString->LastLine()], 1) << k;

  auto log = [](TExprClassesArray& x) {
    TRecordingBitmap picture(0, 0);
    int h = 0;
    x.DrawOnBitmap(picture, 0, h, 0);
    return picture.Log();
  };
  for (int k = b.Count(); k-- > 0;) {
    TExprClassesArray& x = *a.Item(k).StepString;
    TExprClassesArray& y = *b.Item(k).StepString;
    EXPECT_EQ(log(y), log(x)) << k;
    ASSERT_EQ(x.Count(), y.Count()) << k;
    for (int line = 0; line < x.Count(); ++line) ASSERT_EQ(Dump(x, line), Dump(y, line)) << k;
  }
}

TEST_F(GraphicResult, AFormulaWithNoFittingBreakShrinksItsLine) {
  request.expression = u"123456789012345*2";
  SetWidth(120);  // 100 pixels of room: the caption fits, the long number after it does not
  TExprClassesArray& e = *gr.Expression();
  ASSERT_EQ(e.Count(), 1);
  EXPECT_LE(e.Width(), 100);
  EXPECT_LT(e.Height(), 20);  // lowered from the font height
}

TEST_F(GraphicResult, LongTextsWrapAtSpacesAndLongWordsShrink) {
  TTextRecordsArray pieces;
  const TTextRecord words =
      MakeTextRecord(u"one two three four five six", 0, 20, {}, u"Courier New");
  gr.WrapTextRecord(words, 100, -1, pieces);
  ASSERT_GE(pieces.size(), 3u);
  u16 joined;
  TRecordingCanvas canvas;
  for (const TTextRecord& p : pieces) {
    joined += (joined.empty() ? u"" : u" ") + p.Text;
    EXPECT_EQ(p.Height, 20);
    TFont f;
    f.Name = p.FontName;
    f.Height = p.Height;
    canvas.SetFont(f);
    EXPECT_LE(canvas.TextWidth(p.Text), 100) << ToUtf8(p.Text);
  }
  EXPECT_EQ(joined, words.Text);

  // No room left on the first line: an empty first piece, the text on the next lines.
  pieces.clear();
  gr.WrapTextRecord(words, 100, 10, pieces);
  ASSERT_FALSE(pieces.empty());
  EXPECT_EQ(pieces[0].Text, u"");

  // One word wider than the room: the font shrinks instead.
  pieces.clear();
  gr.WrapTextRecord(MakeTextRecord(u"abcdefghijklmnop", 0, 20, {}, u"Courier New"), 100, -1,
                    pieces);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_LT(pieces[0].Height, 20);
  canvas.SetFont(TFont{u"Courier New", pieces[0].Height});
  EXPECT_LE(canvas.TextWidth(pieces[0].Text), 100);

  // ...but never below MinFontHeight, where the word stands alone and too wide.
  TGraphicOptions o = InitGraphicOptions();
  o.MinFontHeight = 15;
  gr.SetGraphicOptions(o);
  pieces.clear();
  gr.WrapTextRecord(MakeTextRecord(u"abcdefghijklmnop qr", 0, 20, {}, u"Courier New"), 100, -1,
                    pieces);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].Text, u"abcdefghijklmnop");
  EXPECT_EQ(pieces[0].Height, 15);
  EXPECT_EQ(pieces[1].Text, u"qr");
}

TEST_F(GraphicResult, AFailedActionShowsItsMessageAfterADash) {
  request.error = meDivByZero;
  request.actions = {Act(u"5/0")};
  request.actions[0].ActionType = ErrorActionType;
  auto* s = gr.SolutionByActions();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->Actions->Count(), 1);
  const auto texts = DrawnTexts(*s->Actions->Item(0).ActionString);
  ASSERT_FALSE(texts.empty());
  const std::string message = ToUtf8(GetLocalizedString(
      gr.LangIniFile(), ellRU, static_cast<TLocalizedString>(ErrorMessageKey(meDivByZero))));
  EXPECT_NE(texts.back().find("\" - " + message + "\""), std::string::npos) << texts.back();
  EXPECT_NE(texts.back().find("#000000"), std::string::npos) << texts.back();  // formula colour
}

TEST_F(GraphicResult, EquationHeaderWarningIsRedInTheOptionsFace) {
  request.isEquation = true;
  TGraphicOptions o = InitGraphicOptions();
  o.FontHeight = 26;
  o.FontName = u"Verdana";
  gr.SetGraphicOptions(o);
  auto* eq = gr.EquationSolution();
  ASSERT_NE(eq, nullptr);
  ASSERT_EQ(eq->Header->Count(), 2);
  const auto texts = DrawnTexts(*eq->Header);
  ASSERT_FALSE(texts.empty());
  const std::string& warning = texts.back();
  EXPECT_NE(warning.find("Тестовая функция, правильность не гарантируется"), std::string::npos);
  EXPECT_NE(warning.find("Verdana/26 #0000FF"), std::string::npos) << warning;
}

TEST_F(GraphicResult, NumbersAndNestingFollowTheTextResult) {
  request.simpCount = 2;
  request.actions = {Act(u"2*3=6", {Act(u"1+1=2"), Act(u"2+2=4")}, u"2*3=3+3"), Act(u"6+1=7")};
  request.steps = {{u"6+1", {0}}, {u"7", {1}}};
  TTextResult text(request, gr, false);
  gr.LinkToTextData = &text;
  auto* byActions = gr.SolutionByActions();
  ASSERT_NE(byActions, nullptr);
  const TGraphicAction& first = byActions->Actions->Item(0);
  EXPECT_EQ(first.LinkToTextData, text.GetAction(0, false));
  ASSERT_TRUE(first.NestedActions);
  const TGraphicAction& nested = first.NestedActions->Item(1);
  EXPECT_EQ(nested.NestingOrder, (TNestingOrder{0, 1}));
  EXPECT_EQ(nested.LinkToTextData, text.GetAction(TNestingOrder{0, 1}, false));
  EXPECT_NE(DrawnTexts(*nested.ActionString).front().find("\"1.2. \""), std::string::npos);
  ASSERT_TRUE(first.Description);

  auto* bySteps = gr.SolutionBySteps();
  ASSERT_NE(bySteps, nullptr);
  const TGraphicStep& step = bySteps->Steps->Item(1);
  EXPECT_EQ(step.LinkToTextData, text.GetStep(1, false));
  const TGraphicAction& composing = step.ComposingActions->Item(0);
  EXPECT_EQ(composing.NestingOrder, (TNestingOrder{1, 0}));
  EXPECT_EQ(composing.LinkToTextData, text.GetComposingAction(TNestingOrder{1, 0}, false));
  EXPECT_NE(DrawnTexts(*composing.ActionString).front().find("\"2.1. \""), std::string::npos);
}

TEST_F(GraphicResult, WidthsByNestingLevel) {
  TGraphicOptions o = InitGraphicOptions();
  o.MaxImageWidth = 1000;
  o.OuterIndent = 10;
  o.NestingIndentAfterHeader = 30;
  o.NestingIntent = 7;
  o.NestingIndentAfterBruteSolutionHeader = 100;
  gr.SetGraphicOptions(o);
  EXPECT_EQ(gr.CalculateMaxWidth(1, false), 990);
  EXPECT_EQ(gr.CalculateMaxWidth(2, false), 960);
  EXPECT_EQ(gr.CalculateMaxWidth(4, false), 946);
  EXPECT_EQ(gr.CalculateMaxWidth(1, true), 890);
  EXPECT_EQ(gr.CalculateMaxWidth(3, true), 853);
}

TEST_F(GraphicResult, AnIndexThatDoesNotFitStartsALineOfItsOwn) {
  SetWidth(80);  // 60 pixels: "abcd" (36) fits, "abcd12. " (66) does not
  TTemplate line = {MakeStringElement(vtStringConstant, u"abcd"),
                    MakeStringElement(vtIndex, u"12. ")};
  auto a = gr.BuildTExprClassesArrayFromTemplate(line, 1, false);
  ASSERT_EQ(a->Count(), 2);
  EXPECT_NE(Dump(*a, 1).find("TExprVar \"12. \" 30x20"), std::string::npos) << Dump(*a, 1);
  // The catalogue's kinds 0 become text records in place.
  EXPECT_EQ(line[0].mVType, vtTextRecord);
}

// A ";" after a formula or a word that just fills the line never starts a line of its own:
// a formula that can break leaves room for it on its last line; after a formula that
// cannot break, or a word, the mark stays on their line though it reaches past the room.
TEST_F(GraphicResult, TrailingPunctuationStaysWithWhatItFollows) {
  struct Case {
    TMyVarType kind;
    const char16_t* before;
    const char* lastBox;  // what ends the line the ";" is on
    bool fitsTheRoom;     // every line within the room
  } cases[] = {{vtBuildExprString, u"12+34=46", "TExprNumber 46 ", true},
               {vtBuildExprString, u"123456789012345", "TExprNumber 123456789012345 ", false},
               {vtStringConstant, u"abcdefgh", "TExprCustomText \"abcdefgh\"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.before));
    SetWidth(100000);
    TTemplate alone = {MakeStringElement(c.kind, c.before)};
    const int width = gr.BuildTExprClassesArrayFromTemplate(alone, 1, false)->Width();
    SetWidth(width + 20 + 2);  // the room of level 1 takes the outer indent off: 2 to spare
    TTemplate line = {MakeStringElement(c.kind, c.before),
                      MakeStringElement(vtStringConstant, u";")};
    auto a = gr.BuildTExprClassesArrayFromTemplate(line, 1, false);
    const std::string last = Dump(*a, a->Count() - 1);
    const auto mark = last.find("TExprCustomText \";\"");
    ASSERT_NE(mark, std::string::npos) << last;
    EXPECT_LT(last.find(c.lastBox), mark) << last;
    if (c.fitsTheRoom) {
      EXPECT_LE(a->Width(), width + 2);
    }
  }
}

TEST_F(GraphicResult, AFormulaBuiltElsewhereIsAdoptedOnce) {
  TMyVarRec formula;
  formula.mVType = vtExprClass;
  formula.mVTExprClass = BuildFormula(u"x^2").release();
  TTemplate line = {formula};
  auto a = gr.BuildTExprClassesArrayFromTemplate(line, 1, false);
  EXPECT_EQ(line[0].mVTExprClass, nullptr);
  EXPECT_NE(Dump(*a, 0).find("TExprIndex"), std::string::npos) << Dump(*a, 0);
  // Building the same template again adds nothing and frees nothing twice.
  EXPECT_EQ(gr.BuildTExprClassesArrayFromTemplate(line, 1, false)->Width(), 0);
}

TEST(GraphicResultAbort, AnAbortedSolverGetsNothing) {
  TMathEngine engine(u"2+3*4", nullptr, smDefault);
  TRecordingBitmapFactory bitmaps;
  TGraphicResult gr(engine, ellRU, bitmaps);
  engine.Abort();
  EXPECT_EQ(gr.Expression(), nullptr);
  EXPECT_EQ(gr.Answer(), nullptr);
  EXPECT_EQ(gr.SolutionByActions(), nullptr);
  EXPECT_EQ(gr.GetGlobalErrorMsg(geExceptionDuringCalculating), nullptr);
  TRecordingBitmap picture(0, 0);
  EXPECT_FALSE(gr.DrawFullSolutionOnBitmap(picture));
  // Once the mark is cleared the same result renders again.
  engine.SetAborted(false);
  ASSERT_NE(gr.Expression(), nullptr);
  EXPECT_EQ(gr.Expression()->Count(), 1);
}

TEST_F(GraphicResult, GlobalErrorMessagesFollowTheError) {
  auto first = DrawnTexts(*gr.GetGlobalErrorMsg(geCalculationIsOutOfTime));
  auto second = DrawnTexts(*gr.GetGlobalErrorMsg(geExceptionDuringCalculating));
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first.front(), second.front());
  EXPECT_NE(second.front().find("#0000FF"), std::string::npos);  // the error colour
}

// --- Drawing

TEST_F(GraphicResult, ArraysGrowThePictureBelowWhatIsThere) {
  TExprClassesArray& e = *gr.Expression();
  TRecordingBitmap picture(50, 30);
  int h = 30;
  e.DrawOnBitmap(picture, 15, h, 7);
  EXPECT_EQ(picture.Width(), std::max(50, 15 + e.Width()));
  EXPECT_EQ(picture.Height(), 30 + 7 + e.Height());
  EXPECT_EQ(h, 30 + 7 + e.Height());
  // The caption's text starts at the left edge of the block, on its top line.
  const auto it = std::find_if(picture.Log().begin(), picture.Log().end(),
                               [](const std::string& s) { return s.starts_with("text "); });
  ASSERT_NE(it, picture.Log().end());
  EXPECT_TRUE(it->starts_with("text 15,37 ")) << *it;

  auto bitmap = e.ToBitmap(bitmaps);
  EXPECT_EQ(bitmap->Width(), e.Width());
  EXPECT_EQ(bitmap->Height(), e.Height());
}

TEST_F(GraphicResult, ColumnPicturesStandInPlaceOfTheLineInColumnMode) {
  TAction a = Act(u"12+7=19");
  a.AdditionalDataType = adtArithmeticInColumn;
  a.ArithmeticInColumn = Attach(ColumnAddition(u"12", u"7"));
  request.actions = {a, Act(u"19*2=38")};
  for (TSolvingMode mode : {smInColumns, smDefault}) {
    SCOPED_TRACE(static_cast<int>(mode));
    FakeRequest copy = request;
    TGraphicResult g(copy, nullptr, ellRU, bitmaps);
    g.SolvingMode = mode;
    auto* s = g.SolutionByActions();
    ASSERT_NE(s, nullptr);
    const TGraphicAction& first = s->Actions->Item(0);
    ASSERT_TRUE(first.AdditionalData);
    // Cells of FontHeight - 1 = 19 pixels, pitch 20; in the column mode "1." stands above.
    const int rows = mode == smInColumns ? 5 : 3;
    EXPECT_EQ(first.AdditionalData->Height(), 20 * rows);
    TRecordingBitmap picture(0, 0);
    int h = 0;
    s->Actions->DrawOnBitmap(picture, 40, h, 0, true);
    std::vector<std::string> pictures;
    for (const std::string& entry : picture.Log())
      if (entry.starts_with("bitmap ")) pictures.push_back(entry);
    ASSERT_EQ(pictures.size(), 1u);
    if (mode == smInColumns)
      EXPECT_EQ(pictures[0],
                "bitmap " + std::to_string(first.AdditionalData->Width()) + "x100 at 40,0");
    else
      EXPECT_EQ(pictures[0], "bitmap " + std::to_string(first.AdditionalData->Width()) +
                                 "x60 at 60," + std::to_string(first.ActionString->Height()));
  }
}

TEST_F(GraphicResult, ColumnPicturesShrinkToTheHeightLimitButNotBelowNine) {
  TGraphicOptions o = InitGraphicOptions();
  o.MaxImageHeight = 45;  // three rows of pitch 15
  gr.SetGraphicOptions(o);
  const TArithmeticsInColumn layout = ColumnAddition(u"12", u"7");
  EXPECT_EQ(gr.MakeColumnPicture(layout, u"", 2)->Height(), 45);
  o.MaxImageHeight = 3;
  gr.SetGraphicOptions(o);
  EXPECT_EQ(gr.MakeColumnPicture(layout, u"", 2)->Height(), 30);  // cells of 9
}

// --- DrawColumn

TEST(DrawColumn, CellsDotsRulesAndUnderlines) {
  TArithmeticsInColumn layout;
  layout.Column = {u"1.5|", u" _2"};
  TRecordingBitmapFactory bitmaps;
  auto picture = DrawColumn(layout, 0x123456, 12, u"", u"Courier New", bitmaps);
  // Pitch 13, two cells by two rows; q = 3.
  EXPECT_EQ(picture->Width(), 26);
  EXPECT_EQ(picture->Height(), 26);
  const auto& log = static_cast<TRecordingBitmap&>(*picture).Log();
  const std::vector<std::string> expected = {
      "text 4,0 \"1\" Courier New/13 #123456",
      "rect 10,9-13,12 #123456",  // the point in the corner of cell 1
      "text 17,0 \"5\" Courier New/13 #123456",
      "rect 25,0-26,13 #123456",  // the rule along the right edge of cell 2
      "rect 1,24-14,25 #123456",  // "_" underlines cell 1 of row 2, up to the grid line
      "text 17,13 \"2\" Courier New/13 #123456",
  };
  EXPECT_EQ(log, expected);
}

TEST(DrawColumn, AWideHeaderShiftsTheLayoutToEndInTheSameCell) {
  TArithmeticsInColumn layout;
  layout.Column = {u"12"};
  TRecordingBitmapFactory bitmaps;
  auto picture = DrawColumn(layout, 0, 9, u"1.2.3.", u"Courier New", bitmaps);
  // The header takes three cells, the layout two: one cell of shift; rows: header, spacer, layout.
  EXPECT_EQ(picture->Width(), 30);
  EXPECT_EQ(picture->Height(), 30);
  const auto& log = static_cast<TRecordingBitmap&>(*picture).Log();
  EXPECT_EQ(log.back(), "text 23,20 \"2\" Courier New/10 #000000");
  EXPECT_EQ(log[log.size() - 2], "text 13,20 \"1\" Courier New/10 #000000");
}

}  // namespace
}  // namespace tavrimesh

namespace tavrimesh {
namespace {

// The words of a percentage belong to the result's language.
TEST(GraphicResultLanguage, PercentWordsFollowTheLanguage) {
  FakeRequest request;
  TRecordingBitmapFactory bitmaps;
  struct Case {
    TEngineLocalizationLanguage language;
    const char16_t* words;
    const char16_t* other;
  };
  for (const Case& c : {Case{ellRU, u"% от ", u"% of "}, Case{ellEN, u"% of ", u"% от "}}) {
    TGraphicResult gr{request, nullptr, c.language, bitmaps};
    const u16 markup = gr.ToMarkup(u"20%50");
    EXPECT_NE(markup.find(c.words), u16::npos) << ToUtf8(markup);
    EXPECT_EQ(markup.find(c.other), u16::npos);
    EXPECT_EQ(markup.find(kPercentOfMark), u16::npos);
  }
}

// The parts between relations are converted once for all the texts of a solution: every
// text comes out as when converted alone, whatever was converted before it.
TEST(MarkupParts, EveryTextAsWhenConvertedAlone) {
  const char16_t* const texts[] = {
      u"(a+b)^2=(a+b)*(a+b)=a^2+2*a*b+b^2",
      u"(a+b)*(a+b)=a*a+a*b+b*a+b*b",
      u"a^2+2*a*b+b^2=(a+b)^2",
      u"20%50+10=10+10=20",
      u"(2//3)^2=4//9~~0.444",
      u"x1=(-b+sqrt(b^2-4*a*c))/(2*a)=(-(-5)+sqrt(1))/2=3",
      u"-(x-1)*(-2)=2*x-2",
      u"(a+b)*(a+b)=a*a+a*b+b*a+b*b",
  };
  TMathEngine root(u"1", nullptr, smDefault);
  TMarkupParts parts;
  for (int pass = 0; pass < 2; ++pass)
    for (const char16_t* text : texts) {
      SCOPED_TRACE(ToUtf8(text));
      EXPECT_EQ(ExpressionToMarkup(text, &root, parts), ExpressionToMarkup(text, &root));
    }
  EXPECT_FALSE(parts.Parts.empty());
}

// A calculation repeated in a solution is drawn once; its picture is the one a result
// drawing it for the first time makes.
TEST(ColumnPictures, ARepeatedLayoutSharesThePictureOfAFreshDrawing) {
  FakeRequest request;
  TRecordingBitmapFactory bitmaps;
  TGraphicResult gr{request, nullptr, ellRU, bitmaps};
  const TArithmeticsInColumn product = ColumnMultiplication(u"12", u"34");
  const auto first = gr.MakeColumnPicture(product, u"", 2);
  EXPECT_EQ(gr.MakeColumnPicture(ColumnMultiplication(u"12", u"34"), u"", 2), first);
  EXPECT_NE(gr.MakeColumnPicture(product, u"1.", 2), first);
  EXPECT_NE(gr.MakeColumnPicture(product, u"", 3), first);
  EXPECT_NE(gr.MakeColumnPicture(ColumnMultiplication(u"12", u"35"), u"", 2), first);
  TGraphicResult fresh{request, nullptr, ellRU, bitmaps};
  const auto again = fresh.MakeColumnPicture(product, u"", 2);
  EXPECT_EQ(static_cast<const TRecordingBitmap&>(*again).Log(),
            static_cast<const TRecordingBitmap&>(*first).Log());
}

}  // namespace
}  // namespace tavrimesh
