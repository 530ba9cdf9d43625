/*
 * Checks how sheet pages are prepared for printing: a page turned sideways is compared pixel by
 * pixel with a copy rotated by Qt, and the placing of two pages on one paper is tried on sizes
 * that fail and one that fits.
 */
#include "sheet/sheet_print.h"

#include <gtest/gtest.h>

#include <QTransform>

#include "sheet/paper_sheet.h"

namespace tavrimesh {
namespace {

TEST(SheetPrint, APageTurnsSidewaysClockwise) {
  TPaperSheet sheet{17, 31, 40};
  sheet.SetPageCount(2);
  sheet.RePrintAll();
  const int W = sheet.Width(), H = sheet.PageHeightInPixels();
  const QImage picture = sheet.Picture().convertToFormat(QImage::Format_RGB32);
  for (int page : {1, 2}) {
    // Rows start one below the page's top and number H - 2, leaving out its first and last row;
    // page 2 starts at H + 1.
    const QImage expected =
        picture.copy(0, (page - 1) * H + 1, W, H - 2).transformed(QTransform().rotate(90));
    EXPECT_EQ(SidewaysPage(sheet, page), expected) << "page " << page;
  }
}

TEST(SheetPrint, TwoPagesGoOnOnePaperOnlyWhenTheyFit) {
  TPaperSheet sheet{17, 31, 40};
  const int W = sheet.Width(), H = sheet.PageHeightInPixels();
  EXPECT_FALSE(TwoPagesPerPaper(sheet, QSize(3 * W - 1, 4 * H)));
  EXPECT_FALSE(TwoPagesPerPaper(sheet, QSize(4 * W, H)));
  const QSize paper(4 * W, 4 * H);
  const auto places = TwoPagesPerPaper(sheet, paper);
  ASSERT_TRUE(places);
  const QRect area(QPoint(0, 0), paper);
  EXPECT_TRUE(area.contains(places->Upper));
  EXPECT_TRUE(area.contains(places->Lower));
  // QRect::bottom() is the last row inside the rectangle, so a strict comparison means the two
  // places share no row.
  EXPECT_LT(places->Upper.bottom(), places->Lower.top());
  EXPECT_EQ(places->Upper.width(), places->Lower.width());
}

}  // namespace
}  // namespace tavrimesh
