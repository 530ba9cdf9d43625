/*
 * Paints and drives the window's own controls: buttons, radio buttons, the stepper, the mode list
 * and the spinner. Each paint handler works out its look afresh from the widget's current state
 * and takes its colours from skin::ColorsOf, so nothing about the palette is stored and a repaint
 * is enough to show a new tint. Setters store a value and ask for an update. The stepper only
 * reports presses through its signal; the text it shows changes when SetValueText is called.
 */
#include "app/skin/skin_widgets.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QWheelEvent>
#include <cmath>
#include <numbers>

namespace tavrimesh {

using skin::TFaceState;

// The two-pixel pen is centred one pixel inside r, so the ring stays within the control and is not
// clipped. Paint handlers call this last, to keep it on top.
void DrawFocusRing(QPainter& p, const QWidget& w, const QRectF& r, qreal radius) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(skin::ColorsOf(&w).Accent, 2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius, radius);
  p.restore();
}

TSkinButton::TSkinButton(QWidget* parent, const QString& name, TKind kind, skin::TGlyph glyph)
    : QAbstractButton(parent), FKind(kind), FGlyph(glyph) {
  setObjectName(name);
  // Faces are reached with Tab; the title bar's buttons by the access keys and F10.
  setFocusPolicy(kind == TKind::Face ? Qt::TabFocus : Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  // Makes Qt repaint the button when the pointer enters or leaves, which the hover look depends
  // on.
  setAttribute(Qt::WA_Hover);
}

void TSkinButton::SetGlyph(skin::TGlyph glyph) {
  FGlyph = glyph;
  update();
}

void TSkinButton::SetHeldDown(bool held) {
  FHeldDown = held;
  update();
}

// The ampersand that marks the access key takes no room on screen, so it is removed before
// measuring. The extra 22 pixels leave 11 on each side of the centred caption.
QSize TSkinButton::sizeHint() const {
  QFontMetrics fm(skin::InterfaceFont(FFontPixelSize));
  return {fm.horizontalAdvance(QString(text()).remove(u'&')) + 22, 24};
}

// The order of the tests sets the priority: disabled beats pressed, and pressed beats hover. A
// button whose menu is open therefore stays pressed while the pointer is elsewhere.
TFaceState TSkinButton::State() const {
  if (!isEnabled()) return TFaceState::Disabled;
  if (isDown() || FHeldDown || isChecked()) return TFaceState::Pressed;
  // A popup menu takes the pointer without a leave event: ask where it is.
  if (underMouse() && rect().contains(mapFromGlobal(QCursor::pos()))) return TFaceState::Hover;
  return TFaceState::Normal;
}

void TSkinButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const TFaceState state = State();
  const QRectF r = rect();
  // Chosen before the face is drawn, because a lit Close button replaces it with white further
  // down.
  QColor ink =
      state == TFaceState::Disabled ? skin::ColorsOf(this).DisabledText : skin::ColorsOf(this).Text;
  switch (FKind) {
    case TKind::Face:
      skin::DrawButtonFace(p, skin::ColorsOf(this), r, state);
      break;
    case TKind::Flat:
      // At rest nothing is painted behind the caption, so the title bar shows through. The Window
      // and Close kinds do the same.
      if (state == TFaceState::Hover || state == TFaceState::Pressed)
        skin::DrawButtonFace(p, skin::ColorsOf(this), r, state, 4);
      break;
    case TKind::Window:
    case TKind::Close:
      if (state == TFaceState::Hover || state == TFaceState::Pressed) {
        p.setRenderHint(QPainter::Antialiasing);
        QColor back = FKind == TKind::Close ? QColor(214, 76, 68) : skin::ColorsOf(this).FrameLight;
        if (state == TFaceState::Pressed) back = back.darker(115);
        p.setPen(Qt::NoPen);
        p.setBrush(back);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 4, 4);
        if (FKind == TKind::Close) ink = Qt::white;
      }
      break;
  }
  // A glyph takes the place of the caption; the text is not painted while one is set.
  if (FGlyph != skin::TGlyph::None) {
    // The glyph's box follows the shorter side: on a button 24 high it is about 10 pixels for a
    // Face and under 9 for the other kinds.
    const qreal s = std::min(r.width(), r.height()) * (FKind == TKind::Face ? 0.42 : 0.36);
    skin::DrawGlyph(p, FGlyph, QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s), ink);
  } else {
    p.setFont(skin::InterfaceFont(FFontPixelSize));
    p.setPen(ink);
    // Both flags take the ampersand out of the painted caption; they differ only in whether the
    // letter after it is underlined.
    p.drawText(r, Qt::AlignCenter | (FShowAccessKey ? Qt::TextShowMnemonic : Qt::TextHideMnemonic),
               text());
  }
  if (hasFocus()) DrawFocusRing(p, *this, r, 5);
}

TSkinRadioButton::TSkinRadioButton(QWidget* parent, const QString& name, const QString& caption)
    : QAbstractButton(parent) {
  setObjectName(name);
  setText(caption);
  setCheckable(true);
  // Radio buttons under the same parent switch each other off, so those that form one choice must
  // share a parent.
  setAutoExclusive(true);
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
}

QSize TSkinRadioButton::sizeHint() const {
  QFontMetrics fm(skin::InterfaceFont(12));
  // The caption is painted from x = 20, so the 22 pixels leave 2 spare at its right.
  return {fm.horizontalAdvance(text()) + 22, kDesignedHeight};
}

// Drawn at its designed height and scaled with the keypad, so a lower window keeps the
// caption whole.
void TSkinRadioButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Scaling only goes down. At a height of 9 the scale is 0.5; at 30 it stays 1 and the contents
  // are centred in the extra height.
  const qreal scale = std::min<qreal>(1, height() / qreal(kDesignedHeight));
  p.scale(scale, scale);
  // The size in scaled units: a widget 100 by 9 is laid out as 200 by 18. All positions below, the
  // focus ring's included, are in these units.
  const qreal w = width() / scale, h = height() / scale;
  const auto& c = skin::ColorsOf(this);
  const bool hover = underMouse() && isEnabled();
  const qreal d = 13;
  QRectF dot(1.5, (h - d) / 2, d, d);
  QLinearGradient g(dot.topLeft(), dot.bottomLeft());
  g.setColorAt(0, hover ? c.HoverTop : c.FaceTop);
  g.setColorAt(1, hover ? c.HoverBottom : c.FaceBottom);
  p.setPen(QPen(hover || isChecked() ? c.Accent : c.FaceEdge, 1));
  p.setBrush(g);
  p.drawEllipse(dot);
  if (isChecked()) {
    p.setPen(Qt::NoPen);
    p.setBrush(c.Accent);
    p.drawEllipse(dot.center(), 3.5, 3.5);
  }
  p.setFont(skin::InterfaceFont(12));
  p.setPen(hover ? c.Accent.darker(120) : c.Text);
  p.drawText(QRectF(d + 7, 0, w - d - 7, h), Qt::AlignVCenter | Qt::AlignLeft, text());
  if (hasFocus()) DrawFocusRing(p, *this, QRectF(0, 0, w, h), 4);
}

// The two buttons are children of the roller, which deletes them, and their object names are built
// from its own.
TRoller::TRoller(QWidget* parent, const QString& name, const QString& caption)
    : QWidget(parent), FCaption(caption) {
  setObjectName(name);
  FMinus = new TSkinButton(this, name + QStringLiteral("ButtonMinus"), TSkinButton::TKind::Face,
                           skin::TGlyph::Minus);
  FPlus = new TSkinButton(this, name + QStringLiteral("ButtonPlus"), TSkinButton::TKind::Face,
                          skin::TGlyph::Plus);
  // A held button keeps sending clicked, so Stepped is emitted again and again until it is
  // released.
  FMinus->setAutoRepeat(true);
  FPlus->setAutoRepeat(true);
  connect(FMinus, &QAbstractButton::clicked, this, [this] { emit Stepped(-1); });
  connect(FPlus, &QAbstractButton::clicked, this, [this] { emit Stepped(+1); });
}

void TRoller::SetValueText(const QString& text) {
  FValueText = text;
  update();
}

// Caption on the upper line; below it minus, the value field and plus.
// The caption line and the buttons shrink with the roller's height, from its designed one.
qreal TRoller::Scale() const { return std::min<qreal>(1, height() / qreal(kDesignedHeight)); }

// The value field lies between the two square buttons with a gap of 2 on each side. At 100 by 38
// the caption takes 16 and the buttons 22, giving a field at x = 24, y = 16, 52 wide and 22 high.
QRect TRoller::FieldRect() const {
  const int caption = int(std::lround(16 * Scale()));
  const int b = height() - caption;
  return {b + 2, caption, width() - 2 * (b + 2), b};
}

// Must use the same sums as FieldRect, or the buttons and the painted field drift apart.
void TRoller::resizeEvent(QResizeEvent*) {
  const int caption = int(std::lround(16 * Scale()));
  const int b = height() - caption;
  FMinus->setGeometry(0, caption, b, b);
  FPlus->setGeometry(width() - b, caption, b, b);
}

void TRoller::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const auto& c = skin::ColorsOf(this);
  const qreal scale = Scale();
  // Text never goes below 6 pixels, which also keeps the size above zero, as QFont requires, when
  // the roller is very low.
  p.setFont(skin::InterfaceFont(std::max(6, int(std::lround(11 * scale)))));
  p.setPen(c.TextSoft);
  p.drawText(QRect(0, 0, width(), int(15 * scale)), Qt::AlignHCenter | Qt::AlignTop, FCaption);
  p.setRenderHint(QPainter::Antialiasing);
  QRectF field = QRectF(FieldRect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(c.TrayEdge, 1));
  p.setBrush(Qt::white);
  p.drawRoundedRect(field, 4, 4);
  p.setFont(skin::InterfaceFont(std::max(6, int(std::lround(12 * scale))), true));
  p.setPen(c.Text);
  p.drawText(field, Qt::AlignCenter, FValueText);
}

TSolvingModeComboBox::TSolvingModeComboBox(QWidget* parent) : QComboBox(parent) {
  setObjectName(QStringLiteral("solvingmodecombobox"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
  setFont(skin::InterfaceFont(12));
  view()->setObjectName(QStringLiteral("solvingmodelistbox"));
  view()->setCursor(Qt::PointingHandCursor);
}

void TSolvingModeComboBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The open list counts as pressed, so the box stays lit while the pointer is over the list.
  const bool open = view()->isVisible();
  const TFaceState state = !isEnabled()   ? TFaceState::Disabled
                           : open         ? TFaceState::Pressed
                           : underMouse() ? TFaceState::Hover
                                          : TFaceState::Normal;
  skin::DrawButtonFace(p, skin::ColorsOf(this), rect(), state, 6);
  // Width of the arrow's part at the right. For a box 160 by 24 it is 22: the dividing line stands
  // at x = 138, and the text is cut with an ellipsis at 128 pixels, before it reaches the line.
  const int arrow = height() - 2;
  p.setFont(skin::InterfaceFont(11));
  p.setPen(isEnabled() ? skin::ColorsOf(this).Text : skin::ColorsOf(this).DisabledText);
  p.drawText(
      QRect(8, 0, width() - arrow - 8, height()), Qt::AlignVCenter | Qt::AlignLeft,
      QFontMetrics(p.font()).elidedText(currentText(), Qt::ElideRight, width() - arrow - 10));
  p.setPen(QPen(skin::ColorsOf(this).TrayEdge, 1));
  p.drawLine(width() - arrow, 6, width() - arrow, height() - 6);
  const qreal s = height() * 0.36;
  skin::DrawGlyph(p, skin::TGlyph::ChevronDown,
                  QRectF(width() - arrow / 2.0 - s / 2, height() / 2.0 - s / 2, s, s),
                  skin::ColorsOf(this).TextSoft);
  if (hasFocus()) DrawFocusRing(p, *this, rect(), 6);
}

// Ignoring the event lets the parent scroll and keeps the wheel from changing the mode by
// accident.
void TSolvingModeComboBox::wheelEvent(QWheelEvent* e) { e->ignore(); }

// The keyboard opens the list (Space, F4, Alt+Down) and steps through it (Up, Down); other
// keys pass on to the window.
void TSolvingModeComboBox::keyPressEvent(QKeyEvent* e) {
  // Arrow keys on the numeric pad carry an extra modifier; without it they count as plain arrows.
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  const bool open =
      (mods == Qt::NoModifier && (e->key() == Qt::Key_Space || e->key() == Qt::Key_F4)) ||
      (mods == Qt::AltModifier && e->key() == Qt::Key_Down);
  const bool step = mods == Qt::NoModifier && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down);
  if (open)
    showPopup();
  else if (step)
    QComboBox::keyPressEvent(e);
  else
    e->ignore();
}

TSolvingAnimation::TSolvingAnimation(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SolvingAnimationImage"));
  // Clicks pass through the spinner to whatever lies beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  FTimer.setInterval(80);
  connect(&FTimer, &QTimer::timeout, this, [this] {
    // One step each 80 ms over 12 positions makes a full turn in 960 ms.
    FPhase = (FPhase + 1) % 12;
    update();
  });
  hide();
}

// The timer runs only while the spinner is shown. The phase is not reset, so the next run goes on
// from the dot where the last one stopped.
void TSolvingAnimation::SetRunning(bool running) {
  setVisible(running);
  if (running)
    FTimer.start();
  else
    FTimer.stop();
}

// Twelve dots round a circle; the brightest one walks clockwise.
void TSolvingAnimation::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF m = QRectF(rect()).center();
  // The margin of 3 leaves room for dots of radius 2.2 at the rim.
  const qreal radius = std::min(width(), height()) / 2.0 - 3;
  for (int i = 0; i < 12; ++i) {
    // Steps since the bright spot passed dot i; adding 12 keeps the remainder from going negative.
    // With phase 2, dot 11 has age (2 - 11 + 12) % 12 = 3 and opacity 1 - 3/8 = 0.625. From age 7
    // on, the floor of 0.15 applies, so no dot disappears.
    const int age = (FPhase - i + 12) % 12;
    QColor dot = skin::ColorsOf(this).Accent;
    dot.setAlphaF(std::max(0.15, 1.0 - age / 8.0));
    const double a = i * std::numbers::pi / 6;
    p.setPen(Qt::NoPen);
    p.setBrush(dot);
    // Sine for x and minus cosine for y put dot 0 at the top and dot 3 at the right, so rising
    // numbers run clockwise.
    p.drawEllipse(QPointF(m.x() + radius * std::sin(a), m.y() - radius * std::cos(a)), 2.2, 2.2);
  }
}

}  // namespace tavrimesh
