/*
 * Builds and draws the trees of a typeset solution: actions with their nested actions, steps with
 * the actions they are composed of, and the equation solution with its checks. Building and
 * drawing are separate passes: the Create functions typeset each line for the width of its nesting
 * level, and DrawOnBitmap later places the finished lines at column w and running row h. Indents
 * and the solving mode are copied into the built objects, so later changes to the options don't
 * reach them. When the solver is aborted a build returns null, and each caller hands that null
 * upwards instead of keeping half a tree.
 */
#include "output/graphic_solution.h"

#include "engine/column_layout.h"
#include "output/graphic_result.h"

namespace tavrimesh {

namespace {

// A text element in the appearance of formulas, for error texts inside actions and steps.
TMyVarRec ErrorTextElement(const TGraphicOptions& o, u16v Text) {
  return MakeTextElement(MakeTextRecord(Text, o.ExprFontColor, o.FontHeight, {}, o.FontName));
}

// A picture at (w, h + IndentBefore) below everything drawn so far.
void DrawPictureOnBitmap(TBitmap& bitmap, const TBitmap& picture, int w, int& h, int IndentBefore) {
  // The bitmap has to be enlarged before the picture is copied into it. Afterwards h is the row
  // just below the picture, where the next block begins.
  GrowForBlock(bitmap, w, h, IndentBefore, picture.Width(), picture.Height());
  bitmap.DrawBitmap(w, h, picture);
  h = AddLengths(h, picture.Height());
}

}  // namespace

// --- Actions

std::unique_ptr<TGraphicActionsArray> TGraphicActionsArray::CreateAndFill(
    TGraphicResult& gr, const TActionsArray& ActionsArray, bool IsBrute, u16v OuterIndex,
    int NestingLevel, const TNestingOrder& NestingOrder, bool IsComposingActionsArray) {
  // Calls itself for nested actions with two forms of the position: OuterIndex, the printed number
  // so far, and NestingOrder, the zero-based path. If the delimiter were a dot, the second action
  // nested in the first would have index 1.2 and path {0, 1}.
  const TGraphicOptions& o = gr.GraphicOptions();
  const TIndexConstants& c = IsBrute ? gr.BruteActionIndexConstants : gr.ActionIndexConstants;
  const TSimpleTemplates& s = gr.Templates.Simple;
  auto list = std::make_unique<TGraphicActionsArray>();
  list->SolvingMode = gr.SolvingMode;
  list->NestingIntent = o.NestingIntent;
  for (std::size_t i = 0; i < ActionsArray.size(); ++i) {
    // Checked for each action, so a long list stops soon after an abort.
    if (gr.Aborted()) return nullptr;
    const TAction& a = ActionsArray[i];
    u16 index(OuterIndex);
    // The delimiter is added only behind an outer number, so a top-level action is 1 and not a
    // delimiter followed by 1.
    if (!index.empty()) index += c.Delimiter;
    index += IntToStr(static_cast<long long>(i + 1));

    // Each action needs its own copy, because filling changes the template and typesetting takes
    // over its formulas.
    TTemplate line = CopyTemplate(IsBrute ? s.BruteActionStringTemplate : s.ActionStringTemplate);
    // Prefix and suffix go into this line only. Nested actions receive the bare index, so these
    // signs don't pile up with depth.
    SetIndexText(line, c.Prefix + index + c.Suffix);
    // The position of the filled element is kept so that the error text can go right behind the
    // formula. If no position comes back, no error text is inserted.
    auto at = FillPlaceholder(line, IsBrute ? phBruteActionString : phActionString, a.ActionString);
    if (at && a.ActionType == ErrorActionType)
      InsertTemplateElement(ErrorTextElement(o, u" - " + gr.ErrorMessage()), line, *at + 1);

    auto g = std::make_unique<TGraphicAction>();
    g->ActionString = gr.BuildTExprClassesArrayFromTemplate(line, NestingLevel, IsBrute);
    // Typeset one level deeper than the action's line, matching the extra indent DrawOnBitmap
    // gives it.
    if (!a.Description.empty()) {
      TTemplate description = CopyTemplate(s.DescriptionTemplate);
      FillPlaceholder(description, phDescription, a.Description);
      g->Description =
          gr.BuildTExprClassesArrayFromTemplate(description, NestingLevel + 1, IsBrute);
    }
    g->AdditionalDataType = a.AdditionalDataType;
    // The layout is tested as well as the type: an action marked as a column but without a layout
    // gets no picture and is drawn as its text line, even in the column mode.
    if (a.AdditionalDataType == adtArithmeticInColumn && a.ArithmeticInColumn) {
      // In the column mode the picture stands in place of the action's line and carries
      // its number; otherwise it is a detail one level deeper.
      if (gr.SolvingMode == smInColumns)
        g->AdditionalData = gr.MakeColumnPicture(*a.ArithmeticInColumn, index + u".", NestingLevel);
      else
        g->AdditionalData = gr.MakeColumnPicture(*a.ArithmeticInColumn, u"", NestingLevel + 1);
    }
    // The path must be complete before the text twin is looked up by it, and before it is passed
    // on to the nested actions as their starting path.
    g->NestingOrder = NestingOrder;
    g->NestingOrder.push_back(static_cast<int>(i));
    if (gr.LinkToTextData)
      g->LinkToTextData = IsComposingActionsArray
                              ? gr.LinkToTextData->GetComposingAction(g->NestingOrder, IsBrute)
                              : gr.LinkToTextData->GetAction(g->NestingOrder, IsBrute);
    if (!a.NestedActions.empty()) {
      g->NestedActions = CreateAndFill(gr, a.NestedActions, IsBrute, index, NestingLevel + 1,
                                       g->NestingOrder, IsComposingActionsArray);
      // A null from any depth ends the whole build.
      if (!g->NestedActions) return nullptr;
    }
    list->Add(std::move(g));
  }
  // An abort during the last action comes after that action's own check, so it is caught here; for
  // an empty list this is the only check.
  if (gr.Aborted()) return nullptr;
  return list;
}

void TGraphicActionsArray::DrawOnBitmap(TBitmap& bitmap, int w, int& h, int IndentBefore,
                                        bool DrawNestedActions) const {
  // The row and the bitmap height grow together, so the gap is there even when the list is empty.
  h = AddLengths(h, IndentBefore);
  bitmap.Resize(bitmap.Width(), AddLengths(bitmap.Height(), IndentBefore));
  const int inner = AddLengths(w, NestingIntent);
  for (const auto& a : FGraphicActionsArray) {
    // Uses the mode stored at build time, because it decided whether the picture was given the
    // action's number and which width it was fitted to.
    const bool pictureInPlace = SolvingMode == smInColumns && a->AdditionalData;
    if (pictureInPlace)
      DrawPictureOnBitmap(bitmap, *a->AdditionalData, w, h, 0);
    else
      a->ActionString->DrawOnBitmap(bitmap, w, h, 0);
    // Without nested actions each action takes just its line or the picture in its place;
    // descriptions and column details are left out too.
    if (!DrawNestedActions) continue;
    if (a->Description) a->Description->DrawOnBitmap(bitmap, inner, h, 0);
    if (a->AdditionalData && !pictureInPlace)
      DrawPictureOnBitmap(bitmap, *a->AdditionalData, inner, h, 0);
    // Passing true is enough, as the false case has already gone on to the next action.
    if (a->NestedActions) a->NestedActions->DrawOnBitmap(bitmap, inner, h, 0, true);
  }
}

// --- Steps

std::unique_ptr<TGraphicStepsArray> TGraphicStepsArray::CreateAndFill(TGraphicResult& gr,
                                                                      const TStepsArray& StepsArray,
                                                                      bool IsBrute,
                                                                      int NestingLevel) {
  const TGraphicOptions& o = gr.GraphicOptions();
  const TIndexConstants& c = IsBrute ? gr.BruteStepIndexConstants : gr.StepIndexConstants;
  const TSimpleTemplates& s = gr.Templates.Simple;
  auto list = std::make_unique<TGraphicStepsArray>();
  list->NestingIntent = o.NestingIntent;
  for (std::size_t k = 0; k < StepsArray.size(); ++k) {
    if (gr.Aborted()) return nullptr;
    const TStep& step = StepsArray[k];
    const u16 index = IntToStr(static_cast<long long>(k + 1));
    TTemplate line = CopyTemplate(IsBrute ? s.BruteStepStringTemplate : s.StepStringTemplate);

    const TActionsArray& all = IsBrute ? gr.Source().BruteActions() : gr.Source().Actions();
    // The composing actions serve twice: the last one tells whether the step ended in an error,
    // and the whole list is typeset below the step.
    const TActionsArray composing = ComposingActionsOf(step, all);

    SetIndexText(line, c.Prefix + index + c.Suffix);
    const int code = IsBrute ? phBruteStepString : phStepString;
    // The test for empty must come first, since back() needs an element. A failed step shows the
    // message in place of its formula, whereas a failed action keeps its formula and has the
    // message added.
    if (!composing.empty() && composing.back().ActionType == ErrorActionType)
      FillPlaceholder(line, code, ErrorTextElement(o, gr.ErrorMessage()));
    else
      FillPlaceholder(line, code, step.StepString);

    auto g = std::make_unique<TGraphicStep>();
    g->StepString = gr.BuildTExprClassesArrayFromTemplate(line, NestingLevel, IsBrute);
    // The step's number and position start the numbering of its actions: the first action of the
    // third step has an index beginning with 3 and the path {2, 0}. The final true makes the text
    // twins come from GetComposingAction, where paths begin with a step.
    g->ComposingActions = TGraphicActionsArray::CreateAndFill(
        gr, composing, IsBrute, index, NestingLevel + 1, {static_cast<int>(k)}, true);
    if (!g->ComposingActions) return nullptr;
    if (gr.LinkToTextData)
      g->LinkToTextData = gr.LinkToTextData->GetStep(static_cast<int>(k), IsBrute);
    list->FGraphicStepsArray.push_back(std::move(g));
  }
  // Catches an abort that came during the last step, or with no steps at all.
  if (gr.Aborted()) return nullptr;
  return list;
}

void TGraphicStepsArray::DrawOnBitmap(TBitmap& bitmap, int w, int& h, int IndentBefore,
                                      bool DrawNestedActions) const {
  h = AddLengths(h, IndentBefore);
  bitmap.Resize(bitmap.Width(), AddLengths(bitmap.Height(), IndentBefore));
  for (const auto& step : FGraphicStepsArray) {
    step->StepString->DrawOnBitmap(bitmap, w, h, 0);
    // The indent added here goes with the level one deeper used for the composing actions when
    // they were built; change both together, or lines are broken for the wrong width.
    if (DrawNestedActions)
      step->ComposingActions->DrawOnBitmap(bitmap, AddLengths(w, NestingIntent), h, 0, true);
  }
}

// --- Solutions

std::unique_ptr<TGraphicSolutionByActions> TGraphicSolutionByActions::Create(TGraphicResult& gr,
                                                                             bool IsBrute) {
  auto r = std::make_unique<TGraphicSolutionByActions>();
  r->NestingIndentAfterHeader = gr.GraphicOptions().NestingIndentAfterHeader;
  TTemplatesHeaders& h = gr.Templates.Headers;
  // The header is typeset at level 1 and the actions at level 2, in line with the indent added
  // under the header when drawing.
  r->Header = gr.BuildTExprClassesArrayFromTemplate(
      IsBrute ? h.BruteSolutionByActionsHeaderTemplate : h.SolutionByActionsHeaderTemplate, 1,
      IsBrute);
  // The empty index and path make these the outermost actions, numbered from 1. The lists for
  // actions and steps differ in false here and true there, which selects the kind of text twin.
  r->Actions = TGraphicActionsArray::CreateAndFill(
      gr, IsBrute ? gr.Source().BruteActions() : gr.Source().Actions(), IsBrute, u"", 2, {}, false);
  if (!r->Actions) return nullptr;
  if (gr.LinkToTextData)
    r->LinkToTextData = IsBrute ? &gr.LinkToTextData->BruteSolutionByActions()
                                : &gr.LinkToTextData->SolutionByActions();
  return r;
}

void TGraphicSolutionByActions::DrawOnBitmap(TBitmap& bitmap, int w, int& h, int IndentBefore,
                                             bool DrawNestedActions) const {
  // IndentBefore is spent on the header alone; the actions follow directly under it.
  Header->DrawOnBitmap(bitmap, w, h, IndentBefore);
  Actions->DrawOnBitmap(bitmap, AddLengths(w, NestingIndentAfterHeader), h, 0, DrawNestedActions);
}

std::unique_ptr<TGraphicSolutionBySteps> TGraphicSolutionBySteps::Create(TGraphicResult& gr,
                                                                         bool IsBrute) {
  auto r = std::make_unique<TGraphicSolutionBySteps>();
  r->NestingIndentAfterHeader = gr.GraphicOptions().NestingIndentAfterHeader;
  TTemplatesHeaders& h = gr.Templates.Headers;
  r->Header = gr.BuildTExprClassesArrayFromTemplate(
      IsBrute ? h.BruteSolutionByStepsHeaderTemplate : h.SolutionByStepsHeaderTemplate, 1, IsBrute);
  // Steps take no outer number, as they don't nest in one another; only their composing actions go
  // deeper.
  r->Steps = TGraphicStepsArray::CreateAndFill(
      gr, IsBrute ? gr.Source().BruteSteps() : gr.Source().Steps(), IsBrute, 2);
  if (!r->Steps) return nullptr;
  if (gr.LinkToTextData)
    r->LinkToTextData = IsBrute ? &gr.LinkToTextData->BruteSolutionBySteps()
                                : &gr.LinkToTextData->SolutionBySteps();
  return r;
}

void TGraphicSolutionBySteps::DrawOnBitmap(TBitmap& bitmap, int w, int& h, int IndentBefore,
                                           bool DrawNestedActions) const {
  // As with actions, the gap comes before the header and the steps stand right below it, further
  // in.
  Header->DrawOnBitmap(bitmap, w, h, IndentBefore);
  Steps->DrawOnBitmap(bitmap, AddLengths(w, NestingIndentAfterHeader), h, 0, DrawNestedActions);
}

std::unique_ptr<TGraphicEquationSolution> TGraphicEquationSolution::Create(TGraphicResult& gr) {
  auto r = std::make_unique<TGraphicEquationSolution>();
  r->VerticalIndent = gr.GraphicOptions().VerticalIndent;
  TCatalogOfTemplates& t = gr.Templates;
  r->Header =
      gr.BuildTExprClassesArrayFromCTemplate(t.Headers.EquationSolutionHeaderTemplate, 1, false);
  const TEqSolvingResult& s = gr.Source().Solution();
  // A result that matches no row keeps the header as its solution template.
  TCompositeTemplate* selected = &t.Headers.EquationSolutionHeaderTemplate;
  TEquationsTemplates& q = t.Equations;
  // SolutionType is looked at only within its own equation type. For example, etSquare with
  // stSquareOneRoot selects SquareEquationWithOneRootTemplate.
  if (s.EquationType == etCantSolve) {
    selected = &q.CantSolveTemplate;
  } else if (s.EquationType == etSimple) {
    if (s.SolutionType == stSimpleOneRoot) selected = &q.SimpleEquationWithOneRootTemplate;
    if (s.SolutionType == stSimpleTwoRoots) selected = &q.SimpleEquationWithTwoRootsTemplate;
  } else if (s.EquationType == etSquare) {
    if (s.SolutionType == stSquareNoRoots) selected = &q.SquareEquationWithNoRootsTemplate;
    if (s.SolutionType == stSquareOneRoot) selected = &q.SquareEquationWithOneRootTemplate;
    if (s.SolutionType == stSquareTwoRoots) selected = &q.SquareEquationWithTwoRootsTemplate;
  }
  r->Solution = gr.BuildTExprClassesArrayFromCTemplate(*selected, 2, false);
  r->NestingIntent = gr.GraphicOptions().NestingIntent;
  // An empty first line means there is no answer to show. Answer and the checks then stay unset,
  // and drawing ends after the solution. The templates used from here on are made for this call,
  // so typesetting may change them freely.
  if (TCompositeTemplate answer = EquationAnswerLines(s, gr.Language()); !answer[0].empty()) {
    r->Answer = gr.BuildTExprClassesArrayFromCTemplate(answer, 1, false);
    // The checks of the roots are built only under a check header. Levels 2 and 3 correspond to
    // the one and two indents they are drawn with.
    if (TTemplate header = EquationCheckHeaderTemplate(s, gr.Language()); !header.empty()) {
      r->CheckHeader = gr.BuildTExprClassesArrayFromTemplate(header, 2, false);
      for (TCompositeTemplate& root : EquationCheckTemplates(s, gr.Language()))
        r->CheckRoots.push_back(gr.BuildTExprClassesArrayFromCTemplate(root, 3, false));
    }
  }
  // One check at the end is enough, because everything built so far is dropped together with r.
  if (gr.Aborted()) return nullptr;
  if (gr.LinkToTextData) r->LinkToTextData = &gr.LinkToTextData->EquationSolution();
  return r;
}

void TGraphicEquationSolution::DrawOnBitmap(TBitmap& bitmap, int w, int& h, int IndentBefore,
                                            bool /*DrawNestedActions*/) const {
  Header->DrawOnBitmap(bitmap, w, h, IndentBefore);
  Solution->DrawOnBitmap(bitmap, w, h, VerticalIndent);
  // The parts depend on each other in this order: no answer means no check header, and no check
  // header means no roots.
  if (!Answer) return;
  Answer->DrawOnBitmap(bitmap, w, h, VerticalIndent);
  if (!CheckHeader) return;
  CheckHeader->DrawOnBitmap(bitmap, AddLengths(w, NestingIntent), h, 0);
  // With w = 20 and NestingIntent = 20 the check header starts at 40 and the roots at 60. The
  // first root follows its header without a gap, and later ones are set apart by VerticalIndent.
  for (std::size_t i = 0; i < CheckRoots.size(); ++i)
    CheckRoots[i]->DrawOnBitmap(bitmap, AddLengths(w, 2 * NestingIntent), h,
                                i > 0 ? VerticalIndent : 0);
}

}  // namespace tavrimesh
