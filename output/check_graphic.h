// A solution check as typeset lines: the header with, as its open details, each of the
// pupil's lines as a formula with
// a tick or a cross and the reason, the solver's next step as details of the first wrong
// (or the unfinished last) line, and the closing sentences.
#pragma once

#include <memory>
#include <vector>

#include "engine/solution_check.h"
#include "output/bitmap.h"
#include "output/expr_classes_array.h"
#include "output/graphic_options.h"

namespace tavrimesh {

struct TCheckGraphicLine {
  std::unique_ptr<TExprClassesArray> Formula;
  u16 Text;                                // the same line as plain text (copying the sheet)
  std::vector<TCheckGraphicLine> Details;  // shown when the line is opened
  bool DetailsOpen = false;                // shown from the start
};

// Colours of the marks, 0x00BBGGRR.
inline constexpr std::uint32_t CheckRightColor = 0x00008C00;
inline constexpr std::uint32_t CheckWrongColor = 0x000000D0;
inline constexpr std::uint32_t CheckUnfinishedColor = 0x000070D0;

// Typesets everything at once; the factory must outlive the call only.
std::vector<TCheckGraphicLine> BuildCheckGraphic(const TChainCheck& Check,
                                                 TEngineLocalizationLanguage Language,
                                                 const TGraphicOptions& Options,
                                                 const TBitmapFactory& Bitmaps);

}  // namespace tavrimesh
