// The one drawing surface formulas know: text metrics and a handful of filled shapes.
// Lengths are device pixels, y grows downwards. The QPainter implementation lives in
// output/qt/, a recording one with synthetic metrics serves the tests.
#pragma once

#include <cstdint>
#include <span>

#include "engine/notation.h"

namespace tavrimesh {

// 0x00BBGGRR, as the model stores colours; converted once, inside the canvas.
using TColor = std::uint32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlue = 0xFF0000;
// "No colour": a box with it inherits its parent's colour.
inline constexpr TColor clNoColor = 0x1FFFFFFF;

using TFontStyles = std::uint8_t;
inline constexpr TFontStyles fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8;

struct TFont {
  u16 Name = u"Times New Roman";
  int Height = 20;  // line height in pixels: ascent + descent
  int Charset = 204;
  TFontStyles Style = 0;
  TColor Color = clBlack;
  int Orientation = 0;  // tenths of a degree, counter-clockwise about the text's top-left corner
  bool operator==(const TFont&) const = default;
};

struct TPoint {
  int X = 0, Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TSize {
  int cx = 0, cy = 0;
  bool operator==(const TSize&) const = default;
};

// Overhangs of one character: A is the gap before its black box (negative when the glyph
// reaches left of the pen), B the black box width, C the gap after it; A + B + C = advance.
struct TABCWidths {
  int A = 0, B = 0, C = 0;
};

// The black box of one glyph in whole pixels; Origin is its top-left corner relative to the
// pen on the baseline, OriginY counted upwards.
struct TGlyphBox {
  int BlackBoxX = 0, BlackBoxY = 0;
  int OriginX = 0, OriginY = 0;
};

struct TTextMetric {
  int Height = 0, Ascent = 0, Descent = 0;
};

class TCanvas {
 public:
  virtual ~TCanvas() = default;

  virtual void SetFont(const TFont& font) = 0;
  virtual const TFont& Font() const = 0;
  virtual TTextMetric TextMetric() = 0;
  // Width of the text; the height is the font's line height, whatever the text.
  virtual TSize TextExtent(u16v text) = 0;
  int TextWidth(u16v text) { return TextExtent(text).cx; }
  int TextHeight(u16v text) { return TextExtent(text).cy; }
  virtual TABCWidths CharWidths(char16_t c) = 0;
  virtual TGlyphBox GlyphBlackBox(char16_t c) = 0;
  virtual int DpiX() const = 0;
  virtual int DpiY() const = 0;

  // Text in the font's colour on a transparent background, the top-left corner of its
  // cell at (x, y); a rotated font turns about that corner.
  virtual void TextOut(int x, int y, u16v text) = 0;
  // The pixels x1 <= x < x2, y1 <= y < y2.
  virtual void FillRect(int x1, int y1, int x2, int y2, TColor color) = 0;
  virtual void Line(int x1, int y1, int x2, int y2, TColor color) = 0;
  // Filled and outlined with a one-pixel pen of the same colour.
  virtual void Polygon(std::span<const TPoint> points, TColor color) = 0;
  // Closed outline of cubic segments: a start point, then (control, control, end) triples.
  virtual void BezierOutline(std::span<const TPoint> points, TColor color) = 0;
  // Filled ellipse inside the box x1 <= x < x2, y1 <= y < y2.
  virtual void Ellipse(int x1, int y1, int x2, int y2, TColor color) = 0;
};

}  // namespace tavrimesh
