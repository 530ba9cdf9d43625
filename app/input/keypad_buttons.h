// The keypad's widgets: one face per button of the keypad tables, its label drawn the way
// a pupil writes it (sin, √x, x², π, n!), sized from the button, so it stays crisp at any
// scale of the window.
#pragma once

#include <vector>

#include "app/input/keypad_model.h"
#include "app/skin/skin_widgets.h"

namespace tavrimesh {

class TKeypadButtonWidget : public TSkinButton {
  Q_OBJECT
 public:
  TKeypadButtonWidget(QWidget* parent, const TKeypadButton& button);
  const TKeypadButton& Button() const { return FButton; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  const TKeypadButton& FButton;  // the tables live for the program's life
};

// One button per record of the array, on `parent`, at the record's cell (zero and answer
// two cells wide, the brackets button over both brackets). The brackets button starts
// hidden; the help corner has no action and shows disabled.
std::vector<TKeypadButtonWidget*> CreateButtons(const TButtonVariablesArray& array,
                                                QWidget* parent);

// The font of the worded labels of the small keys (sin, arcsech, ...) in a face `r`: one
// size for all, never below a readable floor.
QFont SmallKeyLabelFont(const QRectF& r);

// Draws the label of the named button into `r`.
void DrawKeypadLabel(QPainter& p, std::string_view name, const QRectF& r, const QColor& ink);

}  // namespace tavrimesh
