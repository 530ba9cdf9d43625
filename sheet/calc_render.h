// What the calculation worker builds for one set of graphic options, and how the interface
// thread lays it out on the paper sheet.
#pragma once

#include <memory>

#include "sheet/calc_request.h"

namespace tavrimesh {

class TMathEngine;
class TCheckCancel;
class TTextResult;
class TPaperSheet;
struct TRendering;

struct TRenderingDeleter {
  void operator()(TRendering* r) const;
};
using PRendering = std::unique_ptr<TRendering, TRenderingDeleter>;

// Worker thread: every result of `engine` the sheet shows, computed in the order the sheet
// reads them (an input error leaves all but the expression out).
void SolveForSheet(TMathEngine& engine);

// Worker thread. `engine` and `text` may be null after an exception (calcError set).
// The pictures are drawn with `pixelRatio` device pixels per sheet pixel.
PRendering BuildRendering(TMathEngine* engine, TTextResult* text, const TGraphicOptions& options,
                          bool calcError, TEngineLocalizationLanguage language = ellRU,
                          double pixelRatio = 1);
// Worker thread: the check of request.Expression as a pupil's solution.
PRendering BuildCheckRendering(const TCalcRequest& request, TCheckCancel* cancel,
                               TEngineLocalizationLanguage language = ellRU);
const TGraphicOptions& RenderingOptions(const TRendering& r);
double RenderingPixelRatio(const TRendering& r);
class TGraphicResult;
TGraphicResult* RenderingGraphicResult(const TRendering& r);

// Interface thread: clears the sheet and lays the result out. With `keepAlive`, an owner of
// `r` that the sheet's lines may keep, the formulas are painted only when first drawn or
// asked for; without, all of them now.
void PresentRendering(TPaperSheet& sheet, const TRendering& r, TMathEngine* engine,
                      TTextResult* text, bool calcError,
                      std::shared_ptr<const void> keepAlive = nullptr);

}  // namespace tavrimesh
