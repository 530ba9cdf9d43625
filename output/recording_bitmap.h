// A bitmap for tests: it keeps its size and records resizes, copies and every canvas call.
#pragma once

#include <string>
#include <vector>

#include "output/bitmap.h"
#include "output/recording_canvas.h"

namespace tavrimesh {

class TRecordingBitmap final : public TBitmap {
 public:
  TRecordingBitmap(int w, int h) : FWidth(w), FHeight(h) {}

  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  void Resize(int w, int h) override;
  TCanvas& Canvas() override { return FCanvas; }
  void DrawBitmap(int x, int y, const TBitmap& Picture) override;

  // The canvas calls, with "resize WxH" and "bitmap WxH at X,Y" lines between them.
  const std::vector<std::string>& Log() const { return FCanvas.Log; }

 private:
  int FWidth, FHeight;
  TRecordingCanvas FCanvas;
};

class TRecordingBitmapFactory final : public TBitmapFactory {
 public:
  std::unique_ptr<TBitmap> NewBitmap(int w, int h) const override {
    return std::make_unique<TRecordingBitmap>(w, h);
  }
};

}  // namespace tavrimesh
