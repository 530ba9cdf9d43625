/*
 * Checks how the large formula constructions, from sums and limits to matrices and case braces,
 * are measured, drawn and parsed. The layout tests mostly build a formula from markup, attach a
 * recording canvas, compare its size and middle line with values worked out by hand, then draw it
 * at 0,0 and read the positions back from the canvas log. They rely on the order of drawing, since
 * a text is picked by its place in the log. The last tests compare parser messages, the nesting
 * limit and the trees given by the two ways of building.
 */
#include "output/expr_big_boxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>

#include "output/expr_builder.h"
#include "output/formula_text.h"
#include "output/recording_canvas.h"

namespace tavrimesh {
namespace {

// The canvas is attached before the formula is returned, so callers can measure at once. It is
// passed by address and has to outlive the formula, which is why tests declare it first.
PExpr Build(const char* markup, TRecordingCanvas& canvas) {
  PExpr e = BuildFormula(FromUtf8(markup));
  e->SetCanvas(&canvas);
  return e;
}

// Keeps the log's order, so at(0) is the first such call drawn. Only the start of an entry is
// compared.
std::vector<std::string> Calls(const TRecordingCanvas& canvas, const std::string& what) {
  std::vector<std::string> found;
  for (const std::string& line : canvas.Log)
    if (line.rfind(what, 0) == 0) found.push_back(line);
  return found;
}

// "text 12,34 ..." -> {12, 34}
TPoint TextAt(const std::string& call) {
  TPoint p;
  std::sscanf(call.c_str(), "text %d,%d", &p.X, &p.Y);
  return p;
}

// Each corner is logged as "x,y" and the colour after them has no comma, so commas count corners.
int Points(const std::string& polygon) {
  return static_cast<int>(std::count(polygon.begin(), polygon.end(), ','));
}

// A box of a given height, its middle line in the middle.
class TTallBox : public TExprClass {
 public:
  explicit TTallBox(int h) : FH(h) {}

 protected:
  int CalcHeight() override { return FH; }
  int CalcWidth() override { return 10; }
  int FH;
};

TEST(ExprGroupOp, SymbolAndLimitsGiveTheMetrics) {
  struct Case {
    const char* markup;
    long double ratio;  // symbol width per symbol height, per sign
    int signs;
  } cases[] = {{"summa(a)", 0.739L, 1},         {"summa(1/k^2,k=1,inf)", 0.739L, 1},
               {"prod(1-1/p^2,p)", 0.8561L, 1}, {"circ(E,L)", 0.2687L, 1},
               {"int(f,a,b)", 0.2687L, 1},      {"intm(3,rho,Omega)", 0.2687L, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    // Unequal resolutions show that widths are scaled by 96/192: a sum sign 54 high is
    // Round(0.739*54/2) = 20 wide, not 40.
    TRecordingCanvas canvas(96, 192);  // a pixel twice as tall as wide
    PExpr e = Build(c.markup, canvas);
    auto* op = dynamic_cast<TExprGroupOp*>(e.get());
    ASSERT_NE(op, nullptr);
    TExprClass* son = op->Son();
    // The symbol grows with the operand's larger half, measured from the middle line; MidLineDn is
    // negative below it, hence the minus. Half the font height is the least, so a low operand
    // still gets a full symbol.
    const int m = std::max({son->MidLineUp(), -son->MidLineDn(), e->Font().Height / 2});
    const int sh = formula::Round(2.25L * m);
    EXPECT_EQ(op->SymbolHeight(), sh);
    // Rounding is done per sign, before multiplying: at height 54 a triple integral takes 3*7 =
    // 21, while rounding the whole would give 22.
    EXPECT_EQ(op->SymbolWidth(), c.signs * formula::Round(c.ratio * sh * 96 / 192));
    // A missing limit still reserves 2*WY, here and above the symbol.
    const int lower = op->Twin(1) ? op->Twin(1)->Height() : 2 * e->WY();
    const int upper = op->Twin(2) ? op->Twin(2)->Height() : 2 * e->WY();
    int column = op->SymbolWidth();
    for (int i : {1, 2})
      if (op->Twin(i)) column = std::max(column, op->Twin(i)->Width());
    // Of the five WX, one stands left of the column and four between the column and the operand.
    EXPECT_EQ(e->Width(), column + son->Width() + 5 * e->WX());
    EXPECT_EQ(e->Height(), upper + sh + lower);
    EXPECT_EQ(e->MidLineUp(), upper + sh / 2);
    // The added 1 is the row of the middle line itself, which belongs to neither half.
    EXPECT_EQ(e->Height(), e->MidLineUp() - e->MidLineDn() + 1);
  }
}

// The two cases lie on either side of the switch. Height 49 has halves of 24, giving 2.25*24 = 54
// and half height 27; height 50 has an upper half of 25, giving 56.25, rounded to 56, and half
// height 28.
TEST(ExprGroupOp, SymbolsFromHalfHeight28AreTheLargeOutlines) {
  struct Case {
    int sonHeight;
    int symbolHeight;
    int summaPoints;  // the small figure has 16 corners, the outline table 21
    int prodRects;    // the small Π is drawn from rectangles, the large one is one polygon
  } cases[] = {{49, 54, 16, 5}, {50, 56, 21, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sonHeight);
    TRecordingCanvas canvas;
    TExprSumma summa(Box<TTallBox>(c.sonHeight), nullptr, nullptr);
    TExprProd prod(Box<TTallBox>(c.sonHeight), nullptr, nullptr);
    summa.SetCanvas(&canvas);
    prod.SetCanvas(&canvas);
    EXPECT_EQ(summa.SymbolHeight(), c.symbolHeight);
    summa.Draw(0, 0, ehLeft, evTop);
    auto polygons = Calls(canvas, "polygon");
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(Points(polygons[0]), c.summaPoints);
    // Without clearing, the sum's polygon would be counted among those of the product.
    canvas.Log.clear();
    prod.Draw(0, 0, ehLeft, evTop);
    EXPECT_EQ(Calls(canvas, "rect").size(), static_cast<std::size_t>(c.prodRects));
    EXPECT_EQ(Calls(canvas, "polygon").size(), c.prodRects ? 0u : 1u);
  }
}

TEST(ExprGroupOp, LimitsAreCentredOnTheSymbolAndTheSummandFollows) {
  TRecordingCanvas canvas;
  PExpr e = Build("summa(a,k,n)", canvas);
  auto* op = dynamic_cast<TExprGroupOp*>(e.get());
  e->Draw(0, 0, ehLeft, evTop);
  const int wx = e->WX(), column = op->SymbolWidth(), centre = wx + column / 2;
  // The upper limit is drawn first, then the lower one, then the summand, so texts 0, 1 and 2 are
  // n, k and a.
  const TPoint n = TextAt(Calls(canvas, "text").at(0)), k = TextAt(Calls(canvas, "text").at(1));
  EXPECT_EQ(n.X, centre - op->Twin(2)->Width() / 2);
  EXPECT_EQ(n.Y, 0);
  EXPECT_EQ(k.X, centre - op->Twin(1)->Width() / 2);
  EXPECT_EQ(k.Y, op->Twin(2)->Height() + op->SymbolHeight());
  EXPECT_EQ(TextAt(Calls(canvas, "text").at(2)).X, wx + column + 4 * wx);
  // Every outline point of the symbol lies in its own band.
  for (const std::string& call : Calls(canvas, "polygon")) {
    // Skips the eight characters of "polygon "; the loop below ends at the colour, which starts
    // with "#".
    std::istringstream in(call.substr(8));
    std::string point;
    while (in >> point && point[0] != '#') {
      int x, y;
      std::sscanf(point.c_str(), "%d,%d", &x, &y);
      EXPECT_GE(y, op->Twin(2)->Height());
      EXPECT_LT(y, op->Twin(2)->Height() + op->SymbolHeight());
      EXPECT_GE(x, wx);
      EXPECT_LT(x, wx + column);
    }
  }
}

TEST(ExprLim, ConditionInTheSmallFontUnderLim) {
  TRecordingCanvas canvas;
  PExpr e = Build("lim(n->inf,1/n)", canvas);
  // The markup gives a function node: its son is "lim" with the condition beneath, its daughter
  // the expression the limit is taken of.
  auto* f = dynamic_cast<TExprCommonFunc*>(e.get());
  ASSERT_NE(f, nullptr);
  auto* lim = dynamic_cast<TExprLim*>(f->Son());
  ASSERT_NE(lim, nullptr);
  TExprClass* condition = lim->Son();
  EXPECT_EQ(condition->Font().Height, 14);
  EXPECT_EQ(condition->Width(), 24);
  EXPECT_EQ(lim->Width(), 26);  // "lim": 6 + 6 + 14
  EXPECT_EQ(lim->Height(), 20 + 14);
  // Half of the 20-pixel "lim" row, not of the whole 34, so the condition hangs below without
  // shifting the line.
  EXPECT_EQ(lim->MidLineUp(), 10);
  EXPECT_EQ(e->MidLineUp(), f->Daughter()->MidLineUp());  // the fraction centres on "lim"
  lim->Draw(0, 0, ehLeft, evTop);
  EXPECT_EQ(canvas.Log.at(0), "text 0,0 \"lim\" Times New Roman/20 #000000");
  // The condition, 24 wide, is centred under the 26 of "lim": (26-24)/2 = 1.
  EXPECT_EQ(canvas.Log.at(1), "text 1,20 \"n\" Times New Roman/14/i #000000");
}

TEST(ExprAtValue, BarOverTheFullHeightAndConditionAtTheBottom) {
  TRecordingCanvas canvas;
  PExpr e = Build("at(1/x,x=2)", canvas);
  auto* at = dynamic_cast<TExprAtValue*>(e.get());
  ASSERT_NE(at, nullptr);
  const int wx = e->WX(), son = at->Son()->Width(), condition = at->Daughter()->Width();
  EXPECT_EQ(at->Daughter()->Font().Height, 14);
  // The three WX are a gap, the bar itself and another gap.
  EXPECT_EQ(e->Width(), son + 3 * wx + condition);
  EXPECT_EQ(e->Height(), at->Son()->Height());
  EXPECT_EQ(e->MidLineUp(), at->Son()->MidLineUp());
  e->Draw(0, 0, ehLeft, evTop);
  // The bar is the last rectangle drawn, so back() finds it whatever rectangles the operand draws
  // before.
  EXPECT_EQ(Calls(canvas, "rect ").back(), "rect " + std::to_string(son + wx) + ",0-" +
                                               std::to_string(son + 2 * wx) + "," +
                                               std::to_string(e->Height()) + " #000000");
  // "x" of the condition: the last row of the condition is the last row of the box.
  auto x = Calls(canvas, "text").at(2);
  EXPECT_EQ(TextAt(x).X, son + 3 * wx);
  EXPECT_EQ(TextAt(x).Y, e->Height() - 14);
}

TEST(ExprStand, RowsStackedAndAligned) {
  // The row "a" is 9 wide in a box of 27. Centred, it starts at 27/2 - 9/2 = 13-4 = 9 in whole
  // numbers; to the right, at 26-8 = 18, so that both rows end on the same pixel.
  struct Case {
    const char* markup;
    int x1, x2;  // left edges of the narrow row "a" and of the wide row
  } cases[] = {{"standl(a,abc)", 0, 0}, {"standc(a,abc)", 13 - 4, 0}, {"standr(a,abc)", 26 - 8, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    TRecordingCanvas canvas;
    PExpr e = Build(c.markup, canvas);
    EXPECT_EQ(e->Width(), 27);  // "abc": three 9-pixel letters
    EXPECT_EQ(e->Height(), 40);
    e->Draw(0, 0, ehLeft, evTop);
    EXPECT_EQ(TextAt(canvas.Log.at(0)).X, c.x1);
    EXPECT_EQ(TextAt(canvas.Log.at(0)).Y, 0);
    EXPECT_EQ(TextAt(canvas.Log.at(1)).X, c.x2);
    EXPECT_EQ(TextAt(canvas.Log.at(1)).Y, 20);
  }
}

TEST(ExprMatrix, ItemsCentredInEqualCellsRowByRow) {
  TRecordingCanvas canvas;
  PExpr e = Build("matrix(2,2,a,m,1/x,b)", canvas);
  // The positions below are written in plain pixels and hold only for a unit of 1.
  ASSERT_EQ(e->WX(), 1);
  // Cells as wide as the fraction (18) and 22 + 21 tall over and under the middle line.
  EXPECT_EQ(e->Width(), 18 * 2 + (6 * 2 - 2));
  EXPECT_EQ(e->Height(), (22 + 21) * 2);
  e->Draw(0, 0, ehLeft, evTop);
  auto texts = Calls(canvas, "text");
  ASSERT_EQ(texts.size(), 5u);  // a, m, 1, x, b
  // Cells start at 2 and at 2+24, a cell of 18 plus a gap of 6. For b this gives 26+9-4 = 31
  // across and, one row of 43 down, 43+21-10 = 54.
  struct {
    int x, y;
  } expected[] = {{2 + 9 - 4, 21 - 10}, {2 + 24 + 9 - 7, 21 - 10}, {31, 43 + 21 - 10}};
  // Texts 2 and 3 are the parts of the fraction, so b is text 4.
  const std::size_t item[] = {0, 1, 4};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(TextAt(texts[item[i]]).X, expected[i].x) << texts[item[i]];
    EXPECT_EQ(TextAt(texts[item[i]]).Y, expected[i].y) << texts[item[i]];
  }
}

TEST(ExprCase, BraceValuesAndConditions) {
  TRecordingCanvas canvas;
  PExpr e = Build("case(x,x>0,-x,x<0)", canvas);
  const int wx = e->WX(), wy = e->WY();
  ASSERT_NE(dynamic_cast<TExprCase*>(e.get()), nullptr);
  const int values = 20;      // "−x": a unary sign 11 standing close to x 9
  const int conditions = 36;  // x 9, ">" 11 with 3 on each side, 0 10
  // Eight WX hold the brace before the values, ten separate values from conditions.
  EXPECT_EQ(e->Width(), values + 18 * wx + conditions);
  // Two rows of 20 and the gap 2*WY always add up to an even number; the extra 1 leaves equal
  // halves around the middle row.
  EXPECT_EQ(e->Height(), 20 + 2 * wy + 20 + 1);  // made odd
  EXPECT_EQ(e->MidLineUp(), e->Height() / 2);
  e->Draw(0, 0, ehLeft, evTop);
  ASSERT_EQ(Calls(canvas, "polygon").size(), 1u);  // the brace
  auto texts = Calls(canvas, "text");
  EXPECT_EQ(TextAt(texts.at(0)).X, 8 * wx);
  EXPECT_EQ(TextAt(texts.at(1)).X, 8 * wx + values + 10 * wx);
  EXPECT_EQ(TextAt(texts.at(4)).Y, 20 + 2 * wy);  // the sign of the second value
}

TEST(ExprCounts, HugeOrNegativeCountsStayBounded) {
  // Counts are held within limits at both ends: negative strokes and points act as 0, an integral
  // keeps at least one sign, and a matrix with a negative size is empty. Each space is capped by
  // itself, so two together reach twice the cap.
  struct Case {
    const char* markup;
    int width;
  } cases[] = {
      {"strokes(y,2000000000)", 9 + (4 * MaxRepeatCount + 2)},
      {"strokes(y,-4)", 9 + 2},
      {"points(x,-3)", 9},
      {"intm(2147483647,f)", MaxRepeatCount * 6 + 10 + 5},
      {"intm(0,f)", 6 + 10 + 5},
      {"space(2000000000)&space(2000000000)", 2 * MaxSpaceUnits},
      {"matrix(-2,3)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    TRecordingCanvas canvas;
    const auto start = std::chrono::steady_clock::now();
    PExpr e = Build(c.markup, canvas);
    EXPECT_EQ(e->Width(), c.width);
    e->Draw(0, 0, ehLeft, evTop);
    // The time covers building, measuring and drawing, so a loop over the raw count in any of them
    // would show.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
}

TEST(ExprAccents, NablaTurnedInsideItsBoxAndCapClearOfTheLetter) {
  TRecordingCanvas canvas;
  PExpr nabla = Build("nabla", canvas);
  nabla->Draw(0, 0, ehLeft, evTop);
  ASSERT_EQ(canvas.Log.size(), 1u);
  // Text turned by half a circle runs left and up from its starting point, so it starts at the far
  // corner 10,20 instead of 0,0.
  EXPECT_EQ(canvas.Log[0], "text 10,20 \"Δ\" Times New Roman/20 rot=1800 #000000");
  canvas.Log.clear();
  PExpr cap = Build("cap(x)", canvas);
  cap->Draw(0, 0, ehLeft, evTop);
  auto* box = dynamic_cast<TExprCap*>(cap.get());
  // The letter stands at the bottom of the box, so its top is found from the total height.
  const int letterTop = cap->Height() - box->Son()->Height() + box->Son()->CapDY();
  const TPoint hat = TextAt(Calls(canvas, "text").at(1));
  const TGlyphBox g = canvas.GlyphBlackBox(u'^');
  // The left side is the bottom of the hat's ink: down by the ascent to the baseline, up by
  // OriginY to the top of the ink, down by its height. At least WY must remain above the letter.
  EXPECT_LE(hat.Y + canvas.TextMetric().Ascent - g.OriginY + g.BlackBoxY, letterTop - cap->WY());
}

TEST(ExprBuilderKeywords, ErrorsOfTheConstructions) {
  // Positions count from 1: in "lim(x)" the bracket found instead of a comma is character 6. When
  // the markup ends too early, as in "standl(a,b", the position is one past its end, 11. A matrix
  // takes exactly rows times columns items.
  struct Case {
    const char* markup;
    const char* message;
  } cases[] = {
      {"lim(x)", "Ожидается \",\" в позиции 6"},
      {"at(f)", "Ожидается \",\" в позиции 5"},
      {"diffrf(f)", "Ожидается \",\" в позиции 9"},
      {"matrix(2,1,a)", "Ожидается \",\" в позиции 13"},
      {"matrix(1,1,a,b)", "Ожидается \")\" в позиции 13"},
      {"matrix(2 1)", "Ожидается \",\" в позиции 9"},
      {"intm(2 f)", "Ожидается \",\" в позиции 7"},
      {"summa(a,b,c,d)", "Ожидается \")\" в позиции 12"},
      {"standl(a,b", "Ожидается \")\" в позиции 11"},
      {"angle(abc", "Незавершённая строка"},
      {"strokes(y 2)", "Ожидается \")\" в позиции 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    // Both ways of building must report the same message, each from a fresh builder.
    for (bool safe : {false, true}) {
      TExprBuilder b;
      try {
        if (safe)
          b.SafeBuildExpr(FromUtf8(c.markup));
        else
          b.BuildExpr(FromUtf8(c.markup));
        ADD_FAILURE() << "no error";
      } catch (const EIncorrectExpr& e) {
        EXPECT_EQ(ToUtf8(e.Message()), c.message);
      }
    }
  }
}

// The order of DIFFR stands twice and is parsed twice: orders nested in orders double the
// work each time, so their nesting is limited.
TEST(ExprBuilderKeywords, OrdersNestedInOrdersAreLimited) {
  // nested(2) gives "diffr(x,diffr(x,2))". With the work doubling per level, the eight allowed
  // levels mean up to 2^8 = 256 passes over the innermost order.
  auto nested = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "diffr(x,";
    return s + "2" + std::string(n, ')');
  };
  EXPECT_NO_THROW(BuildFormula(FromUtf8(nested(8))));
  try {
    BuildFormula(FromUtf8(nested(9)));
    ADD_FAILURE() << "no error";
  } catch (const EIncorrectExpr& e) {
    // Only the beginning is compared, so the reported position may change freely.
    EXPECT_EQ(ToUtf8(e.Message()).rfind("Слишком глубокая вложенность в позиции ", 0), 0u);
  }
}

TEST(ExprBuilderKeywords, SafeBuildGivesTheSameTree) {
  for (const char* markup :
       {"summa(1/k^2,k=1,inf)", "intm(2,f*diff(S),D)", "lim!(x->0,2*x)", "diffrf(f,x,n+1)",
        "at(f(x),x=0)", "vect(a_1)", "system(x=1,y=2)", "matrix(2,1,a,b)", "case(1,x>0,0)",
        "angle(\"A\"\"B\")", "strokes(y,2)", "points(x,3)"}) {
    TRecordingCanvas c1, c2;
    TExprBuilder b;
    PExpr safe = b.SafeBuildExpr(FromUtf8(markup));
    PExpr plain = BuildFormula(FromUtf8(markup));
    // Each tree gets its own canvas of the same kind, so the dumps can differ only through the
    // trees.
    safe->SetCanvas(&c1);
    plain->SetCanvas(&c2);
    EXPECT_EQ(DumpExpr(safe.get()), DumpExpr(plain.get())) << markup;
  }
}

}  // namespace
}  // namespace tavrimesh
