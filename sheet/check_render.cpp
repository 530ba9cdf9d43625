/*
 * Checks a chain of solution lines and typesets it into a TCheckSheet, then lays that result out
 * on the paper sheet as nested lists. BuildCheckSheet touches no sheet; PresentCheckSheet replaces
 * what the sheet showed.
 */
#include "sheet/check_render.h"

#include "output/qt/qt_bitmap.h"
#include "sheet/paper_sheet.h"
#include "sheet/sheet_parts.h"

namespace tavrimesh {

namespace {

QString Q(const u16& s) { return QString::fromStdU16String(s); }

// One level of lines; details start hidden and open with a click on their line.
void AddLines(TPaperSheet& sheet, TBitmapItem& item, const std::vector<TCheckGraphicLine>& lines,
              bool visible, const TBitMapMargins& margins) {
  item.SetLevel(sheet.EnterLevel());
  for (const TCheckGraphicLine& line : lines) {
    if (!line.Formula) continue;
    const int i =
        item.Add(FormulaImage(*line.Formula), Q(line.Text), false, margins, false, visible);
    // The details get the level that EnterLevel will return inside the recursion: with the counter
    // at 1, both give 2.
    if (!line.Details.empty())
      AddLines(sheet, item.Details(i, sheet.LevelCounter() + 1), line.Details, line.DetailsOpen,
               MakeMargins(line.DetailsOpen ? 0 : 100, 30, 0, 0));
  }
  sheet.LeaveLevel();
}

}  // namespace

std::unique_ptr<TCheckSheet> BuildCheckSheet(u16v chain, TSolvingMode mode, TAngleUnit angle,
                                             const TGraphicOptions& options,
                                             TEngineLocalizationLanguage language,
                                             TCheckCancel* cancel) {
  auto sheet = std::make_unique<TCheckSheet>();
  sheet->Check = CheckSolution(chain, mode, angle, cancel);
  const TQtBitmapFactory bitmaps;
  sheet->Lines = BuildCheckGraphic(sheet->Check, language, options, bitmaps);
  return sheet;
}

void PresentCheckSheet(TPaperSheet& sheet, const TCheckSheet& check) {
  const TQtBitmapFactory bitmaps;
  const TFormulaBitmapsScope scope(bitmaps);
  sheet.Clear();
  AddLines(sheet, sheet.Item(), check.Lines, true, MakeMargins(0, 60, 0, 0));
  // The saved choices go in before the layout, because RePrintAll places only visible lines and
  // RefreshPageCount reads the bottom that layout left.
  sheet.ApplySavedOutputStructure();
  sheet.RePrintAll();
  sheet.RefreshPageCount();
}

}  // namespace tavrimesh
