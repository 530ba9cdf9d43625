// The growable picture on QImage, for the paper sheet and the PNG writer.
#pragma once

#include <QImage>
#include <memory>

#include "output/bitmap.h"
#include "output/qt/qt_canvas.h"

namespace tavrimesh {

// Device pixels of n layout pixels at `ratio`, as a picture is made: whole pixels, rounded up.
int DevicePixels(int n, double ratio);

// Sizes and drawing are in pixels of the layout; with a pixel ratio above 1 the image holds
// that many device pixels per layout pixel (a dense screen), so what is drawn stays crisp.
class TQtBitmap final : public TBitmap {
 public:
  TQtBitmap(int w, int h, std::shared_ptr<TQtMeasures> measures = nullptr, double pixelRatio = 1);
  ~TQtBitmap() override;

  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  void Resize(int w, int h) override;
  TCanvas& Canvas() override;
  void DrawBitmap(int x, int y, const TBitmap& Picture) override;

  // The picture as a 24-bit image of exactly Width x Height layout pixels (null when empty);
  // its device pixel ratio is the bitmap's.
  QImage Image() const;
  // The same in the 32-bit format it is drawn in: for a picture that is only drawn onto
  // others, which saves the conversion. Painting ends; a picture exactly the size of its
  // image shares it instead of copying (painting on afterwards draws on a copy of its own).
  QImage DrawnImage();
  double PixelRatio() const { return FPixelRatio; }

 private:
  void EndPainting() { FCanvas.reset(); }

  int DevicePixels(int n) const { return tavrimesh::DevicePixels(n, FPixelRatio); }
  int FWidth = 0, FHeight = 0;
  double FPixelRatio = 1;
  QImage FImage;  // at least 1 x 1, so that a painter can always work on it
  std::unique_ptr<TQtCanvas> FCanvas;
  std::shared_ptr<TQtMeasures> FMeasures;
};

// Its pictures share their measurements: one factory serves one thread.
class TQtBitmapFactory final : public TBitmapFactory {
 public:
  explicit TQtBitmapFactory(double pixelRatio = 1) : FPixelRatio(pixelRatio) {}
  // Shares `measures` with other factories of the same thread.
  TQtBitmapFactory(double pixelRatio, std::shared_ptr<TQtMeasures> measures)
      : FPixelRatio(pixelRatio), FMeasures(std::move(measures)) {}
  std::unique_ptr<TBitmap> NewBitmap(int w, int h) const override {
    return std::make_unique<TQtBitmap>(w, h, FMeasures, FPixelRatio);
  }
  double PixelRatio() const { return FPixelRatio; }

 private:
  double FPixelRatio;
  std::shared_ptr<TQtMeasures> FMeasures = std::make_shared<TQtMeasures>();
};

// The image of a picture made by TQtBitmapFactory; throws for any other kind.
QImage ToQImage(const TBitmap& Picture);
// Its 32-bit image (TQtBitmap::DrawnImage).
QImage ToDrawnQImage(TBitmap& Picture);

}  // namespace tavrimesh
