/*
 * Reads the results of an engine into a plain TSolveResult and writes that as JSON, as a full text
 * or as one tab-separated line. The engine is made first with its constants set, and Solve then
 * copies out everything the writers need, so they work without it. For the text forms an adapter
 * presents the collected values as a solved request, which lets the same text result class lay
 * them out. School notation is applied to a copy of the result, or through the output context for
 * the full text.
 */
#include "cli/solve.h"

#include <cstdio>

#include "engine/column_layout.h"
#include "engine/equation_answer.h"
#include "output/output_context.h"
#include "output/text_result.h"

namespace tavrimesh::cli {

std::unique_ptr<TMathEngine> MakeRequestEngine(u16v expression, TSolvingMode mode,
                                               TAngleUnit angle) {
  auto engine = std::make_unique<TMathEngine>(expression, nullptr, mode);
  // The constants are set before the engine is handed out, so Solve asks for its results with them
  // in place.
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
    // This relies on the order of the enumeration: codes from meNotAllowedChar up stop here, while
    // lower ones go on and keep their answer and steps. The fields read so far, such as isEquation
    // and simpCount, stay set.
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
    // A fresh result drops whatever was half collected, so a caller sees the global error with
    // empty steps and actions, plus the engine's own error code.
    TSolveResult failed;
    failed.globalError = geExceptionDuringCalculating;
    failed.error = engine.Error();
    return failed;
  }
  return r;
}

void JsonString(std::string& out, u16v text) {
  const std::string s = ToUtf8(text);
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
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

namespace {

// Nothing is escaped here, so pass only names without quotes, backslashes or control characters;
// other text belongs in JsonString.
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
      // The indexes are written as stored, neither shifted nor checked against the list of
      // actions.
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
    // The recursion follows the tree of actions to its leaves, where an empty list gives [] and
    // ends it.
    JsonActions(out, a.NestedActions);
    // The "column" key appears only for an action that has a column layout, so a reader has to
    // allow for its absence.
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

// An unknown number gives an empty name, which ToJson turns into null through JsonNameOrNull. The
// two functions below follow the same rule.
std::string_view EquationTypeName(int type) {
  switch (type) {
    case etCantSolve:
      return "etCantSolve";
    case etSimple:
      return "etSimple";
    case etSquare:
      return "etSquare";
  }
  return "";
}

std::string_view SolutionTypeName(int type) {
  switch (type) {
    case stSquareNoRoots:
      return "stSquareNoRoots";
    case stSquareOneRoot:
      return "stSquareOneRoot";
    case stSquareTwoRoots:
      return "stSquareTwoRoots";
    case stSimpleOneRoot:
      return "stSimpleOneRoot";
    case stSimpleTwoRoots:
      return "stSimpleTwoRoots";
  }
  return "";
}

std::string_view ResultTypeName(int type) {
  switch (type) {
    case reDiscriminant:
      return "reDiscriminant";
    case reVariable:
      return "reVariable";
    case reSquareRoot1:
      return "reSquareRoot1";
    case reSquareRoot2:
      return "reSquareRoot2";
    case reSimpleRoot1:
      return "reSimpleRoot1";
    case reSimpleRoot2:
      return "reSimpleRoot2";
  }
  return "";
}

namespace {

// A name, or null for a number the enumeration does not know.
void JsonNameOrNull(std::string& out, std::string_view name) {
  if (name.empty())
    out += "null";
  else
    JsonName(out, name);
}

}  // namespace

// Line breaks inside strings are escaped, so the object fills exactly one output line and batch
// results can be split at line ends. A line number of 0 or less leaves out the "line" key.
std::string ToJson(const TSolveResult& r, int line) {
  std::string out = "{\"schemaVersion\": " + std::to_string(kJsonSchemaVersion);
  if (line > 0) out += ", \"line\": " + std::to_string(line);
  out += ", \"expression\": ";
  JsonString(out, r.expression);
  out += ", \"answer\": ";
  JsonString(out, r.answer);
  out += ", \"bruteAnswer\": ";
  JsonString(out, r.bruteAnswer);
  out += ", \"error\": ";
  JsonName(out, NameOf(r.error));
  out += ", \"globalError\": ";
  if (r.globalError)
    JsonName(out, NameOf(*r.globalError));
  else
    out += "null";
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
  // The "equation" part is left out for a plain expression and after a global error.
  if (r.isEquation && !r.globalError) {
    out += ", \"equation\": {\"equationType\": " + std::to_string(r.equationType) +
           ", \"equationTypeName\": ";
    JsonNameOrNull(out, EquationTypeName(r.equationType));
    out += ", \"solutionType\": " + std::to_string(r.solutionType) + ", \"solutionTypeName\": ";
    JsonNameOrNull(out, SolutionTypeName(r.solutionType));
    out += ", \"results\": {";
    // The answer and the check follow below, as lists of their own.
    const auto listed = [](const TResultExpression& e) { return e.reType < reAnswerRoot; };
    bool first = true;
    for (const TResultExpression& e : r.results) {
      if (!listed(e)) continue;
      if (!first) out += ", ";
      first = false;
      out += "\"" + std::to_string(e.reType) + "\": ";
      JsonString(out, e.reString);
    }
    out += "}, \"resultTypeNames\": {";
    first = true;
    // The same filter as in the loop above gives both objects the same keys in the same order, so
    // a name can be looked up by the key of its result.
    for (const TResultExpression& e : r.results) {
      if (!listed(e)) continue;
      if (!first) out += ", ";
      first = false;
      out += "\"" + std::to_string(e.reType) + "\": ";
      JsonNameOrNull(out, ResultTypeName(e.reType));
    }
    out += "}";
    // FinalRoots and the checks take the engine's solution type, so one is rebuilt from the
    // collected values. Only the equation type and the result list are filled in.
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
    // The && binds tighter than the ?:, and EquationChecked is asked only when there is an answer.
    out += HasEquationAnswer(solution) && EquationChecked(solution) ? "true" : "false";
    out += ", \"check\": [";
    // The flat result list is folded into objects: a root entry closes the object before it and
    // opens a new one, and left, right and holds add to the open one. Each reCheckRoot must
    // therefore come before its own parts. Entries root, left, right, root give {"root": a,
    // "left": b, "right": c}, {"root": d}.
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
        // Skips the JsonString call below, since the flag has already been written as a JSON
        // boolean.
        continue;
      } else {
        continue;
      }
      JsonString(out, e.reString);
    }
    // Closes the last object; if no root entry came, nothing was opened and the list stays [].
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
  // The solution is assembled here once, because Solution() returns a reference and needs an
  // object that lives as long as the adapter.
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
  // A reference, not a copy: the TSolveResult has to outlive this adapter, and the accessors hand
  // out references into it.
  const TSolveResult& FResult;
  TEqSolvingResult FSolution;
};

}  // namespace

namespace {

// Rewrites the actions in place, down through the nested ones. The lines of a column layout are
// left as they are.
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
  // The text of reCheckHolds is a flag that ToJson compares with "1", not something to show, so it
  // has to stay untouched.
  for (TResultExpression& e : s.results)
    if (e.reType != reCheckHolds) e.reString = SchoolText(e.reString, lang);
  return s;
}

std::string ToText(const TSolveResult& r, TEngineLocalizationLanguage lang, TNotation notation) {
  TOutputContext context(lang);
  // The notation reaches the text through the context, so r is expected in the engine's own signs.
  // ToLine differs: it sets no notation and takes a result that is already converted.
  context.Notation = notation;
  TCollectedRequest request(r);
  TTextResult text(request, context, true);
  // A global error replaces the whole solution with its message.
  if (r.globalError) return ToUtf8(text.GetGlobalErrorMsg(*r.globalError)) + "\n";
  std::string out;
  for (const u16& line : text.GetFullSolution()) {
    // An item may hold several lines joined by CR LF; every break is written as LF.
    std::string s = ToUtf8(line);
    // Erasing the CR moves the LF to the same position, so the search can go on from there without
    // skipping anything.
    for (std::size_t at = s.find("\r\n"); at != std::string::npos; at = s.find("\r\n", at))
      s.erase(at, 1);
    out += s;
    out += '\n';
  }
  return out;
}

namespace {

// CR and LF inside one item become single spaces; leading and trailing spaces go.
std::string OneLine(u16v text) {
  std::string s = ToUtf8(text), out;
  for (char c : s) {
    // Tabs are folded too, since ToLine uses a tab to set the answer apart from the input.
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    // A space is dropped at the start or after another space, so " a\r\n b " comes out as "a b"
    // once the trailing space is trimmed.
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // The label keeps a no-break space after its colon.
  while (out.size() >= 2 && out.compare(out.size() - 2, 2, "\xC2\xA0") == 0)
    out.resize(out.size() - 2);
  return out;
}

// "x_1=(1+5)/2=6/2=3" -> "x_1=3": the name and the last stage of a root's derivation.
std::string RootInShort(u16v text) {
  const std::string s = ToUtf8(text);
  const auto first = s.find('='), last = s.rfind('=');
  // With a single "=", or none at all, both searches agree and the text is kept whole. In the
  // example above they find positions 3 and 15, which leaves "x_1=" and "3".
  std::string out = first == last ? s : s.substr(0, first + 1) + s.substr(last + 1);
  // The closing punctuation goes because ToLine joins the roots with "; " itself.
  while (!out.empty() && (out.back() == '.' || out.back() == ';' || out.back() == ' '))
    out.pop_back();
  return out;
}

}  // namespace

// The cases are tried in order of precedence: a global error hides everything else, an input error
// shows the expression part, and only then do equation and plain expression part ways.
std::string ToLine(const TSolveResult& r, TEngineLocalizationLanguage lang,
                   std::string_view input) {
  TOutputContext context(lang);
  TCollectedRequest request(r);
  TTextResult text(request, context, true);
  std::string answer;
  if (r.globalError) {
    answer = OneLine(text.GetGlobalErrorMsg(*r.globalError));
  } else if (r.error >= meNotAllowedChar) {
    answer = OneLine(text.Expression());
  } else if (r.isEquation) {
    // Only the root entries count here; the discriminant, the substituted variable and the check
    // are passed over.
    for (const TResultExpression& e : r.results) {
      if (e.reType != reSquareRoot1 && e.reType != reSquareRoot2 && e.reType != reSimpleRoot1 &&
          e.reType != reSimpleRoot2)
        continue;
      if (!answer.empty()) answer += "; ";
      answer += RootInShort(e.reString);
    }
    if (answer.empty()) {
      // No roots: the last line of the solution says why.
      for (const u16& l : text.GetFullSolution())
        if (std::string one = OneLine(l); !one.empty()) answer = std::move(one);
    }
  } else {
    // Without the "Answer:" label, which ends in a no-break space.
    answer = OneLine(text.Answer());
    // The limit counts UTF-8 bytes, of which a Cyrillic letter takes two. It keeps a no-break
    // space further into a long answer from being taken for the end of the label. For "Answer:"
    // the space is found at 7, and erasing 9 bytes removes the label with both bytes of the space.
    if (const auto label = answer.find("\xC2\xA0"); label != std::string::npos && label < 24)
      answer.erase(0, label + 2);
  }
  // The input is repeated as it was passed in, not taken from r.expression, which may already be
  // in school signs.
  std::string out(input);
  out += '\t';
  out += answer;
  out += '\n';
  return out;
}

}  // namespace tavrimesh::cli
