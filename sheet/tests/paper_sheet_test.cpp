#include "sheet/paper_sheet.h"

#include <gtest/gtest.h>

namespace tavrimesh {
namespace {

QImage Box(int w, int h, QRgb color = qRgb(0, 0, 200)) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(color);
  return img;
}

// A sheet of 10 x 10 cells of 9 pixels (pitch 10): pages of 100 x 100 pixels.
struct Sheet : ::testing::Test {
  TPaperSheet sheet{9, 10, 10};
};

TEST_F(Sheet, EmptySheet) {
  EXPECT_EQ(sheet.PageCount(), 1);
  EXPECT_EQ(sheet.Width(), 100);
  EXPECT_EQ(sheet.Height(), 100);
  sheet.CloseAll();
  sheet.ExpandAll();
  sheet.ExpandLevel(sheet.Item());
  sheet.RePrintAll();
  sheet.RefreshPageCount();
  EXPECT_EQ(sheet.PageCount(), 1);
  EXPECT_FALSE(sheet.FindBitmapAt(50, 50));
}

TEST_F(Sheet, GridMarginAndPageLines) {
  sheet.SetPageCount(2);
  sheet.RePrintAll();
  const QImage& pic = sheet.Picture();
  EXPECT_EQ(pic.pixel(10, 5), SheetGridColor);
  EXPECT_EQ(pic.pixel(5, 20), SheetGridColor);
  EXPECT_EQ(pic.pixel(5, 5), qRgb(255, 255, 255));
  // The margin line stands 4 cells from the right edge.
  EXPECT_EQ(pic.pixel(60, 5), SheetMarginColor);
  EXPECT_EQ(pic.pixel(59, 5), SheetMarginColor);
  EXPECT_EQ(pic.pixel(5, 100), qRgb(0, 0, 0));  // the line between pages 1 and 2
  sheet.SetFieldIndent(0);
  sheet.RePrintAll();
  EXPECT_NE(sheet.Picture().pixel(59, 5), SheetMarginColor);
}

TEST_F(Sheet, LinesFlowDownAndNeverCrossAPage) {
  TBitmapItem& root = sheet.Item();
  root.Add(Box(30, 40), QString("a"), false, {}, false, true);
  root.Add(Box(30, 40), QString("b"), false, {}, false, true);
  root.Add(Box(30, 40), QString("c"), false, MakeMargins(0, 10, 0, 0), false, true);
  sheet.RePrintAll();
  EXPECT_EQ(root.SubBitmaps[0].BitmapPos, (TRect{10, 0, 40, 40}));
  EXPECT_EQ(root.SubBitmaps[1].BitmapPos, (TRect{10, 40, 40, 80}));
  // 80 + 1 + 40 would cross the page line at 100: the line starts on page 2 after its margin.
  EXPECT_EQ(root.SubBitmaps[2].BitmapPos, (TRect{10, 101, 40, 141}));
  EXPECT_EQ(sheet.PageCount(), 2);
  sheet.RefreshPageCount();
  EXPECT_EQ(sheet.PageCount(), 2);
  // The pictures are drawn where they were placed.
  EXPECT_EQ(sheet.Picture().pixel(15, 105), qRgb(0, 0, 200));
}

TEST_F(Sheet, TallerThanAPageStartsAtAPageTop) {
  TBitmapItem& root = sheet.Item();
  root.Add(Box(20, 20), QString("a"), false, {}, false, true);
  root.Add(Box(20, 250), QString("tall"), false, {}, false, true);
  sheet.RePrintAll();
  EXPECT_EQ(root.SubBitmaps[1].BitmapPos.Top, 100);
  EXPECT_GE(sheet.Height(), 350);
}

TEST(PaperSheet, GroupedPicturesStandSideBySide) {
  TPaperSheet sheet(9, 20, 10);  // rows may reach 16 cells (160 px)
  TBitmapItem& root = sheet.Item();
  // Column pictures carry half a cell left and right and a cell above and below.
  for (int i = 0; i < 3; ++i)
    root.Add(Box(40, 15), QString::number(i), true, MakeMargins(50, 100, 50, 100), true, true);
  sheet.RePrintAll();
  // Two fit within the page width less 4 cells; the third starts a new row.
  EXPECT_EQ(root.SubBitmaps[0].BitmapPos.Top, root.SubBitmaps[1].BitmapPos.Top);
  EXPECT_GT(root.SubBitmaps[1].BitmapPos.Left, root.SubBitmaps[0].BitmapPos.Left);
  EXPECT_GT(root.SubBitmaps[2].BitmapPos.Top, root.SubBitmaps[0].BitmapPos.Top);
  for (const auto& line : root.SubBitmaps) {
    EXPECT_EQ(line.BitmapPos.Left % 10, 0);  // aligned to the grid
    EXPECT_EQ(line.BitmapPos.Top % 10, 0);
  }
}

// A tree: root line 0 with details {d0 (with details {e0}), d1}.
struct Tree : Sheet {
  void SetUp() override {
    TBitmapItem& root = sheet.Item();
    root.SetLevel(sheet.EnterLevel());
    root.Add(Box(30, 9), QString("top"), false, {}, false, true);
    TBitmapItem& d = root.Details(0, sheet.EnterLevel());
    d.Add(Box(30, 9), QString("d0"), false, {}, false, true);
    d.Add(Box(30, 9), QString("d1"), false, {}, false, true);
    TBitmapItem& e = d.Details(0, sheet.EnterLevel());
    e.Add(Box(30, 9), QString("e0"), false, {}, false, true);
    sheet.LeaveLevel();
    sheet.LeaveLevel();
    sheet.LeaveLevel();
    sheet.RePrintAll();
  }
  TBitmapItem& d() { return *sheet.Item().SubImageItems[0]; }
  TBitmapItem& e() { return *d().SubImageItems[0]; }
  QPoint Centre(const TPaperSheetBitmap& l) {
    return {(l.BitmapPos.Left + l.BitmapPos.Right) / 2, (l.BitmapPos.Top + l.BitmapPos.Bottom) / 2};
  }
  void Click(const TPaperSheetBitmap& l, qint64 duration = 100) {
    const QPoint c = Centre(l);
    sheet.MouseDown(TMouseButton::Left, c, 1000);
    sheet.MouseUp(TMouseButton::Left, c, 1000 + duration);
  }
};

TEST_F(Tree, MarkersAndLevels) {
  EXPECT_EQ(sheet.MaxLevel(), 3);
  // A line with details is drawn one cell wider, with its marker in front.
  EXPECT_EQ(sheet.Item().SubBitmaps[0].BitmapPos.Width(), 39);
  // d1 has no details but its sibling has: it is shifted to line up.
  EXPECT_EQ(d().SubBitmaps[1].BitmapPos.Width(), 39);
  EXPECT_EQ(e().SubBitmaps[0].BitmapPos.Width(), 30);
  EXPECT_EQ(TPaperSheet::ExpandMarker(9, true).size(), QSize(9, 9));
}

TEST_F(Tree, ClickTogglesAndCollapsingHidesTheSubtree) {
  Click(sheet.Item().SubBitmaps[0]);
  EXPECT_FALSE(d().ListVisible());
  EXPECT_FALSE(e().ListVisible());
  Click(sheet.Item().SubBitmaps[0]);
  EXPECT_TRUE(d().ListVisible());
  EXPECT_FALSE(e().ListVisible());  // expanding shows only the list itself
  ASSERT_NE(sheet.OutputStructure(), nullptr);
}

TEST_F(Tree, ALongPressIsADragNotAClick) {
  Click(sheet.Item().SubBitmaps[0], 400);
  EXPECT_TRUE(d().ListVisible());
}

TEST_F(Tree, LevelCommands) {
  sheet.CloseAll();
  EXPECT_FALSE(d().ListVisible());
  sheet.ExpandLevel(sheet.Item());
  EXPECT_TRUE(d().ListVisible());
  EXPECT_FALSE(e().ListVisible());
  sheet.ExpandAll();
  EXPECT_TRUE(e().ListVisible());
  sheet.CloseLevel(sheet.Item());
  EXPECT_TRUE(d().ListVisible());
  EXPECT_FALSE(e().ListVisible());
}

TEST_F(Tree, SnapshotSurvivesARebuild) {
  sheet.CloseAll();
  sheet.RefreshOutputStructure();
  const TOutputStructure saved(sheet.Item());
  sheet.ExpandAll();
  ApplyOutputStructure(sheet.Item(), saved);
  EXPECT_FALSE(d().ListVisible());
}

TEST_F(Tree, HoverHighlightsAndUnhighlights) {
  const TPaperSheetBitmap& top = sheet.Item().SubBitmaps[0];
  const QImage before = sheet.Picture();
  sheet.MouseMove(Centre(top), false);
  EXPECT_TRUE(top.Selected);
  EXPECT_NE(sheet.Picture(), before);
  sheet.MouseMove(QPoint(95, 95), false);
  EXPECT_FALSE(top.Selected);
  EXPECT_EQ(sheet.Picture(), before);
}

TEST_F(Sheet, DraggingMovesTheSheetInsideItsPanel) {
  sheet.SetPageCount(3);
  sheet.SetPanelSize(100, 120);
  sheet.MouseDown(TMouseButton::Left, QPoint(50, 100), 0);
  sheet.MouseMove(QPoint(50, 60), true);
  EXPECT_EQ(sheet.Offset(), QPoint(0, -40));
  sheet.MouseMove(QPoint(50, -500), true);  // past the end: held at the last page
  EXPECT_EQ(sheet.Offset().y(), 120 - sheet.Height());
  sheet.MouseMove(QPoint(50, 5000), true);
  EXPECT_EQ(sheet.Offset().y(), 0);
  sheet.MouseUp(TMouseButton::Left, QPoint(50, 50), 500);
}

}  // namespace
}  // namespace tavrimesh

namespace tavrimesh {
namespace {

// On a screen of two device pixels per sheet pixel the grid stays one device pixel thin and
// the pictures keep their sheet size; the copy of the whole sheet stays at one pixel.
TEST(DenseSheet, DrawnAtTheScreensDensityAndCopiedAtItsOwn) {
  TPaperSheet sheet{9, 10, 10};
  QImage line(40, 20, QImage::Format_RGB32);  // 20 x 10 sheet pixels
  line.fill(qRgb(0, 0, 200));
  line.setDevicePixelRatio(2);
  sheet.Item().Add(line, QStringLiteral("line"), false, MakeMargins(0, 0, 0, 0), false, true);
  sheet.SetPixelRatio(2);
  sheet.RePrintAll();
  const TRect& at = sheet.Item().SubBitmaps[0].BitmapPos;
  EXPECT_EQ(at.Width(), 20);
  EXPECT_EQ(at.Height(), 10);

  QImage screen(200, 200, QImage::Format_RGB32);
  screen.setDevicePixelRatio(2);
  {
    QPainter p(&screen);
    sheet.Paint(p, QPoint(0, 0), QRect(0, 0, 100, 100));
  }
  // Grid column 1 at sheet x 10: device column 20 only.
  EXPECT_EQ(screen.pixel(20, 91), SheetGridColor);
  EXPECT_EQ(screen.pixel(21, 91), qRgb(255, 255, 255));
  EXPECT_EQ(screen.pixel(19, 91), qRgb(255, 255, 255));
  // The line covers its 40 x 20 device pixels.
  EXPECT_EQ(screen.pixel(2 * at.Left + 1, 2 * at.Top + 1), qRgb(0, 0, 200));
  EXPECT_EQ(screen.pixel(2 * at.Right - 2, 2 * at.Bottom - 2), qRgb(0, 0, 200));

  const QImage copy = sheet.Picture();
  EXPECT_EQ(copy.size(), QSize(100, 100));
  EXPECT_EQ(copy.devicePixelRatio(), 1);
  EXPECT_EQ(copy.pixel(10, 91), SheetGridColor);
  EXPECT_EQ(copy.pixel(at.Left + 1, at.Top + 1), qRgb(0, 0, 200));
}

}  // namespace
}  // namespace tavrimesh
