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

// Appends Text as a JSON string, quoted and escaped.
void JsonString(std::string& out, u16v text);

// The version of the JSON object's layout; it changes whenever a field changes meaning or
// goes away.
inline constexpr int kJsonSchemaVersion = 1;

// One JSON object on one line, ending in a line break. `line`, when above 0, is the number of
// the input line the expression came from.
std::string ToJson(const TSolveResult& r, int line = 0);
// The whole text solution.
std::string ToText(const TSolveResult& r, TEngineLocalizationLanguage lang,
                   TNotation notation = TNotation::Plain);
// Every formula text of r in the school notation of lang (the column layouts stay).
TSolveResult InSchoolNotation(const TSolveResult& r, TEngineLocalizationLanguage lang);
// One line: the input as given, a tab and the answer (an equation's roots, or the message of
// an error), ending in a line break.
std::string ToLine(const TSolveResult& r, TEngineLocalizationLanguage lang, std::string_view input);

// The names of the equation enumerations, as the JSON output writes them; "" when unknown.
std::string_view EquationTypeName(int type);
std::string_view SolutionTypeName(int type);
std::string_view ResultTypeName(int type);

}  // namespace tavrimesh::cli
