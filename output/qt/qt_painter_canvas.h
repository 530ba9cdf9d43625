// The formula canvas drawing on any QPainter (a PDF page, a printer), measuring exactly as
// the canvas on 96-dpi images does, so that a formula laid out for the screen keeps its
// layout. Text stays text and shapes stay paths on vector devices.
#pragma once

#include <QImage>
#include <QPainter>
#include <memory>

#include "output/qt/qt_canvas.h"

namespace tavrimesh {

class TQtPainterCanvas final : public TCanvas {
 public:
  // Draws with `painter` (active, in 96-dpi pixel coordinates) for the canvas's lifetime.
  explicit TQtPainterCanvas(QPainter& painter);
  ~TQtPainterCanvas() override;
  TQtPainterCanvas(const TQtPainterCanvas&) = delete;
  TQtPainterCanvas& operator=(const TQtPainterCanvas&) = delete;

  void SetFont(const TFont& font) override;
  const TFont& Font() const override { return FMeasure->Font(); }
  TTextMetric TextMetric() override { return FMeasure->TextMetric(); }
  TSize TextExtent(u16v text) override { return FMeasure->TextExtent(text); }
  TABCWidths CharWidths(char16_t c) override { return FMeasure->CharWidths(c); }
  TGlyphBox GlyphBlackBox(char16_t c) override { return FMeasure->GlyphBlackBox(c); }
  int DpiX() const override { return FMeasure->DpiX(); }
  int DpiY() const override { return FMeasure->DpiY(); }
  void TextOut(int x, int y, u16v text) override;
  void FillRect(int x1, int y1, int x2, int y2, TColor color) override;
  void Line(int x1, int y1, int x2, int y2, TColor color) override;
  void Polygon(std::span<const TPoint> points, TColor color) override;
  void BezierOutline(std::span<const TPoint> points, TColor color) override;
  void Ellipse(int x1, int y1, int x2, int y2, TColor color) override;

 private:
  void FillShape(const QPainterPath& path, TColor color);

  QPainter& FPainter;
  QImage FProbe;                        // the 96-dpi device the measurements are taken on
  std::unique_ptr<TQtCanvas> FMeasure;  // measures on FProbe, draws nothing
  QFont FQFont;
  bool FQFontValid = false;
};

}  // namespace tavrimesh
