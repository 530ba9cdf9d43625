// How a solution is typeset: faces, heights, colours (0x00BBGGRR), widths and indents.
#pragma once

#include <cstdint>

#include "engine/notation.h"
#include "output/school_notation.h"
#include "output/templates.h"

namespace tavrimesh {

struct TGraphicOptions {
  u16 FontName = u"Courier New";
  int FontHeight = 20;
  std::uint32_t ExprFontColor = 0;          // formulas, error texts inside answers and steps
  std::uint32_t TextFontColor = 0xFF0000;   // captions, numbers, hints (blue)
  std::uint32_t ErrorFontColor = 0x0000FF;  // error messages (red)
  int MaxImageWidth = 2147483647;           // width for a line, before indents
  int MaxImageHeight = 2147483647;          // height limit of a column picture
  int NestingIntent = 20;
  int NestingIndentAfterHeader = 20;
  int NestingIndentAfterBruteSolutionHeader = 20;
  int OuterIndent = 20;
  int MinFontHeight = 1;
  int VerticalIndent = 20;
  TNotation Notation = TNotation::Plain;  // the signs and the decimal separator of formulas
  friend bool operator==(const TGraphicOptions&, const TGraphicOptions&) = default;

  // The appearance the template placeholders are resolved with.
  TTemplateAppearance Appearance() const {
    return {FontName, FontHeight, ExprFontColor, TextFontColor, ErrorFontColor};
  }
};

inline TGraphicOptions InitGraphicOptions() { return {}; }

inline void SetIndents(TGraphicOptions& o, int value) {
  o.NestingIntent = o.NestingIndentAfterHeader = o.NestingIndentAfterBruteSolutionHeader =
      o.OuterIndent = value;
}

// Whether an earlier rendering can be reused for these options.
inline bool SameGraphicOptions(const TGraphicOptions& a, const TGraphicOptions& b) {
  return a.FontHeight == b.FontHeight && a.ExprFontColor == b.ExprFontColor &&
         a.TextFontColor == b.TextFontColor && a.MaxImageWidth == b.MaxImageWidth &&
         a.Notation == b.Notation;
}

}  // namespace tavrimesh
