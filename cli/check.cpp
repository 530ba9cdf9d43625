// --check: a pupil's chain of lines judged line by line, printed as JSON or as text.
#include "cli/check.h"

#include <memory>

#include "cli/options.h"
#include "cli/solve.h"
#include "engine/solution_check.h"
#include "output/check_texts.h"
#include "output/lang_texts.h"

namespace tavrimesh::cli {

namespace {

// The comma goes before each element but the first, so an empty list comes out as "[]".
void JsonList(std::string& out, const std::vector<u16>& texts) {
  out += '[';
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ", ";
    JsonString(out, texts[i]);
  }
  out += ']';
}

// Starts with a comma, so the object must already hold a member. The name is written without
// escaping: pass fixed identifiers such as those from NameOf, and send free text through
// JsonString.
void JsonName(std::string& out, std::string_view key, std::string_view name) {
  out += ", \"";
  out += key;
  out += "\": \"";
  out += name;
  out += '"';
}

}  // namespace

// Written by hand in a fixed key order. Within a line, "reason", "action" and "rightAction" are
// left out when they do not apply, while "firstWrong" and "nextStep" are always present and become
// null, so a reader has to handle both forms of absence.
std::string CheckToJson(const TChainCheck& c) {
  std::string out = "{\"lines\": [";
  for (std::size_t i = 0; i < c.Lines.size(); ++i) {
    const TCheckedLine& l = c.Lines[i];
    if (i) out += ", ";
    out += "{\"text\": ";
    JsonString(out, l.Text);
    JsonName(out, "kind", NameOf(l.Kind));
    JsonName(out, "verdict", NameOf(l.Verdict));
    if (l.Verdict != cvRight) JsonName(out, "reason", NameOf(l.Reason));
    if (l.Action != caNone) JsonName(out, "action", NameOf(l.Action));
    if (!l.RightAction.empty()) {
      out += ", \"rightAction\": ";
      JsonString(out, l.RightAction);
    }
    JsonName(out, "method", NameOf(l.Method));
    out += '}';
  }
  out += "], \"isEquation\": ";
  out += c.IsEquation ? "true" : "false";
  out += ", \"firstWrong\": ";
  out += c.FirstWrong ? std::to_string(*c.FirstWrong) : "null";
  out += ", \"nextStep\": ";
  if (c.NextStep)
    JsonString(out, *c.NextStep);
  else
    out += "null";
  // Only the action's text is exported; the other lists are already plain strings and go to
  // JsonList as they are.
  std::vector<u16> actions;
  for (const TAction& a : c.NextActions) actions.push_back(a.ActionString);
  out += ", \"nextActions\": ";
  JsonList(out, actions);
  out += ", \"nextLines\": ";
  JsonList(out, c.NextLines);
  out += ", \"missedRoots\": ";
  JsonList(out, c.MissedRoots);
  out += ", \"extraRoots\": ";
  JsonList(out, c.ExtraRoots);
  out += ", \"usedFallback\": ";
  out += c.UsedFallback ? "true" : "false";
  out += "}\n";
  return out;
}

std::string CheckToText(const TChainCheck& c, TEngineLocalizationLanguage lang) {
  std::string out = ToUtf8(CheckHeaderText(lang)) + "\n";
  for (std::size_t i = 0; i < c.Lines.size(); ++i) {
    const TCheckedLine& l = c.Lines[i];
    // Lines are numbered from 1 here, while the JSON form prints FirstWrong exactly as it is
    // stored.
    out += std::to_string(i + 1) + ". " + ToUtf8(l.Text) + " \u2014 " +
           ToUtf8(CheckVerdictText(l, lang)) + "\n";
  }
  // The suggested actions and lines are printed only under a next step; the JSON form lists them
  // whether or not there is one.
  if (c.NextStep) {
    out += ToUtf8(CheckNextStepCaption(lang)) + " " + ToUtf8(*c.NextStep) + "\n";
    for (const TAction& a : c.NextActions) out += "  " + ToUtf8(a.ActionString) + "\n";
    for (const u16& line : c.NextLines) out += "  " + ToUtf8(line) + "\n";
  }
  for (const u16& s : CheckSummaryTexts(c, lang)) out += ToUtf8(s) + "\n";
  return out;
}

// Runs the check on a worker thread under the time limit and prints either the finished result or
// a time-out error in the chosen format.
int RunCheck(const TCliOptions& options, std::ostream& out) {
  // The worker may outlive the wait: what it touches is shared.
  struct TShared {
    TCheckCancel cancel;
    TChainCheck result;
  };
  // Both lambdas hold a share of this object, and the worker's lambda copies the text and options,
  // so nothing it uses dies when this function returns early.
  auto shared = std::make_shared<TShared>();
  const u16 text = FromUtf8(options.expression);
  if (!RunInTime(
          options.timeoutSeconds,
          [shared, text, options] {
            shared->result = CheckSolution(text, options.mode, options.angle, &shared->cancel);
          },
          [shared] { shared->cancel.Cancel(); })) {
    if (options.json)
      out << "{\"globalError\": \"" << NameOf(geCalculationIsOutOfTime) << "\"}\n";
    else
      out << ToUtf8(GlobalErrorText(options.lang, geCalculationIsOutOfTime)) << "\n";
    // The result is not read on this path, because a worker that ignored the cancel may still be
    // writing it.
    return kExitTimeOut;
  }
  out << (options.json ? CheckToJson(shared->result) : CheckToText(shared->result, options.lang));
  // The status says that the check ran, not that the pupil was right: a chain with wrong lines
  // also returns kExitResult.
  return kExitResult;
}

}  // namespace tavrimesh::cli
