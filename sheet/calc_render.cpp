// The worker builds every typeset part of a result for one set of graphic options; the
// interface thread lays them out on the paper sheet.
#include "sheet/calc_render.h"

#include <QImage>
#include <QString>
#include <map>
#include <memory>

#include "engine/math_engine.h"
#include "output/graphic_result.h"
#include "output/lang_texts.h"
#include "output/qt/qt_bitmap.h"
#include "output/text_result.h"
#include "sheet/check_render.h"
#include "sheet/paper_sheet.h"
#include "sheet/sheet_parts.h"

namespace tavrimesh {

namespace {

// The faces and measurements of the renderings a thread builds, one set per pixel ratio: the
// next result measures what the last one did without asking Qt again. A rendering is read
// by the interface thread only while its worker is idle. Renewed now and then, so that what
// they have measured does not grow for ever.
std::shared_ptr<TQtMeasures> ThreadMeasures(double pixelRatio) {
  struct TKept {
    std::shared_ptr<TQtMeasures> Measures;
    int Uses = 0;
  };
  thread_local std::map<double, TKept> kept;
  constexpr int kRenderingsPerMeasures = 50;
  TKept& k = kept[pixelRatio];
  if (!k.Measures || ++k.Uses > kRenderingsPerMeasures) {
    k.Measures = std::make_shared<TQtMeasures>();
    k.Uses = 0;
  }
  return k.Measures;
}

}  // namespace

struct TRendering {
  explicit TRendering(double pixelRatio) : Bitmaps(pixelRatio, ThreadMeasures(pixelRatio)) {}
  TGraphicOptions Options;
  TQtBitmapFactory Bitmaps;
  TNoRequest None;  // stands in for an engine that raised an exception
  TEngineLocalizationLanguage Language = ellRU;
  std::unique_ptr<TGraphicResult> Graphic;
  std::unique_ptr<TCheckSheet> Check;  // a solution check instead of a solution
};

void TRenderingDeleter::operator()(TRendering* r) const { delete r; }

const TGraphicOptions& RenderingOptions(const TRendering& r) { return r.Options; }
double RenderingPixelRatio(const TRendering& r) { return r.Bitmaps.PixelRatio(); }
TGraphicResult* RenderingGraphicResult(const TRendering& r) { return r.Graphic.get(); }

void SolveForSheet(TMathEngine& e) {
  e.Expression();
  if (e.Error() != meNoError) return;
  e.Answer();
  e.Actions();
  e.BruteAnswer();
  e.BruteActions();
  if (e.IsEquation) e.Solution();
}

PRendering BuildRendering(TMathEngine* engine, TTextResult* text, const TGraphicOptions& options,
                          bool calcError, TEngineLocalizationLanguage language, double pixelRatio) {
  PRendering r(new TRendering(pixelRatio));
  r->Options = options;
  r->Language = language;
  if (calcError || !engine) {
    r->Graphic = std::make_unique<TGraphicResult>(r->None, nullptr, language, r->Bitmaps);
    r->Graphic->SetGraphicOptions(options);
    r->Graphic->GetGlobalErrorMsg(geExceptionDuringCalculating);
    return r;
  }
  r->Graphic = std::make_unique<TGraphicResult>(*engine, language, r->Bitmaps);
  r->Graphic->SetGraphicOptions(options);
  r->Graphic->LinkToTextData = text;
  // Every part is typeset here, in the order the sheet shows them, so that the interface
  // thread only lays out finished formulas.
  TGraphicResult& g = *r->Graphic;
  g.Expression();
  if (engine->Error() == meNoError) {
    g.Answer();
    g.SolutionByActions();
    g.SolutionBySteps();
    g.BruteAnswer();
    g.BruteSolutionByActions();
    g.BruteSolutionBySteps();
    if (engine->IsEquation) g.EquationSolution();
    g.BruteSolutionHeader();
  } else if (!IsInputError(engine->Error())) {
    g.Answer();
  }
  return r;
}

PRendering BuildCheckRendering(const TCalcRequest& request, TCheckCancel* cancel,
                               TEngineLocalizationLanguage language) {
  PRendering r(new TRendering(request.PixelRatio));
  r->Options = request.GraphicOptions;
  r->Language = language;
  r->Check = BuildCheckSheet(request.Expression, request.SolvingMode, request.AngleUnit,
                             request.GraphicOptions, language, cancel);
  return r;
}

namespace {

QString Q(const u16& s) { return QString::fromStdU16String(s); }

void AddLine(TPaperSheet& sheet, TExprClassesArray* formula, const QString& text) {
  if (!formula) return;
  sheet.Item().Add(FormulaPicture(*formula), text, false, MakeMargins(0, 100, 0, 0), false, true);
}

}  // namespace

void PresentRendering(TPaperSheet& sheet, const TRendering& r, TMathEngine* engine,
                      TTextResult* text, bool calcError, std::shared_ptr<const void> keepAlive) {
  if (r.Check) return PresentCheckSheet(sheet, *r.Check);
  // The pictures share their faces and measurements with the earlier results of this sheet.
  // Not the worker's: Qt's faces belong to the thread that opened them.
  const TFormulaBitmapsScope scope(sheet.FormulaBitmaps(r.Bitmaps.PixelRatio()),
                                   std::move(keepAlive));
  sheet.Clear();
  TGraphicResult& g = *r.Graphic;
  if (calcError || !engine) {
    AddLine(sheet, g.GetGlobalErrorMsg(geExceptionDuringCalculating),
            text ? Q(text->GetGlobalErrorMsg(geExceptionDuringCalculating))
                 : Q(GlobalErrorText(r.Language, geExceptionDuringCalculating)));
  } else {
    AddLine(sheet, g.Expression(), text ? Q(text->Expression()) : QString());
    if (!IsInputError(engine->Error())) {
      AddLine(sheet, g.Answer(), text ? Q(text->Answer()) : QString());
      const bool differs = engine->Answer() != engine->BruteAnswer();
      const bool show = engine->SimpCount > 0 || differs;
      if (show && engine->Error() == meNoError) {
        if (engine->SimpCount > 0) {
          if (auto* p = g.SolutionByActions()) AddSolutionPart(sheet, sheet.Item(), *p, 2);
          if (auto* p = g.SolutionBySteps()) AddSolutionPart(sheet, sheet.Item(), *p, 2);
        }
        if (differs) AddBruteSolution(sheet, g, sheet.Item(), engine->BruteSimpCount > 0, 3);
      }
      if (engine->IsEquation && engine->Error() == meNoError)
        if (auto* p = g.EquationSolution()) AddSolutionPart(sheet, sheet.Item(), *p, 1);
    }
  }
  // The user's expand and collapse choices survive a re-rendering.
  sheet.ApplySavedOutputStructure();
  sheet.RePrintAll();
  sheet.RefreshPageCount();
}

}  // namespace tavrimesh
