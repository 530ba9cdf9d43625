/*
 * Builds LaTeX or MathML for one line, the whole solution or the answer, and puts it on the
 * clipboard. FormulaCopyText first makes sure there is a sheet and a graphic result, then takes
 * its formulas from the handler, from SolutionLines or from the engine's answer. An empty string
 * is its one sign for nothing to copy, and CopyFormula relies on it to keep the clipboard's old
 * content.
 */
#include "app/sheet_view/sheet_formulas.h"

#include <QClipboard>
#include <QGuiApplication>

#include "app/calc_handler.h"
#include "engine/math_engine.h"
#include "output/expr_builder.h"
#include "output/formula_export.h"
#include "output/graphic_result.h"
#include "output/solution_export.h"
#include "sheet/paper_sheet.h"

namespace tavrimesh {

namespace {

bool Latex(TFormulaCopy w) {
  return w == TFormulaCopy::LineAsLatex || w == TFormulaCopy::AllAsLatex ||
         w == TFormulaCopy::AnswerAsLatex;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

QString FormulaCopyText(TFormulaCopy what, const TPaperSheet& sheet,
                        const TCalcHandlerThread& handler) {
  if (sheet.Item().Count() == 0) return {};
  TGraphicResult* g = handler.GraphicResult();
  if (!g) return {};
  // After a calculation that raised an exception the engine counts as absent: SolutionLines gets
  // null, and the answer cases return empty.
  TMathEngine* engine = handler.CalcErrorFlag() ? nullptr : handler.MathEngine();
  switch (what) {
    case TFormulaCopy::LineAsLatex:
    case TFormulaCopy::LineAsMathML: {
      const TBitmapPos& selected = sheet.SelectedBitmapPos();
      if (!selected.BitmapItem || selected.NumInArray < 0 ||
          selected.NumInArray >= selected.BitmapItem->Count())
        return {};
      const TLinePicture& picture =
          selected.BitmapItem->SubBitmaps[static_cast<std::size_t>(selected.NumInArray)].Bitmap;
      TExprClassesArray* formula = handler.LineFormula(picture);
      // A line without a formula of its own yields null, so it must be tested before the
      // dereference below.
      if (!formula) return {};
      return Q(Latex(what) ? LinesToLatex(*formula) : LinesToMathML(*formula));
    }
    case TFormulaCopy::AllAsLatex:
    case TFormulaCopy::AllAsMathML: {
      QStringList lines;
      for (const TSolutionLine& line : SolutionLines(*g, engine))
        lines << Q(Latex(what) ? LinesToLatex(*line.Formula) : LinesToMathML(*line.Formula));
      return lines.join(QStringLiteral("\n"));
    }
    case TFormulaCopy::AnswerAsLatex:
    case TFormulaCopy::AnswerAsMathML: {
      if (!engine || engine->Error() != meNoError || engine->Answer().empty()) return {};
      // Both building the markup and converting it are covered, so an EIncorrectExpr from either
      // step means nothing to copy and does not reach the menu's code.
      try {
        const u16 markup = g->ToMarkup(engine->Answer());
        return Q(Latex(what) ? MarkupToLatex(markup) : MarkupToMathML(markup));
      } catch (const EIncorrectExpr&) {
        return {};
      }
    }
  }
  return {};
}

void CopyFormula(TFormulaCopy what, const TPaperSheet& sheet, const TCalcHandlerThread& handler) {
  const QString text = FormulaCopyText(what, sheet, handler);
  if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

}  // namespace tavrimesh
