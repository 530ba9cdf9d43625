// A canvas for tests: synthetic metrics that depend only on the font height and style, and a
// log of every drawing call, one line per call.
#pragma once

#include <string>
#include <vector>

#include "output/canvas.h"

namespace tavrimesh {

class TRecordingCanvas final : public TCanvas {
 public:
  explicit TRecordingCanvas(int dpiX = 96, int dpiY = 96) : FDpiX(dpiX), FDpiY(dpiY) {}

  void SetFont(const TFont& font) override { FFont = font; }
  const TFont& Font() const override { return FFont; }
  TTextMetric TextMetric() override;
  TSize TextExtent(u16v text) override;
  TABCWidths CharWidths(char16_t c) override;
  TGlyphBox GlyphBlackBox(char16_t c) override;
  int DpiX() const override { return FDpiX; }
  int DpiY() const override { return FDpiY; }

  void TextOut(int x, int y, u16v text) override;
  void FillRect(int x1, int y1, int x2, int y2, TColor color) override;
  void Line(int x1, int y1, int x2, int y2, TColor color) override;
  void Polygon(std::span<const TPoint> points, TColor color) override;
  void BezierOutline(std::span<const TPoint> points, TColor color) override;
  void Ellipse(int x1, int y1, int x2, int y2, TColor color) override;

  // Advance of one character in the current font.
  int Advance(char16_t c) const;

  std::vector<std::string> Log;

 private:
  void Record(const std::string& what, TColor color);

  TFont FFont;
  int FDpiX, FDpiY;
};

}  // namespace tavrimesh
