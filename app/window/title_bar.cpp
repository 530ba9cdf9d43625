/*
 * Draws the title bar, lays out its buttons and turns mouse and menu input into requests to the
 * host, which owns the window's state. The captions set the menu buttons' widths, and the gap
 * between the last menu button and the minimise button sets the colour strip, so LayoutButtons has
 * to run before the strip or thumb position means anything. A press starts one of three gestures,
 * a thumb drag, a pending restore or a window move, whose flags the move and release handlers
 * read. Menus open only after AttachMenus, whose event filter lets the pointer and arrow keys
 * switch between them.
 */
#include "app/window/title_bar.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>
#include <cmath>

namespace tavrimesh {
namespace {

constexpr int kCaptionTop = 4, kCaptionBottom = 29;
constexpr int kMenuButtonTop = 4, kMenuButtonHeight = 24;
constexpr int kWindowButtonWidth = 36;
constexpr int kStripWidth = 150, kStripHeight = 10;
constexpr int kThumbWidth = TTitleBar::kThumbWidth;

}  // namespace

TTitleBar::TTitleBar(QWidget* window, TTitleBarHost& host, const TInterfaceStrings& strings)
    : QWidget(window), FHost(host), FStrings(strings) {
  setObjectName(QStringLiteral("TitleBar"));
  for (std::size_t i = 0; i < kTitleMenus.size(); ++i) {
    auto* b = new TSkinButton(this, QString::fromLatin1(kTitleMenus[i].ButtonName),
                              TSkinButton::TKind::Flat);
    // Mouse events the button ignores would otherwise reach the bar, which could take them for a
    // press on the caption.
    b->setAttribute(Qt::WA_NoMousePropagation);
    // Opens on the press, not the click. The button's own down state is cleared because the popup
    // takes over the mouse; PopupMenu marks the button with SetHeldDown instead.
    connect(b, &QAbstractButton::pressed, this, [this, i] {
      MenuButton(int(i))->setDown(false);
      PopupMenu(int(i));
    });
    FMenuButtons[i] = b;
  }
  using enum skin::TGlyph;
  FMinimize = new TSkinButton(this, QStringLiteral("stdbutton_minimize"),
                              TSkinButton::TKind::Window, Minimize);
  FMaximize = new TSkinButton(this, QStringLiteral("stdbutton_maximize"),
                              TSkinButton::TKind::Window, Maximize);
  FClose =
      new TSkinButton(this, QStringLiteral("stdbutton_close"), TSkinButton::TKind::Close, Close);
  connect(FMinimize, &QAbstractButton::clicked, this, [this] { FHost.Minimize(); });
  connect(FMaximize, &QAbstractButton::clicked, this,
          [this] { FHost.SetMaximized(!FHost.IsMaximized()); });
  connect(FClose, &QAbstractButton::clicked, this, [this] { FHost.CloseWindow(); });
  setToolTip(QString());
  setMouseTracking(true);
  // Needs all the buttons to exist, as it sets their texts and hints and then lays them out.
  Retranslate(strings);
}

// Each menu's access key is the first letter of its caption not taken by an earlier menu.
void TTitleBar::Retranslate(const TInterfaceStrings& strings) {
  for (std::size_t i = 0; i < kTitleMenus.size(); ++i) {
    QString caption = strings(kTitleMenus[i].CaptionKey);
    FAccessKeys[i] = QChar();
    for (qsizetype k = 0; k < caption.size(); ++k) {
      const QChar c = caption[k].toLower();
      if (!c.isLetter() ||
          std::find(FAccessKeys.begin(), FAccessKeys.end(), c) != FAccessKeys.end())
        continue;
      FAccessKeys[i] = c;
      // Qt underlines the letter after an ampersand; the accessible name below is taken without
      // it.
      caption.insert(k, u'&');
      break;
    }
    FMenuButtons[i]->setText(caption);
    FMenuButtons[i]->setAccessibleName(QString(caption).remove(u'&'));
  }
  FMinimize->setToolTip(strings(u"MinimizeButtonHintString"));
  FMaximize->setToolTip(
      strings(FMaximizedLook ? u"RestoreButtonHintString" : u"MaximizeButtonHintString"));
  FClose->setToolTip(strings(u"CloseButtonHintString"));
  for (TSkinButton* b : {FMinimize, FMaximize, FClose}) b->setAccessibleName(b->toolTip());
  // New captions change the menu buttons' widths, and with them the strip's place.
  LayoutButtons();
}

int TTitleBar::MenuForAccessKey(QChar c) const {
  c = c.toLower();
  // A menu whose caption has no usable letter holds a null key; the null test keeps a null
  // character from matching it.
  for (std::size_t i = 0; i < FAccessKeys.size(); ++i)
    if (!c.isNull() && FAccessKeys[i] == c) return int(i);
  return -1;
}

void TTitleBar::SetAccessKeysShown(bool shown) {
  for (TSkinButton* b : FMenuButtons) b->SetShowAccessKey(shown);
}

void TTitleBar::PopupMenuByKey(int i) {
  PopupMenu(i);
  QMenu* menu = OpenMenu();
  if (!menu) return;
  // As the Down key would: the first item is active, a submenu stays closed until asked for.
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  // popup() returns at once, so the menu is already open here, and sendEvent delivers before
  // returning, which lets the event live on the stack.
  QCoreApplication::sendEvent(menu, &down);
}

// All four menus must be non-null. Meant to be called once: a second call with the same menus
// would connect their aboutToHide again.
void TTitleBar::AttachMenus(const std::array<QMenu*, 4>& menus) {
  FMenus = menus;
  for (std::size_t i = 0; i < menus.size(); ++i) {
    menus[i]->installEventFilter(this);
    connect(menus[i], &QMenu::aboutToHide, this, [this, i] {
      FMenuButtons[i]->SetHeldDown(false);
      // Cleared only if this menu is still the current one, so a menu that hides late cannot wipe
      // out its successor's index.
      if (FOpenMenu == int(i)) FOpenMenu = -1;
    });
  }
}

void TTitleBar::PopupMenu(int i) {
  if (i < 0 || !FMenus[std::size_t(i)]) return;
  // Hiding comes first: it runs the aboutToHide handler, which resets FOpenMenu, so the new index
  // has to be set after it.
  if (QMenu* open = OpenMenu()) open->hide();
  FOpenMenu = i;
  TSkinButton* b = FMenuButtons[std::size_t(i)];
  b->SetHeldDown(true);
  FMenus[std::size_t(i)]->popup(b->mapToGlobal(QPoint(0, b->height() + 2)));
}

void TTitleBar::SetMaximizedLook(bool maximized) {
  // Kept so that Retranslate can choose between the restore and maximise hints. This changes the
  // look only, not the window's state.
  FMaximizedLook = maximized;
  FMaximize->SetGlyph(maximized ? skin::TGlyph::Restore : skin::TGlyph::Maximize);
  FMaximize->setToolTip(
      FStrings(maximized ? u"RestoreButtonHintString" : u"MaximizeButtonHintString"));
  FMaximize->setAccessibleName(FMaximize->toolTip());
}

// Centres the strip in the gap, 24 pixels clear on both sides, and shrinks it when space is short.
// With left 300 and right 700 it is 150 wide and starts at 300 + (400 - 150) / 2 = 425; with no
// gap its width is 0.
QRect TTitleBar::ColorStripRect() const {
  const int left = FMenuButtons[3]->geometry().right() + 24;
  const int right = FMinimize->x() - 24;
  const int w = std::min(kStripWidth, std::max(0, right - left));
  return {left + (right - left - w) / 2, (kHeight - kStripHeight) / 2, w, kStripHeight};
}

void TTitleBar::SetThumbPos(int x) {
  // Stored relative to the strip, so the thumb keeps its place on it when a resize moves the
  // strip. The value is not limited here; painting clamps it.
  FThumbOffset = x - ColorStripRect().left();
  update();
}

QImage TTitleBar::StripPicture() const {
  const QRect strip = ColorStripRect();
  if (strip.width() <= 0) return {};
  QImage picture(strip.size(), QImage::Format_ARGB32);
  QPainter p(&picture);
  // Seven stops 60 degrees apart go once round the hue circle: 215 at the left, 35 in the middle
  // and 215 again at the right. The opaque fill covers each pixel of the image, which starts
  // uninitialised.
  QLinearGradient hues(0, 0, picture.width() - 1, 0);
  for (int i = 0; i <= 6; ++i)
    hues.setColorAt(i / 6.0, QColor::fromHsl((215 + i * 60) % 360, 70, 170));
  p.fillRect(picture.rect(), hues);
  return picture;
}

void TTitleBar::resizeEvent(QResizeEvent*) { LayoutButtons(); }

void TTitleBar::LayoutButtons() {
  int x = 8;
  for (TSkinButton* b : FMenuButtons) {
    const int w = b->sizeHint().width();
    b->setGeometry(x, kMenuButtonTop, w, kMenuButtonHeight);
    x += w + 2;
  }
  // Placed from the right edge inwards: in a bar 800 wide, close starts at 758, maximise at 720
  // and minimise at 682.
  int right = width() - 6;
  for (TSkinButton* b : {FClose, FMaximize, FMinimize}) {
    right -= kWindowButtonWidth;
    b->setGeometry(right, 4, kWindowButtonWidth, 24);
    right -= 2;
  }
}

void TTitleBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const auto& c = skin::ColorsOf(this);
  QLinearGradient g(0, 0, 0, height());
  g.setColorAt(0, c.TitleTop);
  g.setColorAt(1, c.TitleBottom);
  p.fillRect(rect(), g);
  p.setPen(c.FrameLight);
  p.drawLine(1, 1, width() - 2, 1);
  p.setPen(c.FrameEdge.lighter(115));
  p.drawLine(0, height() - 1, width(), height() - 1);

  // The colour strip: the hues the frame can take, with the thumb as an outlined window.
  const QRect strip = ColorStripRect();
  if (strip.width() <= 0) return;
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath outline;
  // The half-pixel inset puts the one-pixel pen on pixel centres, so the outline stays sharp.
  outline.addRoundedRect(QRectF(strip).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  p.save();
  p.setClipPath(outline);
  p.drawImage(strip.topLeft(), StripPicture());
  // Ends the clip to the rounded outline; the thumb reaches above and below the strip and would be
  // cut off.
  p.restore();
  p.setPen(QPen(c.FrameEdge, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(outline);
  // The + 1 is there because QRect::right() is the last column inside: for a strip from 425 to 574
  // the thumb starts at 566 at most and ends on 574.
  const int tx = std::clamp(ThumbPos(), strip.left(), strip.right() - kThumbWidth + 1);
  QRectF thumb(tx + 0.5, strip.top() - 3.5, kThumbWidth - 1, strip.height() + 6);
  p.setBrush(QColor(255, 255, 255, 90));
  p.setPen(QPen(c.Text, 1.5));
  p.drawRoundedRect(thumb, 3, 3);
}

bool TTitleBar::InCaption(QPoint p) const {
  return p.y() >= kCaptionTop && p.y() <= kCaptionBottom && p.x() > 4 && p.x() < width() - 4;
}

// Takes global coordinates because the events come from an open menu, which is a window of its
// own.
int TTitleBar::MenuButtonAt(QPoint global) const {
  for (std::size_t i = 0; i < FMenuButtons.size(); ++i)
    if (FMenuButtons[i]->rect().contains(FMenuButtons[i]->mapFromGlobal(global))) return int(i);
  return -1;
}

void TTitleBar::StartMove(QPoint global) {
  QWindow* handle = window()->windowHandle();
  // The move is done by hand only if there is no native window yet or the platform refuses to take
  // it over.
  FManualMove = !(handle && handle->startSystemMove());
  FPressGlobal = global;
  FWindowStart = window()->pos();
}

void TTitleBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint p = e->position().toPoint();
  const QRect strip = ColorStripRect().adjusted(0, -4, 0, 4);
  // Tested before the caption, since the strip lies within the caption's rows and a press there
  // must not move the window.
  if (strip.contains(p)) {
    FThumbCaptured = true;
    // Half the thumb's width is taken off so that the thumb is centred on the pointer. The bar
    // only reports the position; the thumb moves when SetThumbPos is called.
    FHost.ColorStripPressed(p.x() - kThumbWidth / 2);
    return;
  }
  if (!InCaption(p)) return;
  for (TSkinButton* b : FMenuButtons) b->SetHeldDown(false);
  if (FHost.IsMaximized()) {
    FRestorePending = true;
    FPressLocal = p;
    FPressGlobal = e->globalPosition().toPoint();
  } else {
    StartMove(e->globalPosition().toPoint());
  }
}

void TTitleBar::mouseMoveEvent(QMouseEvent* e) {
  const QPoint global = e->globalPosition().toPoint();
  if (!(e->buttons() & Qt::LeftButton)) return;
  if (FThumbCaptured) {
    FHost.ColorStripPressed(e->position().toPoint().x() - kThumbWidth / 2);
    return;
  }
  if (FRestorePending) {
    const QPoint d = global - FPressGlobal;
    // Small jitters do not restore the window: a shift of (2, 2) is about 2.8 pixels and is
    // ignored, (3, 1) is about 3.2 and counts.
    if (std::hypot(d.x(), d.y()) <= 3) return;
    FRestorePending = false;
    // The pointer keeps its place along the caption of the smaller window.
    const int currentWidth = std::max(1, window()->width());
    const int normalWidth = FHost.NormalGeometry().width();
    const int top = window()->y();
    FHost.SetMaximized(false);
    window()->move(
        global.x() - int(std::lround(double(normalWidth) * FPressLocal.x() / currentWidth)), top);
    // Comes after the move, because StartMove records the window's position as the start of the
    // drag.
    StartMove(global);
    return;
  }
  // Measured from the start of the drag rather than the last event, so missed events leave no
  // drift.
  if (FManualMove) window()->move(FWindowStart + global - FPressGlobal);
}

void TTitleBar::mouseReleaseEvent(QMouseEvent* e) {
  FThumbCaptured = false;
  FRestorePending = false;
  // Only a move done by hand goes on to the top-edge test; a system move is left to the platform.
  if (!FManualMove) return;
  FManualMove = false;
  // Dropped on the top edge of the work area: the window fills the screen.
  const QPoint global = e->globalPosition().toPoint();
  if (QScreen* screen = QGuiApplication::screenAt(global);
      screen && global.y() <= screen->availableGeometry().top())
    FHost.SetMaximized(true);
}

void TTitleBar::mouseDoubleClickEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (e->button() != Qt::LeftButton || !InCaption(p) ||
      ColorStripRect().adjusted(0, -4, 0, 4).contains(p))
    return;
  // The presses before the double click may have left a move or restore pending; clearing both
  // keeps the following release from maximising the window again.
  FManualMove = false;
  FRestorePending = false;
  FHost.SetMaximized(!FHost.IsMaximized());
}

// While a menu is open the pointer may slide to another menu button, which then opens its
// own menu; a press on a menu button closes the open menu.
bool TTitleBar::eventFilter(QObject* watched, QEvent* event) {
  // With no menu open OpenMenu() is null and matches nothing, so the code below can use it freely.
  if (watched != OpenMenu()) return false;
  if (event->type() == QEvent::KeyPress) {
    // Left and Right step between the title-bar menus, as in a menu bar; Right on an item
    // with a submenu opens that instead.
    auto* key = static_cast<QKeyEvent*>(event);
    QMenu* menu = OpenMenu();
    const bool intoSubmenu = menu->activeAction() && menu->activeAction()->menu();
    if (key->key() == Qt::Key_Right && !intoSubmenu) {
      PopupMenuByKey((FOpenMenu + 1) % int(FMenus.size()));
      return true;
    }
    if (key->key() == Qt::Key_Left) {
      // Adding the size before subtracting keeps the remainder from going negative: from menu 0,
      // (0 + 4 - 1) % 4 gives 3.
      PopupMenuByKey((FOpenMenu + int(FMenus.size()) - 1) % int(FMenus.size()));
      return true;
    }
    return false;
  }
  if (event->type() == QEvent::MouseMove) {
    const int i = MenuButtonAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    // Skips the menu already open, which would otherwise be hidden and reopened on each mouse move
    // over its button.
    if (i >= 0 && i != FOpenMenu) PopupMenu(i);
  } else if (event->type() == QEvent::MouseButtonPress) {
    if (MenuButtonAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()) >= 0) {
      OpenMenu()->hide();
      // The press is consumed, so the menu does not handle it as well.
      return true;
    }
  }
  return false;
}

}  // namespace tavrimesh
