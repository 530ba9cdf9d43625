// The window's own message box: a small framed panel in the window's look with one text
// and an OK button, centred over a given area. It closes itself and is freed on closing.
#pragma once

#include <QDialog>

namespace tavrimesh {

class TSkinButton;

class TTavrimeshMessageBox : public QDialog {
  Q_OBJECT
 public:
  TTavrimeshMessageBox(QWidget* parent, const QString& title, const QString& text);
  // Shows it window-modal over `area` (global coordinates).
  void ShowCentredOver(const QRect& area);
  QString Text() const { return FText; }
  TSkinButton* OkButton() const { return FOk; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QRect TextRect() const;
  QString FTitle, FText;
  TSkinButton* FOk;
};

}  // namespace tavrimesh
