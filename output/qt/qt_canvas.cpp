/*
 * Measures and draws formula text and shapes with a QPainter on a QImage. SetFont only notes the
 * font; the next call that measures or draws text resolves it through Face() to a TQtFace, which
 * holds the Qt font and caches of widths, glyph boxes and shaped texts. Canvases given the same
 * TQtMeasures share those faces. Shapes go through free functions that take any painter, so
 * another canvas can use them too. RenderFormula first sizes a formula on a one-pixel probe, then
 * draws it on an image of that size.
 */
#include "output/qt/qt_canvas.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextLayout>
#include <cmath>
#include <map>
#include <mutex>

#include "output/expr_class.h"

namespace tavrimesh {

namespace {

const char* const kFontFiles[] = {"LiberationSerif-Regular.ttf",
                                  "LiberationSerif-Italic.ttf",
                                  "LiberationSerif-Bold.ttf",
                                  "LiberationSerif-BoldItalic.ttf",
                                  "LiberationMono-Regular.ttf",
                                  "LiberationMono-Italic.ttf",
                                  "LiberationMono-Bold.ttf",
                                  "LiberationMono-BoldItalic.ttf",
                                  "DejaVuSans.ttf",
                                  "DejaVuSans-Bold.ttf",
                                  "DejaVuSans-Oblique.ttf",
                                  "DejaVuSans-BoldOblique.ttf"};

QString FromU16(u16v s) {
  return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

// Line height per em of a family, read once from its regular face.
double LineHeightPerEm(const QString& family) {
  // The cache serves the whole process, and the lock is held while probing too, so threads asking
  // for a new family measure it once.
  static std::mutex lock;
  static std::map<QString, double> cache;
  std::lock_guard<std::mutex> guard(lock);
  auto it = cache.find(family);
  if (it != cache.end()) return it->second;
  QFont probe(family);
  // At 1000 pixels per em the sum divides straight into a ratio: an ascent of 900 and a descent of
  // 200 give 1.1.
  probe.setPixelSize(1000);
  probe.setHintingPreference(QFont::PreferNoHinting);
  QRawFont raw = QRawFont::fromFont(probe);
  double ratio = raw.isValid() ? (raw.ascent() + raw.descent()) / 1000.0 : 1.15;
  // MakeQFont divides by this ratio, so it must stay above zero.
  if (ratio <= 0) ratio = 1.15;
  cache.emplace(family, ratio);
  return ratio;
}

}  // namespace

void RegisterBundledFonts() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const char* file : kFontFiles)
      QFontDatabase::addApplicationFont(QStringLiteral(":/tavrimesh/fonts/") + QLatin1String(file));
  });
}

QString SubstituteFamily(const QString& family) {
  if (family.compare(u"Times New Roman", Qt::CaseInsensitive) == 0)
    return QStringLiteral("Liberation Serif");
  if (family.compare(u"Courier New", Qt::CaseInsensitive) == 0)
    return QStringLiteral("Liberation Mono");
  if (family.compare(u"Verdana", Qt::CaseInsensitive) == 0 ||
      family.compare(u"Tahoma", Qt::CaseInsensitive) == 0)
    return QStringLiteral("DejaVu Sans");
  return family;
}

QFont MakeQFont(const TFont& font) {
  RegisterBundledFonts();
  const QString family = SubstituteFamily(FromU16(font.Name));
  QFont f(family);
  // The design's font height is the line height; Qt sizes a font by its em.
  const double em = std::max(1, font.Height) / LineHeightPerEm(family);
  // Pixels become points at 96 dpi: a height of 22 at a ratio of 1.1 is an em of 20 pixels, or 15
  // points. Heights below 1 count as 1, which keeps the size positive.
  f.setPointSizeF(em * 72.0 / 96.0);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setStyleStrategy(QFont::PreferAntialias);
  f.setItalic(font.Style & fsItalic);
  f.setBold(font.Style & fsBold);
  f.setUnderline(font.Style & fsUnderline);
  f.setStrikeOut(font.Style & fsStrikeOut);
  f.setKerning(false);
  return f;
}

// Red sits in the lowest byte: 0x0000FF is red, 0xFF0000 blue. Bits above the third byte are
// ignored.
QColor ToQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

TQtCanvas::TQtCanvas(QImage& image, std::shared_ptr<TQtMeasures> measures)
    : FImage(image), FMeasures(measures ? std::move(measures) : std::make_shared<TQtMeasures>()) {
  RegisterBundledFonts();
  // Measurements assume a 96-dpi device, as a screen bitmap is.
  if (FImage.dotsPerMeterX() != 3780 || FImage.dotsPerMeterY() != 3780) {
    // 3780 dots per metre times 0.0254 is 96.01, which Qt reports as 96 dpi. It is set before the
    // painter begins on the image.
    FImage.setDotsPerMeterX(3780);
    FImage.setDotsPerMeterY(3780);
  }
  FPainter.begin(&FImage);
  FPainter.setRenderHint(QPainter::Antialiasing, true);
  FPainter.setRenderHint(QPainter::TextAntialiasing, true);
}

TQtCanvas::~TQtCanvas() {
  if (FPainter.isActive()) FPainter.end();
}

int TQtCanvas::DpiX() const { return FImage.logicalDpiX(); }
int TQtCanvas::DpiY() const { return FImage.logicalDpiY(); }

void TQtCanvas::SetFont(const TFont& font) {
  // Colour, charset and orientation are not part of a face's key, so changing them keeps FCurrent
  // and its caches in use.
  if (font.Height == FFont.Height && font.Style == FFont.Style && font.Name == FFont.Name) {
    // The same face: the rest only, without copying the name again.
    FFont.Charset = font.Charset;
    FFont.Color = font.Color;
    FFont.Orientation = font.Orientation;
    return;
  }
  FFont = font;
  FCurrent = nullptr;
}

TQtFace& TQtCanvas::Face() {
  // The returned reference survives later additions: the vector holds pointers, so when it grows
  // the faces themselves stay where they are.
  if (FCurrent) return *FCurrent;
  // The numbers first: a result uses many heights of one or two names.
  auto matches = [this](const TQtFace& face) {
    return face.Key.Height == FFont.Height && face.Key.Style == FFont.Style &&
           face.Key.Name == FFont.Name;
  };
  // A formula switches between a few faces (its own, the smaller ones of powers and
  // indices) again and again: those used last are tried before all the others.
  for (TQtFace* face : FRecent)
    if (face && matches(*face)) return *(FCurrent = face);
  for (auto& face : FMeasures->Faces)
    if (matches(*face)) return *(FCurrent = Remember(face.get()));
  auto face = std::make_unique<TQtFace>();
  face->Key = FFont;
  face->Font = MakeQFont(FFont);
  QFontMetricsF metrics(face->Font, &FImage);
  face->Ascent = metrics.ascent();
  face->Raw = QRawFont::fromFont(face->Font);
  FMeasures->Faces.push_back(std::move(face));
  return *(FCurrent = Remember(FMeasures->Faces.back().get()));
}

TQtFace* TQtCanvas::Remember(TQtFace* face) {
  // A ring of four: the fifth face overwrites the first one entered, even if that was used a
  // moment ago, since a hit does not reorder the ring. An overwritten face is still found in
  // FMeasures.
  FRecent[FNextRecent] = face;
  FNextRecent = (FNextRecent + 1) % FRecent.size();
  return face;
}

TTextMetric TQtCanvas::TextMetric() {
  int ascent = static_cast<int>(std::lround(Face().Ascent));
  // The third value is what the rounded ascent leaves, so both add up to the font height: 20 with
  // an ascent of 16.1 gives 16 and 4.
  return {FFont.Height, ascent, FFont.Height - ascent};
}

TSize TQtCanvas::TextExtent(u16v text) {
  TQtFace& face = Face();
  if (auto hit = face.Extents.find(text); hit != face.Extents.end())
    return {hit->second, FFont.Height};
  QFontMetricsF metrics(face.Font, &FImage);
  // The text is measured whole and rounded once: three letters of 6.4 pixels give 19, where adding
  // rounded letters would give 18. The cache copies the text only after a miss.
  const int w = static_cast<int>(std::lround(metrics.horizontalAdvance(FromU16(text))));
  face.Extents.emplace(u16(text), w);
  return {w, FFont.Height};
}

TABCWidths TQtCanvas::CharWidths(char16_t c) {
  TQtFace& face = Face();
  if (auto hit = face.CharWidths.find(c); hit != face.CharWidths.end()) return hit->second;
  const TABCWidths w = MeasureCharWidths(face, c);
  face.CharWidths.emplace(c, w);
  return w;
}

TABCWidths TQtCanvas::MeasureCharWidths(TQtFace& face, char16_t c) {
  QFontMetricsF metrics(face.Font, &FImage);
  const QChar ch(c);
  int advance = static_cast<int>(std::lround(metrics.horizontalAdvance(ch)));
  QVector<quint32> glyphs = face.Raw.glyphIndexesForString(QString(ch));
  // Glyph 0 marks a character the face lacks, so it has no outline of its own to measure. Like a
  // blank, it gets the whole advance as its middle width.
  if (glyphs.isEmpty() || glyphs[0] == 0) return {0, advance, 0};
  QRectF box = face.Raw.pathForGlyph(glyphs[0]).boundingRect();
  if (box.isEmpty()) return {0, advance, 0};
  // Rounding outwards keeps the ink inside the middle width. An outline from -0.4 to 12.3 with an
  // advance of 11 gives -1, 14 and -2: they add up to the advance, and a negative end means
  // overhang.
  int a = static_cast<int>(std::floor(box.left()));
  int right = static_cast<int>(std::ceil(box.right()));
  return {a, right - a, advance - right};
}

TGlyphBox TQtCanvas::GlyphBlackBox(char16_t c) {
  TQtFace& face = Face();
  if (auto hit = face.GlyphBoxes.find(c); hit != face.GlyphBoxes.end()) return hit->second;
  const TGlyphBox b = MeasureGlyphBox(face, c);
  face.GlyphBoxes.emplace(c, b);
  return b;
}

TGlyphBox TQtCanvas::MeasureGlyphBox(TQtFace& face, char16_t c) {
  QVector<quint32> glyphs = face.Raw.glyphIndexesForString(QString(QChar(c)));
  if (glyphs.isEmpty()) return {};
  QRectF box = face.Raw.pathForGlyph(glyphs[0]).boundingRect();
  if (box.isEmpty()) return {1, 1, 0, 0};
  // As a hinting rasteriser does: the position snapped to whole pixels and the size rounded
  // as a whole, never thinner than one. Rounding both edges on their own would make the
  // size depend on where the edges fall: "_" (the line thickness every formula derives its
  // units from) would be two pixels thick at one font height and one at the next larger.
  const int left = static_cast<int>(std::lround(box.left()));
  const int top = static_cast<int>(std::lround(box.top()));
  const int width = std::max(1, static_cast<int>(std::lround(box.width())));
  // Edges at 1.4 and 2.6 give a height of round(1.2) = 1, where rounding them to 1 and 3 would
  // give 2.
  const int height = std::max(1, static_cast<int>(std::lround(box.height())));
  // The outline's y grows downwards from the baseline, so a top at -13 is returned as 13 above it.
  return {width, height, left, -top};
}

QList<QGlyphRun> TQtCanvas::Shaped(const TQtFace& face, u16v text) {
  // One line, as the painter lays out a text it is given to draw.
  QTextLayout layout(FromU16(text), face.Font, &FImage);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  QList<QGlyphRun> runs = layout.glyphRuns();
  // The layout places glyphs from its own top-left corner. Taking off the baseline start turns (5,
  // 18) with an ascent of 18 into (5, 0), so a cached run can be drawn at any point.
  const QPointF origin(line.x(), line.y() + line.ascent());
  for (QGlyphRun& run : runs) {
    QList<QPointF> positions = run.positions();
    for (QPointF& at : positions) at -= origin;
    run.setPositions(positions);
  }
  return runs;
}

void TQtCanvas::TextOut(int x, int y, u16v text) {
  TQtFace& face = Face();
  FPainter.setFont(face.Font);
  FPainter.setPen(ToQColor(FFont.Color));
  const double baseline = std::lround(face.Ascent);
  // Only level text without underline or strikeout uses the cached runs. They hold no colour; that
  // comes from the pen set above.
  if (FFont.Orientation == 0 && !face.Font.underline() && !face.Font.strikeOut()) {
    auto runs = face.Runs.find(text);
    if (runs == face.Runs.end()) runs = face.Runs.emplace(u16(text), Shaped(face, text)).first;
    for (const QGlyphRun& run : runs->second) FPainter.drawGlyphRun(QPointF(x, y + baseline), run);
    return;
  }
  if (FFont.Orientation == 0) {
    FPainter.drawText(QPointF(x, y + baseline), FromU16(text));
    return;
  }
  FPainter.save();
  // The turn is about the top-left corner of the text cell, not the baseline start. Orientation
  // counts tenths of a degree: 900 is a quarter turn.
  FPainter.translate(x, y);
  FPainter.rotate(-FFont.Orientation / 10.0);  // counter-clockwise on the screen
  FPainter.drawText(QPointF(0, baseline), FromU16(text));
  FPainter.restore();
}

void TQtCanvas::FillRect(int x1, int y1, int x2, int y2, TColor color) {
  // The right and bottom edges are exclusive, so equal or reversed ones leave nothing to fill.
  if (x2 <= x1 || y2 <= y1) return;
  FPainter.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), ToQColor(color));
}

void PaintLine(QPainter& painter, int x1, int y1, int x2, int y2, TColor color) {
  painter.setPen(QPen(ToQColor(color), 1));
  // Half a pixel moves the line onto pixel centres: a vertical one at x = 3 then covers 3 to 4
  // exactly, where an antialiased line at 3.0 would spread over two columns.
  painter.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5));
}

void PaintShape(QPainter& painter, const QPainterPath& path, TColor color) {
  // A one-pixel pen along the outline through pixel centres covers the boundary pixels,
  // as the outline of a filled shape does on the original platform.
  painter.setPen(QPen(ToQColor(color), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter.setBrush(ToQColor(color));
  painter.drawPath(path);
  painter.setBrush(Qt::NoBrush);
}

void PaintPolygon(QPainter& painter, std::span<const TPoint> points, TColor color) {
  if (points.empty()) return;
  QPolygonF polygon;
  for (const TPoint& p : points) polygon << QPointF(p.X + 0.5, p.Y + 0.5);
  QPainterPath path;
  path.addPolygon(polygon);
  path.closeSubpath();
  PaintShape(painter, path, color);
}

void PaintBezierOutline(QPainter& painter, std::span<const TPoint> points, TColor color) {
  if (points.empty()) return;
  auto at = [&](std::size_t i) { return QPointF(points[i].X + 0.5, points[i].Y + 0.5); };
  QPainterPath path(at(0));
  // After the start point, each three points are two controls and an end: 7 points make two
  // curves. An incomplete group at the end is skipped, so 6 points make one.
  for (std::size_t i = 1; i + 2 < points.size(); i += 3) path.cubicTo(at(i), at(i + 1), at(i + 2));
  path.closeSubpath();
  PaintShape(painter, path, color);
}

void PaintEllipse(QPainter& painter, int x1, int y1, int x2, int y2, TColor color) {
  QPainterPath path;
  // The far edges are exclusive and the pen adds half a pixel all round: from 0 to 10 the path
  // runs from 0.5 to 9.5 and the paint from 0 to 10.
  path.addEllipse(QRectF(x1 + 0.5, y1 + 0.5, x2 - x1 - 1, y2 - y1 - 1));
  PaintShape(painter, path, color);
}

void TQtCanvas::Line(int x1, int y1, int x2, int y2, TColor color) {
  PaintLine(FPainter, x1, y1, x2, y2, color);
}

void TQtCanvas::FillShape(const QPainterPath& path, TColor color) {
  PaintShape(FPainter, path, color);
}

void TQtCanvas::Polygon(std::span<const TPoint> points, TColor color) {
  PaintPolygon(FPainter, points, color);
}

void TQtCanvas::BezierOutline(std::span<const TPoint> points, TColor color) {
  PaintBezierOutline(FPainter, points, color);
}

void TQtCanvas::Ellipse(int x1, int y1, int x2, int y2, TColor color) {
  PaintEllipse(FPainter, x1, y1, x2, y2, color);
}

QImage RenderFormula(TExprClass& formula, int margin) {
  QImage probe(1, 1, QImage::Format_RGB32);
  {
    TQtCanvas measure(probe);
    formula.SetCanvas(&measure);
    const int w = formula.Width(), h = formula.Height();
    // The formula must let go of this canvas before it is given the next, and of that one before
    // it is destroyed.
    formula.SetCanvas(nullptr);
    QImage image(w + 2 * margin, h + 2 * margin, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      // The inner block ends the painting before the image is converted.
      TQtCanvas canvas(image);
      formula.SetCanvas(&canvas);
      formula.Draw(margin, margin, ehLeft, evTop);
      formula.SetCanvas(nullptr);
    }
    return image.convertToFormat(QImage::Format_RGB888);
  }
}

}  // namespace tavrimesh
