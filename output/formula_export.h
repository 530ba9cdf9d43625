// Typeset formulas as LaTeX and as presentation MathML. The conversion walks the box tree
// the builder makes from formula markup, so every construction the typesetter knows (and
// every bracket, sign and dot it chose) has a form in both languages.
//
// The LaTeX is math-mode text for a display (`\[ ... \]`) and uses the commands of amsmath
// and amssymb (\text, \operatorname, cases, \gtrsim). The MathML is one well-formed <math>
// element.
#pragma once

#include <string>

#include "output/expr_class.h"

namespace tavrimesh {

class TExprClassesArray;

// One row of boxes (a box and its successors).
std::string FormulaToLatex(TExprClass* row);
// The row as MathML content (no <math> around it).
std::string FormulaToMathMLContent(TExprClass* row);
// The row as a whole <math> element.
std::string FormulaToMathML(TExprClass* row);

// Markup built with a fresh builder and converted; EIncorrectExpr for a syntax error.
std::string MarkupToLatex(u16v markup);
std::string MarkupToMathML(u16v markup);

// A line of the sheet: one display line as it stands, several stacked left-aligned.
std::string LinesToLatex(const TExprClassesArray& lines);
std::string LinesToMathML(const TExprClassesArray& lines);

}  // namespace tavrimesh
