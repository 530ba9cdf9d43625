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
  const TFont& old = FMeasure->Font();
  if (!(font.Name == old.Name && font.Height == old.Height && font.Style == old.Style))
    FQFontValid = false;
  FMeasure->SetFont(font);
}

// As the image canvas draws it: the top-left corner of the text cell at (x, y).
void TQtPainterCanvas::TextOut(int x, int y, u16v text) {
  const TFont& font = FMeasure->Font();
  if (!FQFontValid) {
    FQFont = MakeQFont(font);
    FQFontValid = true;
  }
  FPainter.setFont(FQFont);
  FPainter.setPen(ToQColor(font.Color));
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
  FPainter.setPen(QPen(ToQColor(color), 1));
  FPainter.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5));
}

void TQtPainterCanvas::FillShape(const QPainterPath& path, TColor color) {
  FPainter.setPen(QPen(ToQColor(color), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  FPainter.setBrush(ToQColor(color));
  FPainter.drawPath(path);
  FPainter.setBrush(Qt::NoBrush);
}

void TQtPainterCanvas::Polygon(std::span<const TPoint> points, TColor color) {
  if (points.empty()) return;
  QPolygonF polygon;
  for (const TPoint& p : points) polygon << QPointF(p.X + 0.5, p.Y + 0.5);
  QPainterPath path;
  path.addPolygon(polygon);
  path.closeSubpath();
  FillShape(path, color);
}

void TQtPainterCanvas::BezierOutline(std::span<const TPoint> points, TColor color) {
  if (points.empty()) return;
  auto at = [&](std::size_t i) { return QPointF(points[i].X + 0.5, points[i].Y + 0.5); };
  QPainterPath path(at(0));
  for (std::size_t i = 1; i + 2 < points.size(); i += 3) path.cubicTo(at(i), at(i + 1), at(i + 2));
  path.closeSubpath();
  FillShape(path, color);
}

void TQtPainterCanvas::Ellipse(int x1, int y1, int x2, int y2, TColor color) {
  QPainterPath path;
  path.addEllipse(QRectF(x1 + 0.5, y1 + 0.5, x2 - x1 - 1, y2 - y1 - 1));
  FillShape(path, color);
}

}  // namespace tavrimesh
