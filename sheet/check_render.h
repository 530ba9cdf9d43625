// A solution check on the paper sheet: the worker checks the chain and typesets its lines,
// the interface thread lays them out (the correction collapsed under its line).
#pragma once

#include <atomic>
#include <memory>

#include "engine/solution_check.h"
#include "output/check_graphic.h"
#include "output/graphic_options.h"

namespace tavrimesh {

class TPaperSheet;

struct TCheckSheet {
  TChainCheck Check;
  std::vector<TCheckGraphicLine> Lines;
};

// Worker thread. `cancel` may be null.
std::unique_ptr<TCheckSheet> BuildCheckSheet(u16v chain, TSolvingMode mode, TAngleUnit angle,
                                             const TGraphicOptions& options,
                                             TEngineLocalizationLanguage language,
                                             TCheckCancel* cancel);

// Interface thread: clears the sheet and lays the check out.
void PresentCheckSheet(TPaperSheet& sheet, const TCheckSheet& check);

}  // namespace tavrimesh
