/*
 * Checks how the solutions held by a TGraphicResult become nested lines on a paper sheet: which
 * lines exist, and their level, margins, text and first visibility. The fixture fills a request
 * with two actions and two steps, Result() builds graphics and text over it, and AddSolutionPart
 * or AddBruteSolution hangs the lines under the sheet's root item. The last argument of those
 * calls sets how deep the lines start out visible, so hidden lines are still present in the tree
 * and can be inspected. The final test compares formula pictures drawn inside and outside a shared
 * measuring scope.
 */
#include "sheet/sheet_parts.h"

#include <gtest/gtest.h>

#include "engine/column_layout.h"
#include "output/qt/qt_bitmap.h"
#include "output/tests/fake_request.h"

namespace tavrimesh {
namespace {

// The expression works out as 7*2=14, then 12+14=26, and the fixture's actions and steps follow
// that path. The brute answer 26.5 differs from 26, so one cannot pass for the other.
struct Request : fakes::TFakeRequest {
  Request() {
    expression = u"12+7*2";
    answer = u"26";
    bruteAnswer = u"26.5";
    simpCount = 2;
    isEquation = true;
  }
};

TAction Act(u16v text, u16v description = u"", std::vector<TAction> nested = {}) {
  return fakes::FakeAction(text, std::move(nested), description);
}

// Action 1 has a description and a nested action, action 2 a column picture.
struct SheetParts : ::testing::Test {
  SheetParts() {
    TAction column = Act(u"12+14=26");
    column.AdditionalDataType = adtArithmeticInColumn;
    column.ArithmeticInColumn = Attach(ColumnAddition(u"12", u"14"));
    request.actions = {Act(u"7*2=14", u"7*2=7+7", {Act(u"7+7=14")}), column};
    // Each step lists its composing actions by zero-based index: 12+14 comes from action 0
    // (7*2=14) and 26 from action 1 (12+14=26).
    request.steps = {{u"12+14", {0}}, {u"26", {1}}};
    // Copied only after the exact lists are filled, so the brute solution has the same two actions
    // and two steps.
    request.bruteActions = request.actions;
    request.bruteSteps = request.steps;
  }

  // The graphic result comes first because the text result is built from it, and is then linked
  // back to that text. The caller owns the graphics while the fixture owns the text, so a second
  // call would replace the text an earlier result still points to.
  std::unique_ptr<TGraphicResult> Result(TSolvingMode mode) {
    auto gr = std::make_unique<TGraphicResult>(request, nullptr, ellRU, bitmaps);
    gr->SolvingMode = mode;
    text = std::make_unique<TTextResult>(request, *gr, false);
    gr->LinkToTextData = text.get();
    return gr;
  }

  Request request;
  TQtBitmapFactory bitmaps;
  std::unique_ptr<TTextResult> text;
  TPaperSheet sheet{17, 31, 40};
};

TEST_F(SheetParts, SolutionByActionsNestsLevelsAndShowsTwoOfThem) {
  auto gr = Result(smDefault);
  TBitmapItem& root = sheet.Item();
  ASSERT_TRUE(AddSolutionPart(sheet, root, *gr->SolutionByActions(), 2));
  // The counter is back at zero because each level entered while adding was left again, while
  // MaxLevel keeps the deepest one reached: header 1, actions 2, details 3.
  EXPECT_EQ(sheet.LevelCounter(), 0);
  EXPECT_EQ(sheet.MaxLevel(), 3);
  EXPECT_EQ(root.Level(), 1);
  ASSERT_EQ(root.Count(), 1);
  const TPaperSheetBitmap& header = root.SubBitmaps[0];
  EXPECT_TRUE(header.Visible);
  // Margins run left, top, right, bottom in hundredths of a cell, so 100 here is one whole cell
  // above the header.
  EXPECT_EQ(header.Margins, MakeMargins(0, 100, 0, 0));
  EXPECT_EQ(header.Text, QString::fromStdU16String(text->SolutionByActions().Header));
  TExprClassesArray& headerArray = *gr->SolutionByActions()->Header;
  EXPECT_EQ(header.Bitmap.size(), QSize(headerArray.Width(), headerArray.Height()));

  TBitmapItem& actions = *root.SubImageItems[0];
  EXPECT_EQ(actions.Level(), 2);
  EXPECT_EQ(actions.ParentBitmap(), &root);
  ASSERT_EQ(actions.Count(), 2);
  EXPECT_TRUE(actions.SubBitmaps[0].Visible);
  EXPECT_EQ(actions.SubBitmaps[0].Text, QStringLiteral("1. 7*2=14"));
  EXPECT_EQ(actions.SubBitmaps[0].Margins, MakeMargins(0, 0, 0, 0));

  // The first action's details: its description, then its nested list, both hidden.
  TBitmapItem& details = *actions.SubImageItems[0];
  EXPECT_EQ(details.Level(), 3);
  ASSERT_EQ(details.Count(), 2);
  EXPECT_FALSE(details.SubBitmaps[0].Visible);
  EXPECT_EQ(details.SubBitmaps[0].Text, QStringLiteral("7*2=7+7"));
  // The number joins the parent's number and the position among nested actions. The description
  // before it takes no number, so this second line is still 1.1.
  EXPECT_EQ(details.SubBitmaps[1].Text, QStringLiteral("1.1. 7+7=14"));
  EXPECT_FALSE(details.SubBitmaps[1].Visible);

  // Outside the column mode the picture is a detail of its action, grouped on the grid.
  TBitmapItem& columnDetails = *actions.SubImageItems[1];
  ASSERT_EQ(columnDetails.Count(), 1);
  const TPaperSheetBitmap& picture = columnDetails.SubBitmaps[0];
  EXPECT_TRUE(picture.GroupPosFlag);
  EXPECT_TRUE(picture.NeedAlign);
  EXPECT_FALSE(picture.FreeBitmapOnClear);
  EXPECT_EQ(picture.Margins, MakeMargins(0, 100, 0, 100));
  // The column sum as text has three lines parted by \r\n: the two addends, then the result 26.
  EXPECT_EQ(picture.Text, QStringLiteral("+12\r\n _1_4_\r\n 26"));
  sheet.RePrintAll();  // lays the tree out without tripping over anything
}

TEST_F(SheetParts, ColumnModePicturesReplaceTheirActionLines) {
  auto gr = Result(smInColumns);
  TBitmapItem& root = sheet.Item();
  // The action list is passed without its header, so the actions land directly in the root item
  // and depth 1 is enough to show them.
  AddSolutionPart(sheet, root, *gr->SolutionByActions()->Actions, 1);
  ASSERT_EQ(root.Count(), 2);
  const TPaperSheetBitmap& picture = root.SubBitmaps[1];
  // In this mode the picture takes the action's own line, so no details item is made to hold it.
  EXPECT_FALSE(root.SubImageItems[1]);
  EXPECT_TRUE(picture.GroupPosFlag);
  EXPECT_TRUE(picture.NeedAlign);
  EXPECT_TRUE(picture.Visible);
  EXPECT_FALSE(picture.FreeBitmapOnClear);
  // Half a cell on the left and right keeps neighbouring pictures apart when they are grouped in a
  // row; as a detail outside this mode the picture has no side margins.
  EXPECT_EQ(picture.Margins, MakeMargins(50, 100, 50, 100));
  EXPECT_EQ(picture.Bitmap.size(),
            QSize(gr->SolutionByActions()->Actions->Item(1).AdditionalData->Width(),
                  gr->SolutionByActions()->Actions->Item(1).AdditionalData->Height()));
}

TEST_F(SheetParts, StepsAlwaysGetTheirComposingActions) {
  auto gr = Result(smDefault);
  TBitmapItem& root = sheet.Item();
  // Depth 2 covers the header and the steps, so the composing actions at level 3 exist but start
  // hidden.
  AddSolutionPart(sheet, root, *gr->SolutionBySteps(), 2);
  TBitmapItem& steps = *root.SubImageItems[0];
  ASSERT_EQ(steps.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(steps.SubBitmaps[static_cast<std::size_t>(i)].Visible);
    ASSERT_TRUE(steps.SubImageItems[static_cast<std::size_t>(i)]);
    const TBitmapItem& composing = *steps.SubImageItems[static_cast<std::size_t>(i)];
    EXPECT_EQ(composing.Level(), 3);
    ASSERT_EQ(composing.Count(), 1);
    EXPECT_FALSE(composing.SubBitmaps[0].Visible);
  }
  // Composing actions are numbered within their step: this is the second action of the solution,
  // but the first one of step 2, hence 2.1.
  EXPECT_EQ(steps.SubImageItems[1]->SubBitmaps[0].Text, QStringLiteral("2.1. 12+14=26"));
}

TEST_F(SheetParts, BruteSolutionShowsThreeLevels) {
  auto gr = Result(smDefault);
  TBitmapItem& root = sheet.Item();
  // With the flag set, the header gets the answer and both solutions as details. Depth 3 reaches
  // the action lines at level 3, and what lies below them stays hidden.
  AddBruteSolution(sheet, *gr, root, true, 3);
  ASSERT_EQ(root.Count(), 1);
  EXPECT_EQ(root.SubBitmaps[0].Margins, MakeMargins(0, 200, 0, 0));
  TBitmapItem& details = *root.SubImageItems[0];
  ASSERT_EQ(details.Count(), 3);  // the answer, by actions, by steps
  EXPECT_EQ(details.SubBitmaps[0].Margins, MakeMargins(0, 100, 0, 0));
  EXPECT_EQ(details.SubBitmaps[0].Text, QString::fromStdU16String(text->BruteAnswer()));
  for (const auto& line : details.SubBitmaps) EXPECT_TRUE(line.Visible);
  TBitmapItem& byActions = *details.SubImageItems[1];
  EXPECT_EQ(byActions.Level(), 3);
  EXPECT_TRUE(byActions.SubBitmaps[0].Visible);  // depth 1 at this level
  EXPECT_FALSE(byActions.SubImageItems[0]->SubBitmaps[0].Visible);

  // A second sheet gives an empty root, so the count below is not mixed with the lines added
  // above. At depth 1 even the answer under the header starts hidden.
  TPaperSheet other(17, 31, 40);
  AddBruteSolution(other, *gr, other.Item(), false, 1);
  EXPECT_EQ(other.Item().SubImageItems[0]->Count(), 1);  // only the answer
  EXPECT_FALSE(other.Item().SubImageItems[0]->SubBitmaps[0].Visible);
}

TEST_F(SheetParts, EquationSolutionShowsBothLinesAtDepthOne) {
  auto gr = Result(smDefault);
  TBitmapItem& root = sheet.Item();
  AddSolutionPart(sheet, root, *gr->EquationSolution(), 1);
  ASSERT_EQ(root.Count(), 1);
  EXPECT_TRUE(root.SubBitmaps[0].Visible);
  EXPECT_EQ(root.SubBitmaps[0].Margins, MakeMargins(0, 200, 0, 0));
  const TBitmapItem& solution = *root.SubImageItems[0];
  ASSERT_EQ(solution.Count(), 1);
  // Unlike the brute answer, which depth 1 leaves hidden, the line under the equation's header is
  // visible at that depth.
  EXPECT_TRUE(solution.SubBitmaps[0].Visible);
  EXPECT_EQ(solution.SubBitmaps[0].Margins, MakeMargins(0, 100, 0, 0));
  EXPECT_TRUE(root.SubBitmaps[0].Text.contains(QStringLiteral("\r\n")));  // the header's two lines
}

// Pictures drawn with measurements shared over a whole result are the pictures drawn alone.
TEST_F(SheetParts, SharedMeasurementsDrawTheSamePictures) {
  auto gr = Result(smDefault);
  std::vector<TExprClassesArray*> formulas;
  for (int k = 0; k < gr->SolutionByActions()->Actions->Count(); ++k)
    formulas.push_back(gr->SolutionByActions()->Actions->Item(k).ActionString.get());
  formulas.push_back(gr->Answer());
  formulas.push_back(gr->Expression());
  // These pictures must be drawn before the scope below opens, since it lasts until the end of the
  // test and would cover them too.
  std::vector<QImage> alone;
  for (TExprClassesArray* f : formulas) alone.push_back(FormulaImage(*f));
  // Declared before the scope that refers to it, so it is destroyed after that scope.
  const TQtBitmapFactory shared;
  const TFormulaBitmapsScope scope(shared);
  for (std::size_t i = 0; i < formulas.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(FormulaImage(*formulas[i]), alone[i]);
  }
}

}  // namespace
}  // namespace tavrimesh
