#include "cli/solve.h"

#include "engine/column_layout.h"
#include "engine/equation_answer.h"

#include <cstdio>

#include "output/output_context.h"
#include "output/text_result.h"

namespace tavrimesh::cli {

std::unique_ptr<TMathEngine> MakeRequestEngine(u16v expression, TSolvingMode mode,
                                               TAngleUnit angle) {
  auto engine = std::make_unique<TMathEngine>(expression, nullptr, mode);
  engine->SolvingConstants.AngleUnit = angle;
  engine->SolvingConstants.LongDivisionKind = ldkRus;
  return engine;
}

TSolveResult Solve(TMathEngine& engine) {
  TSolveResult r;
  try {
    r.isEquation = engine.IsEquation;
    r.expression = engine.Expression();
    r.answer = engine.Answer();
    r.error = engine.Error();
    r.simpCount = engine.SimpCount;
    if (r.error >= meNotAllowedChar) {
      // An input error: only the expression part is shown.
      r.answer.clear();
      return r;
    }
    r.bruteAnswer = engine.BruteAnswer();
    r.steps = engine.Steps();
    r.actions = engine.Actions();
    r.bruteSteps = engine.BruteSteps();
    r.bruteActions = engine.BruteActions();
    if (r.isEquation) {
      const TEqSolvingResult& eq = engine.Solution();
      r.equationType = eq.EquationType;
      r.solutionType = eq.SolutionType;
      r.results = eq.ResultExpressions.FResultExpressionsArray;
    }
  } catch (...) {
    TSolveResult failed;
    failed.globalError = geExceptionDuringCalculating;
    failed.error = engine.Error();
    return failed;
  }
  return r;
}

namespace {

void JsonString(std::string& out, u16v text) {
  const std::string s = ToUtf8(text);
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void JsonName(std::string& out, std::string_view name) {
  out += '"';
  out += name;
  out += '"';
}

void JsonSteps(std::string& out, const TStepsArray& steps) {
  out += '[';
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (i) out += ", ";
    out += "{\"text\": ";
    JsonString(out, steps[i].StepString);
    out += ", \"actions\": [";
    for (std::size_t k = 0; k < steps[i].ComposingActionsIndexes.size(); ++k) {
      if (k) out += ", ";
      out += std::to_string(steps[i].ComposingActionsIndexes[k]);
    }
    out += "]}";
  }
  out += ']';
}

void JsonActions(std::string& out, const TActionsArray& actions) {
  out += '[';
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const TAction& a = actions[i];
    if (i) out += ", ";
    out += "{\"type\": ";
    JsonName(out, ActionTypeName(a.ActionType));
    out += ", \"text\": ";
    JsonString(out, a.ActionString);
    out += ", \"description\": ";
    JsonString(out, a.Description);
    out += ", \"nested\": ";
    JsonActions(out, a.NestedActions);
    if (a.ArithmeticInColumn) {
      out += ", \"column\": [";
      const auto& lines = a.ArithmeticInColumn->Column;
      for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k) out += ", ";
        JsonString(out, lines[k]);
      }
      out += ']';
    }
    out += '}';
  }
  out += ']';
}

}  // namespace

std::string ToJson(const TSolveResult& r) {
  std::string out = "{\"expression\": ";
  JsonString(out, r.expression);
  out += ", \"answer\": ";
  JsonString(out, r.answer);
  out += ", \"bruteAnswer\": ";
  JsonString(out, r.bruteAnswer);
  out += ", \"error\": ";
  JsonName(out, NameOf(r.error));
  out += ", \"globalError\": ";
  if (r.globalError) JsonName(out, NameOf(*r.globalError));
  else out += "null";
  out += ", \"isEquation\": ";
  out += r.isEquation ? "true" : "false";
  out += ", \"simpCount\": " + std::to_string(r.simpCount);
  out += ", \"steps\": ";
  JsonSteps(out, r.steps);
  out += ", \"actions\": ";
  JsonActions(out, r.actions);
  out += ", \"bruteSteps\": ";
  JsonSteps(out, r.bruteSteps);
  out += ", \"bruteActions\": ";
  JsonActions(out, r.bruteActions);
  if (r.isEquation && !r.globalError) {
    out += ", \"equation\": {\"equationType\": " + std::to_string(r.equationType) +
           ", \"solutionType\": " + std::to_string(r.solutionType) + ", \"results\": {";
    bool first = true;
    for (const TResultExpression& e : r.results) {
      if (e.reType >= reAnswerRoot) continue;  // the answer and the check follow below
      if (!first) out += ", ";
      first = false;
      out += "\"" + std::to_string(e.reType) + "\": ";
      JsonString(out, e.reString);
    }
    out += "}";
    TEqSolvingResult solution;
    solution.EquationType = static_cast<std::uint8_t>(r.equationType);
    solution.ResultExpressions.FResultExpressionsArray = r.results;
    out += ", \"roots\": [";
    const std::vector<u16> roots = FinalRoots(solution);
    for (std::size_t i = 0; i < roots.size(); ++i) {
      if (i) out += ", ";
      JsonString(out, roots[i]);
    }
    out += "], \"checked\": ";
    out += HasEquationAnswer(solution) && EquationChecked(solution) ? "true" : "false";
    out += ", \"check\": [";
    bool firstCheck = true;
    for (const TResultExpression& e : r.results) {
      if (e.reType == reCheckRoot) {
        if (!firstCheck) out += "}, ";
        firstCheck = false;
        out += "{\"root\": ";
      } else if (e.reType == reCheckLeft) {
        out += ", \"left\": ";
      } else if (e.reType == reCheckRight) {
        out += ", \"right\": ";
      } else if (e.reType == reCheckHolds) {
        out += ", \"holds\": ";
        out += e.reString == u"1" ? "true" : "false";
        continue;
      } else {
        continue;
      }
      JsonString(out, e.reString);
    }
    if (!firstCheck) out += '}';
    out += "]}";
  }
  out += "}\n";
  return out;
}

namespace {

// The collected values of a calculation, read as the text result reads a solver.
class TCollectedRequest final : public TSolvedRequest {
 public:
  explicit TCollectedRequest(const TSolveResult& r) : FResult(r) {
    FSolution.Solved = r.isEquation;
    FSolution.EquationType = static_cast<std::uint8_t>(r.equationType);
    FSolution.SolutionType = static_cast<std::uint8_t>(r.solutionType);
    FSolution.ResultExpressions.FResultExpressionsArray = r.results;
  }
  TMathEngineError Error() override { return FResult.error; }
  const u16& Expression() override { return FResult.expression; }
  const u16& Answer() override { return FResult.answer; }
  const u16& BruteAnswer() override { return FResult.bruteAnswer; }
  const TActionsArray& Actions() override { return FResult.actions; }
  const TStepsArray& Steps() override { return FResult.steps; }
  const TActionsArray& BruteActions() override { return FResult.bruteActions; }
  const TStepsArray& BruteSteps() override { return FResult.bruteSteps; }
  const TEqSolvingResult& Solution() override { return FSolution; }
  int SimpCount() override { return FResult.simpCount; }
  bool IsEquation() override { return FResult.isEquation; }

 private:
  const TSolveResult& FResult;
  TEqSolvingResult FSolution;
};

}  // namespace

namespace {

void ActionsInSchoolNotation(TActionsArray& actions, TEngineLocalizationLanguage lang) {
  for (TAction& a : actions) {
    a.ActionString = SchoolText(a.ActionString, lang);
    a.Description = SchoolText(a.Description, lang);
    ActionsInSchoolNotation(a.NestedActions, lang);
  }
}

}  // namespace

TSolveResult InSchoolNotation(const TSolveResult& r, TEngineLocalizationLanguage lang) {
  TSolveResult s = r;
  for (u16* t : {&s.expression, &s.answer, &s.bruteAnswer}) *t = SchoolText(*t, lang);
  for (TStepsArray* steps : {&s.steps, &s.bruteSteps})
    for (TStep& step : *steps) step.StepString = SchoolText(step.StepString, lang);
  ActionsInSchoolNotation(s.actions, lang);
  ActionsInSchoolNotation(s.bruteActions, lang);
  for (TResultExpression& e : s.results)
    if (e.reType != reCheckHolds) e.reString = SchoolText(e.reString, lang);
  return s;
}

std::string ToText(const TSolveResult& r, TEngineLocalizationLanguage lang, TNotation notation) {
  TOutputContext context(lang);
  context.Notation = notation;
  TCollectedRequest request(r);
  TTextResult text(request, context, true);
  if (r.globalError) return ToUtf8(text.GetGlobalErrorMsg(*r.globalError)) + "\n";
  std::string out;
  for (const u16& line : text.GetFullSolution()) {
    // An item may hold several lines joined by CR LF; every break is written as LF.
    std::string s = ToUtf8(line);
    for (std::size_t at = s.find("\r\n"); at != std::string::npos; at = s.find("\r\n", at))
      s.erase(at, 1);
    out += s;
    out += '\n';
  }
  return out;
}

}  // namespace tavrimesh::cli
