/*
 * Checks how control geometries are recomputed when the geometry that drives them changes. A rule
 * takes a ratio or a difference from the designed geometries and is later evaluated for the
 * driver's current value, within optional Min and Max limits. The first tests use plain
 * geometries, the later ones Qt widgets, where the order is: designed geometry, rules, window
 * resize, recomputation.
 */
#include "app/window/relative_layout.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

namespace tavrimesh {
namespace {

constexpr TControlGeometry kDesignedWindow{0, 0, 800, 767};

// A proportional rule scales by the designed ratio: 57 * 500 / 767 = 37.16 gives 37, and 900 gives
// 67 unless Max 57 cuts it. A differential rule keeps the designed distance: right is 114 + 57 =
// 171, which is 629 less than 800, so a width of 1000 gives 371.
TEST(RelativeRules, ValueWithLimitsWhereZeroMeansNone) {
  // A button 57 wide in a window 767 high.
  const TControlGeometry button{114, 56, 57, 56};
  struct Case {
    const char* note;
    TRelativelyVariable what, from;
    TDependenceType type;
    int min, max, b, expected;
  };
  const Case cases[] = {
      {"proportional, lower window", rvWidth, rvHeight, dtProportional, 0, 57, 500, 37},
      {"proportional, taller window cut to Max", rvWidth, rvHeight, dtProportional, 0, 57, 900, 57},
      {"proportional, no Max", rvWidth, rvHeight, dtProportional, 0, 0, 900, 67},
      {"proportional, raised to Min", rvLeft, rvHeight, dtProportional, 129, 0, 300, 129},
      {"differential", rvRight, rvWidth, dtDifferential, 0, 0, 1000, 371},
      {"differential, Min", rvRight, rvWidth, dtDifferential, 200, 0, 10, 200},
      {"Min wins over Max", rvLeft, rvHeight, dtProportional, 129, 100, 100, 129},
      {"rounded to nearest", rvTop, rvHeight, dtProportional, 0, 0, 400, 29},  // 29.2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const auto r = TRuleOfRelativity::Create(button, c.what, nullptr, kDesignedWindow, c.from,
                                             c.type, c.min, c.max);
    EXPECT_EQ(r.Value(c.b), c.expected);
  }
  const auto r =
      TRuleOfRelativity::Create(button, rvLeft, nullptr, {}, rvHeight, dtProportional, 0, 0);
  EXPECT_EQ(r.DependenceValue, 0);  // driven by a zero height: no ratio, no division
}

// Right is left + width and bottom is top + height, so setting either changes the size and keeps
// the origin. Setting left moves the control and keeps its width.
TEST(RelativeRules, FieldsAndRightBottomSetTheSize) {
  const TControlGeometry g{10, 20, 30, 40, 12};
  EXPECT_EQ(GetObjectField(g, rvRight), 40);
  EXPECT_EQ(GetObjectField(g, rvBottom), 60);
  EXPECT_EQ(GetObjectField(g, rvFontHeight), 12);
  EXPECT_EQ(SetObjectField(g, rvRight, 100), (TControlGeometry{10, 20, 90, 40, 12}));
  EXPECT_EQ(SetObjectField(g, rvBottom, 50), (TControlGeometry{10, 20, 30, 30, 12}));
  EXPECT_EQ(SetObjectField(g, rvLeft, 0), (TControlGeometry{0, 20, 30, 40, 12}));
}

// Right must come after left, because it sets the width from the left edge already in place. At
// 1000 by 300 left would be 92.7 and is raised to 129, then right becomes 990 and the width 861.
// In reverse order, moving left would pull the right edge off 990.
TEST(RelativeRules, LaterRulesSeeWhatEarlierOnesSet) {
  // The input box: left proportional (129 … designed), then right at the window's right.
  const TControlGeometry box{237, 0, 553, 22};
  const TRuleOfRelativity rules[] = {
      TRuleOfRelativity::Create(box, rvLeft, nullptr, kDesignedWindow, rvHeight, dtProportional,
                                129, 237),
      TRuleOfRelativity::Create(box, rvRight, nullptr, kDesignedWindow, rvWidth, dtDifferential, 10,
                                0),
  };
  const auto at = [&](int w, int h) {
    return MoveAndResize(box, rules, [&](const auto&) { return TControlGeometry{0, 0, w, h}; });
  };
  EXPECT_EQ(at(800, 767), box);
  EXPECT_EQ(at(1000, 300), (TControlGeometry{129, 0, 1000 - 10 - 129, 22}));
  EXPECT_EQ(at(1000, 500), (TControlGeometry{154, 0, 1000 - 10 - 154, 22}));  // 154.49
}

TEST(RelativeLayout, WindowResizeShrinksTheKeypadAndStretchesTheRest) {
  QWidget window;
  window.resize(800, 767);
  QWidget button(&window), input(&window), selector(&window);
  button.setGeometry(57, 112, 57, 56);
  input.setGeometry(237, 0, 553, 22);
  selector.setGeometry(600, 30, 150, 22);
  TRelativeLayout layout(window, &input);
  layout.AddProgramRules(button, rcKeypadButton, true);
  layout.AddProgramRules(input, rcInputBox);
  layout.AddProgramRules(selector, rcSolvingModeSelector);

  window.resize(800, 767);
  layout.Apply();
  EXPECT_EQ(button.geometry(), QRect(57, 112, 57, 56));

  // The keypad scales by 380 / 767: top 112 gives 55.49, so 55. The input's left would be 117.4
  // and stops at 129.
  window.resize(1000, 380);  // about half as high
  layout.Apply();
  EXPECT_EQ(button.geometry(), QRect(28, 55, 28, 28));
  EXPECT_EQ(input.geometry(), QRect(129, 0, 861, 22));
  EXPECT_EQ(selector.x(), 600 + (990 - 790));

  // Growing from 28 back to 57 shows that Apply starts from the designed numbers, not from the
  // last geometry, so rounding does not build up.
  window.resize(900, 1500);  // taller than designed: the keypad keeps its size
  layout.Apply();
  EXPECT_EQ(button.geometry(), QRect(57, 112, 57, 56));
  EXPECT_EQ(input.geometry(), QRect(237, 0, 653, 22));
  ASSERT_EQ(layout.Entries().size(), 3u);
  EXPECT_TRUE(layout.Entries()[0].HideOnResize);

  // Rules rewritten for a new geometry replace the old ones.
  layout.SetRules(button, {}, false);
  EXPECT_EQ(layout.Entries().size(), 3u);
  EXPECT_TRUE(layout.Entries()[0].Rules.empty());
}

TEST(RelativeLayout, LabelFontHeightFollowsItsRule) {
  QWidget window;
  window.resize(800, 800);
  QLabel label("x", &window);
  QFont f = label.font();
  f.setPixelSize(20);
  label.setFont(f);
  // The rule is made while the window is still 800 high, since the ratio 20 / 800 comes from the
  // geometries passed here.
  const TRuleOfRelativity rule = TRuleOfRelativity::Create(
      GeometryOf(label), rvFontHeight, &window, GeometryOf(window), rvHeight, dtProportional, 0, 0);
  window.resize(800, 400);
  MoveAndResize(label, {&rule, 1});
  EXPECT_EQ(QFontInfo(label.font()).pixelSize(), 10);
}

}  // namespace
}  // namespace tavrimesh
