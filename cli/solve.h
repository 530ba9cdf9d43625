// One calculation as the request worker runs it, collected into plain values.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/equation.h"
#include "engine/math_engine.h"
#include "output/school_notation.h"

namespace tavrimesh::cli {

struct TSolveResult {
  std::optional<TGlobalError> globalError;
  TMathEngineError error = meNoError;
  u16 expression, answer, bruteAnswer;
  bool isEquation = false;
  int simpCount = 0;
  TStepsArray steps, bruteSteps;
  TActionsArray actions, bruteActions;
  int equationType = 0, solutionType = 0;
  std::vector<TResultExpression> results;
};

// Builds the request engine (constructor 4, then angle unit and ldkRus) and reads every
// result. Any exception becomes geExceptionDuringCalculating.
TSolveResult Solve(TMathEngine& engine);
std::unique_ptr<TMathEngine> MakeRequestEngine(u16v expression, TSolvingMode mode,
                                               TAngleUnit angle);

std::string ToJson(const TSolveResult& r);
std::string ToText(const TSolveResult& r, TEngineLocalizationLanguage lang,
                   TNotation notation = TNotation::Plain);
// Every formula text of r in the school notation of lang (the column layouts stay).
TSolveResult InSchoolNotation(const TSolveResult& r, TEngineLocalizationLanguage lang);

}  // namespace tavrimesh::cli
