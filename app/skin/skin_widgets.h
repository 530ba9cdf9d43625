// The window's controls, painted in code in the look of app/skin.h.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "app/skin/skin.h"

namespace tavrimesh {

// The ring a control shows while it holds the keyboard focus.
void DrawFocusRing(QPainter& p, const QWidget& w, const QRectF& r, qreal radius = 5);

// A push button with a rounded gradient face. `Flat` buttons (the title-bar menus) show
// their face only under the pointer or while held.
class TSkinButton : public QAbstractButton {
  Q_OBJECT
 public:
  enum class TKind { Face, Flat, Window, Close };
  TSkinButton(QWidget* parent, const QString& name, TKind kind,
              skin::TGlyph glyph = skin::TGlyph::None);
  void SetGlyph(skin::TGlyph glyph);
  skin::TGlyph Glyph() const { return FGlyph; }
  // Shown pressed while its menu is open.
  void SetHeldDown(bool held);
  bool HeldDown() const { return FHeldDown; }
  void SetFontPixelSize(int px) {
    FFontPixelSize = px;
    update();
  }
  // Underlines the access key ("&" in the caption) while the user holds Alt.
  void SetShowAccessKey(bool show) {
    FShowAccessKey = show;
    update();
  }
  QSize sizeHint() const override;

 protected:
  skin::TFaceState State() const;
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }

 private:
  TKind FKind;
  skin::TGlyph FGlyph;
  bool FHeldDown = false;
  bool FShowAccessKey = false;
  int FFontPixelSize = 12;
};

// A radio button whose caption lights up with it.
class TSkinRadioButton : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kDesignedHeight = 18;
  TSkinRadioButton(QWidget* parent, const QString& name, const QString& caption);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }
};

// A caption over a value field with a minus and a plus button.
class TRoller : public QWidget {
  Q_OBJECT
 public:
  // `name` prefixes the button names: name + "ButtonMinus", name + "ButtonPlus".
  static constexpr int kDesignedHeight = 38;
  TRoller(QWidget* parent, const QString& name, const QString& caption);
  void SetValueText(const QString& text);
  QString ValueText() const { return FValueText; }
  void SetCaption(const QString& caption) {
    FCaption = caption;
    update();
  }
  QString Caption() const { return FCaption; }
  TSkinButton* MinusButton() const { return FMinus; }
  TSkinButton* PlusButton() const { return FPlus; }

 signals:
  void Stepped(int delta);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  QRect FieldRect() const;
  qreal Scale() const;
  QString FCaption, FValueText;
  TSkinButton* FMinus;
  TSkinButton* FPlus;
};

// The fixed list of solving modes: ignores the wheel and every key but Escape.
class TSolvingModeComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TSolvingModeComboBox(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent*) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }
};

// The light spinner shown beside the input box while a calculation runs.
class TSolvingAnimation : public QWidget {
  Q_OBJECT
 public:
  explicit TSolvingAnimation(QWidget* parent);
  void SetRunning(bool running);
  int Phase() const { return FPhase; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QTimer FTimer;
  int FPhase = 0;
};

}  // namespace tavrimesh
