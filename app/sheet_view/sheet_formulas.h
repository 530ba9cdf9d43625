// The shown result as LaTeX or MathML: one line of the sheet, the whole solution (one line
// of text per sheet line) or the answer alone.
#pragma once

#include <QString>

namespace tavrimesh {

class TPaperSheet;
class TCalcHandlerThread;

enum class TFormulaCopy {
  LineAsLatex,
  LineAsMathML,
  AllAsLatex,
  AllAsMathML,
  AnswerAsLatex,
  AnswerAsMathML
};

// What the command copies; empty when there is nothing (no result, no line under the
// pointer, a line that is a column picture, an answer that is an error).
QString FormulaCopyText(TFormulaCopy what, const TPaperSheet& sheet,
                        const TCalcHandlerThread& handler);
// The same onto the clipboard; nothing is put there when the text is empty.
void CopyFormula(TFormulaCopy what, const TPaperSheet& sheet, const TCalcHandlerThread& handler);

}  // namespace tavrimesh
