/*
 * Stacks display lines vertically, measures the stack and paints it onto a bitmap that grows to
 * fit. Sizes are read before the bitmap's canvas is handed to the lines, so they must have been
 * measured on some canvas earlier. After painting the lines are left without a canvas but keep
 * their measurements.
 */
#include "output/expr_classes_array.h"

#include <algorithm>

namespace tavrimesh {

void TExprClassesArray::Add(PExpr ec) { FExprClassesArray.push_back(std::move(ec)); }

void TExprClassesArray::AddShared(std::shared_ptr<TExprClass> ec) {
  FExprClassesArray.push_back(std::move(ec));
}

// The array must not be empty, since back() of an empty vector is undefined.
std::shared_ptr<TExprClass> TExprClassesArray::ReplaceLastLine(std::shared_ptr<TExprClass> ec) {
  std::shared_ptr<TExprClass> old = std::move(FExprClassesArray.back());
  FExprClassesArray.back() = std::move(ec);
  return old;
}

std::shared_ptr<TExprClass> TExprClassesArray::TakeLastLine() {
  std::shared_ptr<TExprClass> old = std::move(FExprClassesArray.back());
  FExprClassesArray.pop_back();
  return old;
}

TCanvas* TExprClassesArray::Canvas() const {
  return FExprClassesArray.empty() ? nullptr : FExprClassesArray.front()->Canvas();
}

void TExprClassesArray::SetCanvas(TCanvas* canvas) {
  for (const auto& line : FExprClassesArray) line->SetCanvas(canvas);
}

int TExprClassesArray::Width() const {
  int w = 0;
  for (const auto& line : FExprClassesArray) w = std::max(w, line->Width());
  return w;
}

int TExprClassesArray::Height() const {
  int h = 0;
  for (const auto& line : FExprClassesArray) h = AddLengths(h, line->Height());
  return h;
}

// The vertical alignment applies to each line separately while Y advances by full line heights, so
// lines stack flush from Y downwards with evTop.
void TExprClassesArray::Draw(int X, int Y, TExprHorAlign HorAlign, TExprVertAlign VertAlign) {
  for (const auto& line : FExprClassesArray) {
    line->Draw(X, Y, HorAlign, VertAlign);
    Y = AddLengths(Y, line->Height());
  }
}

// With a 100 x 40 picture, w = 10, h = 40, an indent of 5 and a 120 x 20 block, h becomes 45 and
// the picture 130 x 65.
void GrowForBlock(TBitmap& bitmap, int w, int& h, int IndentBefore, int width, int height) {
  h = AddLengths(h, IndentBefore);
  const int newWidth = std::max(bitmap.Width(), AddLengths(w, width));
  const int newHeight = AddLengths(AddLengths(bitmap.Height(), IndentBefore), height);
  bitmap.Resize(newWidth, newHeight);
}

void TExprClassesArray::DrawOnBitmap(TBitmap& bitmap, int w, int& h, int IndentBefore) {
  const int width = Width(), height = Height();  // kept from the last measurement
  GrowForBlock(bitmap, w, h, IndentBefore, width, height);
  // The canvas is taken after the resize in GrowForBlock, because a resize may replace it.
  SetCanvas(&bitmap.Canvas());
  Draw(w, h, ehLeft, evTop);
  // The picture's canvas may go with the next resize; the measurements stay.
  SetCanvas(nullptr);
  h = AddLengths(h, height);
}

std::unique_ptr<TBitmap> TExprClassesArray::ToBitmap(const TBitmapFactory& Bitmaps) {
  auto bitmap = Bitmaps.NewBitmap(0, 0);
  int h = 0;
  DrawOnBitmap(*bitmap, 0, h, 0);
  return bitmap;
}

}  // namespace tavrimesh
