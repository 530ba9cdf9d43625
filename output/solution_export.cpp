/*
 * Flattens a graphic result into a list of formulas with depths, and writes that list out as LaTeX
 * or MathML. SolutionLines decides which parts appear, judging by the engine's error state and
 * counters, and TLineCollector walks each part and skips the missing ones. The lines only point
 * into the graphic result, so ExportSolution keeps that object alive until the last line is
 * converted.
 */
#include "output/solution_export.h"

#include "output/formula_export.h"
#include "output/recording_bitmap.h"

namespace tavrimesh {

namespace {

class TLineCollector {
 public:
  explicit TLineCollector(std::vector<TSolutionLine>& lines) : FLines(lines) {}

  void Add(TExprClassesArray* formula, int depth) {
    // A missing formula gives no line at all, so callers can pass whatever pointer they have.
    if (formula) FLines.push_back({depth, formula});
  }

  void Actions(TGraphicActionsArray* actions, int depth) {
    if (!actions) return;
    for (int k = 0; k < actions->Count(); ++k) {
      TGraphicAction& a = actions->Item(k);
      // In the column mode the sheet shows a column picture in place of the action; its
      // line says the same in one row.
      Add(a.ActionString.get(), depth);
      Add(a.Description.get(), depth + 1);
      // Nested actions share the depth of their parent's description: for an action at depth 1,
      // both its description and its nested actions are at 2.
      Actions(a.NestedActions.get(), depth + 1);
    }
  }

  void ByActions(TGraphicSolutionByActions* part, int depth) {
    if (!part) return;
    Add(part->Header.get(), depth);
    Actions(part->Actions.get(), depth + 1);
  }

  void BySteps(TGraphicSolutionBySteps* part, int depth) {
    // Without steps even the header is dropped, whereas ByActions keeps its header when there are
    // no actions.
    if (!part || !part->Steps) return;
    Add(part->Header.get(), depth);
    for (int k = 0; k < part->Steps->Count(); ++k) {
      TGraphicStep& s = part->Steps->Item(k);
      Add(s.StepString.get(), depth + 1);
      Actions(s.ComposingActions.get(), depth + 2);
    }
  }

 private:
  std::vector<TSolutionLine>& FLines;
};

}  // namespace

std::vector<TSolutionLine> SolutionLines(TGraphicResult& g, TMathEngine* engine) {
  std::vector<TSolutionLine> lines;
  TLineCollector c(lines);
  if (!engine) {
    c.Add(g.GetGlobalErrorMsg(geExceptionDuringCalculating), 0);
    return lines;
  }
  c.Add(g.Expression(), 0);
  // An input error leaves nothing to answer, so the list ends after the expression.
  if (IsInputError(engine->Error())) return lines;
  c.Add(g.Answer(), 0);
  // The error is read again after the answer line has been requested, because a calculation error
  // is known only once the answer is evaluated. The list then ends with the answer line.
  if (engine->Error() != meNoError) return lines;
  const bool differs = engine->Answer() != engine->BruteAnswer();
  if (engine->SimpCount > 0) {
    c.ByActions(g.SolutionByActions(), 0);
    c.BySteps(g.SolutionBySteps(), 0);
  }
  if (differs) {
    TExprClassesArray* header = g.BruteSolutionHeader();
    TExprClassesArray* answer = g.BruteAnswer();
    // The approximate part needs both its header and its answer; with either missing, its actions
    // and steps are left out too.
    if (header && answer) {
      c.Add(header, 0);
      c.Add(answer, 1);
      if (engine->BruteSimpCount > 0) {
        c.ByActions(g.BruteSolutionByActions(), 1);
        c.BySteps(g.BruteSolutionBySteps(), 1);
      }
    }
  }
  if (engine->IsEquation) {
    if (TGraphicEquationSolution* eq = g.EquationSolution()) {
      c.Add(eq->Header.get(), 0);
      c.Add(eq->Solution.get(), 1);
    }
  }
  return lines;
}

std::string ExportSolution(TMathEngine* engine, TEngineLocalizationLanguage language,
                           TFormulaLanguage to) {
  const TRecordingBitmapFactory bitmaps;
  TNoRequest none;
  // Declared after the bitmap factory and the empty request, so it is destroyed before them.
  std::unique_ptr<TGraphicResult> g =
      engine ? std::make_unique<TGraphicResult>(*engine, language, bitmaps)
             : std::make_unique<TGraphicResult>(none, nullptr, language, bitmaps);
  std::string out;
  for (const TSolutionLine& line : SolutionLines(*g, engine)) {
    out +=
        to == TFormulaLanguage::Latex ? LinesToLatex(*line.Formula) : LinesToMathML(*line.Formula);
    out += '\n';
  }
  return out;
}

}  // namespace tavrimesh
