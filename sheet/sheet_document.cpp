/*
 * Collects several solved examples on one long exercise-book sheet and redraws that sheet as a
 * PDF. Each example is laid out on a temporary sheet and its lines are then moved to the end of
 * the shared one, while a map from picture key to formula array fills up alongside. The PDF writer
 * goes through the notebook pages with TPagePainter, which looks up a line's picture in that map
 * and draws the formula itself, or the stored image when there is no entry. The map holds bare
 * pointers, so the kept renderings have to outlive any drawing.
 */
#include "sheet/sheet_document.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "engine/math_engine.h"
#include "output/output_context.h"
#include "output/qt/qt_painter_canvas.h"
#include "output/text_result.h"
#include "sheet/calc_request.h"
#include "sheet/sheet_parts.h"

namespace tavrimesh {

// What one example's lines need while the document lives: the typeset formulas and what
// they were built from.
struct TSheetDocument::TKept {
  // Destroyed in reverse order: the rendering, then the text, and last the context the text was
  // constructed with.
  std::unique_ptr<TOutputContext> Context;
  std::unique_ptr<TTextResult> Text;
  PRendering Rendering;
};

TSheetDocument::TSheetDocument(int cellSize, int pageWidth, int pageHeight)
    : FSheet(cellSize, pageWidth, pageHeight) {}

// Defaulted here, where TKept is complete, because the vector of unique_ptr has to delete its
// elements.
TSheetDocument::~TSheetDocument() = default;

TExprClassesArray* TSheetDocument::Formula(const TLinePicture& picture) const {
  auto it = FFormulas.find(picture.Key());
  return it == FFormulas.end() ? nullptr : it->second;
}

void TSheetDocument::AddExample(TMathEngine* engine, bool calcError,
                                TEngineLocalizationLanguage language,
                                const TOutputStructure* expandState, TNotation notation) {
  const int cell = FSheet.CellSize(), pw = FSheet.PageWidthInCells(),
            ph = FSheet.PageHeightInCells();
  TGraphicOptions options = SheetGraphicOptions(cell, pw, ph);
  options.Notation = notation;
  TPaperSheet example(cell, pw, ph);
  auto kept = std::make_unique<TKept>();
  {
    // Open during both the normal and the error layout, so that formula pictures made in either
    // are entered in FFormulas. The closing brace puts the previous log back.
    const TFormulaImageLog log(FFormulas);
    try {
      // Joins a failed calculation and a missing engine to the path of an exception thrown during
      // layout: all end in the error line below.
      if (calcError || !engine) throw std::runtime_error("no result");
      kept->Context = std::make_unique<TOutputContext>(language);
      kept->Context->Notation = notation;
      kept->Text = std::make_unique<TTextResult>(*engine, *kept->Context, true);
      kept->Rendering = BuildRendering(engine, kept->Text.get(), options, false, language);
      PresentRendering(example, *kept->Rendering, engine, kept->Text.get(), false);
    } catch (...) {
      // As the calculating worker does: a result that cannot be shown shows the error.
      kept->Text.reset();
      kept->Rendering = BuildRendering(nullptr, nullptr, options, true, language);
      PresentRendering(example, *kept->Rendering, nullptr, nullptr, true);
    }
  }
  // Applied while the item holds this example alone, so the state cannot reach the lines of
  // earlier examples.
  if (expandState) ApplyOutputStructure(example.Item(), *expandState);
  TBitmapItem& from = example.Item();
  TBitmapItem& to = FSheet.Item();
  for (std::size_t i = 0; i < from.SubBitmaps.size(); ++i) {
    TPaperSheetBitmap line = std::move(from.SubBitmaps[i]);
    // Two cells between one example and the next.
    if (i == 0 && to.Count() > 0) line.Margins.Top += 200;
    // SubBitmaps and SubImageItems run in parallel, with a null entry for a line without details.
    // Both must grow together, since Lines() reads them with one index.
    to.SubBitmaps.push_back(std::move(line));
    to.SubImageItems.push_back(std::move(from.SubImageItems[i]));
  }
  FKept.push_back(std::move(kept));
  // The moved lines bring positions from the temporary sheet, so the whole sheet is laid out anew
  // before its pages are counted.
  FSheet.RePrintAll();
  FSheet.RefreshPageCount();
}

namespace {

// Draws notebook page `page` of the sheet in sheet pixels, clipped to the page.
class TPagePainter {
 public:
  TPagePainter(const TSheetDocument& d, QPainter& p) : FDoc(d), FSheet(d.Sheet()), P(p) {}

  // `page` counts from 0. The clip is set before the translation, in page coordinates; after it
  // everything is drawn in sheet coordinates, and what belongs to other pages falls outside the
  // clip.
  void Page(int page) {
    const int ph = FSheet.PageHeightInPixels(), w = FSheet.Width();
    const int top = page * ph;
    P.save();
    P.setClipRect(QRectF(0, 0, w, ph));
    P.translate(0, -top);
    P.fillRect(QRectF(0, top, w, ph), Qt::white);
    Grid(top, ph, page);
    TQtPainterCanvas canvas(P);
    Lines(FSheet.Item(), top, top + ph, canvas);
    P.setPen(QPen(QColor(SheetConnectorColor), 1, Qt::DotLine));
    for (const QLine& l : FSheet.Connectors())
      P.drawLine(QPointF(l.x1() + 0.5, l.y1() + 0.5), QPointF(l.x2() + 0.5, l.y2() + 0.5));
    P.restore();
  }

 private:
  void Grid(int top, int ph, int page) {
    const int p = FSheet.Pitch(), w = FSheet.Width();
    P.setPen(QPen(QColor(SheetGridColor), 1));
    for (int x = p; x <= w - 1; x += p)
      P.drawLine(QPointF(x + 0.5, top), QPointF(x + 0.5, top + ph));
    // Starts at the first multiple of the pitch at or below the page's top: with pitch 18 and top
    // 700, 717 / 18 * 18 gives 702. The test on y leaves out the line at the sheet's upper edge.
    for (int y = (top + p - 1) / p * p; y < top + ph; y += p)
      if (y >= p) P.drawLine(QPointF(0, y + 0.5), QPointF(w, y + 0.5));
    if (FSheet.FieldIndent() != 0) {
      // Counts FieldIndent pitches back from the last grid line: width 560, pitch 18 and indent 4
      // give 558 - 72 = 486, and the bar covers 485 to 487.
      const int x0 = w - (w % p) - p * FSheet.FieldIndent();
      if (x0 >= 1 && x0 + 1 < w) P.fillRect(QRectF(x0 - 1, top, 3, ph), QColor(SheetMarginColor));
    }
    // The three-pixel line between pages, split between the two pages it joins.
    if (page > 0) P.fillRect(QRectF(0, top, w, 2), Qt::black);
    if (page + 1 < FSheet.PageCount()) P.fillRect(QRectF(0, top + ph - 1, w, 1), Qt::black);
  }

  void Marker(int x, int y, bool expanded) {
    const double c = FSheet.CellSize(), s = 3 * c;
    // The corners are set in a box of three cells and divided by 3 below. For an 18-pixel cell the
    // expanded triangle has corners (6,12), (12,6) and (12,12).
    QPolygonF t;
    if (expanded)
      t << QPointF(s / 3, 2 * s / 3) << QPointF(2 * s / 3, s / 3) << QPointF(2 * s / 3, 2 * s / 3);
    else
      t << QPointF(2 * s / 5, s / 4) << QPointF(2 * s / 3, s / 2) << QPointF(2 * s / 5, 3 * s / 4);
    for (QPointF& q : t) q = QPointF(x + q.x() / 3, y + q.y() / 3);
    P.setPen(QPen(Qt::black, 1));
    P.setBrush(expanded ? Qt::black : Qt::white);
    P.drawPolygon(t);
    P.setBrush(Qt::NoBrush);
  }

  // A picture without a formula behind it, its white left out so that the grid shows.
  void Picture(const QImage& image, int x, int y) {
    QImage shown = image.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < shown.height(); ++row) {
      auto* px = reinterpret_cast<QRgb*>(shown.scanLine(row));
      for (int col = 0; col < shown.width(); ++col)
        if ((px[col] & 0xFFFFFF) == 0xFFFFFF) px[col] = 0;
    }
    P.drawImage(QPointF(x, y), shown);
  }

  // Details are visited even when their parent is hidden or off the page, since they may reach the
  // page on their own. A line that crosses a page boundary is drawn on both pages, each clip
  // keeping its part.
  void Lines(const TBitmapItem& item, int top, int bottom, TQtPainterCanvas& canvas) {
    for (std::size_t i = 0; i < item.SubBitmaps.size(); ++i) {
      const TPaperSheetBitmap& line = item.SubBitmaps[i];
      const TBitmapItem* details = item.SubImageItems[i].get();
      if (line.Visible && line.BitmapPos.Bottom > top && line.BitmapPos.Top < bottom) {
        const TRect& r = line.BitmapPos;
        // Lines with a marker, and their siblings, stand one cell further right.
        const int shift = line.MarkerColumn ? FSheet.CellSize() : 0;
        if (details)
          Marker(r.Left, r.Top + (line.Bitmap.height() - FSheet.CellSize()) / 2,
                 details->ListVisible());
        if (TExprClassesArray* formula = FDoc.Formula(line.Bitmap)) {
          formula->SetCanvas(&canvas);
          formula->Draw(r.Left + shift, r.Top, ehLeft, evTop);
          // The canvas is a local of Page(), while the array lives on with the document, so it
          // must not keep the pointer.
          formula->SetCanvas(nullptr);
        } else {
          Picture(line.Bitmap.Image(), r.Left + shift, r.Top);
        }
      }
      if (details) Lines(*details, top, bottom, canvas);
    }
  }

  const TSheetDocument& FDoc;
  const TPaperSheet& FSheet;
  QPainter& P;
};

}  // namespace

QString WriteSheetPdf(const TSheetDocument& document, const QString& file, int pagesPerSheet) {
  const TPaperSheet& sheet = document.Sheet();
  const bool twoUp = pagesPerSheet == 2;
  QPdfWriter pdf(file);
  pdf.setCreator(QStringLiteral("Tavrimesh"));
  pdf.setTitle(QStringLiteral("Tavrimesh"));
  // 96 units an inch: the sheet's pixels and the formulas' font sizes mean the same as on
  // the screen, and the painter's scale fits the page.
  pdf.setResolution(96);
  if (!pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     twoUp ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0))))
    return QStringLiteral("cannot set up an A4 page");
  QPainter painter;
  if (!painter.begin(&pdf)) return QStringLiteral("cannot write ") + file;
  const QRectF paper = pdf.pageLayout().fullRectPixels(96);
  const double margin = 96 * 10 / 25.4;  // 10 mm
  const double w = sheet.Width(), h = sheet.PageHeightInPixels();
  const int perSheet = twoUp ? 2 : 1;
  const double slotW = (paper.width() - margin * (perSheet + 1)) / perSheet;
  const double slotH = paper.height() - 2 * margin;
  // The smaller ratio fits both directions without distortion; the offsets below centre the page
  // in its slot.
  const double scale = std::min(slotW / w, slotH / h);
  TPagePainter pages(document, painter);
  for (int page = 0; page < sheet.PageCount(); ++page) {
    const int slot = page % perSheet;
    // The writer starts with a page already open. Five notebook pages two-up take slots 0, 1, 0,
    // 1, 0, with a new page before the third and the fifth.
    if (page > 0 && slot == 0) pdf.newPage();
    const double x = margin + slot * (slotW + margin) + (slotW - w * scale) / 2;
    const double y = margin + (slotH - h * scale) / 2;
    painter.save();
    painter.translate(x, y);
    painter.scale(scale, scale);
    pages.Page(page);
    painter.restore();
  }
  if (!painter.end()) return QStringLiteral("cannot write ") + file;
  if (!QFile::exists(file)) return QStringLiteral("cannot write ") + file;
  return {};
}

}  // namespace tavrimesh
