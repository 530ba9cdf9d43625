// The formula canvas on QPainter over a QImage. Fonts are the bundled application fonts,
// unhinted, so measurements are the same on every machine; a font height is its line height.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRawFont>
#include <QString>
#include <array>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "output/canvas.h"
#include "output/expr_class.h"

namespace tavrimesh {

// Registers the bundled faces once per process (needs a QGuiApplication).
void RegisterBundledFonts();
// The bundled family standing in for a face the design names ("Times New Roman" ->
// "Liberation Serif", "Courier New" -> "Liberation Mono", "Verdana" and "Tahoma" -> "DejaVu
// Sans"); other names are kept.
QString SubstituteFamily(const QString& family);
// The Qt font whose ascent + descent is font.Height pixels on a 96-dpi device.
QFont MakeQFont(const TFont& font);
QColor ToQColor(TColor color);

// The shapes both canvases draw, on any painter: one-pixel lines and filled outlines through
// pixel centres.
void PaintLine(QPainter& painter, int x1, int y1, int x2, int y2, TColor color);
void PaintShape(QPainter& painter, const QPainterPath& path, TColor color);
void PaintPolygon(QPainter& painter, std::span<const TPoint> points, TColor color);
void PaintBezierOutline(QPainter& painter, std::span<const TPoint> points, TColor color);
void PaintEllipse(QPainter& painter, int x1, int y1, int x2, int y2, TColor color);

// Everything measured about one face and height.
struct TQtFace {
  TFont Key;  // colour and orientation ignored
  QFont Font;
  QRawFont Raw;
  double Ascent = 0;
  // Looked up by view, without copying the text.
  struct TTextHash {
    using is_transparent = void;
    std::size_t operator()(u16v text) const { return std::hash<u16v>()(text); }
  };
  std::unordered_map<u16, int, TTextHash, std::equal_to<>> Extents;
  std::map<char16_t, TABCWidths> CharWidths;
  std::map<char16_t, TGlyphBox> GlyphBoxes;
  // Texts as shaped once, the glyph positions relative to the start of the baseline: a
  // text drawn again is not shaped again.
  std::map<u16, QList<QGlyphRun>, std::less<>> Runs;
};

// Faces and measurements, for one thread at a time.
struct TQtMeasures {
  std::vector<std::unique_ptr<TQtFace>> Faces;
};

class TQtCanvas final : public TCanvas {
 public:
  // Paints on image (Format_RGB32 for drawing) for the canvas's lifetime.
  // `measures` may be shared by the canvases of one thread's pictures (all 96 dpi images), so
  // that a face measured once is never measured again; without it the canvas keeps its own.
  explicit TQtCanvas(QImage& image, std::shared_ptr<TQtMeasures> measures = nullptr);
  ~TQtCanvas() override;
  TQtCanvas(const TQtCanvas&) = delete;
  TQtCanvas& operator=(const TQtCanvas&) = delete;

  void SetFont(const TFont& font) override;
  const TFont& Font() const override { return FFont; }
  TTextMetric TextMetric() override;
  TSize TextExtent(u16v text) override;
  TABCWidths CharWidths(char16_t c) override;
  TGlyphBox GlyphBlackBox(char16_t c) override;
  int DpiX() const override;
  int DpiY() const override;

  void TextOut(int x, int y, u16v text) override;
  void FillRect(int x1, int y1, int x2, int y2, TColor color) override;
  void Line(int x1, int y1, int x2, int y2, TColor color) override;
  void Polygon(std::span<const TPoint> points, TColor color) override;
  void BezierOutline(std::span<const TPoint> points, TColor color) override;
  void Ellipse(int x1, int y1, int x2, int y2, TColor color) override;

  QPainter& Painter() { return FPainter; }

 private:
  TQtFace& Face();
  TQtFace* Remember(TQtFace* face);
  TABCWidths MeasureCharWidths(TQtFace& face, char16_t c);
  QList<QGlyphRun> Shaped(const TQtFace& face, u16v text);
  TGlyphBox MeasureGlyphBox(TQtFace& face, char16_t c);
  void FillShape(const QPainterPath& path, TColor color);

  QImage& FImage;
  QPainter FPainter;
  TFont FFont;
  std::shared_ptr<TQtMeasures> FMeasures;
  TQtFace* FCurrent = nullptr;
  // The faces found last, of FMeasures, which keeps them as long as the canvas lives.
  std::array<TQtFace*, 4> FRecent{};
  std::size_t FNextRecent = 0;
};

// Draws a formula on white into a new 24-bit image with a margin around it.
QImage RenderFormula(TExprClass& formula, int margin = 8);

}  // namespace tavrimesh
