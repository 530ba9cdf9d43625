// A solved request made by hand, so that numbering, widths, failures and the conditions of a
// full solution can be set up without depending on what the engine simplifies today.
#pragma once

#include <vector>

#include "engine/action.h"
#include "engine/equation.h"
#include "output/text_result.h"

namespace tavrimesh::fakes {

struct TFakeRequest : TSolvedRequest {
  TMathEngineError error = meNoError;
  u16 expression = u"e", answer = u"a", bruteAnswer = u"a";
  TActionsArray actions, bruteActions;
  TStepsArray steps, bruteSteps;
  TEqSolvingResult solution;
  int simpCount = 0;
  bool isEquation = false;

  TMathEngineError Error() override { return error; }
  const u16& Expression() override { return expression; }
  const u16& Answer() override { return answer; }
  const u16& BruteAnswer() override { return bruteAnswer; }
  const TActionsArray& Actions() override { return actions; }
  const TStepsArray& Steps() override { return steps; }
  const TActionsArray& BruteActions() override { return bruteActions; }
  const TStepsArray& BruteSteps() override { return bruteSteps; }
  const TEqSolvingResult& Solution() override { return solution; }
  int SimpCount() override { return simpCount; }
  bool IsEquation() override { return isEquation; }
};

// A numeric action with its nested actions and description.
inline TAction FakeAction(u16v text, std::vector<TAction> nested = {}, u16v description = u"") {
  TAction a;
  a.ActionType = static_cast<std::uint8_t>(stNumbersMultDiv);
  a.ActionString = u16(text);
  a.Description = u16(description);
  a.NestedActions = std::move(nested);
  return a;
}

}  // namespace tavrimesh::fakes
