#include "sheet/calc_render.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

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

// A sheet whose lines keep their rendering paints each formula when it is first drawn or
// asked for. Whatever is looked at first (a tile scrolled to, the whole sheet for a copy or
// print, one line's picture, lines opened later), it is what a sheet painted at once shows,
// also after the caller has let the rendering go.
TEST(CalcRender, LinesPaintedWhenFirstSeenAreThoseOfASheetPaintedAtOnce) {
  const TGraphicOptions options = SheetGraphicOptions(17, 31, 40);
  auto lines = [](const TBitmapItem& item) {
    std::vector<const TPaperSheetBitmap*> all;
    auto walk = [&all](auto& self, const TBitmapItem& it) -> void {
      for (std::size_t i = 0; i < it.SubBitmaps.size(); ++i) {
        all.push_back(&it.SubBitmaps[i]);
        if (it.SubImageItems[i]) self(self, *it.SubImageItems[i]);
      }
    };
    walk(walk, item);
    return all;
  };
  auto region = [](const TPaperSheet& sheet, const QRect& r) {
    QImage image(r.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    sheet.Paint(p, -r.topLeft(), r);
    return image;
  };
  const char16_t* inputs[] = {u"1*2+2*3+3*4+4*5+5*6+6*7+7*8+8*9+9*10+10*11+11*12+12*13",
                              u"(x+y+1)^3", u"x^2-5*x+6=0"};
  for (double ratio : {1.0, 2.0}) {
    for (const char16_t* input : inputs) {
      for (int firstLook = 0; firstLook < 4; ++firstLook) {
        SCOPED_TRACE(ToUtf8(input) + " ratio " + std::to_string(ratio) + " first look " +
                     std::to_string(firstLook));
        auto engine = std::make_unique<TMathEngine>(input, nullptr, smDefault);
        SolveForSheet(*engine);
        TOutputContext context(ellRU);
        TTextResult text(*engine, context, true);
        PRendering eagerRendering =
            BuildRendering(engine.get(), &text, options, false, ellRU, ratio);
        std::shared_ptr<const TRendering> lazyRendering =
            BuildRendering(engine.get(), &text, options, false, ellRU, ratio);
        TPaperSheet eager{17, 31, 40}, lazy{17, 31, 40};
        eager.SetPixelRatio(ratio);
        lazy.SetPixelRatio(ratio);
        PresentRendering(eager, *eagerRendering, engine.get(), &text, false);
        PresentRendering(lazy, *lazyRendering, engine.get(), &text, false, lazyRendering);
        lazyRendering.reset();
        const auto lazyLines = lines(lazy.Item()), eagerLines = lines(eager.Item());
        ASSERT_EQ(lazyLines.size(), eagerLines.size());
        ASSERT_TRUE(std::any_of(lazyLines.begin(), lazyLines.end(),
                                [](const auto* line) { return !line->Bitmap.IsPainted(); }));
        const QRect bottom(0, lazy.Height() - 300, lazy.Width(), 300);
        switch (firstLook) {
          case 0:  // the end of the sheet, as when scrolled there
            EXPECT_EQ(region(lazy, bottom), region(eager, bottom));
            break;
          case 1:  // the whole sheet, as copied or printed
            EXPECT_EQ(lazy.Picture(), eager.Picture());
            break;
          case 2:  // one line, as copied, a hidden one too
            for (std::size_t k = 0; k < lazyLines.size(); ++k)
              EXPECT_EQ(lazyLines[k]->Bitmap.Image(), eagerLines[k]->Bitmap.Image()) << k;
            break;
          case 3:  // everything opened after the closed state was drawn
            (void)lazy.Picture();
            lazy.ExpandAll();
            eager.ExpandAll();
            break;
        }
        EXPECT_EQ(lazy.Picture(), eager.Picture());
        EXPECT_EQ(lazy.Height(), eager.Height());
      }
    }
  }
}

}  // namespace
}  // namespace tavrimesh
