#include "output/qt/qt_bitmap.h"

#include <gtest/gtest.h>

namespace tavrimesh {
namespace {

TEST(QtBitmap, GrowingKeepsTheContentAndAddsWhite) {
  TQtBitmap picture(4, 3);
  picture.Canvas().FillRect(0, 0, 4, 3, 0x0000FF);  // red
  picture.Resize(300, 200);  // past the reserve: the image is copied
  const QImage image = picture.Image();
  ASSERT_EQ(image.size(), QSize(300, 200));
  EXPECT_EQ(image.format(), QImage::Format_RGB888);
  EXPECT_EQ(image.pixel(3, 2), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(4, 2), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(299, 199), qRgb(255, 255, 255));
  // The canvas after a resize draws on the grown picture.
  picture.Canvas().FillRect(299, 199, 300, 200, 0xFF0000);
  EXPECT_EQ(picture.Image().pixel(299, 199), qRgb(0, 0, 255));
}

TEST(QtBitmap, PicturesAreCopiedAndClipped) {
  TQtBitmap small(2, 2);
  small.Canvas().FillRect(0, 0, 2, 2, 0);
  TQtBitmap picture(0, 0);
  EXPECT_TRUE(picture.Image().isNull());
  picture.Resize(3, 3);
  picture.DrawBitmap(2, 2, small);
  const QImage image = picture.Image();
  EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
  picture.Resize(4, 4);  // what fell outside was clipped, not kept
  EXPECT_EQ(picture.Image().pixel(3, 3), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace tavrimesh
