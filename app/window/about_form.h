// The About dialog: a small squared sheet with the program's name, version, authors,
// credits and links, under a title bar of its own.
#pragma once

#include <QDialog>
#include <memory>

#include "app/interface_strings.h"
#include "sheet/paper_sheet.h"

namespace tavrimesh {

class TTavrimeshAboutForm : public QDialog, public TPaperSheetHost {
  Q_OBJECT
 public:
  static constexpr int kWidth = 420, kHeight = 451, kTitleHeight = 40, kSheetHeight = 399;
  TTavrimeshAboutForm(QWidget* parent, const TInterfaceStrings& strings);
  TPaperSheet& PaperSheet() { return FSheet; }
  // Centred over `area` (global coordinates), 50 pixels higher.
  void ShowCentredOver(const QRect& area);

  void OpenLink(const QString& link) override;
  void SetSelectionCursor(bool on) override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  void FillSheet(const TInterfaceStrings& strings);
  QRect SheetRect() const;
  QPoint ToSheet(QPointF p) const;
  TPaperSheet FSheet;
  QString FTitle;
  QPoint FDragStart;
  bool FDragging = false;
};

}  // namespace tavrimesh
