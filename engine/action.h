// The recorded solution: actions (one elementary change each) and steps (the whole
// expression after one round of simplification).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/notation.h"
#include "engine/vocabulary.h"

namespace tavrimesh {

struct TArithmeticsInColumn;  // a written column computation

enum class TAdditionalDataType : std::uint8_t { adNoData, adtArithmeticInColumn };
using enum TAdditionalDataType;

struct TAction {
  std::uint8_t ActionType = 0;  // a TSolvingTask ordinal, or ErrorActionType
  u16 ActionString;             // readable notation, before=after
  u16 Description;              // the sub-calculation of the nested actions
  std::vector<TAction> NestedActions;
  TAdditionalDataType AdditionalDataType = adNoData;
  // Layouts are never changed once attached, so copies of an action may share one.
  std::shared_ptr<const TArithmeticsInColumn> ArithmeticInColumn;
};
using TActionsArray = std::vector<TAction>;

struct TStep {
  u16 StepString;  // "®" when the step ended in an error
  std::vector<int> ComposingActionsIndexes;
};
using TStepsArray = std::vector<TStep>;

TAction MakeColumnAction(TSolvingTask t, u16v s,
                         std::shared_ptr<const TArithmeticsInColumn> column);

}  // namespace tavrimesh
