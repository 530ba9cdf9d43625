// One request of the window to the calculation handler.
#pragma once

#include "engine/vocabulary.h"
#include "output/graphic_options.h"

namespace tavrimesh {

struct TCalcRequest {
  u16 Expression;
  TSolvingMode SolvingMode = smDefault;
  TAngleUnit AngleUnit = degree;
  TEngineLocalizationLanguage Language = ellRU;  // of the solution's words
  TGraphicOptions GraphicOptions;
  double PixelRatio = 1;  // device pixels per sheet pixel of the screen the sheet is on
  bool Check = false;     // the expression is a pupil's solution to check line by line
  friend bool operator==(const TCalcRequest&, const TCalcRequest&) = default;
};

// The options the window derives from the sheet: font height = cell size + 1, lines as wide
// as the page less 5 cells, column pictures as tall as the page less 4 cells.
inline TGraphicOptions SheetGraphicOptions(int cellSize, int pageWidthInCells,
                                           int pageHeightInCells) {
  TGraphicOptions o = InitGraphicOptions();
  o.FontHeight = cellSize + 1;
  o.MaxImageWidth = (cellSize + 1) * (pageWidthInCells - 5);
  o.MaxImageHeight = (pageHeightInCells - 4) * cellSize;
  o.FontName = u"Verdana";
  return o;
}

}  // namespace tavrimesh
