/*
 * Paints the trays and wells behind the keypad buttons and slides the small panel open or shut.
 * The painted wells and the answer button take their places from the same cell arithmetic, so they
 * stay aligned. For the slide, Start must come first, as it sets the panel, height and direction
 * that each timer Step uses until Finished is emitted.
 */
#include "app/keypad_area.h"

#include <QPainter>

#include <algorithm>

namespace tavrimesh {
namespace {

// The places of the big keypad as (row, column, width in columns); the zero and the answer
// button are two columns wide.
struct TBigPlace {
  int Row, Column, Span;
};
constexpr TBigPlace kBigPlaces[] = {
    {0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {1, 0, 1}, {1, 1, 1}, {1, 2, 1}, {1, 3, 1},
    {2, 0, 1}, {2, 1, 1}, {2, 2, 1}, {2, 3, 1}, {3, 0, 2}, {3, 2, 1}, {3, 3, 1},
    {4, 0, 1}, {4, 1, 1}, {4, 2, 1}, {4, 3, 1}, {5, 0, 1}, {5, 1, 1}, {5, 2, 1}, {5, 3, 1},
    {6, 0, 1}, {6, 1, 1}, {6, 2, 2},
};
constexpr int kAnswerRow = 6, kAnswerColumn = 2;

QRect BigCell(int row, int column, int span) {
  // Leaves 3 pixels free on every side, hence the 6 off each size. A span of 2 also covers the gap
  // between its two columns.
  return {column * kBigColumnStep + 3, row * kBigRowStep + 3, span * kBigColumnStep - 6, kBigRowStep - 6};
}

void DrawWell(QPainter& p, const QRectF& r, qreal radius) {
  const auto& c = skin::Colors();
  p.setPen(QPen(c.TrayEdge.lighter(108), 1));
  p.setBrush(c.Tray.darker(103));
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

}  // namespace

TKeypadArea::TKeypadArea(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("KeypadArea"));
  FAnswerButton = new TSkinButton(this, QStringLiteral("answer_button"), TSkinButton::TKind::Face, skin::TGlyph::Equals);
  FAnswerButton->setGeometry(BigCell(kAnswerRow, kAnswerColumn, 2));
}

void TKeypadArea::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  skin::DrawTray(p, rect(), 8);
  // The answer cell gets no well, since FAnswerButton fills it.
  for (const TBigPlace& place : kBigPlaces)
    if (place.Row != kAnswerRow || place.Column != kAnswerColumn)
      DrawWell(p, BigCell(place.Row, place.Column, place.Span), 6);
}

TKeypadPanel::TKeypadPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Panel"));
}

void TKeypadPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Drawn at full height and cut by the widget's edge, so the panel slides rather than
  // squeezes.
  skin::DrawTray(p, QRect(0, 0, width(), FullHeight()), 8);
  for (int row = 0; row < kSmallRows; ++row)
    for (int column = 0; column < kSmallColumns; ++column)
      DrawWell(p, QRectF(column * kSmallColumnStep + 3, row * kSmallRowStep + 2.5, kSmallColumnStep - 6, kSmallRowStep - 4), 4);
}

TOpenClosePanelAnimation::TOpenClosePanelAnimation(QObject* parent) : QObject(parent) {
  FTimer.setInterval(kIntervalMs);
  connect(&FTimer, &QTimer::timeout, this, &TOpenClosePanelAnimation::Step);
}

void TOpenClosePanelAnimation::Start(QWidget* panel, int fullHeight) {
  FPanel = panel;
  FFullHeight = fullHeight;
  // The direction is fixed here by the height: only a fully closed panel opens, a partly open one
  // closes.
  FOpening = panel->height() <= 0;
  FTimer.start();
}

void TOpenClosePanelAnimation::Step() {
  const int h = FPanel->height();
  // Clamping makes the last step land exactly on the full height or on 0, even when the height is
  // not a multiple of kStep.
  const int next = FOpening ? std::min(h + kStep, FFullHeight) : std::max(h - kStep, 0);
  FPanel->resize(FPanel->width(), next);
  if (FOpening ? next >= FFullHeight : next <= 0) {
    FTimer.stop();
    emit Finished();
  }
}

}  // namespace tavrimesh
