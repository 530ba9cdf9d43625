// The solution area: the panel that shows the paper sheet and scrolls it by moving it, and
// the scroll box around it with its two scroll bars.
#pragma once

#include <QScrollBar>
#include <QWidget>
#include <functional>

#include "sheet/paper_sheet.h"

namespace tavrimesh {

class TSolutionScrollBox;

// Shows the sheet at its offset (0 or negative) and passes the pointer on to it.
class TPaperSheetPanel : public QWidget, public TPaperSheetHost {
  Q_OBJECT
 public:
  TPaperSheetPanel(TSolutionScrollBox& box, int cellSize, int pageWidth, int pageHeight);
  TPaperSheet& PaperSheet() { return FSheet; }
  // Called by the box once it holds the panel: from now on size changes lay it out.
  void Start();

  // As large as the sheet, at most as large as the scroll box's free area; then the sheet is
  // pulled back so that no empty space shows beyond it, and the bars follow.
  void AdjustSize();
  // One panel height up or down, within the sheet.
  void PageUp() { MoveBy(height()); }
  void PageDown() { MoveBy(-height()); }
  // Moves the sheet vertically by dy pixels within its bounds; false when it did not move.
  bool MoveBy(int dy);

  std::function<void(const QString&)> OnLink;
  std::function<void(QPoint globalPos, bool onLine)> OnPopup;
  // Keyboard: Ctrl+C (false) and Ctrl+Shift+C (true) copy the selected line or the whole
  // solution as text; typing belongs to the input box; Escape leaves the sheet.
  std::function<void(bool all)> OnCopyText;
  std::function<void(const QKeyEvent&)> OnTyping;
  std::function<void()> OnEscape;
  // Moves the sheet so that the selected line is in view.
  void ScrollToSelected();

  // TPaperSheetHost
  void SheetResized() override { AdjustSize(); }
  void SheetMoved() override;
  void SetSelectionCursor(bool on) override;
  void OpenLink(const QString& link) override;
  void OpenPopupMenu(QPoint p, bool onLine) override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;

 private:
  QPoint ToSheet(QPointF p) const;
  TSolutionScrollBox& FBox;
  bool FStarted = false;  // the sheet reports its first size while the box is being built
  bool FPopupOpen = false;
  TPaperSheet FSheet;
};

// The framed area below the input box. The bars appear only when the sheet is larger than
// the room it has.
class TSolutionScrollBox : public QWidget {
  Q_OBJECT
 public:
  TSolutionScrollBox(QWidget* parent, int cellSize, int pageWidth, int pageHeight);
  TPaperSheetPanel& Panel() { return *FPanel; }
  TPaperSheet& Sheet() { return FPanel->PaperSheet(); }
  QScrollBar* VScrollBar() const { return FVScrollBar; }
  QScrollBar* HScrollBar() const { return FHScrollBar; }
  // The room inside the frame, less the visible bars.
  QRect Viewport() const;

  void SyncScrollBars();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void keyReleaseEvent(QKeyEvent*) override;

 private:
  void PlaceBars();
  void SyncBar(QScrollBar* bar, int panelSize, int sheetSize, int offset);
  void BarChanged(Qt::Orientation o, int position);
  static constexpr int kBar = 15, kFrame = 1;
  TPaperSheetPanel* FPanel;
  QScrollBar* FVScrollBar;
  QScrollBar* FHScrollBar;
  bool FSyncing = false;  // the bars' change handlers are detached while we set them
};

}  // namespace tavrimesh
