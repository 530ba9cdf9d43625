#include "sheet/calc_render.h"

#include <gtest/gtest.h>

#include "output/lang_texts.h"
#include "sheet/calc_request.h"
#include "sheet/paper_sheet.h"

namespace tavrimesh {
namespace {

// A request whose engine failed has no text result; the sheet's line still carries the
// message as text (for copying), in the request's language.
TEST(CalcRender, AFailedRequestSaysSoInItsLanguage) {
  for (auto language : {ellRU, ellEN}) {
    TPaperSheet sheet{17, 31, 40};
    PRendering r =
        BuildRendering(nullptr, nullptr, SheetGraphicOptions(17, 31, 40), true, language);
    PresentRendering(sheet, *r, nullptr, nullptr, true);
    ASSERT_EQ(sheet.Item().Count(), 1);
    const QString expected =
        QString::fromStdU16String(GlobalErrorText(language, geExceptionDuringCalculating));
    EXPECT_EQ(sheet.Item().SubBitmaps[0].Text, expected);
  }
  EXPECT_EQ(GlobalErrorText(ellEN, geExceptionDuringCalculating),
            u"An error occurred during the calculation");
  EXPECT_EQ(GlobalErrorText(ellRU, geCalculationIsOutOfTime).empty(), false);
}

}  // namespace
}  // namespace tavrimesh
