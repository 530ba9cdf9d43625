#include "sheet/calc_render.h"

#include <gtest/gtest.h>

#include "engine/math_engine.h"
#include "output/lang_texts.h"
#include "output/output_context.h"
#include "output/text_result.h"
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

// A sheet keeps the faces and measurements of its results for the next ones: a result laid
// out after others, at either pixel ratio, is the same picture as on a fresh sheet.
TEST(CalcRender, ASheetInUseDrawsAResultAsAFreshSheetDoes) {
  struct TSolved {
    std::unique_ptr<TMathEngine> Engine;
    TOutputContext Context{ellRU};
    std::unique_ptr<TTextResult> Text;
    explicit TSolved(u16v input)
        : Engine(std::make_unique<TMathEngine>(input, nullptr, smDefault)) {
      SolveForSheet(*Engine);
      Text = std::make_unique<TTextResult>(*Engine, Context, true);
    }
  };
  const TGraphicOptions options = SheetGraphicOptions(17, 31, 40);
  auto present = [&](TPaperSheet& sheet, TSolved& s, double ratio) {
    PRendering r = BuildRendering(s.Engine.get(), s.Text.get(), options, false, ellRU, ratio);
    PresentRendering(sheet, *r, s.Engine.get(), s.Text.get(), false);
    return sheet.Picture();
  };
  for (double ratio : {1.0, 2.0}) {
    SCOPED_TRACE(ratio);
    TPaperSheet used{17, 31, 40};
    used.SetPixelRatio(ratio);
    for (const char16_t* before : {u"x^2-5*x+6=0", u"2 1//3+1 1//6", u"(a+1)*(a+2)"}) {
      TSolved s(before);
      present(used, s, ratio);
    }
    for (const char16_t* input : {u"x^2+x-1=0", u"1//2+1//3", u"(a+1)*(a+2)"}) {
      SCOPED_TRACE(ToUtf8(input));
      TSolved again(input), fresh(input);
      TPaperSheet first{17, 31, 40};
      first.SetPixelRatio(ratio);
      EXPECT_EQ(present(used, again, ratio), present(first, fresh, ratio));
    }
  }
}

}  // namespace
}  // namespace tavrimesh
