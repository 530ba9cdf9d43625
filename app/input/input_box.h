// The input box: an editable combo box whose drop-down list is the input history. Its
// edit reports when text becomes selected and unselected (the brackets button shows
// meanwhile); the list opens over the solution area.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <functional>

#include "app/input/input_history.h"

namespace tavrimesh {

class TTavrimeshEdit : public QLineEdit {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;
  void SelectText() { emit OnSelectText(); }
  void UnSelectText() { emit OnUnselectText(); }
  // Every key the edit sees, before it acts on it (auto-repeats left out).
  std::function<void(const QKeyEvent&)> OnKeyDown, OnKeyUp;

 signals:
  void OnSelectText();
  void OnUnselectText();
  void FocusChanged();

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
};

class TTavrimeshInputComboBox : public QComboBox {
  Q_OBJECT
 public:
  // An empty path keeps the history in memory only.
  TTavrimeshInputComboBox(QWidget* parent, const QString& historyFile);

  TTavrimeshEdit* Edit() const { return FEdit; }
  const TInputHistory& History() const { return FHistory; }
  // Called once, after the first time the history could not be saved.
  void SetHistorySaveFailedHandler(std::function<void()> handler) {
    FHistory.SetSaveFailedHandler(std::move(handler));
  }
  bool IsTextSelected() const { return FIsTextSelected; }

  // The history operations; the list follows, the edit keeps its text.
  void AddExpression(const QString& s);
  void ClearHistory();

  // The list opens at this widget's top-left corner, with fewer rows when it is low.
  void SetDropDownArea(QWidget* area) { FDropDownArea = area; }
  void showPopup() override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void FillList();
  void UpdateSelection();
  void ItemChosen();

  TTavrimeshEdit* FEdit;
  TInputHistory FHistory;
  QPointer<QWidget> FDropDownArea;
  int FCustomDropDownCount = kCustomDropDownCount;
  bool FIsTextSelected = false;
};

}  // namespace tavrimesh
