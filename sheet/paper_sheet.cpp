/*
 * Keeps a tree of picture lines, places them on a sheet of ruled pages and paints the sheet from
 * page tiles that are drawn on demand and cached. RePrintAll is the centre: it gives each visible
 * line its rectangle, then derives the connectors from those rectangles. Commands that open or
 * close details change Visible flags and go through AfterVisibilityChange, which saves the flags,
 * lays out anew and adjusts the page count. Positions are kept in sheet pixels, and Device turns
 * them into device pixels for drawing.
 */
#include "sheet/paper_sheet.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

#include "output/qt/qt_bitmap.h"

namespace tavrimesh {

// ---------------------------------------------------------------------------------------
// Line pictures

struct TLinePicture::TState {
  // Size, ratio and key are set at construction, so the layout can ask for them without running
  // Paint.
  QSize DeviceSize;
  double Ratio = 1;
  qint64 Key = 0;
  std::function<QImage()> Paint;  // emptied once painted
  QImage Image;
};

TLinePicture::TLinePicture(QImage image) : F(std::make_shared<TState>()) {
  F->DeviceSize = image.size();
  F->Ratio = image.devicePixelRatio();
  F->Key = image.cacheKey();
  F->Image = std::move(image);
}

TLinePicture::TLinePicture(QSize deviceSize, double ratio, std::function<QImage()> paint)
    : F(std::make_shared<TState>()) {
  // Below zero, so never the cache key of a painted picture.
  static std::atomic<qint64> lastKey = 0;
  F->DeviceSize = deviceSize;
  F->Ratio = ratio;
  // Deferred pictures count down from -1, then -2 and so on. The counter is atomic, so pictures
  // made on different threads still get different keys.
  F->Key = --lastKey;
  F->Paint = std::move(paint);
}

const QImage& TLinePicture::Image() const {
  static const QImage none;
  if (!F) return none;
  // The first request paints, later ones return the stored image. Emptying Paint also releases
  // whatever it captured; if it throws, it stays and the next call tries again. Nothing locks
  // here, so two threads must not make the first request for one picture together.
  if (F->Paint) {
    F->Image = F->Paint();
    F->Paint = nullptr;
    // The layout placed it by that size; a picture of another one would still be drawn
    // into the place laid out, scaled.
    Q_ASSERT(F->Image.size() == F->DeviceSize && F->Image.devicePixelRatio() == F->Ratio);
  }
  return F->Image;
}

bool TLinePicture::IsPainted() const { return !F || !F->Paint; }
QSize TLinePicture::size() const { return F ? F->DeviceSize : QSize(0, 0); }
double TLinePicture::devicePixelRatio() const { return F ? F->Ratio : 1; }
qint64 TLinePicture::Key() const { return F ? F->Key : QImage().cacheKey(); }

// ---------------------------------------------------------------------------------------
// Items and snapshots

int TBitmapItem::Add(const TLinePicture& bitmap, const QString& text, bool groupPosFlag,
                     const TBitMapMargins& margins, bool needAlign, bool visible,
                     bool freeBitmapOnClear) {
  TPaperSheetBitmap line;
  line.Bitmap = bitmap;
  line.Text = text;
  line.GroupPosFlag = groupPosFlag;
  line.Margins = margins;
  line.NeedAlign = needAlign;
  line.Visible = visible;
  line.FreeBitmapOnClear = freeBitmapOnClear;
  // Both vectors grow together: SubImageItems[i] belongs to SubBitmaps[i] and stays null until
  // Details(i) is called. Code all over the sheet indexes the two with one number.
  SubBitmaps.push_back(std::move(line));
  SubImageItems.emplace_back();
  return Count() - 1;
}

int TBitmapItem::Add(const TLinePicture& bitmap, const QStringList& text, bool groupPosFlag,
                     const TBitMapMargins& margins, bool needAlign, bool visible,
                     bool freeBitmapOnClear) {
  return Add(bitmap, text.join(QStringLiteral("\r\n")), groupPosFlag, margins, needAlign, visible,
             freeBitmapOnClear);
}

TBitmapItem& TBitmapItem::Details(int i, int level) {
  // An index out of range throws. The level counts only when the list is created; a later call
  // with another level returns the existing list unchanged.
  auto& slot = SubImageItems.at(static_cast<std::size_t>(i));
  if (!slot) {
    slot = std::make_unique<TBitmapItem>(this, i);
    slot->SetLevel(level);
  }
  return *slot;
}

bool TBitmapItem::IsHaveSubImageItems() const {
  for (int i = 0; i < Count(); ++i)
    if (SubBitmaps[static_cast<std::size_t>(i)].Visible &&
        SubImageItems[static_cast<std::size_t>(i)])
      return true;
  return false;
}

void TBitmapItem::SetAllVisible(bool visible, bool recursive) {
  for (std::size_t i = 0; i < SubBitmaps.size(); ++i) {
    SubBitmaps[i].Visible = visible;
    if (recursive && SubImageItems[i]) SubImageItems[i]->SetAllVisible(visible, true);
  }
}

TOutputStructure::TOutputStructure(const TBitmapItem& item) {
  // The snapshot mirrors the tree by position alone and holds no pointer into it, so it outlives
  // the lines it was taken from and can be applied to the next result.
  for (int i = 0; i < item.Count(); ++i) {
    Visibilities.push_back(item.SubBitmaps[static_cast<std::size_t>(i)].Visible);
    const auto& sub = item.SubImageItems[static_cast<std::size_t>(i)];
    SubStructures.push_back(sub ? std::make_unique<TOutputStructure>(*sub) : nullptr);
  }
}

void ApplyOutputStructure(TBitmapItem& item, const TOutputStructure& s) {
  // The trees may differ in size: three saved flags applied to five lines set the first three and
  // leave the other two as built. Sub-lists missing on either side are skipped.
  const std::size_t n = std::min(item.SubBitmaps.size(), s.Visibilities.size());
  for (std::size_t i = 0; i < n; ++i) {
    item.SubBitmaps[i].Visible = s.Visibilities[i];
    if (item.SubImageItems[i] && s.SubStructures[i])
      ApplyOutputStructure(*item.SubImageItems[i], *s.SubStructures[i]);
  }
}

// ---------------------------------------------------------------------------------------
// Sheet geometry

namespace {

// A sheet coordinate in device pixels.
int Device(double n, double ratio) { return ratio == 1 ? int(n) : int(std::lround(n * ratio)); }

}  // namespace

namespace {

QSize LayoutSizeOf(QSize device, double r) {
  if (r == 1) return device;
  // The small addend keeps a quotient that should be whole from falling to the next lower number
  // through rounding error. At ratio 1.5, 300 device pixels give 200, and 301 give 200 as well.
  return {int(std::floor(device.width() / r + 1e-6)), int(std::floor(device.height() / r + 1e-6))};
}

}  // namespace

QSize TPaperSheet::LayoutSize(const QImage& picture) {
  return LayoutSizeOf(picture.size(), picture.devicePixelRatio());
}

QSize TPaperSheet::LayoutSize(const TLinePicture& picture) {
  return LayoutSizeOf(picture.size(), picture.devicePixelRatio());
}

void TPaperSheet::SetPixelRatio(double ratio) {
  if (ratio <= 0 || ratio == FPixelRatio) return;
  FPixelRatio = ratio;
  RePrintAll();
}

TPaperSheet::TPaperSheet(int cellSize, int pageWidth, int pageHeight, TPaperSheetHost* host)
    : FHost(host),
      FItem(std::make_unique<TBitmapItem>()),
      FCellSize(cellSize),
      FPageWidth(pageWidth),
      FPageHeight(pageHeight) {
  ResizeToPages();
}

TPaperSheet::~TPaperSheet() = default;

const std::shared_ptr<const TQtBitmapFactory>& TPaperSheet::FormulaBitmaps(double ratio) {
  constexpr int kResultsPerFactory = 50;
  // The use is counted only when the kept factory already fits the ratio. The creating call leaves
  // the count at 0, so 50 more calls reuse the factory and the one after them renews it. The
  // result is a reference to the member: whoever needs the factory beyond the next call must copy
  // the pointer.
  if (!FFormulaBitmaps || FFormulaBitmaps->PixelRatio() != ratio ||
      ++FFormulaBitmapsUses > kResultsPerFactory) {
    FFormulaBitmaps = std::make_shared<const TQtBitmapFactory>(ratio);
    FFormulaBitmapsUses = 0;
  }
  return FFormulaBitmaps;
}

int TPaperSheet::Checked(int a, int b) {
  int r;
  // The limit is 16777216, well below the int range: 5000 times 4000 fits an int but still throws.
  if (__builtin_mul_overflow(a, b, &r) || r > 1 << 24) throw std::overflow_error("Sheet size");
  return r;
}

int TPaperSheet::PixelMargin(int percent) const {
  // Margins are percentages of the pitch: with a pitch of 21, 60 gives 12.6 and is rounded to 13.
  return static_cast<int>(std::lround(Pitch() * percent / 100.0));
}

void TPaperSheet::Resize(int w, int h) {
  if (w == FWidth && h == FHeight) return;
  FWidth = std::max(w, 1);
  FHeight = std::max(h, 1);
  InvalidateAll();
  if (FHost) FHost->SheetResized();
}

void TPaperSheet::ResizeToPages() {
  Resize(PageWidthInPixels(), Checked(PageHeightInPixels(), FPageCount));
}

void TPaperSheet::SetCellSize(int v) {
  if (v == FCellSize) return;
  FCellSize = v;
  // The height is brought up to date before the layout, because PlaceBitmap compares with Height()
  // when it decides whether another page is needed.
  ResizeToPages();
  RePrintAll();
}
void TPaperSheet::SetPageWidthInCells(int v) {
  FPageWidth = v;
  ResizeToPages();
  RePrintAll();
}
void TPaperSheet::SetPageHeightInCells(int v) {
  FPageHeight = v;
  ResizeToPages();
  RePrintAll();
}
// No layout follows here, unlike in the setters above: PlaceBitmap calls this in the middle of a
// layout, and RePrintAll would start a second one inside it.
void TPaperSheet::SetPageCount(int v) {
  FPageCount = std::max(v, 1);
  ResizeToPages();
}

int TPaperSheet::EnterLevel() {
  ++FLevelCounter;
  FMaxLevel = std::max(FMaxLevel, FLevelCounter);
  return FLevelCounter;
}

void TPaperSheet::SetPrintLevel(int level) {
  FPrintLevel = level;
  struct Walk {
    static void Apply(TBitmapItem& item, int level) {
      for (std::size_t i = 0; i < item.SubBitmaps.size(); ++i) {
        // The level is that of the whole list, so all lines of one list are shown or hidden
        // together.
        item.SubBitmaps[i].Visible = item.Level() <= level;
        if (item.SubImageItems[i]) Apply(*item.SubImageItems[i], level);
      }
    }
  };
  Walk::Apply(*FItem, level);
  RePrintAll();
}

void TPaperSheet::Clear() {
  FItem = std::make_unique<TBitmapItem>();
  // The selection points into the tree just replaced, and DrawTile would follow that pointer. The
  // saved output structure is kept on purpose of the next ApplySavedOutputStructure.
  FSelectedBitmapPos = {};
  RePrintAll();
}

void TPaperSheet::RefreshPageCount() {
  const int ph = PageHeightInPixels();
  int m = MaxBottom;
  // A bottom exactly on a page line still belongs to the page above: with pages of 1000, 1000
  // gives one page and 1001 gives two. An empty sheet has 0, becomes -1, and the division
  // truncates to 0, which leaves one page.
  if (m % ph == 0) m -= 1;
  const int count = m / ph + 1;
  if (count != FPageCount) SetPageCount(count);
}

void TPaperSheet::RefreshOutputStructure() {
  FOutputStructure = std::make_unique<TOutputStructure>(*FItem);
}

void TPaperSheet::ApplySavedOutputStructure() {
  if (FOutputStructure) ApplyOutputStructure(*FItem, *FOutputStructure);
}

void TPaperSheet::KeepInsidePanel() {
  // The top wins over the bottom, hence the order. With a panel of 600 and a sheet of 400 the
  // first line moves the offset from 0 to 200 and the second brings it back to 0.
  if (Height() + FOffset.y() < FPanelHeight) FOffset.setY(FPanelHeight - Height());
  if (FOffset.y() > 0) FOffset.setY(0);
}

// ---------------------------------------------------------------------------------------
// Drawing

void TPaperSheet::RePrintAll() {
  // PlaceBitmap continues from these three values, so each layout must start them afresh.
  // Connectors come second because they read the rectangles LayoutItems writes. The page count may
  // grow during the layout but does not shrink here; RefreshPageCount does that afterwards.
  PreviousRect = {};
  PreviousGroupPosFlag = false;
  MaxBottom = 0;
  LayoutItems(*FItem);
  FConnectors.clear();
  LayoutConnectors(*FItem);
  InvalidateAll();
  KeepInsidePanel();
}

// Grid, margin and page lines are whole device pixels: as many as at one pixel per sheet
// pixel, scaled with the density.
void TPaperSheet::DrawGrid(QImage& tile, int top, double ratio) const {
  const int p = Pitch(), w = tile.width(), h = tile.height();
  constexpr QRgb white = qRgb(255, 255, 255);
  const int deviceTop = Device(top, ratio);
  std::vector<char> gridColumn(std::size_t(w), 0), gridRow(std::size_t(h), 0);
  // Each line is rounded from its own sheet coordinate, so errors do not add up: with pitch 21 and
  // ratio 1.5 the columns fall on 32, 63 and 95.
  for (int k = 1; Device(k * p, ratio) < w; ++k) gridColumn[std::size_t(Device(k * p, ratio))] = 1;
  // Starts with the last grid row at or above the tile's top; the test for y drops it when it lies
  // above.
  for (int k = std::max(1, top / p); Device(k * p, ratio) < deviceTop + h; ++k)
    if (const int y = Device(k * p, ratio) - deviceTop; y >= 0) gridRow[std::size_t(y)] = 1;
  std::vector<int> gridColumns;
  for (int x = 0; x < w; ++x)
    if (gridColumn[std::size_t(x)]) gridColumns.push_back(x);
  for (int ty = 0; ty < h; ++ty) {
    auto* row = reinterpret_cast<QRgb*>(tile.scanLine(ty));
    // A grid row is drawn across; other rows have grid points only at the grid columns.
    if (gridRow[std::size_t(ty)]) {
      // Only white takes the grid colour, so formulas and connectors stay untouched however often
      // the grid is drawn. The alpha byte is filled in first, so that only the colour is compared.
      for (int x = 0; x < w; ++x)
        if ((row[x] | 0xFF000000) == white) row[x] = SheetGridColor;
    } else {
      for (int x : gridColumns)
        if ((row[x] | 0xFF000000) == white) row[x] = SheetGridColor;
    }
  }
  const int thick = std::max(3, Device(3, ratio));  // margin and page lines
  if (FFieldIndent != 0) {
    // The remainder is taken off so that the margin line lies on a grid column: width 500, pitch
    // 21 and indent 4 give 500 - 17 - 84 = 399, which is 19 cells.
    const int x0 = Device(FWidth - (FWidth % p) - p * FFieldIndent, ratio);
    const int from = x0 - (thick - 1) / 2, to = from + thick - 1;
    if (from >= 0 && to < w) {
      for (int ty = 0; ty < h; ++ty) {
        auto* row = reinterpret_cast<QRgb*>(tile.scanLine(ty));
        const QRgb c = row[x0] | 0xFF000000;
        // Decided row by row at the line's centre, so the margin line breaks off where a picture
        // crosses it.
        if (c == white || c == SheetGridColor)
          std::fill(row + from, row + to + 1, SheetMarginColor);
      }
    }
  }
  const int ph = PageHeightInPixels();
  for (int j = 2; j <= FPageCount; ++j) {
    // The line is centred on the boundary and so shared by two tiles: with pages of 1000 and a
    // thickness of 3 it covers rows 999 to 1001, and each tile draws only the rows that are its
    // own.
    const int y = Device((j - 1) * ph, ratio) - (thick - 1) / 2;
    for (int yy = y; yy < y + thick; ++yy) {
      if (yy < deviceTop || yy >= deviceTop + h) continue;
      auto* row = reinterpret_cast<QRgb*>(tile.scanLine(yy - deviceTop));
      std::fill(row, row + w, qRgb(0, 0, 0));
    }
  }
}

QImage TPaperSheet::ExpandMarker(int cellSize, bool expanded) {
  // Every line with details carries one: drawn once per size and state on each thread.
  thread_local std::map<std::pair<int, bool>, QImage> drawn;
  QImage& marker = drawn[{cellSize, expanded}];
  if (marker.isNull()) marker = DrawExpandMarker(cellSize, expanded);
  return marker;
}

QImage TPaperSheet::DrawExpandMarker(int cellSize, bool expanded) {
  const int s = 3 * cellSize;
  QImage big(s, s, QImage::Format_RGB32);
  big.fill(Qt::white);
  {
    // The painter lives in a block of its own, so that it has finished with the image before the
    // pixels are read below.
    QPainter p(&big);
    p.setPen(QPen(Qt::black, 3));
    p.setBrush(expanded ? Qt::black : Qt::white);
    QPolygon triangle;
    // With a cell of 20, s is 60: the expanded triangle has its corners at (20,40), (40,20) and
    // (40,40), the collapsed one at (24,15), (40,30) and (24,45), pointing right.
    if (expanded)
      triangle << QPoint(s / 3, 2 * s / 3) << QPoint(2 * s / 3, s / 3)
               << QPoint(2 * s / 3, 2 * s / 3);
    else
      triangle << QPoint(2 * s / 5, s / 4) << QPoint(2 * s / 3, s / 2)
               << QPoint(2 * s / 5, 3 * s / 4);
    p.drawPolygon(triangle);
  }
  // Down to one cell by averaging every 3 x 3 block: a smooth small marker.
  QImage small(cellSize, cellSize, QImage::Format_RGB32);
  for (int y = 0; y < cellSize; ++y) {
    for (int x = 0; x < cellSize; ++x) {
      int r = 0, g = 0, b = 0;
      for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx) {
          const QRgb c = big.pixel(3 * x + dx, 3 * y + dy);
          r += qRed(c), g += qGreen(c), b += qBlue(c);
        }
      // Adding 4 before dividing by 9 rounds to the nearest value; nine white pixels give 2299 / 9
      // = 255, so white stays pure and the grid can show through.
      small.setPixel(x, y, qRgb((r + 4) / 9, (g + 4) / 9, (b + 4) / 9));
    }
  }
  return small;
}

// Finds the place of one line and records it in BitmapPos. The result depends on the line placed
// before it, so lines must come in reading order, and it may add pages to the sheet on the way.
QPoint TPaperSheet::PlaceBitmap(TPaperSheetBitmap& line, int level, int w, int h) {
  const int p = Pitch(), ph = PageHeightInPixels();
  const int mL = PixelMargin(line.Margins.Left), mT = PixelMargin(line.Margins.Top);
  const int mR = PixelMargin(line.Margins.Rigth), mB = PixelMargin(line.Margins.Bottom);
  auto snap = [&](int& left, int& top) {
    if (!line.NeedAlign) return;
    // Rounds up to the next grid line: with pitch 21, 22 becomes 42 while 21 stays.
    left = (left + p - 1) / p * p;
    top = (top + p - 1) / p * p;
  };
  auto pageBottomOf = [&](int y) { return ph * ((y + ph - 1) / ph); };
  int left, top;
  if (line.GroupPosFlag && PreviousGroupPosFlag &&
      PreviousRect.Top + mT + h + mB <= pageBottomOf(PreviousRect.Top + mT) &&
      PreviousRect.Right + mL + w + mR <= (FPageWidth - 4) * p) {
    // Side by side with the previous grouped picture; the row keeps one top.
    left = PreviousRect.Right + mL;
    top = PreviousRect.Top + mT;
    snap(left, top);
    line.BitmapPos = {left, top, left + w, top + h};
    PreviousRect.Left = PreviousRect.Right;
    PreviousRect.Right = left + w + mR;
    PreviousRect.Bottom = top + h + mB;
  } else {
    // Levels 0 and 1 share the same indent of one pitch; level 3 starts at three.
    left = p * std::max(level, 1) + mL;
    top = MaxBottom + mT;
    const bool tall = h + mT + mB > ph;
    // Each move is followed by another round, because the new place is snapped and tested again.
    // With pages of 1000, one page and no margins, a picture 200 high at 900 would end at 1100: a
    // second page is added, the top becomes 1000, and the next round finds nothing to move.
    for (bool moved = true; moved;) {
      moved = false;
      snap(left, top);
      if (top + h + mB > Height()) {
        if (tall && (top - mT) % ph == 0) {
          // Taller than a page: it starts at a page top and runs on over the next ones.
          while (top + h + mB > Height()) SetPageCount(FPageCount + 1);
          break;
        }
        SetPageCount(FPageCount + 1);
        top = (FPageCount - 1) * ph + mT;
        MaxBottom = (FPageCount - 1) * ph;
        moved = true;
        continue;
      }
      for (int q = 1; q < FPageCount && !(tall && (top - mT) % ph == 0); ++q) {
        if (q * ph > top - mT && q * ph < top + h + mB) {
          top = q * ph + mT;  // never across a page line
          moved = true;
          break;
        }
      }
    }
    line.BitmapPos = {left, top, left + w, top + h};
    // BitmapPos is the bare picture, used for drawing and hit tests, while PreviousRect includes
    // the right and bottom margins. The next line adds its own top margin to that, so neighbouring
    // margins add up.
    PreviousRect = {left, MaxBottom, left + w + mR, top + h + mB};
  }
  // In a row of pictures the tallest one decides where the next line starts.
  MaxBottom = std::max(MaxBottom, PreviousRect.Bottom);
  PreviousGroupPosFlag = line.GroupPosFlag;
  return {left, top};
}

void TPaperSheet::LayoutItems(TBitmapItem& item) {
  const bool root = &item == FItem.get();
  for (std::size_t i = 0; i < item.SubBitmaps.size(); ++i) {
    TPaperSheetBitmap& line = item.SubBitmaps[i];
    TBitmapItem* details = item.SubImageItems[i].get();
    if (line.Visible) {
      // A layout drops the selection mark of each line it places, so code that wants to keep a
      // selection must select again afterwards.
      line.Selected = false;
      line.Drawn = QImage();  // composed again when next drawn
      const QSize size = LayoutSize(line.Bitmap);
      const int w = size.width(), h = size.height();
      int drawnW = w, drawnH = h;
      // A marker column to the left; lines without a marker keep the column blank so that
      // they line up with their siblings.
      line.MarkerColumn = details || (!root && item.IsHaveSubImageItems());
      line.HasMarker = details != nullptr;
      line.MarkerExpanded = details && details->ListVisible();
      if (line.MarkerColumn) {
        drawnW = w + FCellSize;
        // A height of at least 1 keeps the composed picture from being null, which DrawnPicture
        // takes for not yet composed. DrawnPicture repeats both size formulas; they must change
        // together, or the picture is scaled into its rectangle.
        drawnH = std::max(h, 1);
      }
      PlaceBitmap(line, item.Level(), drawnW, drawnH);
    }
    // Details are walked even under a hidden line, as their own Visible flags decide. Coming right
    // after their line, they are placed beneath it and before its next sibling.
    if (details) LayoutItems(*details);
  }
}

void TPaperSheet::LayoutConnectors(TBitmapItem& item) {
  for (std::size_t i = 0; i < item.SubBitmaps.size(); ++i) {
    const TPaperSheetBitmap& line = item.SubBitmaps[i];
    TBitmapItem* details = item.SubImageItems[i].get();
    if (!line.Visible || !details || !details->ListVisible()) continue;
    const TRect& r = line.BitmapPos;
    // The trunk runs half a cell in from the left edge, through the middle of the marker column.
    const int trunk = r.Left + FCellSize / 2;
    int lastY = r.Bottom;
    for (int k = 0; k < details->Count();) {
      // Details with the same top form one row of pictures. A single one gets a branch at
      // mid-height; a row gets a bar half a cell above it with a drop to the middle of each
      // picture.
      int end = k + 1;
      while (end < details->Count() &&
             details->SubBitmaps[static_cast<std::size_t>(end)].BitmapPos.Top ==
                 details->SubBitmaps[static_cast<std::size_t>(k)].BitmapPos.Top)
        ++end;
      const TRect& c = details->SubBitmaps[static_cast<std::size_t>(k)].BitmapPos;
      if (end - k == 1) {
        const int y = c.Bottom - c.Height() / 2;
        // The branch ends inside the line's own marker column if it has a marker, crosses the
        // blank column if only its siblings have one, and otherwise stops at the picture's left
        // edge.
        const int endX = details->SubImageItems[static_cast<std::size_t>(k)]
                             ? c.Left + FCellSize / 4
                             : (details->IsHaveSubImageItems() ? c.Left + FCellSize : c.Left);
        FConnectors.emplace_back(trunk, y, endX, y);
        lastY = y;
      } else {
        const int y = c.Top - FCellSize / 2;
        const TRect& last = details->SubBitmaps[static_cast<std::size_t>(end - 1)].BitmapPos;
        FConnectors.emplace_back(trunk, y, (last.Left + last.Right) / 2, y);
        for (int m = k; m < end; ++m) {
          const TRect& d = details->SubBitmaps[static_cast<std::size_t>(m)].BitmapPos;
          FConnectors.emplace_back((d.Left + d.Right) / 2, y, (d.Left + d.Right) / 2, d.Top);
        }
        lastY = y;
      }
      k = end;
    }
    // Starts a quarter cell below the line's middle: a line from 100 to 140 with a cell of 20
    // gives 125. It ends at the last branch, not at the bottom of the last detail.
    FConnectors.emplace_back(trunk, r.Bottom + FCellSize / 4 - r.Height() / 2, trunk, lastY);
    LayoutConnectors(*details);
  }
}

// ---------------------------------------------------------------------------------------
// Page tiles

void TPaperSheet::DrawLines(QImage& tile, int top, const TBitmapItem& item) const {
  QPainter p(&tile);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  struct Walk {
    static void Draw(const TPaperSheet& sheet, QPainter& p, int top, int bottom,
                     const TBitmapItem& it) {
      for (std::size_t i = 0; i < it.SubBitmaps.size(); ++i) {
        const TPaperSheetBitmap& line = it.SubBitmaps[i];
        // A line that crosses into the next page passes this test for both tiles, and each shows
        // its own part. Touching the edge alone is not enough.
        if (line.Visible && line.BitmapPos.Bottom > top && line.BitmapPos.Top < bottom) {
          const TRect& r = line.BitmapPos;
          p.drawImage(QRectF(r.Left, r.Top - top, r.Width(), r.Height()), sheet.DrawnPicture(line));
        }
        if (it.SubImageItems[i]) Draw(sheet, p, top, bottom, *it.SubImageItems[i]);
      }
    }
  };
  Walk::Draw(*this, p, top, top + int(std::ceil(tile.height() / tile.devicePixelRatio())), item);
}

const QImage& TPaperSheet::DrawnPicture(const TPaperSheetBitmap& line) const {
  if (!line.MarkerColumn) return line.Bitmap.Image();
  if (!line.Drawn.isNull()) return line.Drawn;
  const QSize size = LayoutSize(line.Bitmap);
  const int w = size.width(), h = size.height();
  const int drawnW = w + FCellSize, drawnH = std::max(h, 1);
  const double r = FPixelRatio;
  // Composed in device pixels and then given the ratio, so that the painter below works in sheet
  // pixels. It is kept in the line until the next layout clears it.
  line.Drawn = QImage(Device(drawnW, r), Device(drawnH, r), QImage::Format_RGB32);
  line.Drawn.setDevicePixelRatio(r);
  line.Drawn.fill(Qt::white);
  QPainter p(&line.Drawn);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRectF(FCellSize, 0, w, h), line.Bitmap.Image());
  if (line.HasMarker) {
    // Asked for in device pixels, so it is drawn sharp: a cell of 20 at ratio 1.5 gives a marker
    // of 30, shown 20 wide. Only this copy gets the ratio, not the image cached in ExpandMarker.
    QImage marker = ExpandMarker(Device(FCellSize, r), line.MarkerExpanded);
    marker.setDevicePixelRatio(r);
    p.drawImage(QRectF(0, (h - FCellSize) / 2, FCellSize, FCellSize), marker);
  }
  return line.Drawn;
}

void TPaperSheet::DrawTile(QImage& tile, int top, double ratio) const {
  tile.setDevicePixelRatio(ratio);
  tile.fill(Qt::white);
  DrawGrid(tile, top, ratio);
  DrawLines(tile, top, *FItem);
  {
    QPainter p(&tile);
    p.setPen(QPen(QColor(SheetConnectorColor), 1, Qt::DotLine));
    // Connectors are stored in coordinates of the whole sheet and are moved up to the tile's top.
    p.translate(0, -top);
    for (const QLine& l : FConnectors) p.drawLine(l);
  }
  DrawGrid(tile, top, ratio);  // the grid shows through the white of the pictures
  if (const TBitmapItem* item = FSelectedBitmapPos.BitmapItem) {
    const auto i = static_cast<std::size_t>(FSelectedBitmapPos.NumInArray);
    if (i < item->SubBitmaps.size() && item->SubBitmaps[i].Selected)
      Highlight(tile, top, ratio, item->SubBitmaps[i].BitmapPos);
  }
}

const QImage& TPaperSheet::Tile(int page) const {
  auto it = FTiles.find(page);
  if (it != FTiles.end()) return it->second;
  const int ph = PageHeightInPixels();
  const int top = page * ph;
  const int bottom = std::min(top + ph, FHeight);
  const double r = FPixelRatio;
  // The height is the difference of two rounded edges, so that the tiles join without gap or
  // overlap: pages of 333 at ratio 1.5 have edges at 0, 500 and 999, giving tiles of 500 and 499.
  QImage tile(Device(FWidth, r), std::max(1, Device(bottom, r) - Device(top, r)),
              QImage::Format_RGB32);
  DrawTile(tile, top, r);
  return FTiles.emplace(page, std::move(tile)).first->second;
}

void TPaperSheet::InvalidateRect(const TRect& r) {
  const int ph = PageHeightInPixels();
  // The highlight reaches beyond the line, so the page next to it may need drawing again. With
  // pages of 1000, a bottom at 998 and m equal to 4 reach 1002, and the tiles of pages 0 and 1
  // both go.
  const int m = FSelectMargin + 1;
  for (int page = std::max(0, (r.Top - m) / ph); page <= (r.Bottom + m) / ph; ++page)
    FTiles.erase(page);
}

void TPaperSheet::Paint(QPainter& p, QPoint at, const QRect& sheetRect) const {
  const int ph = PageHeightInPixels();
  const QRect area = sheetRect.intersected(QRect(0, 0, FWidth, FHeight));
  if (area.isEmpty()) return;
  const double r = FPixelRatio;
  // QRect's bottom is the last row inside, so an area of rows 0 to 999 with pages of 1000 asks for
  // page 0 only.
  for (int page = area.top() / ph; page <= area.bottom() / ph; ++page) {
    const QImage& tile = Tile(page);
    const int top = page * ph;
    const QRect source = area.intersected(QRect(0, top, FWidth, std::min(ph, FHeight - top)));
    if (r == 1) {
      p.drawImage(at + source.topLeft(), tile, source.translated(0, -top));
      continue;
    }
    // Both edges are rounded as sheet coordinates and then made relative to the tile, so
    // neighbouring repaints meet at the same device pixel.
    const QRect device(Device(source.left(), r), Device(source.top(), r) - Device(top, r),
                       Device(source.right() + 1, r) - Device(source.left(), r),
                       Device(source.bottom() + 1, r) - Device(source.top(), r));
    p.drawImage(QRectF(at + source.topLeft(), source.size()), tile, device);
  }
}

QImage TPaperSheet::Picture() const {
  QImage picture(FWidth, FHeight, QImage::Format_RGB32);
  if (FPixelRatio == 1) {
    QPainter p(&picture);
    Paint(p, QPoint(0, 0), QRect(0, 0, FWidth, FHeight));
    return picture;
  }
  // Drawn afresh at one device pixel per sheet pixel: copies and prints keep their size.
  const int ph = PageHeightInPixels();
  QPainter p(&picture);
  for (int top = 0; top < FHeight; top += ph) {
    QImage tile(FWidth, std::min(ph, FHeight - top), QImage::Format_RGB32);
    DrawTile(tile, top, 1);
    p.drawImage(0, top, tile);
  }
  return picture;
}

// ---------------------------------------------------------------------------------------
// Visibility commands

void TPaperSheet::AfterVisibilityChange() {
  // The flags are saved so that the next result can take them over. The page count comes last
  // because it reads the MaxBottom of the new layout.
  RefreshOutputStructure();
  RePrintAll();
  RefreshPageCount();
}

void TPaperSheet::CloseAll() {
  if (FItem->Count() == 0) return;
  SetPrintLevel(1);
  AfterVisibilityChange();
}

void TPaperSheet::ExpandAll() {
  if (FItem->Count() == 0) return;
  // One more than the deepest level EnterLevel has counted, because Details can be given a level
  // one above the current one.
  SetPrintLevel(FMaxLevel + 1);
  AfterVisibilityChange();
}

// Goes down through open lists and opens the first closed one on each path, without its sub-lists,
// so each call reveals one more level.
void TPaperSheet::ExpandLevel(TBitmapItem& item) {
  if (FItem->Count() == 0) return;
  struct Walk {
    static void Open(TBitmapItem& it) {
      for (auto& sub : it.SubImageItems) {
        if (!sub) continue;
        if (sub->ListVisible())
          Open(*sub);
        else
          sub->SetAllVisible(true, false);
      }
    }
  };
  Walk::Open(item);
  AfterVisibilityChange();
}

// The reverse of ExpandLevel: only lists with no open list directly inside them are hidden. With B
// open inside A, the first call closes B and the second closes A.
void TPaperSheet::CloseLevel(TBitmapItem& item) {
  if (FItem->Count() == 0) return;
  struct Walk {
    static void Close(TBitmapItem& it) {
      for (auto& sub : it.SubImageItems) {
        if (!sub) continue;
        bool deeperOpen = false;
        for (auto& subsub : sub->SubImageItems)
          deeperOpen = deeperOpen || (subsub && subsub->ListVisible());
        if (!deeperOpen)
          sub->SetAllVisible(false, false);
        else
          Close(*sub);
      }
    }
  };
  Walk::Close(item);
  AfterVisibilityChange();
}

// ---------------------------------------------------------------------------------------
// Pointer

std::optional<TBitmapPos> TPaperSheet::FindBitmapAt(int x, int y) {
  struct Walk {
    static std::optional<TBitmapPos> Find(TBitmapItem& it, int x, int y) {
      for (int i = 0; i < it.Count(); ++i) {
        // Details are asked before their own line, so the deeper one wins if rectangles should
        // overlap. The comparisons below are strict: a point on the left or top edge is no hit.
        if (auto& sub = it.SubImageItems[static_cast<std::size_t>(i)])
          if (auto hit = Find(*sub, x, y)) return hit;
        const TPaperSheetBitmap& line = it.SubBitmaps[static_cast<std::size_t>(i)];
        const TRect& r = line.BitmapPos;
        if (line.Visible && r.Left < x && x < r.Right && r.Top < y && y < r.Bottom)
          return TBitmapPos{&it, i, r};
      }
      return std::nullopt;
    }
  };
  return Walk::Find(*FItem, x, y);
}

void TPaperSheet::Highlight(QImage& tile, int top, double ratio, const TRect& r) const {
  const int m = FSelectMargin;
  const QRect grown(r.Left - m, r.Top - m - top, r.Width() + 2 * m, r.Height() + 2 * m);
  const int deviceTop = Device(top, ratio);
  // The same area twice: in device pixels for recolouring the rows directly, and above in sheet
  // pixels for the frame, which goes through the painter and its ratio.
  const QRect device(
      QPoint(Device(r.Left - m, ratio), Device(r.Top - m, ratio) - deviceTop),
      QPoint(Device(r.Right + m, ratio) - 1, Device(r.Bottom + m, ratio) - deviceTop - 1));
  const QRect clipped = device.intersected(tile.rect());
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(tile.scanLine(y));
    for (int x = clipped.left(); x <= clipped.right(); ++x)
      if ((row[x] | 0xFF000000) == qRgb(255, 255, 255)) row[x] = SheetHighlightColor;
  }
  QPainter p(&tile);
  // XOR with white inverts what lies beneath, so the dotted frame shows on light and dark alike.
  // The frame is made one pixel smaller because the pen's outline extends past the rectangle's
  // width and height.
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p.setPen(QPen(Qt::white, 1, Qt::DotLine));
  p.drawRect(grown.adjusted(0, 0, -1, -1));
}

void TPaperSheet::UnselectAll(TBitmapItem& item) {
  for (std::size_t i = 0; i < item.SubBitmaps.size(); ++i) {
    if (item.SubImageItems[i]) UnselectAll(*item.SubImageItems[i]);
    TPaperSheetBitmap& line = item.SubBitmaps[i];
    if (line.Selected) {
      line.Selected = false;
      InvalidateRect(line.BitmapPos);
    }
  }
}

void TPaperSheet::SelectBitmap(const TBitmapPos& pos) {
  TPaperSheetBitmap& line = pos.BitmapItem->SubBitmaps[static_cast<std::size_t>(pos.NumInArray)];
  // Moving the pointer within one line ends here, with no tile thrown away. Otherwise the old
  // line's tiles and the new one's are dropped, and the rest stay cached.
  if (line.Selected) return;
  UnselectAll(*FItem);
  FSelectedBitmapPos = pos;
  line.Selected = true;
  InvalidateRect(line.BitmapPos);
}

// A click opens the list itself; closing hides the whole subtree.
void TPaperSheet::ToggleDetails(TBitmapItem& details) {
  // Each line's own flag is flipped. Because closing hides the whole subtree, opening again shows
  // this list alone, with its sub-lists still closed.
  for (std::size_t k = 0; k < details.SubBitmaps.size(); ++k) {
    TPaperSheetBitmap& line = details.SubBitmaps[k];
    line.Visible = !line.Visible;
    if (!line.Visible && details.SubImageItems[k])
      details.SubImageItems[k]->SetAllVisible(false, true);
  }
}

const TPaperSheetBitmap* TPaperSheet::SelectedLine() const {
  const TBitmapPos& s = FSelectedBitmapPos;
  if (!s.BitmapItem || s.NumInArray < 0 || s.NumInArray >= s.BitmapItem->Count()) return nullptr;
  return &s.BitmapItem->SubBitmaps[static_cast<std::size_t>(s.NumInArray)];
}

std::vector<TBitmapPos> TPaperSheet::VisibleLines() {
  std::vector<TBitmapPos> lines;
  struct Walk {
    static void Collect(TBitmapItem& it, std::vector<TBitmapPos>& out) {
      for (int i = 0; i < it.Count(); ++i) {
        const TPaperSheetBitmap& line = it.SubBitmaps[static_cast<std::size_t>(i)];
        if (line.Visible) out.push_back({&it, i, line.BitmapPos});
        if (auto& sub = it.SubImageItems[static_cast<std::size_t>(i)]) Collect(*sub, out);
      }
    }
  };
  Walk::Collect(*FItem, lines);
  // Laid out in this order, so it runs top to bottom (a row of pictures left to right).
  return lines;
}

bool TPaperSheet::MoveSelection(int delta) {
  const std::vector<TBitmapPos> lines = VisibleLines();
  if (lines.empty()) return false;
  int at = -1;
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (SelectedLine() && lines[k].BitmapItem == FSelectedBitmapPos.BitmapItem &&
        lines[k].NumInArray == FSelectedBitmapPos.NumInArray)
      at = int(k);
  // With nothing selected, a step back picks the last line and any other step the first. Otherwise
  // the step stops at either end, where next equals at and the call reports false.
  const int next = at < 0 ? (delta < 0 ? int(lines.size()) - 1 : 0)
                          : std::clamp(at + delta, 0, int(lines.size()) - 1);
  if (next == at) return false;
  SelectBitmap(lines[static_cast<std::size_t>(next)]);
  return true;
}

bool TPaperSheet::SetSelectedOpen(bool open) {
  const TPaperSheetBitmap* line = SelectedLine();
  if (!line) return false;
  TBitmapItem* details =
      FSelectedBitmapPos.BitmapItem
          ->SubImageItems[static_cast<std::size_t>(FSelectedBitmapPos.NumInArray)]
          .get();
  // A list already in the wanted state reports false, so the caller can tell that nothing changed.
  if (!details || details->Count() == 0 || details->ListVisible() == open) return false;
  return ToggleSelected();
}

bool TPaperSheet::ToggleSelected() {
  if (!SelectedLine()) return false;
  TBitmapItem* details =
      FSelectedBitmapPos.BitmapItem
          ->SubImageItems[static_cast<std::size_t>(FSelectedBitmapPos.NumInArray)]
          .get();
  if (!details || details->Count() == 0) return false;
  // The pointer in this copy stays valid, since toggling flips flags and does not rebuild the
  // tree; only its rectangle is outdated after the layout.
  const TBitmapPos keep = FSelectedBitmapPos;
  ToggleDetails(*details);
  AfterVisibilityChange();  // the layout moves: select the same line again at its new place
  FSelectedBitmapPos = {};
  TPaperSheetBitmap& line = keep.BitmapItem->SubBitmaps[static_cast<std::size_t>(keep.NumInArray)];
  // SelectBitmap returns at once for a line marked as selected, so the mark is cleared to make it
  // store the new position.
  line.Selected = false;
  SelectBitmap({keep.BitmapItem, keep.NumInArray, line.BitmapPos});
  return true;
}

void TPaperSheet::MouseDown(TMouseButton button, QPoint p, qint64 ms) {
  MouseDownTime = ms;
  MouseDownPoint = p;
  Moving = button == TMouseButton::Left;
}

void TPaperSheet::MouseMove(QPoint p, bool leftHeld) {
  if (auto hit = FindBitmapAt(p.x(), p.y())) {
    const auto& details = hit->BitmapItem->SubImageItems[static_cast<std::size_t>(hit->NumInArray)];
    if (FHost) FHost->SetSelectionCursor(details && details->Count() > 0);
    SelectBitmap(*hit);
  } else {
    if (FHost) FHost->SetSelectionCursor(false);
    if (FSelectedBitmapPos.BitmapItem) {
      UnselectAll(*FItem);
      FSelectedBitmapPos = {};
    }
  }
  if (!Moving || !leftHeld) return;
  // Dragging moves the sheet inside its panel.
  auto clampAxis = [](int v, int panel, int sheet, int current) {
    // With a panel of 600 and a sheet of 1000 the offset stays between -400 and 0. A sheet shorter
    // than its panel has no valid range, so the last line returns the current offset and the sheet
    // does not move.
    if (v >= 1) v = 0;
    if (v < panel - sheet) v = panel - sheet;
    return (v >= panel - sheet && v <= 0) ? v : current;
  };
  // The point is in sheet coordinates, and the sheet moves along with the offset: the spot that
  // was grabbed returns under the pointer, so MouseDownPoint stays as it was during the drag.
  const QPoint next(
      clampAxis(FOffset.x() - MouseDownPoint.x() + p.x(), FPanelWidth, Width(), FOffset.x()),
      clampAxis(FOffset.y() - MouseDownPoint.y() + p.y(), FPanelHeight, Height(), FOffset.y()));
  if (next != FOffset) {
    FOffset = next;
    if (FHost) FHost->SheetMoved();
  }
}

void TPaperSheet::MouseUp(TMouseButton button, QPoint p, qint64 ms) {
  auto hit = FindBitmapAt(p.x(), p.y());
  // A press held for 330 ms or longer counts as a drag and neither toggles details nor opens a
  // link.
  if (button == TMouseButton::Left && hit && ms - MouseDownTime < 330) {
    TBitmapItem& item = *hit->BitmapItem;
    const std::size_t i = static_cast<std::size_t>(hit->NumInArray);
    if (TBitmapItem* details = item.SubImageItems[i].get()) {
      ToggleDetails(*details);
      FSelectedBitmapPos = {};
      AfterVisibilityChange();
    }
    // The item is still valid after the toggle, which leaves the tree in place. A line with both
    // details and a link does both on one click.
    const QString link = item.SubBitmaps[i].Link;
    if (!link.isEmpty() && FHost) FHost->OpenLink(link);
  } else if (button == TMouseButton::Left && !hit) {
    UnselectAll(*FItem);
    FSelectedBitmapPos = {};
  } else if (button == TMouseButton::Right) {
    if (FHost) FHost->OpenPopupMenu(p, hit.has_value());
  }
  Moving = false;
}

}  // namespace tavrimesh
