/*
 * Measures text from a fixed table of character widths scaled by the font height, and turns
 * drawing calls into text lines in Log. WidthUnits feeds Advance, and the text extent, character
 * widths and glyph boxes all build on Advance, so they agree with each other. Every drawing method
 * ends in Record, which appends the colour. SetFont has to come before measuring or TextOut, since
 * both read the current font; neither it nor the measuring calls leave a line in the log.
 */
#include "output/recording_canvas.h"

#include <algorithm>
#include <cstdio>

#include "output/formula_text.h"

namespace tavrimesh {

namespace {

// Character widths in twentieths of the font height.
int WidthUnits(char16_t c) {
  if (c >= u'0' && c <= u'9') return 10;
  switch (c) {
    case u'i':
    case u'j':
    case u'l':
    case u't':
    case u'f':
    case u'r':
    case u'I':
      return 6;
    case u'm':
    case u'w':
      return 14;
    case u'M':
    case u'W':
      return 17;
    case u'+':
    case u'=':
    case u'<':
    case u'>':
    case u'~':
    case 0x2212:
    case 0x00B1:
    case 0x00B7:
    case 0x00D7:
    case 0x00F7:
    case 0x2260:
    case 0x2264:
    case 0x2265:
      return 11;
    case u' ':
    case u',':
    case u'.':
    case u'!':
    case u'(':
    case u')':
    case u'|':
    case u'_':
      return 5;
    default:
      break;
  }
  // Letters listed in the switch never get here, so m is 14 units wide and a is 9. What is left
  // after both ranges, such as Cyrillic, takes a digit's width.
  if (c >= u'a' && c <= u'z') return 9;
  if (c >= u'A' && c <= u'Z') return 13;
  return 10;
}

std::string Hex(TColor c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(c));
  return buf;
}

}  // namespace

TTextMetric TRecordingCanvas::TextMetric() {
  // Integer division rounds the descent down and the ascent takes the rest, so the two add up to
  // the height: 16 gives 3 and 13.
  int descent = FFont.Height / 5;
  return {FFont.Height, FFont.Height - descent, descent};
}

// Adding 10 before dividing by 20 rounds to the nearest pixel: at height 16 an i is (96 + 10) / 20
// = 5.
int TRecordingCanvas::Advance(char16_t c) const { return (FFont.Height * WidthUnits(c) + 10) / 20; }

TSize TRecordingCanvas::TextExtent(u16v text) {
  int w = 0;
  // Each character is rounded on its own and then summed, so at height 15 "ll" measures 5 + 5 =
  // 10, not 9.
  for (char16_t c : text) w += Advance(c);
  return {w, FFont.Height};
}

TABCWidths TRecordingCanvas::CharWidths(char16_t c) {
  int advance = Advance(c);
  // Italic f and j reach out on both sides, as they do in a real italic face.
  if ((FFont.Style & fsItalic) && (c == u'f' || c == u'j')) {
    // The three widths still add up to the plain advance, which keeps TextExtent valid for
    // italics: at height 20 an f gives -2, 10, -2, in total 6.
    int over = std::max(1, FFont.Height / 10);
    return {-over, advance + 2 * over, -over};
  }
  return {0, advance, 0};
}

TGlyphBox TRecordingCanvas::GlyphBlackBox(char16_t c) {
  int h = FFont.Height;
  // The lower limit of 1 keeps the underscore visible and off the baseline in small fonts, where h
  // / 20 or h / 10 would be 0.
  if (c == u'_') return {Advance(c), std::max(1, h / 20), 0, -std::max(1, h / 10)};
  if (c == u'+') return {Advance(c), h / 2, 0, h / 2 + h / 20};
  return {Advance(c), h * 7 / 10, 0, h * 7 / 10};
}

void TRecordingCanvas::Record(const std::string& what, TColor color) {
  Log.push_back(what + " #" + Hex(color));
}

void TRecordingCanvas::TextOut(int x, int y, u16v text) {
  std::string style = (FFont.Style & fsItalic) ? "i" : "";
  // Italic is added before bold, so a font with both is logged as "/ib" whatever the order in
  // which the styles were set.
  if (FFont.Style & fsBold) style += "b";
  std::string what = "text " + std::to_string(x) + "," + std::to_string(y) + " \"" + ToUtf8(text) +
                     "\" " + ToUtf8(FFont.Name) + "/" + std::to_string(FFont.Height) +
                     (style.empty() ? "" : "/" + style);
  if (FFont.Orientation) what += " rot=" + std::to_string(FFont.Orientation);
  Record(what, FFont.Color);
}

void TRecordingCanvas::FillRect(int x1, int y1, int x2, int y2, TColor color) {
  Record("rect " + std::to_string(x1) + "," + std::to_string(y1) + "-" + std::to_string(x2) + "," +
             std::to_string(y2),
         color);
}

void TRecordingCanvas::Line(int x1, int y1, int x2, int y2, TColor color) {
  Record("line " + std::to_string(x1) + "," + std::to_string(y1) + "-" + std::to_string(x2) + "," +
             std::to_string(y2),
         color);
}

void TRecordingCanvas::Polygon(std::span<const TPoint> points, TColor color) {
  std::string what = "polygon";
  // An empty span still logs its call, as the bare word and the colour.
  for (const TPoint& p : points)
    what.append(" ").append(std::to_string(p.X)).append(",").append(std::to_string(p.Y));
  Record(what, color);
}

void TRecordingCanvas::BezierOutline(std::span<const TPoint> points, TColor color) {
  std::string what = "bezier";
  for (const TPoint& p : points)
    what.append(" ").append(std::to_string(p.X)).append(",").append(std::to_string(p.Y));
  Record(what, color);
}

void TRecordingCanvas::Ellipse(int x1, int y1, int x2, int y2, TColor color) {
  Record("ellipse " + std::to_string(x1) + "," + std::to_string(y1) + "-" + std::to_string(x2) +
             "," + std::to_string(y2),
         color);
}

}  // namespace tavrimesh
