// The squared exercise-book sheet: solution lines laid out top to bottom as a tree of
// bitmaps that expand and collapse, on a grid with a margin line and page lines.
#pragma once

#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tavrimesh {

class TQtBitmapFactory;

// Margins in percent of one grid pitch.
struct TBitMapMargins {
  int Left = 0, Rigth = 0, Top = 0, Bottom = 0;
  friend bool operator==(const TBitMapMargins&, const TBitMapMargins&) = default;
};
constexpr TBitMapMargins MakeMargins(int Left, int Top, int Right, int Bottom) {
  return {Left, Right, Top, Bottom};
}

// A rectangle with exclusive right and bottom: right = left + width.
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

// A line's picture. A formula's picture may be painted only when it is first drawn or asked
// for: the layout needs its size alone, which is known before painting. Copies share the
// picture, painted or not.
class TLinePicture {
 public:
  TLinePicture() = default;
  TLinePicture(QImage image);  // NOLINT(google-explicit-constructor): one already painted
  // A picture of `deviceSize` device pixels at `ratio` device pixels per sheet pixel that
  // `paint` paints on first use; it must give a picture of exactly that size and ratio.
  TLinePicture(QSize deviceSize, double ratio, std::function<QImage()> paint);

  // The picture, painted now if it was not yet.
  const QImage& Image() const;
  bool IsPainted() const;
  QSize size() const;  // device pixels, as QImage::size
  int width() const { return size().width(); }
  int height() const { return size().height(); }
  double devicePixelRatio() const;
  // The same for every copy of one picture, different from the key of any other picture
  // (for a picture already painted, its QImage::cacheKey).
  qint64 Key() const;

 private:
  struct TState;
  std::shared_ptr<TState> F;
};

struct TPaperSheetBitmap {
  TLinePicture Bitmap;  // shared: a line that does not own its picture shares it
  TRect BitmapPos;
  bool Visible = true;
  bool Selected = false;
  QString Text;
  bool GroupPosFlag = false;
  TBitMapMargins Margins;
  bool NeedAlign = false;
  bool FreeBitmapOnClear = true;
  QString Link;
  // Set by the layout: whether the line stands one cell right of its place for a marker
  // column, and whether its marker (when it has details) shows them open.
  bool MarkerColumn = false;
  bool HasMarker = false;
  bool MarkerExpanded = false;
  // The picture as laid out (with its marker column), composed when first drawn.
  mutable QImage Drawn;
};

class TBitmapItem {
 public:
  TBitmapItem(TBitmapItem* parent = nullptr, int parentNum = -1)
      : FParentBitmap(parent), FParentNumInBitmap(parentNum) {}

  int Add(const TLinePicture& bitmap, const QString& text, bool groupPosFlag,
          const TBitMapMargins& margins, bool needAlign, bool visible,
          bool freeBitmapOnClear = true);
  int Add(const TLinePicture& bitmap, const QStringList& text, bool groupPosFlag,
          const TBitMapMargins& margins, bool needAlign, bool visible,
          bool freeBitmapOnClear = true);
  // The detail list of line i, created on first use.
  TBitmapItem& Details(int i, int level);

  int Count() const { return static_cast<int>(SubBitmaps.size()); }
  int Level() const { return FLevel; }
  void SetLevel(int level) { FLevel = level; }
  TBitmapItem* ParentBitmap() const { return FParentBitmap; }
  int ParentNumInBitmap() const { return FParentNumInBitmap; }
  bool IsHaveSubImageItems() const;
  // A detail list is shown or hidden as a whole; its state is that of its first line.
  bool ListVisible() const { return !SubBitmaps.empty() && SubBitmaps[0].Visible; }
  void SetAllVisible(bool visible, bool recursive);

  std::vector<TPaperSheetBitmap> SubBitmaps;
  std::vector<std::unique_ptr<TBitmapItem>> SubImageItems;

 private:
  int FLevel = 0;
  TBitmapItem* FParentBitmap;
  int FParentNumInBitmap;
};

struct TBitmapPos {
  TBitmapItem* BitmapItem = nullptr;
  int NumInArray = -1;
  TRect Pos;
};

// A snapshot of the expand/collapse state of a whole tree.
class TOutputStructure {
 public:
  TOutputStructure() = default;
  explicit TOutputStructure(const TBitmapItem& item);
  std::vector<bool> Visibilities;
  std::vector<std::unique_ptr<TOutputStructure>> SubStructures;
};
void ApplyOutputStructure(TBitmapItem& item, const TOutputStructure& structure);

// What the sheet asks of the window around it.
class TPaperSheetHost {
 public:
  virtual ~TPaperSheetHost() = default;
  virtual void SheetResized() {}               // the panel adjusts itself
  virtual void SheetMoved() {}                 // scroll bars follow
  virtual void SetSelectionCursor(bool) {}     // pointer over an expandable line
  virtual void OpenLink(const QString&) {}     // a quick click on a linked line
  virtual void OpenPopupMenu(QPoint, bool) {}  // right click; whether a line is under it
};

enum class TMouseButton { Left, Right, Other };

class TPaperSheet {
 public:
  TPaperSheet(int cellSize, int pageWidth, int pageHeight, TPaperSheetHost* host = nullptr);
  ~TPaperSheet();
  TPaperSheet(const TPaperSheet&) = delete;
  TPaperSheet& operator=(const TPaperSheet&) = delete;

  // The factory for the pictures of the results laid out on this sheet, at `ratio`: the
  // faces and measurements of one result serve the next ones (the sheet lives on one
  // thread). Renewed now and then, so that what it has measured does not grow for ever.
  // Lines may keep it to paint their pictures later.
  const std::shared_ptr<const TQtBitmapFactory>& FormulaBitmaps(double ratio);

  int Pitch() const { return FCellSize + 1; }
  int CellSize() const { return FCellSize; }
  void SetCellSize(int v);
  int PageWidthInCells() const { return FPageWidth; }
  void SetPageWidthInCells(int v);
  int PageHeightInCells() const { return FPageHeight; }
  void SetPageHeightInCells(int v);
  int PageWidthInPixels() const { return Checked(Pitch(), FPageWidth); }
  int PageHeightInPixels() const { return Checked(Pitch(), FPageHeight); }
  int PageCount() const { return FPageCount; }
  void SetPageCount(int v);
  int FieldIndent() const { return FFieldIndent; }
  void SetFieldIndent(int v) { FFieldIndent = v; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int PrintLevel() const { return FPrintLevel; }
  void SetPrintLevel(int level);
  int MaxLevel() const { return FMaxLevel; }
  // Device pixels per sheet pixel of the screen the sheet is shown on: the page tiles and
  // the marker column are drawn that dense. Sizes and positions stay in sheet pixels.
  double PixelRatio() const { return FPixelRatio; }
  void SetPixelRatio(double ratio);
  // The size in sheet pixels of a picture drawn at any density.
  static QSize LayoutSize(const QImage& picture);
  static QSize LayoutSize(const TLinePicture& picture);
  // The whole sheet as one picture (copy all, print), at one device pixel per sheet pixel
  // whatever the screen. The window paints page tiles instead.
  QImage Picture() const;
  // Draws the part `sheetRect` of the sheet (sheet coordinates) with its top-left at `at`.
  void Paint(QPainter& p, QPoint at, const QRect& sheetRect) const;

  TBitmapItem& Item() { return *FItem; }
  const TBitmapItem& Item() const { return *FItem; }
  // Nesting while a solution part is added: Enter returns the new level.
  int EnterLevel();
  void LeaveLevel() { --FLevelCounter; }
  int LevelCounter() const { return FLevelCounter; }

  void Clear();
  void RePrintAll();
  void RefreshPageCount();
  void RefreshOutputStructure();
  void DropOutputStructure() { FOutputStructure.reset(); }
  const TOutputStructure* OutputStructure() const { return FOutputStructure.get(); }
  void ApplySavedOutputStructure();

  void CloseAll();
  void ExpandAll();
  void ExpandLevel(TBitmapItem& item);
  void CloseLevel(TBitmapItem& item);

  std::optional<TBitmapPos> FindBitmapAt(int x, int y);
  const TBitmapPos& SelectedBitmapPos() const { return FSelectedBitmapPos; }
  // The selected line, or null.
  const TPaperSheetBitmap* SelectedLine() const;

  // Keyboard: the visible lines from top to bottom, moving the selection along them, and
  // opening or closing the selected line's details (as a click does).
  std::vector<TBitmapPos> VisibleLines();
  // Selects the visible line `delta` places below the selected one (above when negative);
  // with nothing selected, the first line. False when there is no line to go to.
  bool MoveSelection(int delta);
  // Opens (or closes) the details of the selected line; false when nothing changed.
  bool SetSelectedOpen(bool open);
  bool ToggleSelected();

  // Pointer input in sheet coordinates; `ms` is the time of the event in milliseconds.
  void MouseDown(TMouseButton button, QPoint p, qint64 ms);
  void MouseMove(QPoint p, bool leftHeld);
  void MouseUp(TMouseButton button, QPoint p, qint64 ms);

  // Where the sheet stands inside its panel (0 or negative), and the panel's size.
  QPoint Offset() const { return FOffset; }
  void SetOffset(QPoint p) { FOffset = p; }
  void SetPanelSize(int w, int h) { FPanelWidth = w, FPanelHeight = h; }
  void KeepInsidePanel();

  static QImage ExpandMarker(int cellSize, bool expanded);
  // The dotted lines of the tree, as laid out (sheet coordinates).
  const std::vector<QLine>& Connectors() const { return FConnectors; }

 private:
  static int Checked(int a, int b);
  static QImage DrawExpandMarker(int cellSize, bool expanded);
  void Resize(int w, int h);
  void ResizeToPages();
  // Layout: where every visible line goes and the dotted connectors between them.
  void LayoutItems(TBitmapItem& item);
  void LayoutConnectors(TBitmapItem& item);
  // Drawing one page tile from the layout.
  const QImage& Tile(int page) const;
  // `tile` holds `ratio` device pixels per sheet pixel; `top` is its first sheet row.
  void DrawTile(QImage& tile, int top, double ratio) const;
  void DrawGrid(QImage& tile, int top, double ratio) const;
  void DrawLines(QImage& tile, int top, const TBitmapItem& item) const;
  // The line's picture with its marker column as laid out, composed on first use.
  const QImage& DrawnPicture(const TPaperSheetBitmap& line) const;
  void InvalidateRect(const TRect& r);
  void InvalidateAll() { FTiles.clear(); }
  QPoint PlaceBitmap(TPaperSheetBitmap& line, int level, int w, int h);
  void SelectBitmap(const TBitmapPos& pos);
  void ToggleDetails(TBitmapItem& details);
  void UnselectAll(TBitmapItem& item);
  void Highlight(QImage& tile, int top, double ratio, const TRect& r) const;
  void AfterVisibilityChange();
  int PixelMargin(int percent) const;

  TPaperSheetHost* FHost;
  std::shared_ptr<const TQtBitmapFactory> FFormulaBitmaps;
  int FFormulaBitmapsUses = 0;
  int FWidth = 0, FHeight = 0;
  double FPixelRatio = 1;
  std::vector<QLine> FConnectors;
  mutable std::map<int, QImage> FTiles;  // page number (0-based) -> drawn page
  std::unique_ptr<TBitmapItem> FItem;
  std::unique_ptr<TOutputStructure> FOutputStructure;
  TBitmapPos FSelectedBitmapPos;
  int FCellSize, FPageWidth, FPageHeight;
  int FPageCount = 1;
  int FFieldIndent = 4;
  int FSelectMargin = 3;
  int FLevelCounter = 0, FMaxLevel = 0, FPrintLevel = 0;
  TRect PreviousRect;
  bool PreviousGroupPosFlag = false;
  int MaxBottom = 0;
  QPoint MouseDownPoint;
  qint64 MouseDownTime = 0;
  bool Moving = false;
  QPoint FOffset;
  int FPanelWidth = 0, FPanelHeight = 0;
};

inline constexpr QRgb SheetGridColor = qRgb(166, 202, 240);
inline constexpr QRgb SheetMarginColor = qRgb(255, 0, 0);
inline constexpr QRgb SheetHighlightColor = qRgb(255, 240, 240);
inline constexpr QRgb SheetConnectorColor = qRgb(89, 89, 89);

}  // namespace tavrimesh
