// The keypad's place in the window: the tray of the big buttons and the folding panel of
// small buttons, with the timer that slides the panel open and shut. The buttons
// themselves come from the keypad tables (app/keypad_buttons.h).
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

#include "app/skin/skin_widgets.h"

namespace tavrimesh {

inline constexpr int kBigColumnStep = 57, kBigRowStep = 56, kBigColumns = 4, kBigRows = 7;
inline constexpr int kSmallColumnStep = 46, kSmallRowStep = 21, kSmallColumns = 5, kSmallRows = 11;

// The big buttons' tray.
class TKeypadArea : public QWidget {
  Q_OBJECT
 public:
  explicit TKeypadArea(QWidget* parent);
  static QSize DesignedSize() { return {kBigColumns * kBigColumnStep, kBigRows * kBigRowStep}; }

 protected:
  void paintEvent(QPaintEvent*) override;
};

// The small buttons' panel; its height is what the open/close animation changes.
class TKeypadPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TKeypadPanel(QWidget* parent);
  // The designed full height and width: the bottom-right corner of the last small button's
  // cell.
  static int FullHeight() { return kSmallRows * kSmallRowStep; }
  static int FullWidth() { return kSmallColumns * kSmallColumnStep; }
  // The full height at the window's present scale (the tray is drawn that high).
  void SetScaledFullHeight(int h);
  int ScaledFullHeight() const { return FScaledFullHeight; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int FScaledFullHeight = FullHeight();
};

// Grows a panel of height 0 (or less) to its full height, or shrinks any other panel to 0,
// by 17 pixels every 10 ms.
class TOpenClosePanelAnimation : public QObject {
  Q_OBJECT
 public:
  static constexpr int kStep = 17, kIntervalMs = 10;
  explicit TOpenClosePanelAnimation(QObject* parent);
  void Start(QWidget* panel, int fullHeight);
  bool Running() const { return FTimer.isActive(); }

 signals:
  void Finished();

 private:
  void Step();
  QTimer FTimer;
  QWidget* FPanel = nullptr;
  int FFullHeight = 0;
  bool FOpening = false;
};

}  // namespace tavrimesh
