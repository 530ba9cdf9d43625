/*
 * Paints the trays behind the keypad buttons and folds the small panel by resizing it from a timer
 * until it is fully open or shut, then signals the end; the panel passed in must outlive the
 * slide.
 */
#include "app/input/keypad_area.h"

#include <QPainter>
#include <algorithm>

namespace tavrimesh {

TKeypadArea::TKeypadArea(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("KeypadArea"));
}

void TKeypadArea::paintEvent(QPaintEvent*) {
  QPainter p(this);
  skin::DrawTray(p, skin::ColorsOf(this), rect(), 8);
}

TKeypadPanel::TKeypadPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Panel"));
}

void TKeypadPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Drawn at full height and cut by the widget's edge, so the panel slides rather than
  // squeezes.
  skin::DrawTray(p, skin::ColorsOf(this), QRect(0, 0, width(), FScaledFullHeight), 8);
}

void TKeypadPanel::SetScaledFullHeight(int h) {
  FScaledFullHeight = h;
  update();
}

TOpenClosePanelAnimation::TOpenClosePanelAnimation(QObject* parent) : QObject(parent) {
  FTimer.setInterval(kIntervalMs);
  connect(&FTimer, &QTimer::timeout, this, &TOpenClosePanelAnimation::Step);
}

void TOpenClosePanelAnimation::Start(QWidget* panel, int fullHeight) {
  FPanel = panel;
  FFullHeight = fullHeight;
  // The direction is settled once, here: a panel caught half open counts as open and is shut. Step
  // trims the last move, so 231 pixels take thirteen steps of 17 and one of 10.
  FOpening = panel->height() <= 0;
  FTimer.start();
}

void TOpenClosePanelAnimation::Step() {
  const int h = FPanel->height();
  const int next = FOpening ? std::min(h + kStep, FFullHeight) : std::max(h - kStep, 0);
  FPanel->resize(FPanel->width(), next);
  if (FOpening ? next >= FFullHeight : next <= 0) {
    FTimer.stop();
    emit Finished();
  }
}

}  // namespace tavrimesh
