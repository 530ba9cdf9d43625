// The solution of one request as plain text: the expression, the answer, the numbered
// solutions by actions and by steps, the brute (approximate) solution and the solution of an
// equation, built from the output templates part by part on first request and cached. It
// serves copying as text, and every object of the graphic rendering links to its text twin.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/action.h"
#include "engine/equation.h"
#include "engine/math_engine.h"
#include "engine/notation.h"
#include "engine/vocabulary.h"
#include "output/output_context.h"
#include "output/templates.h"

namespace tavrimesh {

using TStringList = std::vector<u16>;
// A path of 0-based positions through nested action lists.
using TNestingOrder = std::vector<int>;

// What a text result reads of a solved request, each value computed on first request by
// whoever stands behind it. TEngineSolvedRequest reads a TMathEngine.
class TSolvedRequest {
 public:
  virtual ~TSolvedRequest() = default;
  virtual TMathEngineError Error() = 0;
  virtual const u16& Expression() = 0;
  virtual const u16& Answer() = 0;
  virtual const u16& BruteAnswer() = 0;
  virtual const TActionsArray& Actions() = 0;
  virtual const TStepsArray& Steps() = 0;
  virtual const TActionsArray& BruteActions() = 0;
  virtual const TStepsArray& BruteSteps() = 0;
  // Asked for only when the request is an equation.
  virtual const TEqSolvingResult& Solution() = 0;
  virtual int SimpCount() = 0;
  virtual bool IsEquation() = 0;
};

// A request that never got solved (its calculation raised an exception): only its global
// error message is shown.
class TNoRequest final : public TSolvedRequest {
 public:
  TMathEngineError Error() override { return meNoError; }
  const u16& Expression() override { return FEmpty; }
  const u16& Answer() override { return FEmpty; }
  const u16& BruteAnswer() override { return FEmpty; }
  const TActionsArray& Actions() override { return FActions; }
  const TStepsArray& Steps() override { return FSteps; }
  const TActionsArray& BruteActions() override { return FActions; }
  const TStepsArray& BruteSteps() override { return FSteps; }
  const TEqSolvingResult& Solution() override { return FSolution; }
  int SimpCount() override { return 0; }
  bool IsEquation() override { return false; }

 private:
  u16 FEmpty;
  TActionsArray FActions;
  TStepsArray FSteps;
  TEqSolvingResult FSolution;
};

// The solved request as the placeholder resolution asks for it.
class TRequestValues final : public TPlaceholderValues {
 public:
  explicit TRequestValues(TSolvedRequest& Source) : FSource(Source) {}
  TMathEngineError Error() override { return FSource.Error(); }
  u16 Expression() override { return FSource.Expression(); }
  u16 Answer() override { return FSource.Answer(); }
  u16 BruteAnswer() override { return FSource.BruteAnswer(); }
  std::optional<u16> ResultExpression(int Type) override {
    if (Type < 0 || Type > 255) return std::nullopt;
    u16 text;
    if (!FSource.Solution().ResultExpressions.FindResultExpression(static_cast<std::uint8_t>(Type),
                                                                   text))
      return std::nullopt;
    return text;
  }

 private:
  TSolvedRequest& FSource;
};

class TEngineSolvedRequest final : public TSolvedRequest {
 public:
  explicit TEngineSolvedRequest(TMathEngine& Engine) : FEngine(Engine) {}
  TMathEngineError Error() override { return FEngine.Error(); }
  const u16& Expression() override { return FEngine.Expression(); }
  const u16& Answer() override { return FEngine.Answer(); }
  const u16& BruteAnswer() override { return FEngine.BruteAnswer(); }
  const TActionsArray& Actions() override { return FEngine.Actions(); }
  const TStepsArray& Steps() override { return FEngine.Steps(); }
  const TActionsArray& BruteActions() override { return FEngine.BruteActions(); }
  const TStepsArray& BruteSteps() override { return FEngine.BruteSteps(); }
  const TEqSolvingResult& Solution() override { return FEngine.Solution(); }
  int SimpCount() override { return FEngine.SimpCount; }
  bool IsEquation() override { return FEngine.IsEquation; }

 private:
  TMathEngine& FEngine;  // not owned
};

// The input errors: the expression could not be read, so only message and hint are shown.
bool IsInputError(TMathEngineError Error);

// Copies of the actions a step is made of, in the order they were made.
TActionsArray ComposingActionsOf(const TStep& Step, const TActionsArray& All);

class TTextResult;
struct TTextAction;

class TTextActionsArray {
 public:
  // One text action per action, numbered below OuterIndex (empty at the top level).
  static TTextActionsArray CreateAndFill(TTextResult& tr, const TActionsArray& ActionsArray,
                                         bool IsBrute, u16v OuterIndex);
  void AddAction(TTextAction Action);
  int Count() const;
  // Null when Index is outside the list.
  const TTextAction* Item(int Index) const;
  void WriteOnStringList(TStringList& StringList, const TTextResult& tr, bool WriteNestedActions,
                         int IndentInChars) const;

 private:
  std::vector<TTextAction> FTextActionsArray;
};

struct TTextAction {
  u16 ActionString;
  u16 DescriptionString;  // empty when the action has no description
  // The lines of a column calculation; absent unless the action carries one.
  std::optional<TStringList> AdditionalDataStringList;
  TTextActionsArray NestedActions;  // empty when there are none
};

struct TTextStep {
  u16 StepString;
  TTextActionsArray ComposingActions;
};

class TTextStepsArray {
 public:
  static TTextStepsArray CreateAndFill(TTextResult& tr, const TStepsArray& StepsArray,
                                       bool IsBrute);
  void AddStep(TTextStep Step);
  int Count() const { return static_cast<int>(FTextStepsArray.size()); }
  const TTextStep* Item(int Index) const;
  void WriteOnStringList(TStringList& StringList, const TTextResult& tr, bool WriteNestedActions,
                         int IndentInChars) const;

 private:
  std::vector<TTextStep> FTextStepsArray;
};

struct TTextSolutionByActions {
  TTextSolutionByActions(TTextResult& tr, bool IsBrute);
  void WriteOnStringList(TStringList& StringList, const TTextResult& tr, bool WriteNestedActions,
                         int IndentInChars) const;
  u16 Header;
  TTextActionsArray Actions;
};

struct TTextSolutionBySteps {
  TTextSolutionBySteps(TTextResult& tr, bool IsBrute);
  void WriteOnStringList(TStringList& StringList, const TTextResult& tr, bool WriteNestedActions,
                         int IndentInChars) const;
  u16 Header;
  TTextStepsArray Steps;
};

struct TTextEquationSolution {
  explicit TTextEquationSolution(TTextResult& tr);
  void WriteOnStringList(TStringList& StringList, const TTextResult& tr, bool WriteNestedActions,
                         int IndentInChars) const;
  TStringList Header;
  TStringList Solution;
  // The answer line of a solved equation (empty when it could not be solved), the heading of
  // the check (empty without roots) and the check's lines, one list per root.
  u16 Answer;
  u16 CheckHeader;
  std::vector<TStringList> CheckRoots;
};

class TTextResult {
 public:
  // The request and the context must outlive the result. An independent result resolves the
  // placeholders of every template itself; a dependent one reads the catalogue's templates as
  // the graphic result has already resolved them.
  TTextResult(TMathEngine& a, TOutputContext& gr, bool Independent);
  TTextResult(TSolvedRequest& a, TOutputContext& gr, bool Independent);
  TTextResult(const TTextResult&) = delete;
  TTextResult& operator=(const TTextResult&) = delete;

  // Built on first read and cached.
  const u16& Expression();  // for an input error: message, empty line, hint joined by CR LF
  const u16& Answer();
  const u16& BruteAnswer();
  const u16& BruteSolutionHeader();
  const TTextSolutionByActions& SolutionByActions();
  const TTextSolutionByActions& BruteSolutionByActions();
  const TTextSolutionBySteps& SolutionBySteps();
  const TTextSolutionBySteps& BruteSolutionBySteps();
  const TTextEquationSolution& EquationSolution();

  u16 GenerateStringFromTemplate(const TTemplate& Template);
  TStringList GenerateStringListFromCTemplate(const TCompositeTemplate& CTemplate);

  // Cached for the error last asked for.
  const u16& GetGlobalErrorMsg(TGlobalError GlobalError);

  // Navigation for the graphic side and the sheet; null where the path leads nowhere.
  const TTextAction* GetAction(const TNestingOrder& NestingOrder, bool IsBrute);
  const TTextAction* GetAction(int Index, bool IsBrute);
  // The first position is the step's, the rest walk its composing actions.
  const TTextAction* GetComposingAction(const TNestingOrder& NestingOrder, bool IsBrute);
  const TTextStep* GetStep(int Index, bool IsBrute);

  // The brute lists are always written with their nested lines.
  void WriteBruteSolutionOnStringList(TStringList& StringList, bool WriteNestedActions,
                                      int IndentInChars);
  TStringList GetFullSolution();

  TSolvedRequest& Source() { return *FSource; }
  TOutputContext& GraphicResult() { return FGraphicResult; }
  bool IsIndependent() const { return FIsIndependent; }

  int OneLevelIndentInChars = 2;

 private:
  std::unique_ptr<TSolvedRequest> FOwnedSource;  // the view over an engine given directly
  TSolvedRequest* FSource;                       // not owned unless FOwnedSource holds it
  TOutputContext& FGraphicResult;                // not owned
  bool FIsIndependent;

  std::optional<u16> FTextExpression, FTextAnswer, FTextBruteAnswer, FTextBruteSolutionHeader;
  std::optional<TTextSolutionByActions> FTextSolutionByActions, FTextBruteSolutionByActions;
  std::optional<TTextSolutionBySteps> FTextSolutionBySteps, FTextBruteSolutionBySteps;
  std::optional<TTextEquationSolution> FTextEquationSolution;
  u16 FTextGlobalErrorMsg;
  std::optional<TGlobalError> FLastGlobalError;
};

// Defined here, where TTextAction is complete.
inline int TTextActionsArray::Count() const { return static_cast<int>(FTextActionsArray.size()); }

}  // namespace tavrimesh
