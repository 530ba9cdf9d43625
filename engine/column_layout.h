// Written column arithmetic: addition, subtraction, multiplication, squaring, cubing and
// long division laid out as a pupil writes them, as lines of grid cells. A layout travels
// inside an action; the drawing turns it into a picture.
//
// Line notation: one cell per character; "." or "," after a character is a decimal point in
// the lower right corner of its cell, "_" underlines its cell, "|" is a rule along its right
// edge. Spaces are empty cells; digits, "+", "-" and "X" (the multiplication sign) are drawn.
// The width of a line in cells is CellCount.
#pragma once

#include <memory>
#include <vector>

#include "engine/column_digits.h"
#include "engine/notation.h"
#include "engine/vocabulary.h"

namespace tavrimesh {

struct TArithmeticsInColumn {
  std::vector<u16> Column;  // the lines, top to bottom
  u16 Answer;               // the result the layout computes digit by digit
  // The operands could not be laid out; Column is then empty and must not be drawn.
  bool ErrorFlag = false;

  // The copy an action keeps: the lines only, with an empty Answer and ErrorFlag false.
  static TArithmeticsInColumn CopyLines(const TArithmeticsInColumn& aic) {
    TArithmeticsInColumn copy;
    copy.Column = aic.Column;
    return copy;
  }
  friend bool operator==(const TArithmeticsInColumn&, const TArithmeticsInColumn&) = default;
};

using TLongDivisionFunc = TArithmeticsInColumn (*)(u16v Dividend, u16v Divisor);

// Every builder returns a layout with ErrorFlag set when an operand is not a column number
// of at most MaxColumnDigits digits (negative operands only for multiplication and division).
TArithmeticsInColumn ColumnAddition(u16v A, u16v B);
TArithmeticsInColumn ColumnSubtraction(u16v A, u16v B);  // A - B, the larger on top
TArithmeticsInColumn ColumnMultiplication(u16v A, u16v B);
TArithmeticsInColumn ColumnSquare(u16v A);  // A * A
// A * A and A * A^2 side by side; Answer stays empty.
TArithmeticsInColumn ColumnCube(u16v A);
// Long division with the quotient under the divisor; fails also for a zero operand. It
// stops once the quotient has MaxColumnDigits digits.
TArithmeticsInColumn LongDivisionRus(u16v Dividend, u16v Divisor);
// The same division with the quotient on top, above divisor | dividend.
TArithmeticsInColumn LongDivisionUSA(u16v Dividend, u16v Divisor);

// LongDivisionUSA for ldkUSA, LongDivisionRus otherwise.
TLongDivisionFunc LongDivisionFuncFor(TLongDivisionKind kind);

// A layout as an action carries it: nothing when the builder failed.
inline std::shared_ptr<const TArithmeticsInColumn> Attach(TArithmeticsInColumn layout) {
  if (layout.ErrorFlag) return nullptr;
  return std::make_shared<const TArithmeticsInColumn>(std::move(layout));
}

}  // namespace tavrimesh
