#include "app/input/input_box.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include "app/skin/skin.h"

namespace tavrimesh {

void TTavrimeshEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  emit FocusChanged();
}

void TTavrimeshEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  emit FocusChanged();
}

void TTavrimeshEdit::keyPressEvent(QKeyEvent* e) {
  if (OnKeyDown && !e->isAutoRepeat()) OnKeyDown(*e);
  QLineEdit::keyPressEvent(e);
  // Enter is the window's: passed on, it would come back to this edit through the box.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) e->accept();
}

void TTavrimeshEdit::keyReleaseEvent(QKeyEvent* e) {
  if (OnKeyUp && !e->isAutoRepeat()) OnKeyUp(*e);
  QLineEdit::keyReleaseEvent(e);
  e->accept();  // likewise
}

TTavrimeshInputComboBox::TTavrimeshInputComboBox(QWidget* parent, const QString& historyFile)
    : QComboBox(parent), FEdit(new TTavrimeshEdit(this)), FHistory(historyFile) {
  setEditable(true);
  setLineEdit(FEdit);
  setCompleter(nullptr);  // no auto-completion from the history
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(FCustomDropDownCount);
  FHistory.LoadHistoryFromFile();
  FillList();
  connect(FEdit, &QLineEdit::selectionChanged, this, &TTavrimeshInputComboBox::UpdateSelection);
  connect(FEdit, &TTavrimeshEdit::FocusChanged, this, &TTavrimeshInputComboBox::UpdateSelection);
  connect(this, &QComboBox::activated, this, &TTavrimeshInputComboBox::ItemChosen);
}

void TTavrimeshInputComboBox::AddExpression(const QString& s) {
  FHistory.AddExpression(s);
  FillList();
}

void TTavrimeshInputComboBox::ClearHistory() {
  hidePopup();
  FHistory.ClearHistory();
  FillList();
}

// Rebuilding the list must not touch what the pupil is writing.
void TTavrimeshInputComboBox::FillList() {
  const QString text = FEdit->text();
  const int caret = FEdit->cursorPosition();
  const QSignalBlocker quiet(this);
  clear();
  addItems(FHistory.Items());
  setCurrentIndex(-1);
  FEdit->setText(text);
  FEdit->setCursorPosition(caret);
}

void TTavrimeshInputComboBox::showPopup() {
  if (count() == 0) return;
  const int rowHeight = std::max(1, view()->sizeHintForRow(0));
  setMaxVisibleItems(FDropDownArea ? HistoryDropDownCount(FDropDownArea->height(), rowHeight)
                                   : FCustomDropDownCount);
  QComboBox::showPopup();
  view()->scrollToTop();
  QWidget* popup = view()->window();
  if (FDropDownArea && popup != window()) popup->move(FDropDownArea->mapToGlobal(QPoint(0, 0)));
}

// The chosen entry is for editing on: the caret goes to its end, nothing stays selected.
void TTavrimeshInputComboBox::ItemChosen() {
  QTimer::singleShot(0, FEdit, [e = FEdit] {
    e->deselect();
    e->end(false);
  });
}

// Up and Down move the caret, as in a one-line edit, instead of stepping through the list.
void TTavrimeshInputComboBox::keyPressEvent(QKeyEvent* e) {
  const bool mark = e->modifiers() & Qt::ShiftModifier;
  if (e->key() == Qt::Key_Up && !(e->modifiers() & Qt::AltModifier)) {
    FEdit->cursorBackward(mark);
    return;
  }
  if (e->key() == Qt::Key_Down && !(e->modifiers() & Qt::AltModifier)) {
    FEdit->cursorForward(mark);
    return;
  }
  QComboBox::keyPressEvent(e);
}

// The wheel belongs to the list: over the closed box it changes nothing.
void TTavrimeshInputComboBox::wheelEvent(QWheelEvent* e) {
  if (view()->isVisible())
    QCoreApplication::sendEvent(view()->viewport(), e);
  else
    e->accept();
}

// The field comes from the style sheet; the drop-down part is a divider and a chevron.
void TTavrimeshInputComboBox::paintEvent(QPaintEvent* e) {
  QComboBox::paintEvent(e);
  QPainter p(this);
  const auto& c = skin::ColorsOf(this);
  constexpr int kArrowWidth = 28;
  const QRectF arrow(width() - kArrowWidth, 0, kArrowWidth, height());
  p.setPen(QPen(c.TrayEdge, 1));
  p.drawLine(QPointF(arrow.left() + 0.5, 7), QPointF(arrow.left() + 0.5, height() - 7));
  const qreal s = height() * 0.34;
  skin::DrawGlyph(p, view()->isVisible() ? skin::TGlyph::ChevronUp : skin::TGlyph::ChevronDown,
                  QRectF(arrow.center().x() - s / 2, arrow.center().y() - s / 2, s, s),
                  count() > 0 ? c.TextSoft : c.DisabledText);
}

void TTavrimeshInputComboBox::UpdateSelection() {
  const bool selected = FEdit->hasFocus() && FEdit->selectionLength() > 0;
  if (selected == FIsTextSelected) return;
  FIsTextSelected = selected;
  if (selected)
    FEdit->SelectText();
  else
    FEdit->UnSelectText();
}

}  // namespace tavrimesh
