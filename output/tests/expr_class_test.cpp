/*
 * Measures and draws formula boxes on a recording canvas and compares sizes, logged drawing calls
 * and number texts with values worked out by hand or by a second route. Most trees come from
 * markup and get their canvas at once, because widths and heights depend on it. Drawing at 0,0
 * from the left and top makes logged coordinates equal to positions inside the box. Number texts
 * are fixed when the box is constructed and can be checked with no canvas.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "output/expr_builder.h"
#include "output/formula_text.h"
#include "output/recording_canvas.h"

namespace tavrimesh {
namespace {

// The boxes keep the canvas by address, so the caller must declare the canvas before the tree and
// keep it alive as long as the tree is measured or drawn.
PExpr Build(const char* markup, TRecordingCanvas& canvas) {
  PExpr e = BuildFormula(FromUtf8(markup));
  e->SetCanvas(&canvas);
  return e;
}

// Lines of the canvas log that contain `what`.
std::vector<std::string> Calls(const TRecordingCanvas& canvas, const std::string& what) {
  std::vector<std::string> found;
  for (const std::string& line : canvas.Log)
    if (line.find(what) != std::string::npos) found.push_back(line);
  return found;
}

TEST(ExprUnits, FollowTheFontOnTheCanvas) {
  TRecordingCanvas canvas(96, 192);
  TExprVar x(u"x");
  TFont font;
  font.Height = 40;
  x.SetFont(font);
  x.SetCanvas(&canvas);
  // The unit is the font height over 27.6, here about 1.45. The vertical one is doubled because
  // the canvas has 192 dots per inch down against 96 across.
  EXPECT_DOUBLE_EQ(static_cast<double>(x.RWX()), 40 / 27.6);
  EXPECT_DOUBLE_EQ(static_cast<double>(x.RWY()), 2 * 40 / 27.6);
  EXPECT_EQ(x.WY(), 2);  // the synthetic "_" is height/20 tall
  EXPECT_EQ(x.WX(), 1);  // round(2 * 96 / 192)
}

// The superscript follows its parent's font at every change: 20 gives 14, and 30 gives 21. The
// last check would fail if a height cached at the old font survived.
TEST(ExprUnits, TwinsTakeSeventyPercentOfTheFont) {
  TRecordingCanvas canvas;
  PExpr e = Build("x^2", canvas);
  auto* index = dynamic_cast<TExprIndex*>(e.get());
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->Twin(2)->Font().Height, 14);
  TFont big;
  big.Height = 30;
  e->SetFont(big);
  EXPECT_EQ(index->Twin(2)->Font().Height, 21);
  EXPECT_EQ(index->Twin(2)->Height(), 21);  // re-measured after the font change
}

TEST(ExprRatio, CentresTheNarrowerPartAndIsEightWXWider) {
  TRecordingCanvas canvas;
  PExpr e = Build("(a+b+c)/d", canvas);
  auto* ratio = dynamic_cast<TExprRatio*>(e.get());
  ASSERT_NE(ratio, nullptr);
  const int wx = e->WX();
  EXPECT_EQ(e->Width(), ratio->Son()->Width() + 8 * wx);
  e->Draw(0, 0, ehLeft, evTop);
  auto d = Calls(canvas, "\"d\"");
  ASSERT_EQ(d.size(), 1u);
  // The denominator's left edge sits at the box centre minus half its width.
  int dx = e->Width() / 2 - ratio->Daughter()->Width() / 2;
  // Each half is rounded down by itself, so the order of operations matters: widths 10 and 5 give
  // 5 - 2 = 3, while (10 - 5) / 2 would give 2.
  EXPECT_EQ(d[0].substr(0, d[0].find(',')), "text " + std::to_string(dx));
  auto bar = Calls(canvas, "rect");
  ASSERT_EQ(bar.size(), 1u);
  EXPECT_EQ(bar[0], "rect 3," + std::to_string(e->MidLineUp()) + "-" +
                        std::to_string(e->Width() - 2) + "," + std::to_string(e->MidLineUp() + 1) +
                        " #000000");
}

// The mantissa "1" stays in SM but is not drawn, hence exactly two log entries. The exponent
// starts at 20, after two digits of 10 each, and the base is lowered by 4, which makes the height
// 20 + 4 = 24.
TEST(ExprNumber, ExponentFormOfOneShowsOnlyTen) {
  TRecordingCanvas canvas;
  TExprNumber n(1E20L, true);
  EXPECT_EQ(n.SM, u"1");
  EXPECT_EQ(n.SE, u"20");
  n.SetCanvas(&canvas);
  n.Draw(0, 0, ehLeft, evTop);
  ASSERT_EQ(canvas.Log.size(), 2u);
  EXPECT_EQ(canvas.Log[0], "text 0,4 \"10\" Times New Roman/20 #000000");
  EXPECT_EQ(canvas.Log[1], "text 20,0 \"20\" Times New Roman/14 #000000");
  EXPECT_EQ(n.Height(), 24);
}

// An empty SE means plain notation. Without the flag, very large or small values still split, and
// 15 significant digits remain: 123456789012345678 becomes 1.23456789012346 with exponent 17. With
// the flag even 2.5 gets an exponent, "0".
TEST(ExprNumber, TextForms) {
  struct Case {
    long double value;
    bool expForm;
    const char16_t* sm;
    const char16_t* se;
  } cases[] = {
      {0.125L, false, u"0.125", u""},
      {1500, false, u"1500", u""},
      {1.5E20L, false, u"1.5", u"20"},
      {1E-7L, false, u"1", u"-7"},
      {2.5L, true, u"2.5", u"0"},
      {-3, false, u"-3", u""},
      {123456789012345678.0L, false, u"1.23456789012346", u"17"},
  };
  for (const Case& c : cases) {
    TExprNumber n(c.value, c.expForm);
    EXPECT_EQ(n.SM, c.sm) << static_cast<double>(c.value);
    EXPECT_EQ(n.SE, c.se) << static_cast<double>(c.value);
  }
  TExprExpNumber small(0.00012346L, 4, 4, 2), plain(3.14159L, 4, 4, 2);
  EXPECT_EQ(small.SM + u"E" + small.SE, u"1.235E-4");
  EXPECT_EQ(plain.SM, u"3.142");
  EXPECT_TRUE(plain.SE.empty());
}

// Whole numbers are written without the long double formatting; the text is the one of
// the general "%.*Lf" route, at the edges of the precision too.
TEST(ExprNumber, WholeNumbersAsThePrintfForm) {
  auto printed = [](long double v, int precision) {
    char buf[128];
    // The exponent is read back from the rounded text, not computed from the value, because
    // rounding can raise it: 99 at precision 1 prints as 1e+02. At precision 4, 99 has exponent 1,
    // so two decimals are printed and "99.00" is trimmed to "99".
    std::snprintf(buf, sizeof buf, "%.*Le", precision - 1, v);
    const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    if (exponent >= precision) return std::string("scientific");
    std::snprintf(buf, sizeof buf, "%.*Lf", std::max(0, precision - 1 - exponent), v);
    std::string fixed = buf;
    // Zeros may go only behind a decimal point: 1e14 at precision 15 prints without one, and
    // trimming it would leave "1".
    if (fixed.find('.') != std::string::npos) {
      while (fixed.back() == '0') fixed.pop_back();
      if (fixed.back() == '.') fixed.pop_back();
    }
    return fixed;
  };
  // 9007199254740993 is 2^53 + 1, which a double cannot hold; where long double is wider, a detour
  // through double would show up as a last digit 2.
  const long double values[] = {1,
                                -1,
                                7,
                                10,
                                99,
                                100,
                                123456,
                                -987654321,
                                1e14L,
                                999999999999999.0L,
                                -999999999999999.0L,
                                1e15L,
                                1e15L + 1,
                                123456789012345678.0L,
                                2,
                                9007199254740993.0L,
                                1e18L};
  for (int precision : {1, 4, 15, 18}) {
    for (long double v : values) {
      SCOPED_TRACE(std::to_string(static_cast<double>(v)) + " precision " +
                   std::to_string(precision));
      const std::string expected = printed(v, precision);
      const std::string got = ToUtf8(formula::FormatGeneral(v, precision));
      if (expected == "scientific")
        EXPECT_NE(got.find('E'), std::string::npos) << got;
      else
        EXPECT_EQ(got, expected);
    }
  }
  // Kept out of the table because the printf route would give "-0".
  EXPECT_EQ(ToUtf8(formula::FormatGeneral(-0.0L, 15)), "0");
}

// The last seven characters of a log line are the colour, written with blue first, so clRed reads
// #0000FF. The numerator and the bar take the ratio's red, while the denominator's own blue wins
// over it.
TEST(ExprColor, InheritedFromTheParentElseBlack) {
  TRecordingCanvas canvas;
  PExpr e = Build("a/b", canvas);
  auto* ratio = dynamic_cast<TExprRatio*>(e.get());
  e->SetColor(clRed);
  ratio->Daughter()->SetColor(clBlue);
  e->Draw(0, 0, ehLeft, evTop);
  EXPECT_EQ(Calls(canvas, "\"a\"").at(0).substr(Calls(canvas, "\"a\"")[0].size() - 7), "#0000FF");
  EXPECT_EQ(Calls(canvas, "\"b\"").at(0).substr(Calls(canvas, "\"b\"")[0].size() - 7), "#FF0000");
  EXPECT_EQ(Calls(canvas, "rect").at(0).substr(Calls(canvas, "rect")[0].size() - 7), "#0000FF");
  TExprVar lone(u"x");
  EXPECT_EQ(lone.Color(), clBlack);
}

// Brackets vanish for a multi-letter name with one plain argument or product. A sum, a sign, a
// second argument, a one-letter or Greek name, or "!" brings them back. A squared function is
// still a function box at the root, since the cast must succeed for "sin(x)^2".
TEST(ExprArgument, BracketsFollowTheFunctionName) {
  struct Case {
    const char* markup;
    bool visible;
  } cases[] = {
      {"sin(x)", false},   {"sin(2*x)", false}, {"sin(x+1)", true}, {"sin(-x)", true},
      {"sin(a+-b)", true}, {"max(a,b)", true},  {"f(x)", true},     {"sin(x)^2", false},
      {"f(x)^2", true},    {"sin!(x)", true},   {"alpha(x)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    TRecordingCanvas canvas;
    PExpr e = Build(c.markup, canvas);
    auto* f = dynamic_cast<TExprCommonFunc*>(e.get());
    ASSERT_NE(f, nullptr);
    auto* arg = dynamic_cast<TExprArgument*>(f->Daughter());
    ASSERT_NE(arg, nullptr);
    EXPECT_EQ(arg->BracketsVisible(), c.visible);
    EXPECT_EQ(f->FTType(), c.visible ? 3 : 1);
  }
}

TEST(ExprCache, RemeasuresOnlyWhenCanvasOrTreeChange) {
  TRecordingCanvas canvas;
  TExprChain chain(MakeRow(Box<TExprVar>(u"a"), Box<TExprVar>(u"b")));
  chain.SetCanvas(&canvas);
  int w = chain.Width();
  // The width was read just before, so a cached value exists that adding a box has to discard.
  chain.BuildUpChain(Box<TExprVar>(u"m"));
  EXPECT_EQ(chain.Width(), w + 14);  // the new box got the canvas and the chain re-measured
  TRecordingCanvas other;
  chain.SetCanvas(nullptr);
  EXPECT_EQ(chain.Width(), w + 14);  // no canvas: the cached value stays
  chain.SetCanvas(&other);
  EXPECT_EQ(chain.Son()->Canvas(), &other);
}

// Freeing each box from inside its predecessor's destructor would need a stack frame per box and
// could exhaust the stack at this length. Holding the last box makes each append independent of
// the row's length.
TEST(ExprRow, LongRowsFreeWithoutRecursion) {
  PExpr row = Box<TExprVar>(u"a");
  TExprClass* last = row.get();
  for (int i = 0; i < 200000; ++i) {
    last->SetNext(Box<TExprVar>(u"a"));
    last = last->Next();
  }
  EXPECT_EQ(row->RowLength(), 200001);
  row.reset();
}

// The sign stays inside its box; the bar covers the whole radicand and reaches past it; the
// radicand sits on the box's middle line; the index stands clear above the tick; the tick
// and the down stroke keep their size under a tall radicand.
TEST(ExprRoot, TheSignFitsItsRadicandAndIndex) {
  int down = -1;
  for (const char* markup : {"sqrt(x)", "sqrt(x/y)", "root(3,x)", "root(123,x+1)", "root(n,x/y)"}) {
    SCOPED_TRACE(markup);
    TRecordingCanvas canvas;
    PExpr e = Build(markup, canvas);
    auto* root = dynamic_cast<TExprRoot*>(e.get());
    ASSERT_NE(root, nullptr);
    const TExprRoot::TSign g = root->Sign();
    TExprClass& son = *root->Son();
    EXPECT_EQ(e->Width(), g.Width);
    EXPECT_EQ(e->Height(), g.Height);
    EXPECT_LT(g.TopX, g.SonX);
    EXPECT_GE(g.BarRight, g.SonX + son.Width() + e->WX());
    EXPECT_LE(g.BarRight, e->Width());
    EXPECT_EQ(g.SonY + son.MidLineUp(), e->MidLineUp());
    EXPECT_EQ(g.SonY + son.Height(), e->Height());
    EXPECT_EQ(g.SonY - (g.BarY + e->WY()), e->WY());  // a line's gap under the bar
    e->Draw(0, 0, ehLeft, evTop);
    const auto polygons = Calls(canvas, "polygon");
    EXPECT_EQ(polygons.size(), 3u);  // tick, down stroke, up stroke
    for (const std::string& polygon : polygons) {
      // Skips the word "polygon" and its blank; reading ends at the first text that is not a
      // coordinate pair.
      std::istringstream points(polygon.substr(8));
      int x, y;
      char comma;
      while (points >> x >> comma >> y) {
        EXPECT_TRUE(x >= 0 && x < e->Width() && y >= 0 && y < e->Height()) << polygon;
      }
    }
    // One rectangle is the root's bar; a fraction in the radicand adds its own.
    EXPECT_EQ(Calls(canvas, "rect").size(),
              1u + (std::string(markup).find('/') != std::string::npos));
    if (TExprClass* index = root->Daughter()) {
      // IndexRight and IndexBottom are the last pixels covered, so the first one is right - width
      // + 1, which must not fall outside the box.
      EXPECT_GE(g.IndexRight - index->Width() + 1, 0);
      EXPECT_GE(g.IndexBottom - index->Height() + 1, 0);
      EXPECT_LT(g.IndexRight, g.FootX);
      EXPECT_LT(g.IndexBottom, g.NotchY);
    } else {
      // The first root without an index sets the reference height; later ones must match it,
      // however tall the radicand.
      if (down >= 0) {
        EXPECT_EQ(g.FootY - g.NotchY, down);
      }
      down = g.FootY - g.NotchY;
    }
  }
}

}  // namespace
}  // namespace tavrimesh
