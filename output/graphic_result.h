// The solution of one request as typeset lines: the expression, the answer, the solutions by
// actions and by steps, the brute (approximate) solution, the equation solution and the
// error messages, each built from the output templates on first read and cached. Formulas
// wider than the room at their nesting depth break before an operator, long texts wrap at
// spaces. Everything is measured on a work picture of the given bitmap factory, so the whole
// layout runs on the recording canvas as well as on QImage.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/column_layout.h"
#include "engine/markup.h"
#include "engine/math_engine.h"
#include "output/bitmap.h"
#include "output/expr_classes_array.h"
#include "output/graphic_options.h"
#include "output/graphic_solution.h"
#include "output/output_context.h"
#include "output/text_result.h"

namespace tavrimesh {

// The top row of a built formula as far as line breaking reads it: each box's width and,
// for the signs of relations and sums, which sign it is.
struct TTopRowBox {
  enum TKind : unsigned char { Other, Relation, Sum };
  TKind Kind = Other;
  char16_t Symbol = 0;
  int Width = 0;
};
struct TTopRow {
  bool Chain = false;  // a chain of boxes: else nothing is read off it
  std::vector<TTopRowBox> Boxes;
};

class TGraphicResult : public TOutputContext {
 public:
  // Solves nothing itself: every value is read from the solver when a part needs it. The
  // solver, the factory and a linked text result must outlive the graphic result.
  TGraphicResult(TMathEngine& a, TEngineLocalizationLanguage aLanguage,
                 const TBitmapFactory& Bitmaps);
  // Values from Request; Solver (may be null) answers Aborted and is the ancestor of the
  // engines that turn notation into markup.
  TGraphicResult(TSolvedRequest& Request, TMathEngine* Solver,
                 TEngineLocalizationLanguage aLanguage, const TBitmapFactory& Bitmaps);
  ~TGraphicResult();
  TGraphicResult(const TGraphicResult&) = delete;
  TGraphicResult& operator=(const TGraphicResult&) = delete;

  // Takes the request's options and applies them to the header templates.
  void SetGraphicOptions(const TGraphicOptions& Options);
  const TGraphicOptions& GraphicOptions() const { return FGraphicOptions; }

  TSolvedRequest& Source() { return *FSource; }
  TMathEngine* Solver() const { return FSolver; }
  bool Aborted() const { return FSolver && FSolver->Aborted(); }
  const TBitmapFactory& Bitmaps() const { return FBitmaps; }

  // The text twins the built objects link to; not owned, may stay null.
  TTextResult* LinkToTextData = nullptr;
  // Copied into every action list; the solver's mode unless set otherwise.
  TSolvingMode SolvingMode = smDefault;
  // Line breaking passes over the break positions whose left part is known to be too wide
  // without building them; with this set it builds every one (the same lines, slower).
  bool BuildEveryBreak = false;

  // Built on first read and cached; null while the solver is aborted.
  TExprClassesArray* Expression();
  TExprClassesArray* Answer();
  TExprClassesArray* BruteAnswer();
  TExprClassesArray* BruteSolutionHeader();
  TGraphicSolutionByActions* SolutionByActions();
  TGraphicSolutionByActions* BruteSolutionByActions();
  TGraphicSolutionBySteps* SolutionBySteps();
  TGraphicSolutionBySteps* BruteSolutionBySteps();
  TGraphicEquationSolution* EquationSolution();
  // Cached for the error last asked for.
  TExprClassesArray* GetGlobalErrorMsg(TGlobalError GlobalError);

  // Resolves the placeholders of Template in place, then typesets its elements for the width
  // of NestingLevel. Kinds 0, 7 and 8 become kind 4 in place; the formula of a kind-2 element
  // is adopted by the array (hand it over with release()) and the element's pointer cleared.
  std::unique_ptr<TExprClassesArray> BuildTExprClassesArrayFromTemplate(
      TTemplate& Template, int NestingLevel, bool UnderBruteSolutionHeader);
  std::unique_ptr<TExprClassesArray> BuildTExprClassesArrayFromCTemplate(
      TCompositeTemplate& CTemplate, int NestingLevel, bool UnderBruteSolutionHeader);
  void FillSomeExprClassesInTemplate(TTemplate& Template);
  // The width a line at NestingLevel may take (level 1 is the outermost).
  int CalculateMaxWidth(int NestingLevel, bool UnderBruteSolutionHeader) const;
  // A text cut into pieces of at most MaxWidth (the first at most FirstLineWidth when that is
  // not -1; an empty first piece when the text must start on a new line). A word that fits
  // nowhere lowers the font, not below MinFontHeight; at that floor it stands alone.
  void WrapTextRecord(const TTextRecord& Record, int MaxWidth, int FirstLineWidth,
                      TTextRecordsArray& Pieces);

  // The brute header, then one indent further in the brute answer and the brute solutions by
  // actions and by steps.
  void DrawBruteSolutionOnBitmap(TBitmap& bitmap, int w, int& h, int IndentBefore,
                                 bool DrawNestedActions);
  // The whole solution: the parts, order and conditions of the text result's full solution,
  // one under another inside a white frame of the outer indent, a gap of VerticalIndent
  // where the text has an empty line.
  // False when the solver was aborted (the picture is then incomplete).
  bool DrawFullSolutionOnBitmap(TBitmap& bitmap);

  // The picture of a column calculation at the width of NestingLevel, Header drawn above it.
  // A layout drawn before with the same header and level gives the same picture again.
  std::shared_ptr<const TBitmap> MakeColumnPicture(const TArithmeticsInColumn& Layout, u16v Header,
                                                   int NestingLevel);
  // The message of the solver's error in the language of the result.
  u16 ErrorMessage();
  // The engine notation as markup (the solver's ancestor runs the conversion).
  u16 ToMarkup(u16v Notation);

 private:
  template <class T, class Build>
  T* Cached(std::unique_ptr<T>& slot, Build build);
  std::unique_ptr<TExprClassesArray> BuildOnce(TTemplate& Template);
  bool FinishFrame(TBitmap& bitmap, int margin);

  std::unique_ptr<TSolvedRequest> FOwnedSource;
  TSolvedRequest* FSource;
  TMathEngine* FSolver;  // not owned
  const TBitmapFactory& FBitmaps;
  TGraphicOptions FGraphicOptions;
  std::unique_ptr<TBitmap> FWorkBitmap;  // every formula is measured on its canvas

  std::unique_ptr<TExprClassesArray> FExpression, FAnswer, FBruteAnswer, FBruteSolutionHeader,
      FGlobalErrorMsg;
  std::unique_ptr<TGraphicSolutionByActions> FGrSolutionByActions, FBruteSolutionByActions;
  std::unique_ptr<TGraphicSolutionBySteps> FSolutionBySteps, FBruteSolutionBySteps;
  std::unique_ptr<TGraphicEquationSolution> FEquationSolution;
  std::optional<TGlobalError> FLastGlobalError;
  // The conversions so far: line breaking converts the same texts again and again.
  std::unordered_map<u16, u16> FMarkups;
  // The same for the parts between relations: the texts of a solution share most of them.
  TMarkupParts FMarkupParts;

  // How the rest of a broken formula went on from the start of a new line, for every such
  // rest typeset so far: the steps of a solution repeat the same long tails, and a tail at
  // the start of a line always breaks the same way. Kept only where not every break is built.
  struct TRestKey {
    u16 Text;          // the rest in notation
    char16_t Pending;  // the operator in front of it
    int FontHeight, Reserve;
    long long MaxWidth;
    TNotation Notation;
    friend bool operator==(const TRestKey&, const TRestKey&) = default;
  };
  struct TRestKeyHash {
    std::size_t operator()(const TRestKey& k) const;
  };
  struct TRestLines {
    u16 Line;                          // the markup of the line the rest begins with
    const TRestLines* Next = nullptr;  // what follows on the next line; none at the end
    // That line as built when first repeated, for the next repetitions to share; never
    // the last line of a rest.
    mutable std::shared_ptr<TExprClass> Built;
  };
  std::unordered_map<TRestKey, TRestLines, TRestKeyHash> FRestLines;
  std::size_t FRestLinesSize = 0;  // characters held, kept within a bound

  // The width of every left part of a break built so far, by its markup and font height:
  // the search for a break builds the same left parts again for the actions a step is
  // composed of and for the lines that repeat the same long tails. A left part known to be
  // too wide is then not built again.
  struct TWidthKey {
    u16 Markup;
    int FontHeight;
    friend bool operator==(const TWidthKey&, const TWidthKey&) = default;
  };
  struct TWidthKeyHash {
    std::size_t operator()(const TWidthKey& k) const;
  };
  std::unordered_map<TWidthKey, int, TWidthKeyHash> FLeftWidths;
  std::size_t FLeftWidthsSize = 0;  // characters held, kept within a bound

  // The top rows of the starts of long rests, by markup and font height: the steps of a
  // solution repeat the same long starts.
  std::unordered_map<TWidthKey, TTopRow, TWidthKeyHash> FStartRows;
  std::size_t FStartRowsSize = 0;  // characters held, kept within a bound
  // How wide a character of the last start measured was on average (0 before the first):
  // a start needs not be much longer than the room it must fill.
  long double FStartWidthPerChar = 0;

  // The column pictures drawn so far: a solution often repeats a calculation.
  struct TColumnKey {
    TArithmeticsInColumn Layout;
    u16 Header;
    int NestingLevel;
    friend bool operator<(const TColumnKey& a, const TColumnKey& b) {
      return std::tie(a.Layout.Column, a.Layout.Answer, a.Layout.ErrorFlag, a.Header,
                      a.NestingLevel) < std::tie(b.Layout.Column, b.Layout.Answer,
                                                 b.Layout.ErrorFlag, b.Header, b.NestingLevel);
    }
  };
  std::map<TColumnKey, std::shared_ptr<const TBitmap>> FColumnPictures;

  friend class TTemplateTypesetter;
};

}  // namespace tavrimesh
