/*
 * Shows a sheet of pages in a scrolling box, with mouse, keyboard and screen reader access. The
 * panel turns events into sheet coordinates and hands them to the sheet, which holds the selection
 * and the scroll offset. Offset changes made by the panel are passed to the bars by
 * SyncScrollBars, and user moves of a bar come back through BarChanged, with FSyncing keeping the
 * two apart. Menus, copying, links and typed text leave through callbacks that may be unset. For
 * screen readers the panel is a list whose children are looked up by their position among the
 * visible lines.
 */
#include "app/sheet_view/paper_sheet_panel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/skin/skin.h"

namespace tavrimesh {
namespace {

class TSheetAccessible;

// One visible line of the sheet for screen readers: its text form, where it stands.
class TSheetLineAccessible final : public QAccessibleInterface {
 public:
  // Holds a position and not a line: after lines open or close, the same object describes
  // whichever line now stands at that index.
  TSheetLineAccessible(TSheetAccessible* sheet, int index) : FSheet(sheet), FIndex(index) {}
  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::StaticText; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.selectable = true;
    s.readOnly = true;
    return s;
  }

 private:
  TSheetAccessible* FSheet;
  int FIndex;
};

// The sheet panel: a list of its visible lines, top to bottom.
class TSheetAccessible final : public QAccessibleWidget {
 public:
  explicit TSheetAccessible(TPaperSheetPanel* panel)
      : QAccessibleWidget(panel, QAccessible::List) {}
  // The line objects point back to this one, so they have to go before it does.
  ~TSheetAccessible() override { Drop(); }
  TPaperSheetPanel* Panel() const { return static_cast<TPaperSheetPanel*>(widget()); }
  // Asked from the sheet at each call, so that the answers follow lines being opened and closed.
  std::vector<TBitmapPos> Lines() const { return Panel()->PaperSheet().VisibleLines(); }
  int childCount() const override { return int(Lines().size()); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    auto* self = const_cast<TSheetAccessible*>(this);
    // Identifiers are filled in on demand: asking for child 3 first gives three zeros and one
    // identifier, and the zeros wait for their own calls.
    if (self->FChildren.size() <= std::size_t(index))
      self->FChildren.resize(std::size_t(index) + 1, 0);
    QAccessible::Id& id = self->FChildren[std::size_t(index)];
    // Qt's registry owns the object from here on, which is why Drop deletes through the identifier
    // and not through a pointer.
    if (!id) id = QAccessible::registerAccessibleInterface(new TSheetLineAccessible(self, index));
    return QAccessible::accessibleInterface(id);
  }
  // Finds just the children that child has already created; others give -1.
  int indexOfChild(const QAccessibleInterface* c) const override {
    for (std::size_t i = 0; i < FChildren.size(); ++i)
      if (FChildren[i] && QAccessible::accessibleInterface(FChildren[i]) == c) return int(i);
    return -1;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return widget()->accessibleName();
    return QAccessibleWidget::text(t);
  }
  void Drop() {
    for (QAccessible::Id id : FChildren)
      if (id) QAccessible::deleteAccessibleInterface(id);
    FChildren.clear();
  }

 private:
  std::vector<QAccessible::Id> FChildren;
};

// Defined after both classes, since these functions need the full type of the sheet object. An
// index past the last visible line makes the object invalid until there are enough lines again.
bool TSheetLineAccessible::isValid() const { return FIndex < FSheet->childCount(); }
QAccessibleInterface* TSheetLineAccessible::parent() const { return FSheet; }

QString TSheetLineAccessible::text(QAccessible::Text t) const {
  const std::vector<TBitmapPos> lines = FSheet->Lines();
  // The index is tested against the fresh list, because the object can outlive the line it was
  // made for.
  if (t != QAccessible::Name || FIndex >= int(lines.size())) return {};
  const TBitmapPos& at = lines[std::size_t(FIndex)];
  return at.BitmapItem->SubBitmaps[std::size_t(at.NumInArray)].Text;
}

QRect TSheetLineAccessible::rect() const {
  const std::vector<TBitmapPos> lines = FSheet->Lines();
  if (FIndex >= int(lines.size())) return {};
  const TRect& r = lines[std::size_t(FIndex)].Pos;
  TPaperSheetPanel* panel = FSheet->Panel();
  // Line positions are in sheet coordinates; the offset brings them into the panel and mapToGlobal
  // onto the screen, as screen readers expect.
  const QPoint topLeft = panel->mapToGlobal(QPoint(r.Left, r.Top) + panel->PaperSheet().Offset());
  return {topLeft, QSize(r.Width(), r.Height())};
}

QAccessibleInterface* SheetAccessibleFactory(const QString&, QObject* object) {
  // Null for other objects lets Qt go on to its other factories.
  if (auto* panel = qobject_cast<TPaperSheetPanel*>(object)) return new TSheetAccessible(panel);
  return nullptr;
}

}  // namespace

TPaperSheetPanel::TPaperSheetPanel(TSolutionScrollBox& box, int cellSize, int pageWidth,
                                   int pageHeight)
    : QWidget(&box), FBox(box), FSheet(cellSize, pageWidth, pageHeight, this) {
  setObjectName(QStringLiteral("PaperSheetPanel"));
  // Qt skips clearing the background, so the sheet's painting has to fill the panel.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  // Lets Tab reach the sheet as well as a click, which the keyboard handling and focusInEvent
  // build on.
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  // The static initialiser runs once in the process, so further panels do not install the factory
  // again.
  static const bool factory = (QAccessible::installFactory(SheetAccessibleFactory), true);
  (void)factory;
}

void TPaperSheetPanel::Start() {
  FStarted = true;
  AdjustSize();
}

void TPaperSheetPanel::AdjustSize() {
  // The sheet is built with a pointer to this panel before the box has stored FPanel; a sizing
  // that early would reach SyncScrollBars too soon.
  if (!FStarted) return;
  const QRect room = FBox.Viewport();
  // A page 600 wide in a room of 1000 gives w = 600, and the geometry below leaves 200 on the
  // left. In a narrower room w is the room's width and the left gap is 0.
  const int w = std::min(room.width(), FSheet.PageWidthInPixels());
  const int h = std::min(room.height(), FSheet.PageHeightInPixels() * FSheet.PageCount());
  // A room wider than the page (a maximised window) shows the page in its middle.
  setGeometry(room.left() + std::max(0, (room.width() - w) / 2), room.top(), std::max(w, 0),
              std::max(h, 0));
  FSheet.SetPanelSize(width(), height());
  // Brings the offset back between the far end and 0. A panel 400 wide over a sheet of 600 allows
  // -200 to 0, and a sheet narrower than the panel always ends at 0.
  QPoint o = FSheet.Offset();
  o.setX(std::min(0, std::max(o.x(), width() - FSheet.Width())));
  o.setY(std::min(0, std::max(o.y(), height() - FSheet.Height())));
  FSheet.SetOffset(o);
  FBox.SyncScrollBars();
  update();
}

bool TPaperSheetPanel::MoveBy(int dy) {
  QPoint o = FSheet.Offset();
  const int top = std::clamp(o.y() + dy, std::min(0, height() - FSheet.Height()), 0);
  // False tells the caller that the sheet already stood at that end, and spares the repaint.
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
  if (!OnPopup) return;
  // The menu takes the pointer away from the sheet; the line it was opened on stays
  // selected for the copy commands.
  FPopupOpen = true;
  OnPopup(mapToGlobal(p + FSheet.Offset()), onLine);
  // leaveEvent is held off just until the callback returns, so OnPopup has to run the menu to its
  // end for the selection to last.
  FPopupOpen = false;
}

// With the sheet scrolled to (0, -100), the panel point (10, 20) is the sheet point (10, 120).
QPoint TPaperSheetPanel::ToSheet(QPointF p) const { return p.toPoint() - FSheet.Offset(); }

static TMouseButton Button(Qt::MouseButton b) {
  return b == Qt::LeftButton    ? TMouseButton::Left
         : b == Qt::RightButton ? TMouseButton::Right
                                : TMouseButton::Other;
}

void TPaperSheetPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Only the pages in view are drawn.
  FSheet.Paint(p, FSheet.Offset(), rect().translated(-FSheet.Offset()));
  // Drawn after the sheet, which would otherwise paint over the frame.
  if (hasFocus()) {
    // The keyboard is on the sheet: a frame in the accent colour, and the selected line
    // outlined as well as lit.
    const QColor accent = skin::ColorsOf(this).Accent;
    p.setPen(QPen(accent, 2));
    p.setBrush(Qt::NoBrush);
    // A pen 2 wide lies half on each side of its line, so the inset of 1 keeps the whole frame
    // inside the panel.
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    if (FSheet.SelectedLine()) {
      const TRect& r = FSheet.SelectedBitmapPos().Pos;
      p.setPen(QPen(accent, 1.5));
      p.drawRect(
          QRectF(r.Left - 4, r.Top - 4, r.Width() + 8, r.Height() + 8).translated(FSheet.Offset()));
    }
  }
}

void TPaperSheetPanel::ScrollToSelected() {
  if (!FSheet.SelectedLine()) return;
  const TRect& r = FSheet.SelectedBitmapPos().Pos;
  constexpr int kRoom = 8;
  QPoint o = FSheet.Offset();
  // The bottom is brought into view first and the top last, so a line taller than the panel shows
  // its beginning. In a panel 300 high, a line from 400 to 430 at offset 0 gives 300 - 430 - 8 =
  // -138.
  if (r.Bottom + o.y() + kRoom > height()) o.setY(height() - r.Bottom - kRoom);
  if (r.Top + o.y() - kRoom < 0) o.setY(kRoom - r.Top);
  // A line sticking out on either side is first aligned to the right edge; the next test moves it
  // back when its left end would then be cut off.
  if (r.Left + o.x() < 0 || r.Right + o.x() > width()) o.setX(width() - r.Right - kRoom);
  if (r.Left + o.x() - kRoom < 0) o.setX(kRoom - r.Left);
  // The margin yields at the edges of the sheet: a line with Top 0 asks for an offset of 8 and
  // gets 0.
  o.setX(std::clamp(o.x(), std::min(0, width() - FSheet.Width()), 0));
  o.setY(std::clamp(o.y(), std::min(0, height() - FSheet.Height()), 0));
  FSheet.SetOffset(o);
  FBox.SyncScrollBars();
  update();
}

void TPaperSheetPanel::keyPressEvent(QKeyEvent* e) {
  // Keys of the numeric keypad carry this modifier; without the mask its arrows and Enter would
  // not match NoModifier.
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  auto moved = [this](bool changed) {
    if (changed) {
      ScrollToSelected();
      // A screen reader follows the selected line.
      if (QAccessible::isActive()) {
        const std::vector<TBitmapPos> lines = FSheet.VisibleLines();
        const TBitmapPos& at = FSheet.SelectedBitmapPos();
        // The event names a child by its place among the visible lines, so the selected line has
        // to be found there by its item and number.
        for (std::size_t i = 0; i < lines.size(); ++i)
          if (lines[i].BitmapItem == at.BitmapItem && lines[i].NumInArray == at.NumInArray) {
            QAccessibleEvent event(this, QAccessible::Focus);
            event.setChild(int(i));
            QAccessible::updateAccessibility(&event);
          }
      }
    }
    update();
  };
  if (mods == Qt::NoModifier) {
    switch (e->key()) {
      case Qt::Key_Up:
        moved(FSheet.MoveSelection(-1));
        return;
      case Qt::Key_Down:
        moved(FSheet.MoveSelection(+1));
        return;
      case Qt::Key_Home:
        // Home and End ask for a step far longer than a sheet, so MoveSelection has to accept
        // counts that run past either end.
        moved(FSheet.MoveSelection(-1000000));
        return;
      case Qt::Key_End:
        moved(FSheet.MoveSelection(+1000000));
        return;
      case Qt::Key_Right:
        moved(FSheet.SetSelectedOpen(true));
        return;
      case Qt::Key_Left:
        moved(FSheet.SetSelectedOpen(false));
        return;
      case Qt::Key_Space:
      case Qt::Key_Return:
      case Qt::Key_Enter:
        moved(FSheet.ToggleSelected());
        return;
      case Qt::Key_Escape:
        if (OnEscape) OnEscape();
        return;
      case Qt::Key_Menu:
        // Breaks where the other keys return, so that the menu test below the switch handles it.
        break;
      default:
        break;
    }
  }
  if (e->key() == Qt::Key_Menu || (mods == Qt::ShiftModifier && e->key() == Qt::Key_F10)) {
    QPoint at(8, 8);
    if (FSheet.SelectedLine()) {
      const TRect& r = FSheet.SelectedBitmapPos().Pos;
      // Opens just under the selected line, in sheet coordinates, since OpenPopupMenu adds the
      // offset itself.
      at = QPoint(r.Left + 8, r.Bottom);
    } else {
      // Takes the offset away beforehand so that the menu opens 8 pixels inside the panel's
      // corner, however far the sheet is scrolled.
      at -= FSheet.Offset();
    }
    OpenPopupMenu(at, FSheet.SelectedLine() != nullptr);
    update();
    return;
  }
  if (e->key() == Qt::Key_C &&
      (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))) {
    // The argument tells the callback whether Shift was held.
    if (OnCopyText) OnCopyText(mods & Qt::ShiftModifier);
    return;
  }
  // What is typed on the sheet goes to the input box: characters, pasting, erasing.
  const bool typed = !e->text().isEmpty() && e->text().at(0).isPrint() &&
                     !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  // A plain space never gets this far, as the switch above uses it to toggle the line. Characters
  // with Ctrl, Alt or Meta are left out because they are commands.
  if (typed || e->matches(QKeySequence::Paste) || e->key() == Qt::Key_Backspace) {
    if (OnTyping) OnTyping(*e);
    return;
  }
  // The base class ignores the key, which lets Qt offer it to the parent widgets.
  QWidget::keyPressEvent(e);
}

void TPaperSheetPanel::focusInEvent(QFocusEvent* e) {
  // Arriving by Tab selects a line so that the arrow keys have a starting point. A click is left
  // out because the mouse events deal with the selection themselves.
  if ((e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason) &&
      !FSheet.SelectedLine()) {
    if (FSheet.MoveSelection(+1)) ScrollToSelected();
  }
  update();
}

// The repaint removes the frame and outline that paintEvent draws only with focus.
void TPaperSheetPanel::focusOutEvent(QFocusEvent*) { update(); }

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
  // Opening the menu makes the pointer leave the panel; passing that on would drop the line the
  // menu is meant for.
  if (FPopupOpen) return;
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
  // Qt shows children along with their parent unless they were hidden explicitly, and the bars
  // should wait for SyncScrollBars.
  FVScrollBar->hide();
  FHScrollBar->hide();
  FPanel = new TPaperSheetPanel(*this, cellSize, pageWidth, pageHeight);
  for (QScrollBar* bar : {FVScrollBar, FHScrollBar})
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int v) { BarChanged(bar->orientation(), v); });
  // Comes last because AdjustSize needs both bars and FPanel in place.
  FPanel->Start();
}

QRect TSolutionScrollBox::Viewport() const {
  QRect r = rect().adjusted(kFrame, kFrame, -kFrame, -kFrame);
  // QRect::right is the last column inside the rectangle, so moving it by kBar narrows the room by
  // exactly the bar's width.
  if (FVScrollBar->isVisibleTo(this)) r.setRight(r.right() - kBar);
  if (FHScrollBar->isVisibleTo(this)) r.setBottom(r.bottom() - kBar);
  return r;
}

void TSolutionScrollBox::PlaceBars() {
  const QRect inner = rect().adjusted(kFrame, kFrame, -kFrame, -kFrame);
  const bool v = FVScrollBar->isVisibleTo(this), h = FHScrollBar->isVisibleTo(this);
  // The + 1 makes the bar end on the last inner column. When both bars show, each is shortened by
  // kBar so that they do not overlap in the corner.
  FVScrollBar->setGeometry(inner.right() - kBar + 1, inner.top(), kBar,
                           inner.height() - (h ? kBar : 0));
  FHScrollBar->setGeometry(inner.left(), inner.bottom() - kBar + 1, inner.width() - (v ? kBar : 0),
                           kBar);
}

void TSolutionScrollBox::SyncScrollBars() {
  if (FSyncing) return;
  // Blocks nested calls and also BarChanged, which would otherwise answer the value changes made
  // by SyncBar.
  FSyncing = true;
  TPaperSheet& s = Sheet();
  const bool hadV = FVScrollBar->isVisibleTo(this), hadH = FHScrollBar->isVisibleTo(this);
  // Showing one bar takes room from the other direction: settle in at most two rounds.
  for (int round = 0; round < 2; ++round) {
    const QRect room = Viewport();
    FVScrollBar->setVisible(std::min(room.height(), s.PageHeightInPixels() * s.PageCount()) <
                            s.Height());
    FHScrollBar->setVisible(std::min(room.width(), s.PageWidthInPixels()) < s.Width());
  }
  PlaceBars();
  if (hadV != FVScrollBar->isVisibleTo(this) || hadH != FHScrollBar->isVisibleTo(this)) {
    // Cleared before AdjustSize, whose own call here does the rest with the new room; with the
    // flag still set, that call would do nothing.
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
  if (!needed) return;
  // Integer halving makes 8 of a cell of 17, and the max keeps a cell of 1 from giving a divisor
  // of 0.
  const int half = std::max(1, Sheet().CellSize() / 2);
  const int maximum = int(std::ceil(double(sheetSize) / half));
  const int page = int(std::ceil(double(panelSize) / sheetSize * maximum));
  // A panel of 500 over a sheet of 1000 with half cells of 10 gives maximum 100, page 50 and range
  // 51. Offsets run from 0 to -500, and the far end lands on 51.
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
  // Maps the position back to an offset, the reverse of SyncBar: with 500 over 1000 and range 51,
  // position 51 gives -500. The max avoids dividing by zero on an empty range.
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
  // A one-pixel outline is drawn one pixel beyond the rectangle's size, so the right and bottom
  // edges are pulled in to stay visible.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TSolutionScrollBox::resizeEvent(QResizeEvent*) {
  PlaceBars();
  FPanel->AdjustSize();
}

void TSolutionScrollBox::wheelEvent(QWheelEvent* e) {
  // Bounds one wheel event to two cells and a pixel: cells of 17 give 35, however large the
  // reported angle.
  const int limit = 2 * Sheet().CellSize() + 1;
  FPanel->MoveBy(std::clamp(e->angleDelta().y(), -limit, limit));
  // Accepted even when the sheet is at its end, so the wheel does not go on to scroll a parent.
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
