#include "output/qt/qt_bitmap.h"

#include <gtest/gtest.h>

namespace tavrimesh {
namespace {

TEST(QtBitmap, GrowingKeepsTheContentAndAddsWhite) {
  TQtBitmap picture(4, 3);
  picture.Canvas().FillRect(0, 0, 4, 3, 0x0000FF);  // red
  picture.Resize(300, 200);                         // past the reserve: the image is copied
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

// The drawn image of a picture that fills its image is that image; what is painted on the
// picture afterwards, or on a grown one, does not reach an image handed out before.
TEST(QtBitmap, DrawnImagesKeepWhatWasDrawnWhenTheyWereTaken) {
  for (const double ratio : {1.0, 2.0}) {
    TQtBitmap picture(4, 3, nullptr, ratio);
    picture.Canvas().FillRect(0, 0, 2, 3, 0x0000FF);
    const QImage exact = picture.DrawnImage();
    ASSERT_EQ(exact.size(), QSize(4, 3) * ratio);
    EXPECT_EQ(exact.devicePixelRatio(), ratio);
    EXPECT_EQ(exact.format(), QImage::Format_RGB32);
    picture.Canvas().FillRect(0, 0, 4, 3, 0xFF0000);
    EXPECT_EQ(exact.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(exact.pixel(exact.width() - 1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(picture.DrawnImage().pixel(0, 0), qRgb(0, 0, 255));
    picture.Resize(3, 2);  // smaller than its image: a copy of the part in use
    const QImage part = picture.DrawnImage();
    EXPECT_EQ(part.size(), QSize(3, 2) * ratio);
    picture.Canvas().FillRect(0, 0, 3, 2, 0);
    EXPECT_EQ(part.pixel(0, 0), qRgb(0, 0, 255));
  }
}

// For a dense screen: sizes and drawing in layout pixels, the image in device pixels.
TEST(QtBitmap, DenseBitmapsDrawInLayoutPixels) {
  TQtBitmap picture(4, 3, nullptr, 2);
  EXPECT_EQ(picture.Width(), 4);
  picture.Canvas().FillRect(1, 1, 2, 2, 0x0000FF);
  picture.Resize(5, 3);
  QImage image = picture.Image();
  EXPECT_EQ(image.size(), QSize(10, 6));
  EXPECT_EQ(image.devicePixelRatio(), 2);
  EXPECT_EQ(image.pixel(2, 2), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(3, 3), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(4, 4), qRgb(255, 255, 255));
  // A dense picture placed in another keeps its layout size.
  TQtBitmap small(1, 1, nullptr, 2);
  small.Canvas().FillRect(0, 0, 1, 1, 0);
  picture.DrawBitmap(4, 0, small);
  image = picture.Image();
  EXPECT_EQ(image.pixel(9, 1), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(7, 1), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(9, 2), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace tavrimesh
