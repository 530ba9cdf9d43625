// The window's own title bar: the four menu buttons, the colour strip with its thumb and
// the window buttons; dragging it moves the window, a double click maximises or restores.
#pragma once

#include <QMenu>
#include <QWidget>
#include <array>

#include "app/interface_strings.h"
#include "app/skin/skin_widgets.h"
#include "app/window/main_menus.h"

namespace tavrimesh {

// What the title bar asks of its window.
class TTitleBarHost {
 public:
  virtual ~TTitleBarHost() = default;
  virtual bool IsMaximized() const = 0;
  virtual void SetMaximized(bool maximized) = 0;
  // The size the window returns to when restored.
  virtual QRect NormalGeometry() const = 0;
  virtual void Minimize() = 0;
  virtual void CloseWindow() = 0;
  virtual void ColorStripPressed(int x) = 0;  // window coordinates
};

class TTitleBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 32;
  static constexpr int kThumbWidth = 9;
  TTitleBar(QWidget* window, TTitleBarHost& host, const TInterfaceStrings& strings);

  void AttachMenus(const std::array<QMenu*, 4>& menus);
  TSkinButton* MenuButton(int i) const { return FMenuButtons[std::size_t(i)]; }
  QMenu* OpenMenu() const { return FOpenMenu < 0 ? nullptr : FMenus[std::size_t(FOpenMenu)]; }
  void PopupMenu(int i);
  // Opens menu i from the keyboard: its first item is active.
  void PopupMenuByKey(int i);
  // The menu whose access key is `c` (the underlined letter of its caption), or -1.
  int MenuForAccessKey(QChar c) const;
  void SetAccessKeysShown(bool shown);
  // The captions and hints in the strings' present language.
  void Retranslate(const TInterfaceStrings& strings);
  void SetMaximizedLook(bool maximized);
  bool MaximizedLook() const { return FMaximizedLook; }
  // Places the buttons for the present width (also before the bar is first shown, so the
  // strip's place is known when the settings are loaded).
  void LayoutButtons();

  // The strip the thumb runs along, in title-bar (= window) coordinates.
  QRect ColorStripRect() const;
  void SetThumbPos(int x);
  // The strip's untinted picture, as wide as the strip: the hues the look can take, the
  // designed one at its left end.
  QImage StripPicture() const;
  int ThumbPos() const { return ColorStripRect().left() + FThumbOffset; }

  // A move of the window by hand, for platforms where the window manager cannot take it
  // over (no window manager at all).
  bool ManualMoveActive() const { return FManualMove; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool InCaption(QPoint p) const;
  int MenuButtonAt(QPoint global) const;
  void StartMove(QPoint global);
  TTitleBarHost& FHost;
  std::array<TSkinButton*, 4> FMenuButtons{};
  std::array<QMenu*, 4> FMenus{};
  int FOpenMenu = -1;
  TSkinButton* FMinimize;
  TSkinButton* FMaximize;
  TSkinButton* FClose;
  std::array<QChar, 4> FAccessKeys{};
  const TInterfaceStrings& FStrings;
  bool FMaximizedLook = false;
  int FThumbOffset = 0;  // from the strip's left end, which moves with the window's width
  bool FThumbCaptured = false;
  // A press on the caption of a maximised window restores it once the pointer moves.
  bool FRestorePending = false;
  bool FManualMove = false;
  QPoint FPressGlobal, FPressLocal, FWindowStart;
};

}  // namespace tavrimesh
