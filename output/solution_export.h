// A solution as the sheet lists it, line by line, and those lines as LaTeX or MathML.
#pragma once

#include <string>
#include <vector>

#include "engine/math_engine.h"
#include "output/graphic_result.h"

namespace tavrimesh {

struct TSolutionLine {
  int Depth = 0;                         // 0 for the expression and the answer
  TExprClassesArray* Formula = nullptr;  // owned by the graphic result
};

// The lines of the sheet in its order and nesting: the expression, the answer, the
// solutions by actions and by steps with their actions, the approximate solution, the
// solution of an equation. Without an engine (the calculation raised an exception) the
// message of that error. Parts an aborted solver lacks are left out.
std::vector<TSolutionLine> SolutionLines(TGraphicResult& Graphic, TMathEngine* Engine);

enum class TFormulaLanguage { Latex, MathML };

// Every line of the solution of Engine (null: the calculation raised an exception) in the
// language, one line of text each; typeset without a width limit, so no formula breaks.
std::string ExportSolution(TMathEngine* Engine, TEngineLocalizationLanguage Language,
                           TFormulaLanguage To);

}  // namespace tavrimesh
