/*
 * Turns tables of rows into measured rules and moves widgets by them. AddProgramRules takes the
 * rows for a kind of control, measures each against the present geometry and hands the result to
 * SetRules, which keeps one entry per control. Apply walks the entries in order, reads the
 * influencing widgets' geometry live, works out the new place on plain numbers and touches the
 * widget only if something changed. Rules must be measured while the widgets stand in their
 * designed places, and a control that others follow must be added before them.
 */
#include "app/window/relative_layout.h"

#include <QFontInfo>
#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace tavrimesh {
namespace {

// Width and left follow the window's height too, not its width, so a button keeps its proportions
// up to rounding. The designed value is the ceiling: a left of 60 in a window 600 high becomes 45
// at height 450 but stays 60 at 900.
constexpr TRuleRow kKeypadButtonRules[] = {
    {rvHeight, TInfluence::inWindow, rvHeight, dtProportional, 0, true},
    {rvWidth, TInfluence::inWindow, rvHeight, dtProportional, 0, true},
    {rvLeft, TInfluence::inWindow, rvHeight, dtProportional, 0, true},
    {rvTop, TInfluence::inWindow, rvHeight, dtProportional, 0, true},
};
constexpr TRuleRow kKeypadPanelRules[] = {
    {rvTop, TInfluence::inWindow, rvHeight, dtProportional, 0, true},
};
// Left must come before right: setting right works out the width from the left edge already in
// place, so a later change of left would carry the right edge along.
constexpr TRuleRow kInputBoxRules[] = {
    {rvLeft, TInfluence::inWindow, rvHeight, dtProportional, 129, true},
    {rvRight, TInfluence::inWindow, rvWidth, dtDifferential, 10, false},
};
constexpr TRuleRow kSolutionScrollBoxRules[] = {
    {rvLeft, TInfluence::inWindow, rvHeight, dtProportional, 129, true},
    {rvRight, TInfluence::inWindow, rvWidth, dtDifferential, 0, false},
    {rvBottom, TInfluence::inWindow, rvHeight, dtDifferential, 0, false},
};
constexpr TRuleRow kHorizontalScrollBarRules[] = {
    {rvLeft, TInfluence::inWindow, rvHeight, dtProportional, 129, true},
    {rvTop, TInfluence::inWindow, rvHeight, dtDifferential, 0, false},
    {rvRight, TInfluence::inWindow, rvWidth, dtDifferential, 0, false},
};
constexpr TRuleRow kVerticalScrollBarRules[] = {
    {rvBottom, TInfluence::inWindow, rvHeight, dtDifferential, 0, false},
    {rvLeft, TInfluence::inWindow, rvWidth, dtDifferential, 0, false},
};
// Reads the input box's right edge as it is when the rule runs, so the input box has to be moved
// earlier in the same Apply.
constexpr TRuleRow kFollowInputBoxRules[] = {
    {rvLeft, TInfluence::inInputBox, rvRight, dtDifferential, 0, false},
};

// Keeps a widget from repainting while several rules move it; repaints it once after.
class TUpdatesOff {
 public:
  // Remembers the earlier state, so a widget whose updates were already off stays off afterwards.
  explicit TUpdatesOff(QWidget& w) : FWidget(w), FWasEnabled(w.updatesEnabled()) {
    FWidget.setUpdatesEnabled(false);
  }
  ~TUpdatesOff() {
    FWidget.setUpdatesEnabled(FWasEnabled);
    if (FWidget.isVisible()) FWidget.update();
  }
  TUpdatesOff(const TUpdatesOff&) = delete;
  TUpdatesOff& operator=(const TUpdatesOff&) = delete;

 private:
  QWidget& FWidget;
  bool FWasEnabled;
};

}  // namespace

int GetObjectField(const TControlGeometry& g, TRelativelyVariable v) {
  switch (v) {
    case rvWidth:
      return g.Width;
    case rvHeight:
      return g.Height;
    case rvLeft:
      return g.Left;
    case rvTop:
      return g.Top;
    // One past the last column, unlike QRect::right(): left 10 and width 100 give 110, not 109.
    case rvRight:
      return g.Left + g.Width;
    case rvBottom:
      return g.Top + g.Height;
    case rvFontHeight:
      return g.FontHeight;
  }
  return 0;
}

TControlGeometry SetObjectField(TControlGeometry g, TRelativelyVariable v, int value) {
  switch (v) {
    case rvWidth:
      g.Width = value;
      break;
    case rvHeight:
      g.Height = value;
      break;
    case rvLeft:
      g.Left = value;
      break;
    case rvTop:
      g.Top = value;
      break;
    case rvRight:
      // Negative if the new right edge lies left of Left; the widget overload of MoveAndResize
      // cuts that to 0 only at the end, so later rules still see the raw number.
      g.Width = value - g.Left;
      break;
    case rvBottom:
      g.Height = value - g.Top;
      break;
    case rvFontHeight:
      g.FontHeight = value;
      break;
  }
  return g;
}

TRuleOfRelativity TRuleOfRelativity::Create(const TControlGeometry& aObject,
                                            TRelativelyVariable What,
                                            const QWidget* InfluencingObject,
                                            const TControlGeometry& aInfluencing,
                                            TRelativelyVariable From,
                                            TDependenceType DependenceType, int Min, int Max) {
  const long double what = GetObjectField(aObject, What);
  const long double from = GetObjectField(aInfluencing, From);
  long double value = 0;
  // A right edge of 790 in a window 800 wide is stored as -10, which gives 990 when the window is
  // 1000 wide.
  if (DependenceType == dtDifferential)
    value = what - from;
  else if (from != 0)  // a zero-sized designed window would give no usable ratio
    value = what / from;
  return {What, From, InfluencingObject, DependenceType, value, Min, Max};
}

int TRuleOfRelativity::Value(int b) const {
  const long double exact =
      DependenceType == dtProportional ? b * DependenceValue : b + DependenceValue;
  int value = static_cast<int>(std::llround(exact));
  // Min is tested first and wins if the two limits conflict. As 0 means no limit, a negative
  // result passes through when Min is 0.
  if (Min != 0 && value < Min)
    value = Min;
  else if (Max != 0 && value > Max)
    value = Max;
  return value;
}

TControlGeometry GeometryOf(const QWidget& w) {
  TControlGeometry g;
  // A window keeps Left and Top at 0, so its right and bottom equal its client size, in the
  // coordinates its direct children use, wherever it stands on the screen.
  if (w.isWindow()) {
    g.Width = w.width();
    g.Height = w.height();
  } else {
    g = {w.x(), w.y(), w.width(), w.height(), 0};
  }
  // QFontInfo gives a pixel size even for a font set in points, where QFont::pixelSize() would
  // return -1.
  if (qobject_cast<const QLabel*>(&w)) g.FontHeight = QFontInfo(w.font()).pixelSize();
  return g;
}

void MoveAndResize(QWidget& control, std::span<const TRuleOfRelativity> rules) {
  const TControlGeometry before = GeometryOf(control);
  const TControlGeometry after = MoveAndResize(before, rules, [&](const TRuleOfRelativity& r) {
    // A rule driven by the control itself sees the geometry as it was before.
    return r.InfluencingObject ? GeometryOf(*r.InfluencingObject) : before;
  });
  if (after == before) return;
  TUpdatesOff quiet(control);
  if (after.FontHeight != before.FontHeight && after.FontHeight > 0) {
    QFont f = control.font();
    f.setPixelSize(after.FontHeight);
    control.setFont(f);
  }
  control.setGeometry(after.Left, after.Top, std::max(after.Width, 0), std::max(after.Height, 0));
}

std::span<const TRuleRow> ProgramRuleRows(TRelativeControl control) {
  switch (control) {
    case rcKeypadButton:
      return kKeypadButtonRules;
    case rcKeypadPanel:
      return kKeypadPanelRules;
    case rcInputBox:
      return kInputBoxRules;
    case rcSolutionScrollBox:
      return kSolutionScrollBoxRules;
    case rcHorizontalScrollBar:
      return kHorizontalScrollBarRules;
    case rcVerticalScrollBar:
      return kVerticalScrollBarRules;
    case rcSolvingModeSelector:
    case rcSolvingAnimationPanel:
      return kFollowInputBoxRules;
  }
  return {};
}

void TRelativeLayout::AddProgramRules(QWidget& control, TRelativeControl kind, bool hideOnResize) {
  const TControlGeometry designed = GeometryOf(control);
  std::vector<TRuleOfRelativity> rules;
  for (const TRuleRow& row : ProgramRuleRows(kind)) {
    const QWidget* by = row.Influence == TInfluence::inWindow ? &FWindow : FInputBox;
    // Without an input box the rows that depend on it are dropped; the control still gets an
    // entry, perhaps with no rules.
    if (!by) continue;
    rules.push_back(TRuleOfRelativity::Create(
        designed, row.What, by, GeometryOf(*by), row.From, row.Type, row.Min,
        row.MaxIsDesigned ? GetObjectField(designed, row.What) : 0));
  }
  SetRules(control, std::move(rules), hideOnResize);
}

void TRelativeLayout::SetRules(QWidget& control, std::vector<TRuleOfRelativity> rules,
                               bool hideOnResize) {
  for (TEntry& e : FEntries) {
    if (e.Control == &control) {
      // Replacing in place keeps the control's position in the order, so controls that follow it
      // are still moved after it.
      e.Rules = std::move(rules);
      e.HideOnResize = hideOnResize;
      return;
    }
  }
  FEntries.push_back({&control, std::move(rules), hideOnResize});
}

void TRelativeLayout::Apply() const {
  for (const TEntry& e : FEntries) MoveAndResize(*e.Control, e.Rules);
}

}  // namespace tavrimesh
