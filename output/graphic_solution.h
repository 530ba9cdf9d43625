// The typeset solution parts: numbered actions (with their descriptions, column pictures and
// nested actions), numbered steps (with their composing actions), the solutions by actions
// and by steps under their headers, and the solution of an equation. Each object owns what
// it shows and links to its twin in the text result (borrowed, null without one).
#pragma once

#include <memory>
#include <vector>

#include "engine/action.h"
#include "output/bitmap.h"
#include "output/expr_classes_array.h"
#include "output/graphic_options.h"
#include "output/text_result.h"

namespace tavrimesh {

class TGraphicResult;
class TGraphicActionsArray;

struct TGraphicAction {
  std::unique_ptr<TExprClassesArray> ActionString;
  std::unique_ptr<TExprClassesArray> Description;       // null when the action has none
  std::shared_ptr<const TBitmap> AdditionalData;        // the column picture, or null
  std::unique_ptr<TGraphicActionsArray> NestedActions;  // null when there are none
  TAdditionalDataType AdditionalDataType = adNoData;
  TNestingOrder NestingOrder;  // the path of positions to this action
  const TTextAction* LinkToTextData = nullptr;
};

class TGraphicActionsArray {
 public:
  // The actions of a list at NestingLevel, numbered below OuterIndex; NestingOrder is the
  // path to the list (the step's position for composing actions). Null when the solver is
  // aborted meanwhile.
  static std::unique_ptr<TGraphicActionsArray> CreateAndFill(
      TGraphicResult& gr, const TActionsArray& ActionsArray, bool IsBrute, u16v OuterIndex,
      int NestingLevel, const TNestingOrder& NestingOrder, bool IsComposingActionsArray);

  int Count() const { return static_cast<int>(FGraphicActionsArray.size()); }
  TGraphicAction& Item(int i) const {
    return *FGraphicActionsArray.at(static_cast<std::size_t>(i));
  }
  void Add(std::unique_ptr<TGraphicAction> Action) {
    FGraphicActionsArray.push_back(std::move(Action));
  }

  // In the column mode an action with a picture shows the picture in place of its line;
  // with DrawNestedActions the description, the picture and the nested list follow one
  // indent further in.
  void DrawOnBitmap(TBitmap& bitmap, int w, int& h, int IndentBefore, bool DrawNestedActions) const;

  TSolvingMode SolvingMode = smDefault;
  int NestingIntent = 20;

 private:
  std::vector<std::unique_ptr<TGraphicAction>> FGraphicActionsArray;
};

struct TGraphicStep {
  std::unique_ptr<TExprClassesArray> StepString;
  std::unique_ptr<TGraphicActionsArray> ComposingActions;
  const TTextStep* LinkToTextData = nullptr;
};

class TGraphicStepsArray {
 public:
  static std::unique_ptr<TGraphicStepsArray> CreateAndFill(TGraphicResult& gr,
                                                           const TStepsArray& StepsArray,
                                                           bool IsBrute, int NestingLevel);
  int Count() const { return static_cast<int>(FGraphicStepsArray.size()); }
  TGraphicStep& Item(int i) const { return *FGraphicStepsArray.at(static_cast<std::size_t>(i)); }
  void DrawOnBitmap(TBitmap& bitmap, int w, int& h, int IndentBefore, bool DrawNestedActions) const;

  int NestingIntent = 20;

 private:
  std::vector<std::unique_ptr<TGraphicStep>> FGraphicStepsArray;
};

class TGraphicSolutionByActions {
 public:
  // Null when the solver is aborted meanwhile.
  static std::unique_ptr<TGraphicSolutionByActions> Create(TGraphicResult& gr, bool IsBrute);
  void DrawOnBitmap(TBitmap& bitmap, int w, int& h, int IndentBefore, bool DrawNestedActions) const;

  std::unique_ptr<TExprClassesArray> Header;
  std::unique_ptr<TGraphicActionsArray> Actions;
  const TTextSolutionByActions* LinkToTextData = nullptr;
  int NestingIndentAfterHeader = 20;
};

class TGraphicSolutionBySteps {
 public:
  static std::unique_ptr<TGraphicSolutionBySteps> Create(TGraphicResult& gr, bool IsBrute);
  void DrawOnBitmap(TBitmap& bitmap, int w, int& h, int IndentBefore, bool DrawNestedActions) const;

  std::unique_ptr<TExprClassesArray> Header;
  std::unique_ptr<TGraphicStepsArray> Steps;
  const TTextSolutionBySteps* LinkToTextData = nullptr;
  int NestingIndentAfterHeader = 20;
};

class TGraphicEquationSolution {
 public:
  static std::unique_ptr<TGraphicEquationSolution> Create(TGraphicResult& gr);
  void DrawOnBitmap(TBitmap& bitmap, int w, int& h, int IndentBefore, bool DrawNestedActions) const;

  std::unique_ptr<TExprClassesArray> Header;
  std::unique_ptr<TExprClassesArray> Solution;
  // The answer line (null when the equation could not be solved), the heading of the check
  // (null without roots) and the check of each root.
  std::unique_ptr<TExprClassesArray> Answer;
  std::unique_ptr<TExprClassesArray> CheckHeader;
  std::vector<std::unique_ptr<TExprClassesArray>> CheckRoots;
  const TTextEquationSolution* LinkToTextData = nullptr;
  int NestingIntent = 20;
  int VerticalIndent = 20;
};

}  // namespace tavrimesh
