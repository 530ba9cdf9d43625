/*
 * Shows a sheet of pages in a panel inside a framed box with two scroll bars. The box works out
 * the room its frame and visible bars leave, the panel takes the smaller of that room and the
 * pages, and the sheet holds the scroll offset, which AdjustSize and MoveBy keep at zero or below.
 * Panel moves end in SyncScrollBars, which carries the offset to the bars, while a bar moved by
 * the user comes back through BarChanged, which writes the offset. FSyncing keeps these two
 * directions from feeding each other.
 */
#include "app/paper_sheet_panel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "app/skin.h"

namespace tavrimesh {

TPaperSheetPanel::TPaperSheetPanel(TSolutionScrollBox& box, int cellSize, int pageWidth, int pageHeight)
    : QWidget(&box), FBox(box), FSheet(cellSize, pageWidth, pageHeight, this) {
  setObjectName(QStringLiteral("PaperSheetPanel"));
  // Qt no longer clears the background before a paint, so paintEvent has to cover the whole panel.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, Qt reports moves only while a button is held, and the sheet could not follow
  // a hovering pointer.
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  setCursor(Qt::PointingHandCursor);
}

void TPaperSheetPanel::Start() {
  FStarted = true;
  AdjustSize();
}

void TPaperSheetPanel::AdjustSize() {
  // While the panel is being constructed the box has not yet stored FPanel, which SyncScrollBars
  // uses, so sizing waits for Start.
  if (!FStarted) return;
  const QRect room = FBox.Viewport();
  const int w = std::min(room.width(), FSheet.PageWidthInPixels());
  const int h = std::min(room.height(), FSheet.PageHeightInPixels() * FSheet.PageCount());
  setGeometry(room.left(), room.top(), std::max(w, 0), std::max(h, 0));
  FSheet.SetPanelSize(width(), height());
  // The offset is pulled back after a size change. With a panel 300 high and a sheet of 1000, an
  // offset of -900 becomes -700; a sheet shorter than the panel ends at 0.
  QPoint o = FSheet.Offset();
  o.setX(std::min(0, std::max(o.x(), width() - FSheet.Width())));
  o.setY(std::min(0, std::max(o.y(), height() - FSheet.Height())));
  FSheet.SetOffset(o);
  FBox.SyncScrollBars();
  update();
}

bool TPaperSheetPanel::MoveBy(int dy) {
  QPoint o = FSheet.Offset();
  // A positive dy moves towards the top of the sheet. The inner min keeps the lower bound at or
  // below 0, as std::clamp requires, when the sheet is shorter than the panel.
  const int top = std::clamp(o.y() + dy, std::min(0, height() - FSheet.Height()), 0);
  if (top == o.y()) return false;
  FSheet.SetOffset(QPoint(o.x(), top));
  FBox.SyncScrollBars();
  update();
  return true;
}

void TPaperSheetPanel::SheetMoved() {
  FBox.SyncScrollBars();
  update();
}

void TPaperSheetPanel::SetSelectionCursor(bool on) {
  setCursor(on ? skin::SelectionCursor() : QCursor(Qt::PointingHandCursor));
}

void TPaperSheetPanel::OpenLink(const QString& link) {
  if (OnLink) OnLink(link);
}

void TPaperSheetPanel::OpenPopupMenu(QPoint p, bool onLine) {
  // The point comes in sheet coordinates; adding the offset gives panel coordinates, the reverse
  // of ToSheet.
  if (OnPopup) OnPopup(mapToGlobal(p + FSheet.Offset()), onLine);
}

QPoint TPaperSheetPanel::ToSheet(QPointF p) const { return p.toPoint() - FSheet.Offset(); }

static TMouseButton Button(Qt::MouseButton b) {
  return b == Qt::LeftButton ? TMouseButton::Left : b == Qt::RightButton ? TMouseButton::Right : TMouseButton::Other;
}

void TPaperSheetPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Only the pages in view are drawn.
  FSheet.Paint(p, FSheet.Offset(), rect().translated(-FSheet.Offset()));
}

void TPaperSheetPanel::mousePressEvent(QMouseEvent* e) {
  FSheet.MouseDown(Button(e->button()), ToSheet(e->position()), qint64(e->timestamp()));
  update();
}

void TPaperSheetPanel::mouseMoveEvent(QMouseEvent* e) {
  FSheet.MouseMove(ToSheet(e->position()), e->buttons() & Qt::LeftButton);
  update();
}

void TPaperSheetPanel::mouseReleaseEvent(QMouseEvent* e) {
  FSheet.MouseUp(Button(e->button()), ToSheet(e->position()), qint64(e->timestamp()));
  update();
}

void TPaperSheetPanel::leaveEvent(QEvent*) {
  // Far outside the sheet: nothing stays lit.
  FSheet.MouseMove(QPoint(-100000, -100000), false);
  update();
}

TSolutionScrollBox::TSolutionScrollBox(QWidget* parent, int cellSize, int pageWidth, int pageHeight)
    : QWidget(parent) {
  setObjectName(QStringLiteral("solutionscrollbox"));
  setFocusPolicy(Qt::ClickFocus);
  FVScrollBar = new QScrollBar(Qt::Vertical, this);
  FHScrollBar = new QScrollBar(Qt::Horizontal, this);
  FVScrollBar->setObjectName(QStringLiteral("VScrollBar"));
  FHScrollBar->setObjectName(QStringLiteral("HScrollBar"));
  // An explicit hide keeps Qt from showing the bars together with the box; SyncScrollBars turns
  // them on when the sheet needs them.
  FVScrollBar->hide();
  FHScrollBar->hide();
  FPanel = new TPaperSheetPanel(*this, cellSize, pageWidth, pageHeight);
  for (QScrollBar* bar : {FVScrollBar, FHScrollBar})
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int v) { BarChanged(bar->orientation(), v); });
  FPanel->Start();
}

// Uses isVisibleTo rather than isVisible, so the answer is already right before the window itself
// is shown.
QRect TSolutionScrollBox::Viewport() const {
  QRect r = rect().adjusted(kFrame, kFrame, -kFrame, -kFrame);
  if (FVScrollBar->isVisibleTo(this)) r.setRight(r.right() - kBar);
  if (FHScrollBar->isVisibleTo(this)) r.setBottom(r.bottom() - kBar);
  return r;
}

void TSolutionScrollBox::PlaceBars() {
  const QRect inner = rect().adjusted(kFrame, kFrame, -kFrame, -kFrame);
  const bool v = FVScrollBar->isVisibleTo(this), h = FHScrollBar->isVisibleTo(this);
  FVScrollBar->setGeometry(inner.right() - kBar + 1, inner.top(), kBar, inner.height() - (h ? kBar : 0));
  FHScrollBar->setGeometry(inner.left(), inner.bottom() - kBar + 1, inner.width() - (v ? kBar : 0), kBar);
}

void TSolutionScrollBox::SyncScrollBars() {
  if (FSyncing) return;
  // Changing a bar's range or value emits valueChanged; with the flag set, BarChanged ignores it
  // instead of replacing the offset with a rounded one.
  FSyncing = true;
  TPaperSheet& s = Sheet();
  const bool hadV = FVScrollBar->isVisibleTo(this), hadH = FHScrollBar->isVisibleTo(this);
  // Showing one bar takes room from the other direction: settle in at most two rounds.
  for (int round = 0; round < 2; ++round) {
    const QRect room = Viewport();
    FVScrollBar->setVisible(std::min(room.height(), s.PageHeightInPixels() * s.PageCount()) < s.Height());
    FHScrollBar->setVisible(std::min(room.width(), s.PageWidthInPixels()) < s.Width());
  }
  PlaceBars();
  if (hadV != FVScrollBar->isVisibleTo(this) || hadH != FHScrollBar->isVisibleTo(this)) {
    // The flag has to drop first, because AdjustSize calls back into this method and would return
    // at once, leaving the bars unset.
    FSyncing = false;
    FPanel->AdjustSize();  // syncs again with the new room
    return;
  }
  SyncBar(FVScrollBar, FPanel->height(), s.Height(), s.Offset().y());
  SyncBar(FHScrollBar, FPanel->width(), s.Width(), s.Offset().x());
  FSyncing = false;
}

// The bar counts in half cells; its position maps the sheet's offset onto its free range.
void TSolutionScrollBox::SyncBar(QScrollBar* bar, int panelSize, int sheetSize, int offset) {
  const bool needed = panelSize < sheetSize;
  bar->setEnabled(needed);
  // Leaving here also keeps the division below away from a zero difference when panel and sheet
  // are equally large.
  if (!needed) return;
  // With cells of 20, a panel of 300 and a sheet of 1000, half is 10, maximum 100, page 30 and
  // range 71. An offset of -700, the far end, gives position 71, and -350 gives 35.5, rounded to
  // 36.
  const int half = std::max(1, Sheet().CellSize() / 2);
  const int maximum = int(std::ceil(double(sheetSize) / half));
  const int page = int(std::ceil(double(panelSize) / sheetSize * maximum));
  const int range = std::max(0, maximum - page + 1);
  bar->setRange(0, range);
  bar->setPageStep(page);
  bar->setSingleStep(2);
  bar->setValue(int(std::lround(double(range) * offset / (panelSize - sheetSize))));
}

void TSolutionScrollBox::BarChanged(Qt::Orientation o, int position) {
  if (FSyncing) return;
  TPaperSheet& s = Sheet();
  QScrollBar* bar = o == Qt::Vertical ? FVScrollBar : FHScrollBar;
  // A range of 0 would divide by zero below.
  const int range = std::max(1, bar->maximum());
  QPoint offset = s.Offset();
  if (o == Qt::Vertical)
    offset.setY(int(std::lround(double(FPanel->height() - s.Height()) * position / range)));
  else
    offset.setX(int(std::lround(double(FPanel->width() - s.Width()) * position / range)));
  s.SetOffset(offset);
  FPanel->update();
}

void TSolutionScrollBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const auto& c = skin::ColorsOf(this);  // follows the colour slider
  p.fillRect(rect(), c.Tray.lighter(104));
  p.setPen(c.TrayEdge);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TSolutionScrollBox::resizeEvent(QResizeEvent*) {
  PlaceBars();
  FPanel->AdjustSize();
}

void TSolutionScrollBox::wheelEvent(QWheelEvent* e) {
  // Cells of 17 give a limit of 35, so a usual wheel notch of 120 moves the sheet by 35 pixels.
  const int limit = 2 * Sheet().CellSize() + 1;
  FPanel->MoveBy(std::clamp(e->angleDelta().y(), -limit, limit));
  e->accept();
}

void TSolutionScrollBox::keyReleaseEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_PageUp)
    FPanel->PageUp();
  else if (e->key() == Qt::Key_PageDown)
    FPanel->PageDown();
  else
    QWidget::keyReleaseEvent(e);
}

}  // namespace tavrimesh
