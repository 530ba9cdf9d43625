// A picture that grows: the graphic result draws a solution line by line into one and the
// column calculations become small ones. The QImage implementation lives in output/qt/, a
// recording one (synthetic metrics, a log of calls) serves the tests.
#pragma once

#include <memory>

#include "output/canvas.h"

namespace tavrimesh {

class TBitmap {
 public:
  virtual ~TBitmap() = default;

  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Keeps the content at the top-left corner; the new area is white. The canvas obtained
  // before is no longer valid.
  virtual void Resize(int w, int h) = 0;
  // Draws on this picture; valid until the next Resize.
  virtual TCanvas& Canvas() = 0;
  // Copies Picture with its top-left corner at (x, y), clipped to this picture.
  virtual void DrawBitmap(int x, int y, const TBitmap& Picture) = 0;
};

// Makes white pictures of one kind.
class TBitmapFactory {
 public:
  virtual ~TBitmapFactory() = default;
  virtual std::unique_ptr<TBitmap> NewBitmap(int w, int h) const = 0;
};

// Checked sums of layout lengths: a picture larger than an int can hold is an internal error.
int AddLengths(int a, int b);

}  // namespace tavrimesh
