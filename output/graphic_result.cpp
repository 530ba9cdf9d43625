/*
 * Builds the parts of one solved request on demand and draws them one under another on a bitmap.
 * The accessors go through Cached, which typesets a part from its templates on first read and
 * gives null while the solver is aborted, so a caller must test the pointer before drawing.
 * Drawing passes a running row h by reference from part to part, which makes the order of the
 * calls the order on the page. New options reach only what is built after SetGraphicOptions, since
 * it clears the measuring caches and column pictures but leaves finished parts alone.
 */
#include "output/graphic_result.h"

#include <algorithm>

#include "output/column_picture.h"
#include "output/lang_texts.h"

namespace tavrimesh {

// FOwnedSource is declared before FSource in the class, so it already exists when its pointer is
// taken. The 1 by 1 work bitmap is enough because it serves for measuring only.
TGraphicResult::TGraphicResult(TMathEngine& a, TEngineLocalizationLanguage aLanguage,
                               const TBitmapFactory& Bitmaps)
    : TOutputContext(aLanguage),
      FOwnedSource(std::make_unique<TEngineSolvedRequest>(a)),
      FSource(FOwnedSource.get()),
      FSolver(&a),
      FBitmaps(Bitmaps),
      FWorkBitmap(Bitmaps.NewBitmap(1, 1)) {
  SolvingMode = a.SolvingMode();
  SetGraphicOptions(InitGraphicOptions());
}

// Request stays with the caller. With a null Solver, Aborted() is false throughout and SolvingMode
// keeps smDefault.
TGraphicResult::TGraphicResult(TSolvedRequest& Request, TMathEngine* Solver,
                               TEngineLocalizationLanguage aLanguage, const TBitmapFactory& Bitmaps)
    : TOutputContext(aLanguage),
      FSource(&Request),
      FSolver(Solver),
      FBitmaps(Bitmaps),
      FWorkBitmap(Bitmaps.NewBitmap(1, 1)) {
  if (Solver) SolvingMode = Solver->SolvingMode();
  SetGraphicOptions(InitGraphicOptions());
}

TGraphicResult::~TGraphicResult() = default;

void TGraphicResult::SetGraphicOptions(const TGraphicOptions& Options) {
  // The caches must go together with the old options: the keys for widths, start rows and rest
  // lines hold a font height but no face, and the column picture key holds neither font nor
  // colour. Without clearing, a new face would be laid out with the old widths. FMarkups stays, as
  // its texts are converted without regard to these options.
  FGraphicOptions = Options;
  FRestLines.clear();
  FRestLinesSize = 0;
  FLeftWidths.clear();
  FLeftWidthsSize = 0;
  FStartRows.clear();
  FStartRowsSize = 0;
  FStartWidthPerChar = 0;
  FColumnPictures.clear();
  Appearance = Options.Appearance();
  Notation = Options.Notation;
  ApplyGraphicOptionsToHeaders(Templates, Options.FontHeight, Options.FontName);
}

void TGraphicResult::FillSomeExprClassesInTemplate(TTemplate& Template) {
  TRequestValues values(*FSource);
  ResolvePlaceholders(Template, values, Appearance, LangIniFile(), Language());
}

u16 TGraphicResult::ErrorMessage() {
  return GetLocalizedString(LangIniFile(), Language(),
                            static_cast<TLocalizedString>(ErrorMessageKey(FSource->Error())));
}

u16 TGraphicResult::ToMarkup(u16v Notation) {
  u16 markup;
  // The cache holds the text with the percent mark still in it; the words of the language are put
  // into the copy afterwards, on every call.
  if (auto known = FMarkups.find(u16(Notation)); known != FMarkups.end()) {
    markup = known->second;
  } else {
    markup = ExpressionToMarkup(Notation, FSolver, FMarkupParts);
    // After an abort a conversion may stop half way: such a text is not kept.
    if (!Aborted()) FMarkups.emplace(u16(Notation), markup);
  }
  // The search goes on behind the inserted words, so they are not scanned again. With a mark at 3
  // and five characters of words, the next search starts at 8.
  const u16v words = PercentOfText(Language());
  for (std::size_t at = markup.find(kPercentOfMark); at != u16::npos;
       at = markup.find(kPercentOfMark, at + words.size()))
    markup.replace(at, 1, words);
  return markup;
}

std::shared_ptr<const TBitmap> TGraphicResult::MakeColumnPicture(const TArithmeticsInColumn& Layout,
                                                                 u16v Header, int NestingLevel) {
  // The level is part of the key because it sets the width the picture has to fit.
  TColumnKey key{Layout, u16(Header), NestingLevel};
  if (auto known = FColumnPictures.find(key); known != FColumnPictures.end()) return known->second;
  // A bound on what is held: the pictures of a long solution stay with its actions anyway.
  constexpr std::size_t kMaxKept = 4096;
  // Clearing drops only the map's references; a picture still held by an action lives on through
  // its shared pointer.
  if (FColumnPictures.size() >= kMaxKept) FColumnPictures.clear();
  const TGraphicOptions& o = FGraphicOptions;
  const int maxWidth = CalculateMaxWidth(NestingLevel, false);
  // Drawn smaller until it fits the height limit and the width of its level, down to 9.
  int cell = std::max(o.FontHeight - 1, 1);
  auto picture = DrawColumn(Layout, o.ExprFontColor, cell, Header, o.FontName, FBitmaps);
  // At the default height of 20 the first try is cell 19, and at most ten smaller ones follow,
  // down to 9. A picture still too large at 9 is returned as it is. With a font height of 5 the
  // cell is 4 and the loop never runs.
  while ((picture->Height() > o.MaxImageHeight || picture->Width() > maxWidth) && cell > 9)
    picture = DrawColumn(Layout, o.ExprFontColor, --cell, Header, o.FontName, FBitmaps);
  std::shared_ptr<const TBitmap> shared = std::move(picture);
  FColumnPictures.emplace(std::move(key), shared);
  return shared;
}

// A part is built once; an aborted solver gets none, and what it left half built is dropped.
template <class T, class Build>
T* TGraphicResult::Cached(std::unique_ptr<T>& slot, Build build) {
  // Tested before the slot, so even a finished part is withheld while the solver is aborted; it
  // stays in the slot.
  if (Aborted()) return nullptr;
  if (!slot) {
    auto built = build();
    if (Aborted()) return nullptr;
    slot = std::move(built);
  }
  return slot.get();
}

// Works on the catalogue's own template, whose placeholders are resolved in place, so the result
// is meant to be kept in a slot.
std::unique_ptr<TExprClassesArray> TGraphicResult::BuildOnce(TTemplate& Template) {
  return BuildTExprClassesArrayFromTemplate(Template, 1, false);
}

TExprClassesArray* TGraphicResult::Expression() {
  return Cached(FExpression, [&] {
    // For an input error the error lines take the place of the expression.
    if (IsInputError(FSource->Error()))
      return BuildTExprClassesArrayFromCTemplate(Templates.Errors.InputErrorTemplate, 1, false);
    return BuildOnce(Templates.Simple.ExpressionTemplate);
  });
}

TExprClassesArray* TGraphicResult::Answer() {
  return Cached(FAnswer, [&] { return BuildOnce(Templates.Simple.AnswerTemplate); });
}

TExprClassesArray* TGraphicResult::BruteAnswer() {
  return Cached(FBruteAnswer, [&] { return BuildOnce(Templates.Simple.BruteAnswerTemplate); });
}

TExprClassesArray* TGraphicResult::BruteSolutionHeader() {
  return Cached(FBruteSolutionHeader,
                [&] { return BuildOnce(Templates.Headers.BruteSolutionHeaderTemplate); });
}

TGraphicSolutionByActions* TGraphicResult::SolutionByActions() {
  return Cached(FGrSolutionByActions,
                [&] { return TGraphicSolutionByActions::Create(*this, false); });
}

TGraphicSolutionByActions* TGraphicResult::BruteSolutionByActions() {
  return Cached(FBruteSolutionByActions,
                [&] { return TGraphicSolutionByActions::Create(*this, true); });
}

TGraphicSolutionBySteps* TGraphicResult::SolutionBySteps() {
  return Cached(FSolutionBySteps, [&] { return TGraphicSolutionBySteps::Create(*this, false); });
}

TGraphicSolutionBySteps* TGraphicResult::BruteSolutionBySteps() {
  return Cached(FBruteSolutionBySteps,
                [&] { return TGraphicSolutionBySteps::Create(*this, true); });
}

TGraphicEquationSolution* TGraphicResult::EquationSolution() {
  return Cached(FEquationSolution, [&] { return TGraphicEquationSolution::Create(*this); });
}

TExprClassesArray* TGraphicResult::GetGlobalErrorMsg(TGlobalError GlobalError) {
  // Asking for another error destroys the previous message, so a pointer from an earlier call must
  // not be kept. On the first call the optional is empty and differs from any error.
  if (FLastGlobalError != GlobalError) FGlobalErrorMsg.reset();
  return Cached(FGlobalErrorMsg, [&] {
    FLastGlobalError = GlobalError;
    return BuildOnce(Templates.Errors.ForGlobalError(GlobalError));
  });
}

void TGraphicResult::DrawBruteSolutionOnBitmap(TBitmap& bitmap, int w, int& h, int IndentBefore,
                                               bool DrawNestedActions) {
  // All four parts are fetched before the first is drawn, so an abort while building leaves the
  // bitmap untouched here.
  TExprClassesArray* header = BruteSolutionHeader();
  TExprClassesArray* answer = BruteAnswer();
  TGraphicSolutionByActions* byActions = BruteSolutionByActions();
  TGraphicSolutionBySteps* bySteps = BruteSolutionBySteps();
  if (!header || !answer || !byActions || !bySteps) return;
  // With the default indents and w = 20 the answer and both solutions start at 40, the header at
  // 20.
  const int inner = AddLengths(w, FGraphicOptions.NestingIndentAfterBruteSolutionHeader);
  const int gap = FGraphicOptions.VerticalIndent;
  header->DrawOnBitmap(bitmap, w, h, IndentBefore);
  answer->DrawOnBitmap(bitmap, inner, h, gap);
  byActions->DrawOnBitmap(bitmap, inner, h, gap, DrawNestedActions);
  bySteps->DrawOnBitmap(bitmap, inner, h, gap, DrawNestedActions);
}

// The outer indent as a white frame on the right and below as well.
bool TGraphicResult::FinishFrame(TBitmap& bitmap, int margin) {
  if (Aborted()) return false;
  bitmap.Resize(AddLengths(bitmap.Width(), margin), AddLengths(bitmap.Height(), margin));
  return true;
}

bool TGraphicResult::DrawFullSolutionOnBitmap(TBitmap& bitmap) {
  const int w = FGraphicOptions.OuterIndent;
  const int gap = FGraphicOptions.VerticalIndent;
  // Starts below whatever the bitmap already holds.
  int h = bitmap.Height();
  TExprClassesArray* expression = Expression();
  if (!expression) return false;
  expression->DrawOnBitmap(bitmap, w, h, w);
  if (IsInputError(FSource->Error())) return FinishFrame(bitmap, w);
  TExprClassesArray* answer = Answer();
  if (!answer) return false;
  answer->DrawOnBitmap(bitmap, w, h, gap);
  // The brute part appears only where its answer differs. No simplifications and equal answers
  // give neither solution; none and different answers give the brute one alone; three and equal
  // answers give actions and steps alone.
  const bool sameAnswers = FSource->Answer() == FSource->BruteAnswer();
  if (!(FSource->SimpCount() <= 0 && sameAnswers)) {
    if (FSource->SimpCount() > 0) {
      TGraphicSolutionByActions* byActions = SolutionByActions();
      TGraphicSolutionBySteps* bySteps = SolutionBySteps();
      if (!byActions || !bySteps) return false;
      byActions->DrawOnBitmap(bitmap, w, h, gap, true);
      bySteps->DrawOnBitmap(bitmap, w, h, gap, true);
    }
    if (!sameAnswers) {
      // This call returns nothing, so an abort inside it shows only through the test that follows.
      DrawBruteSolutionOnBitmap(bitmap, w, h, 2 * gap, true);
      if (Aborted()) return false;
    }
  }
  if (FSource->IsEquation()) {
    TGraphicEquationSolution* equation = EquationSolution();
    if (!equation) return false;
    equation->DrawOnBitmap(bitmap, w, h, 2 * gap, true);
  }
  return FinishFrame(bitmap, w);
}

}  // namespace tavrimesh
