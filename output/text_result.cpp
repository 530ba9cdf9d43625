/*
 * Turns a solved request into lines of plain text by filling the templates of the output context.
 * TTextResult builds each part when it is first asked for and keeps it, so later changes to the
 * request or the context do not reach a part that exists. The lists of actions and steps are built
 * recursively as finished strings with their numbers, and the indents are added later, when
 * WriteOnStringList appends them to a list of lines. Templates become text in
 * GenerateStringFromTemplate, which decides whether placeholders are resolved here or taken as the
 * shared catalogue has them. GetFullSolution chooses the parts and puts them in order.
 */
#include "output/text_result.h"

#include <algorithm>
#include <span>

#include "engine/column_layout.h"
#include "output/lang_texts.h"

namespace tavrimesh {

// Copies the step's actions in the order of its indexes, which count from zero within All. An
// index outside the list makes at() throw std::out_of_range; a negative one becomes a huge
// unsigned value and throws too.
TActionsArray ComposingActionsOf(const TStep& Step, const TActionsArray& All) {
  TActionsArray composing;
  for (int i : Step.ComposingActionsIndexes)
    composing.push_back(All.at(static_cast<std::size_t>(i)));
  return composing;
}
namespace {

void AddLine(TStringList& StringList, int IndentInChars, u16v Text) {
  // A negative indent counts as zero; without the limit the cast would ask for a string of
  // enormous length.
  u16 line(static_cast<std::size_t>(std::max(IndentInChars, 0)), u' ');
  line += Text;
  StringList.push_back(std::move(line));
}

// The text depends on the request's single error code, so every failed action and step of a
// request shows the same message in the context's language.
u16 ErrorMessage(TTextResult& tr) {
  const TOutputContext& gr = tr.GraphicResult();
  return GetLocalizedString(gr.LangIniFile(), gr.Language(),
                            static_cast<TLocalizedString>(ErrorMessageKey(tr.Source().Error())));
}

// A text element in the appearance of formulas, for error texts inside actions and steps.
TMyVarRec ErrorTextElement(const TOutputContext& gr, u16v Text) {
  const TTemplateAppearance& look = gr.Appearance;
  return MakeTextElement(
      MakeTextRecord(Text, look.ExprFontColor, look.FontHeight, {}, look.FontName));
}

// The lines of an action's column calculation. Column layouts are not recorded by the engine
// yet, so there are no lines to write.
TStringList ColumnLayoutLines(const TAction& Action) {
  // The caller stores this empty list all the same, so the action still has an additional data
  // list, one without lines.
  if (!Action.ArithmeticInColumn) return {};
  return TStringList(Action.ArithmeticInColumn->Column.begin(),
                     Action.ArithmeticInColumn->Column.end());
}

// Follows a path of zero-based positions, the first in List and each further one in the nested
// actions of the action just found. The path {1, 2} gives the third nested action of the second
// action. An empty path or a position outside its list gives null, and the result points into
// List, so it lives no longer than that.
const TTextAction* WalkActions(const TTextActionsArray& List, std::span<const int> Path) {
  if (Path.empty()) return nullptr;
  const TTextAction* action = List.Item(Path.front());
  for (int position : Path.subspan(1)) {
    // Item returns null for a position that does not exist, so this check must come before the
    // nested list is read.
    if (!action) break;
    action = action->NestedActions.Item(position);
  }
  return action;
}

}  // namespace

// For these errors Expression() gives the error text in place of the expression, and
// GetFullSolution ends right after it. Other errors, such as division by zero, do not stop the
// solution and show up inside its actions and steps. A new code added here changes both places.
bool IsInputError(TMathEngineError Error) {
  return Error == meNotAllowedChar || Error == meBracketsError || Error == meWrongLogInput ||
         Error == meHaveUndoneFunction;
}

// --- Action and step lists

TTextActionsArray TTextActionsArray::CreateAndFill(TTextResult& tr,
                                                   const TActionsArray& ActionsArray, bool IsBrute,
                                                   u16v OuterIndex) {
  // OuterIndex is the parent's number without prefix and suffix, and is empty at the top level.
  // Each action gets its number, its line, an optional description and column list, and then its
  // nested actions by a recursive call.
  TOutputContext& gr = tr.GraphicResult();
  const TIndexConstants& c = IsBrute ? gr.BruteActionIndexConstants : gr.ActionIndexConstants;
  const TSimpleTemplates& s = gr.Templates.Simple;
  TTextActionsArray list;
  for (std::size_t i = 0; i < ActionsArray.size(); ++i) {
    const TAction& a = ActionsArray[i];
    u16 index(OuterIndex);
    // The delimiter stands only between numbers: an empty outer index gives "3", and an outer
    // index of "2" gives "2.3".
    if (!index.empty()) index += c.Delimiter;
    index += IntToStr(static_cast<long long>(i + 1));

    // Works on a copy, because the index, the action text and perhaps an error are written into
    // it, and the next action needs the template unfilled.
    TTemplate line = CopyTemplate(IsBrute ? s.BruteActionStringTemplate : s.ActionStringTemplate);
    // The prefix and the suffix go into the printed line only. The bare index is what nested
    // actions receive; otherwise the suffix would be repeated inside their numbers.
    SetIndexText(line, c.Prefix + index + c.Suffix);
    // Keeps the position of the filled element, so that a failed action's message can be inserted
    // directly behind it. If the template has no such placeholder, there is no position and no
    // message is added.
    auto at = FillPlaceholder(line, IsBrute ? phBruteActionString : phActionString, a.ActionString);
    if (at && a.ActionType == ErrorActionType)
      InsertTemplateElement(ErrorTextElement(gr, u" - " + ErrorMessage(tr)), line, *at + 1);

    TTextAction t;
    t.ActionString = tr.GenerateStringFromTemplate(line);
    if (!a.Description.empty()) {
      TTemplate description = CopyTemplate(s.DescriptionTemplate);
      FillPlaceholder(description, phDescription, a.Description);
      t.DescriptionString = tr.GenerateStringFromTemplate(description);
    }
    // Tests the data type and not the layout, so the list can be present and empty.
    if (a.AdditionalDataType != adNoData) t.AdditionalDataStringList = ColumnLayoutLines(a);
    if (!a.NestedActions.empty())
      t.NestedActions = CreateAndFill(tr, a.NestedActions, IsBrute, index);
    list.AddAction(std::move(t));
  }
  return list;
}

void TTextActionsArray::AddAction(TTextAction Action) {
  FTextActionsArray.push_back(std::move(Action));
}

// Returns null instead of failing on a bad position, and the path lookups depend on that. The
// pointer refers to an element of the vector, so a later AddAction may invalidate it.
const TTextAction* TTextActionsArray::Item(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return &FTextActionsArray[static_cast<std::size_t>(Index)];
}

// Descriptions and column lines go at twice the list's indent plus one level, so that they
// stand further in than the nested list of the same action.
void TTextActionsArray::WriteOnStringList(TStringList& StringList, const TTextResult& tr,
                                          bool WriteNestedActions, int IndentInChars) const {
  // With a level of 2, a list at indent 4 puts its details at 2*4+2=10 and its nested actions at
  // 6. At indent 0 both stand at 2.
  const int detailIndent = 2 * IndentInChars + tr.OneLevelIndentInChars;
  for (const TTextAction& a : FTextActionsArray) {
    AddLine(StringList, IndentInChars, a.ActionString);
    // Leaves out the description and the column lines too, not just the nested actions.
    if (!WriteNestedActions) continue;
    if (!a.DescriptionString.empty()) AddLine(StringList, detailIndent, a.DescriptionString);
    if (a.AdditionalDataStringList)
      for (const u16& line : *a.AdditionalDataStringList) AddLine(StringList, detailIndent, line);
    // The recursion ends at an action without nested ones, whose empty list writes nothing.
    a.NestedActions.WriteOnStringList(StringList, tr, WriteNestedActions,
                                      IndentInChars + tr.OneLevelIndentInChars);
  }
}

TTextStepsArray TTextStepsArray::CreateAndFill(TTextResult& tr, const TStepsArray& StepsArray,
                                               bool IsBrute) {
  TOutputContext& gr = tr.GraphicResult();
  const TIndexConstants& c = IsBrute ? gr.BruteStepIndexConstants : gr.StepIndexConstants;
  const TSimpleTemplates& s = gr.Templates.Simple;
  TTextStepsArray list;
  for (std::size_t k = 0; k < StepsArray.size(); ++k) {
    const TStep& step = StepsArray[k];
    const u16 index = IntToStr(static_cast<long long>(k + 1));
    TTemplate line = CopyTemplate(IsBrute ? s.BruteStepStringTemplate : s.StepStringTemplate);

    // A step's indexes refer to the action list of its own kind, so brute steps must be matched
    // with the brute actions; the other list would give wrong actions or an exception.
    const TActionsArray& all = IsBrute ? tr.Source().BruteActions() : tr.Source().Actions();
    const TActionsArray composing = ComposingActionsOf(step, all);

    SetIndexText(line, c.Prefix + index + c.Suffix);
    const int code = IsBrute ? phBruteStepString : phStepString;
    // Only the last composing action is looked at. If it failed, the step has no result to show,
    // and the message takes the place of StepString. The test for an empty list comes first
    // because back() needs an element.
    if (!composing.empty() && composing.back().ActionType == ErrorActionType)
      FillPlaceholder(line, code, ErrorTextElement(gr, ErrorMessage(tr)));
    else
      FillPlaceholder(line, code, step.StepString);

    TTextStep t;
    t.StepString = tr.GenerateStringFromTemplate(line);
    // The step's number becomes the outer index, so the actions are counted from one within the
    // step: the third action of the request prints as 2.2 when it is the second one of step 2.
    t.ComposingActions = TTextActionsArray::CreateAndFill(tr, composing, IsBrute, index);
    list.AddStep(std::move(t));
  }
  return list;
}

void TTextStepsArray::AddStep(TTextStep Step) { FTextStepsArray.push_back(std::move(Step)); }

const TTextStep* TTextStepsArray::Item(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return &FTextStepsArray[static_cast<std::size_t>(Index)];
}

void TTextStepsArray::WriteOnStringList(TStringList& StringList, const TTextResult& tr,
                                        bool WriteNestedActions, int IndentInChars) const {
  // Composing actions are written even when WriteNestedActions is false. The flag is passed on and
  // affects just what lies below them.
  for (const TTextStep& step : FTextStepsArray) {
    AddLine(StringList, IndentInChars, step.StepString);
    step.ComposingActions.WriteOnStringList(StringList, tr, WriteNestedActions,
                                            IndentInChars + tr.OneLevelIndentInChars);
  }
}

// --- Solutions

TTextSolutionByActions::TTextSolutionByActions(TTextResult& tr, bool IsBrute) {
  const TTemplatesHeaders& h = tr.GraphicResult().Templates.Headers;
  Header = tr.GenerateStringFromTemplate(IsBrute ? h.BruteSolutionByActionsHeaderTemplate
                                                 : h.SolutionByActionsHeaderTemplate);
  // The empty outer index makes the top-level numbers plain ones: 1, 2, 3.
  Actions = TTextActionsArray::CreateAndFill(
      tr, IsBrute ? tr.Source().BruteActions() : tr.Source().Actions(), IsBrute, u"");
}

void TTextSolutionByActions::WriteOnStringList(TStringList& StringList, const TTextResult& tr,
                                               bool WriteNestedActions, int IndentInChars) const {
  // The header stands at the same indent as the list and is written even if the list is empty.
  AddLine(StringList, IndentInChars, Header);
  Actions.WriteOnStringList(StringList, tr, WriteNestedActions, IndentInChars);
}

TTextSolutionBySteps::TTextSolutionBySteps(TTextResult& tr, bool IsBrute) {
  const TTemplatesHeaders& h = tr.GraphicResult().Templates.Headers;
  Header = tr.GenerateStringFromTemplate(IsBrute ? h.BruteSolutionByStepsHeaderTemplate
                                                 : h.SolutionByStepsHeaderTemplate);
  // The steps look up their composing actions in the request themselves, so nothing has to be
  // built for the action solution first.
  Steps = TTextStepsArray::CreateAndFill(
      tr, IsBrute ? tr.Source().BruteSteps() : tr.Source().Steps(), IsBrute);
}

void TTextSolutionBySteps::WriteOnStringList(TStringList& StringList, const TTextResult& tr,
                                             bool WriteNestedActions, int IndentInChars) const {
  AddLine(StringList, IndentInChars, Header);
  Steps.WriteOnStringList(StringList, tr, WriteNestedActions, IndentInChars);
}

// Renders the header, then picks one solution template by the equation type and, within that type,
// by the solution type. The answer and the check of the roots are made from the solving result
// itself and not from the catalogue.
TTextEquationSolution::TTextEquationSolution(TTextResult& tr) {
  const TCatalogOfTemplates& t = tr.GraphicResult().Templates;
  Header = tr.GenerateStringListFromCTemplate(t.Headers.EquationSolutionHeaderTemplate);
  const TEqSolvingResult& r = tr.Source().Solution();
  // A result that matches no row keeps the header as its solution template.
  const TCompositeTemplate* selected = &t.Headers.EquationSolutionHeaderTemplate;
  const TEquationsTemplates& q = t.Equations;
  if (r.EquationType == etCantSolve) {
    selected = &q.CantSolveTemplate;
  } else if (r.EquationType == etSimple) {
    if (r.SolutionType == stSimpleOneRoot) selected = &q.SimpleEquationWithOneRootTemplate;
    if (r.SolutionType == stSimpleTwoRoots) selected = &q.SimpleEquationWithTwoRootsTemplate;
  } else if (r.EquationType == etSquare) {
    if (r.SolutionType == stSquareNoRoots) selected = &q.SquareEquationWithNoRootsTemplate;
    if (r.SolutionType == stSquareOneRoot) selected = &q.SquareEquationWithOneRootTemplate;
    if (r.SolutionType == stSquareTwoRoots) selected = &q.SquareEquationWithTwoRootsTemplate;
  }
  Solution = tr.GenerateStringListFromCTemplate(*selected);
  const TEngineLocalizationLanguage language = tr.GraphicResult().Language();
  Answer = tr.GenerateStringFromTemplate(EquationAnswerTemplate(r, language));
  CheckHeader = tr.GenerateStringFromTemplate(EquationCheckHeaderTemplate(r, language));
  // Each root gets a list of lines of its own, so that the writer can separate the roots by empty
  // lines.
  for (const TCompositeTemplate& root : EquationCheckTemplates(r, language))
    CheckRoots.push_back(tr.GenerateStringListFromCTemplate(root));
}

void TTextEquationSolution::WriteOnStringList(TStringList& StringList, const TTextResult& tr,
                                              bool /*WriteNestedActions*/,
                                              int IndentInChars) const {
  for (const u16& line : Header) AddLine(StringList, IndentInChars, line);
  for (const u16& line : Solution) AddLine(StringList, IndentInChars, line);
  // The parts depend on each other in this order: without an answer no check is written, and
  // without a check header no roots are.
  if (Answer.empty()) return;
  StringList.emplace_back();
  AddLine(StringList, IndentInChars, Answer);
  if (CheckHeader.empty()) return;
  // From an indent of 0 and a level of 2, the check header goes to 2 and the lines of the roots to
  // 4.
  const int inner = IndentInChars + tr.OneLevelIndentInChars;
  AddLine(StringList, inner, CheckHeader);
  for (std::size_t i = 0; i < CheckRoots.size(); ++i) {
    // Puts an empty line between two roots but none before the first.
    if (i > 0) StringList.emplace_back();
    for (const u16& line : CheckRoots[i])
      AddLine(StringList, inner + tr.OneLevelIndentInChars, line);
  }
}

// --- The text result

TTextResult::TTextResult(TMathEngine& a, TOutputContext& gr, bool Independent)
    : FOwnedSource(std::make_unique<TEngineSolvedRequest>(a)),
      FSource(FOwnedSource.get()),
      FGraphicResult(gr),
      FIsIndependent(Independent) {}

// Keeps a pointer to the caller's request, which must therefore outlive this object. The
// constructor for an engine makes its own adapter over the engine and owns it.
TTextResult::TTextResult(TSolvedRequest& a, TOutputContext& gr, bool Independent)
    : FSource(&a), FGraphicResult(gr), FIsIndependent(Independent) {}

u16 TTextResult::GenerateStringFromTemplate(const TTemplate& Template) {
  const TResIniFile& ini = FGraphicResult.LangIniFile();
  const TEngineLocalizationLanguage language = FGraphicResult.Language();
  const bool school = FGraphicResult.Notation == TNotation::School;
  // A dependent result in the ordinary notation changes nothing, so it can read the shared
  // template directly without a copy.
  if (!FIsIndependent && !school) return TemplateToText(Template, ini, language);
  // Resolved on a copy, so that the shared catalogue keeps its placeholders.
  TTemplate resolved = CopyTemplate(Template);
  if (FIsIndependent) {
    // Reads the values from the request at the moment of the call, so the text shows the request's
    // state at that time.
    TRequestValues values(*FSource);
    ResolvePlaceholders(resolved, values, FGraphicResult.Appearance, ini, language);
  }
  // Comes after the placeholders are resolved, so that expressions just filled in are rewritten as
  // well. A dependent result gets here with a copy whose placeholders it has not resolved itself.
  if (school)
    for (TMyVarRec& e : resolved)
      if (e.mVType == vtBuildExprString)
        e.mVBuildExprString = SchoolText(e.mVBuildExprString, language);
  return TemplateToText(resolved, ini, language);
}

TStringList TTextResult::GenerateStringListFromCTemplate(const TCompositeTemplate& CTemplate) {
  TStringList lines;
  lines.reserve(CTemplate.size());
  for (const TTemplate& line : CTemplate) lines.push_back(GenerateStringFromTemplate(line));
  return lines;
}

const u16& TTextResult::Expression() {
  if (!FTextExpression) {
    const TCatalogOfTemplates& t = FGraphicResult.Templates;
    // An input error replaces the expression text by the lines of the error template, joined into
    // one string. This keeps the return type the same and makes the message a single item in
    // GetFullSolution.
    if (IsInputError(FSource->Error())) {
      const TStringList lines = GenerateStringListFromCTemplate(t.Errors.InputErrorTemplate);
      u16 text;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        // The separator goes before each line but the first, so the text does not end with a line
        // break.
        if (i > 0) text += u"\r\n";
        text += lines[i];
      }
      FTextExpression = std::move(text);
    } else {
      FTextExpression = GenerateStringFromTemplate(t.Simple.ExpressionTemplate);
    }
  }
  return *FTextExpression;
}

const u16& TTextResult::Answer() {
  if (!FTextAnswer)
    FTextAnswer = GenerateStringFromTemplate(FGraphicResult.Templates.Simple.AnswerTemplate);
  return *FTextAnswer;
}

const u16& TTextResult::BruteAnswer() {
  if (!FTextBruteAnswer)
    FTextBruteAnswer =
        GenerateStringFromTemplate(FGraphicResult.Templates.Simple.BruteAnswerTemplate);
  return *FTextBruteAnswer;
}

const u16& TTextResult::BruteSolutionHeader() {
  if (!FTextBruteSolutionHeader)
    FTextBruteSolutionHeader =
        GenerateStringFromTemplate(FGraphicResult.Templates.Headers.BruteSolutionHeaderTemplate);
  return *FTextBruteSolutionHeader;
}

const TTextSolutionByActions& TTextResult::SolutionByActions() {
  // The constructor calls back into this object for templates and source data, but never asks for
  // the solution that is being built. If it throws, the optional stays empty and the next call
  // tries again.
  if (!FTextSolutionByActions) FTextSolutionByActions.emplace(*this, false);
  return *FTextSolutionByActions;
}

const TTextSolutionByActions& TTextResult::BruteSolutionByActions() {
  if (!FTextBruteSolutionByActions) FTextBruteSolutionByActions.emplace(*this, true);
  return *FTextBruteSolutionByActions;
}

const TTextSolutionBySteps& TTextResult::SolutionBySteps() {
  if (!FTextSolutionBySteps) FTextSolutionBySteps.emplace(*this, false);
  return *FTextSolutionBySteps;
}

const TTextSolutionBySteps& TTextResult::BruteSolutionBySteps() {
  if (!FTextBruteSolutionBySteps) FTextBruteSolutionBySteps.emplace(*this, true);
  return *FTextBruteSolutionBySteps;
}

const TTextEquationSolution& TTextResult::EquationSolution() {
  // Does not look at IsEquation(); GetFullSolution checks that before it asks.
  if (!FTextEquationSolution) FTextEquationSolution.emplace(*this);
  return *FTextEquationSolution;
}

// Keeps just the message asked for last. The returned reference is to that one string, so asking
// for another error changes the text behind a reference obtained earlier.
const u16& TTextResult::GetGlobalErrorMsg(TGlobalError GlobalError) {
  if (FLastGlobalError != GlobalError) {
    FTextGlobalErrorMsg =
        GenerateStringFromTemplate(FGraphicResult.Templates.Errors.ForGlobalError(GlobalError));
    // Set after the text is made, so an exception in between leaves the old message with its old
    // code.
    FLastGlobalError = GlobalError;
  }
  return FTextGlobalErrorMsg;
}

// The first call builds the whole list of that kind. The returned pointer leads into the kept
// solution and stays usable as long as this object lives.
const TTextAction* TTextResult::GetAction(const TNestingOrder& NestingOrder, bool IsBrute) {
  const auto& solution = IsBrute ? BruteSolutionByActions() : SolutionByActions();
  return WalkActions(solution.Actions, NestingOrder);
}

const TTextAction* TTextResult::GetAction(int Index, bool IsBrute) {
  return (IsBrute ? BruteSolutionByActions() : SolutionByActions()).Actions.Item(Index);
}

const TTextAction* TTextResult::GetComposingAction(const TNestingOrder& NestingOrder,
                                                   bool IsBrute) {
  // The path needs a step and at least one position within it; a step alone names no action.
  if (NestingOrder.size() < 2) return nullptr;
  const TTextStep* step = GetStep(NestingOrder.front(), IsBrute);
  if (!step) return nullptr;
  // The step has used up the first position, and the rest is walked from its composing actions.
  // The path {1, 0, 2} means the second step, its first action, and the third action nested in
  // that.
  return WalkActions(step->ComposingActions, std::span(NestingOrder).subspan(1));
}

const TTextStep* TTextResult::GetStep(int Index, bool IsBrute) {
  return (IsBrute ? BruteSolutionBySteps() : SolutionBySteps()).Steps.Item(Index);
}

void TTextResult::WriteBruteSolutionOnStringList(TStringList& StringList,
                                                 bool /*WriteNestedActions*/, int IndentInChars) {
  // A fixed step of two, not OneLevelIndentInChars.
  const int inner = IndentInChars + 2;
  AddLine(StringList, IndentInChars, BruteSolutionHeader());
  StringList.emplace_back();
  AddLine(StringList, inner, BruteAnswer());
  StringList.emplace_back();
  // Both lists are written with their nested actions, whatever flag the caller passes.
  BruteSolutionByActions().WriteOnStringList(StringList, *this, true, inner);
  StringList.emplace_back();
  BruteSolutionBySteps().WriteOnStringList(StringList, *this, true, inner);
}

TStringList TTextResult::GetFullSolution() {
  TStringList lines;
  lines.push_back(Expression());
  // The single item then already holds the message and the hint, and the answer, solutions and
  // equation part are left out.
  if (IsInputError(FSource->Error())) return lines;
  lines.emplace_back();
  lines.push_back(Answer());
  // Compares the request's own answers and not the rendered texts, which carry different labels.
  const bool sameAnswers = FSource->Answer() == FSource->BruteAnswer();
  // With no simplifications and equal answers, as for the input 7, the expression and the answer
  // already say everything. A brute answer that differs still brings in the brute part, even when
  // the count is zero.
  if (!(FSource->SimpCount() <= 0 && sameAnswers)) {
    if (FSource->SimpCount() > 0) {
      lines.emplace_back();
      SolutionByActions().WriteOnStringList(lines, *this, true, 0);
      lines.emplace_back();
      SolutionBySteps().WriteOnStringList(lines, *this, true, 0);
    }
    if (!sameAnswers) {
      // Two empty lines set off a main part such as this one, while one separates the lists within
      // the exact solution.
      lines.emplace_back();
      lines.emplace_back();
      WriteBruteSolutionOnStringList(lines, true, 0);
    }
  }
  // Stands outside the condition above, so an equation is solved in the text even if nothing was
  // simplified.
  if (FSource->IsEquation()) {
    lines.emplace_back();
    lines.emplace_back();
    EquationSolution().WriteOnStringList(lines, *this, true, 0);
  }
  return lines;
}

}  // namespace tavrimesh
