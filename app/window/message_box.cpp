/*
 * Shows a text with a single OK button in a frameless window painted in the skin's colours. The
 * constructor measures the text and sets the size, ShowCentredOver places and opens the box, and
 * the button, text and title positions come from the same constants. Opening does not wait for an
 * answer, and the box deletes itself once closed, so a caller must not use its pointer after that.
 */
#include "app/window/message_box.h"

#include <QKeyEvent>
#include <QPainter>

#include "app/skin/skin_widgets.h"

namespace tavrimesh {
namespace {

constexpr int kTitleHeight = 26, kPadding = 18, kButtonWidth = 88, kButtonHeight = 26;
constexpr int kMinTextWidth = 220, kMaxTextWidth = 380;

}  // namespace

TTavrimeshMessageBox::TTavrimeshMessageBox(QWidget* parent, const QString& title,
                                           const QString& text)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), FTitle(title), FText(text) {
  setObjectName(QStringLiteral("MessageBox"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(title);
  FOk = new TSkinButton(this, QStringLiteral("ok_button"), TSkinButton::TKind::Face);
  FOk->setText(QStringLiteral("OK"));
  FOk->SetFontPixelSize(13);
  connect(FOk, &QAbstractButton::clicked, this, &QDialog::accept);
  const QFontMetrics fm(skin::InterfaceFont(13));
  // A text 50 pixels wide still gets 220; one of 900 is held to 380 and wraps into more lines,
  // which the rectangle below measures.
  const int textWidth = std::clamp(fm.horizontalAdvance(text), kMinTextWidth, kMaxTextWidth);
  const QRect bounds =
      fm.boundingRect(QRect(0, 0, textWidth, 1000), Qt::TextWordWrap | Qt::AlignCenter, text);
  // TextRect takes the same parts off again, so the two must change together: a text 40 high gives
  // a height of 146, and TextRect returns 40.
  resize(textWidth + 2 * kPadding,
         kTitleHeight + kPadding + bounds.height() + kPadding + kButtonHeight + kPadding);
}

void TTavrimeshMessageBox::ShowCentredOver(const QRect& area) {
  QPoint topLeft = area.center() - QPoint(width() / 2, height() / 2);
  if (parentWidget()) topLeft = parentWidget()->mapFromGlobal(topLeft);
  move(parentWidget() ? parentWidget()->mapToGlobal(topLeft) : topLeft);
  // Qt applies a change of modality only to a hidden window, so this has to come before show().
  setWindowModality(Qt::WindowModal);
  show();
  activateWindow();
}

QRect TTavrimeshMessageBox::TextRect() const {
  return {kPadding, kTitleHeight + kPadding, width() - 2 * kPadding,
          height() - kTitleHeight - 3 * kPadding - kButtonHeight};
}

void TTavrimeshMessageBox::resizeEvent(QResizeEvent*) {
  FOk->setGeometry((width() - kButtonWidth) / 2, height() - kPadding - kButtonHeight, kButtonWidth,
                   kButtonHeight);
}

// Enter and Escape both close it, as its only button does.
void TTavrimeshMessageBox::keyPressEvent(QKeyEvent* e) {
  // Escape is caught here because QDialog would reject on it; this way each key ends with the same
  // result as the button.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape)
    accept();
  else
    QDialog::keyPressEvent(e);
}

void TTavrimeshMessageBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const auto& c = skin::ColorsOf(this);
  p.fillRect(rect(), c.Frame);
  QLinearGradient g(0, 0, 0, kTitleHeight);
  g.setColorAt(0, c.TitleTop);
  g.setColorAt(1, c.TitleBottom);
  p.fillRect(QRect(0, 0, width(), kTitleHeight), g);
  p.setPen(c.FrameEdge);
  // A one-pixel outline reaches one pixel past the rectangle's width and height, so without the -
  // 1 its right and bottom edges would be cut off.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.drawLine(0, kTitleHeight, width(), kTitleHeight);
  p.setFont(skin::InterfaceFont(12, true));
  p.setPen(c.Text);
  p.drawText(QRect(10, 0, width() - 20, kTitleHeight), Qt::AlignVCenter | Qt::AlignLeft, FTitle);
  // This has to be the font the constructor measured with, or the text may not fit its rectangle.
  p.setFont(skin::InterfaceFont(13));
  p.drawText(TextRect(), Qt::TextWordWrap | Qt::AlignCenter, FText);
}

}  // namespace tavrimesh
