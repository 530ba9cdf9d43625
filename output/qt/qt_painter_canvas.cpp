/*
 * Draws a formula on a painter owned by the caller while leaving all measuring to an inner
 * TQtCanvas on a one-pixel image. The inner canvas also holds the current font, so SetFont passes
 * through it and TextOut reads colour, orientation and ascent back from it. Shapes go to the same
 * functions the image canvas uses.
 */
#include "output/qt/qt_painter_canvas.h"

#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace tavrimesh {

namespace {
QString FromU16(u16v s) {
  return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}
}  // namespace

TQtPainterCanvas::TQtPainterCanvas(QPainter& painter)
    : FPainter(painter), FProbe(1, 1, QImage::Format_RGB32) {
  FMeasure = std::make_unique<TQtCanvas>(FProbe);
  FPainter.setRenderHint(QPainter::Antialiasing, true);
  FPainter.setRenderHint(QPainter::TextAntialiasing, true);
}

TQtPainterCanvas::~TQtPainterCanvas() = default;

void TQtPainterCanvas::SetFont(const TFont& font) {
  // This refers to the font inside FMeasure, so the comparison has to come before
  // FMeasure->SetFont overwrites it.
  const TFont& old = FMeasure->Font();
  if (!(font.Name == old.Name && font.Height == old.Height && font.Style == old.Style))
    FQFontValid = false;
  FMeasure->SetFont(font);
}

// As the image canvas draws it: the top-left corner of the text cell at (x, y).
void TQtPainterCanvas::TextOut(int x, int y, u16v text) {
  const TFont& font = FMeasure->Font();
  // The Qt font is built only when text is drawn after a change of name, height or style; a new
  // colour alone does not rebuild it.
  if (!FQFontValid) {
    FQFont = MakeQFont(font);
    FQFontValid = true;
  }
  FPainter.setFont(FQFont);
  FPainter.setPen(ToQColor(font.Color));
  // The rounded ascent of the 96-dpi face sets the baseline, so text sits where the layout
  // measured it, whatever the painter's device.
  const double baseline = FMeasure->TextMetric().Ascent;
  if (font.Orientation == 0) {
    FPainter.drawText(QPointF(x, y + baseline), FromU16(text));
    return;
  }
  FPainter.save();
  FPainter.translate(x, y);
  FPainter.rotate(-font.Orientation / 10.0);
  FPainter.drawText(QPointF(0, baseline), FromU16(text));
  FPainter.restore();
}

void TQtPainterCanvas::FillRect(int x1, int y1, int x2, int y2, TColor color) {
  if (x2 <= x1 || y2 <= y1) return;
  FPainter.fillRect(QRectF(x1, y1, x2 - x1, y2 - y1), ToQColor(color));
}

void TQtPainterCanvas::Line(int x1, int y1, int x2, int y2, TColor color) {
  PaintLine(FPainter, x1, y1, x2, y2, color);
}

void TQtPainterCanvas::FillShape(const QPainterPath& path, TColor color) {
  PaintShape(FPainter, path, color);
}

void TQtPainterCanvas::Polygon(std::span<const TPoint> points, TColor color) {
  PaintPolygon(FPainter, points, color);
}

void TQtPainterCanvas::BezierOutline(std::span<const TPoint> points, TColor color) {
  PaintBezierOutline(FPainter, points, color);
}

void TQtPainterCanvas::Ellipse(int x1, int y1, int x2, int y2, TColor color) {
  PaintEllipse(FPainter, x1, y1, x2, y2, color);
}

}  // namespace tavrimesh
