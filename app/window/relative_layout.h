// Rules that keep the main window's controls in shape as it is resized: each rule sets one
// coordinate of a control from one coordinate of another, in proportion or at a fixed
// distance as measured in the designed layout, within optional limits.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class QWidget;

namespace tavrimesh {

enum class TRelativelyVariable : std::uint8_t {
  rvWidth,
  rvHeight,
  rvLeft,
  rvTop,
  rvRight,
  rvBottom,
  rvFontHeight
};
using enum TRelativelyVariable;

enum class TDependenceType : std::uint8_t { dtProportional, dtDifferential };
using enum TDependenceType;

// Where a control is; right = left + width, bottom = top + height. FontHeight is a label's
// font height in pixels, 0 for other controls.
struct TControlGeometry {
  int Left = 0, Top = 0, Width = 0, Height = 0, FontHeight = 0;
  friend bool operator==(const TControlGeometry&, const TControlGeometry&) = default;
};

int GetObjectField(const TControlGeometry& g, TRelativelyVariable v);
// Sets one coordinate: right and bottom change the width and height, not the left and top.
TControlGeometry SetObjectField(TControlGeometry g, TRelativelyVariable v, int value);

struct TRuleOfRelativity {
  TRelativelyVariable What;  // the ruled control's coordinate that is set
  TRelativelyVariable From;  // the coordinate of InfluencingObject that drives it
  const QWidget* InfluencingObject = nullptr;
  TDependenceType DependenceType = dtProportional;
  long double DependenceValue = 0;  // What / From, or What − From, in the designed layout
  int Min = 0, Max = 0;             // 0: no limit

  // Measures DependenceValue from the two geometries as they are now. A proportional rule
  // driven by a coordinate that is 0 gets the ratio 0.
  static TRuleOfRelativity Create(const TControlGeometry& aObject, TRelativelyVariable What,
                                  const QWidget* InfluencingObject,
                                  const TControlGeometry& aInfluencing, TRelativelyVariable From,
                                  TDependenceType DependenceType, int Min, int Max);
  // The coordinate for a driving value b, rounded, then raised to Min or else cut to Max.
  int Value(int b) const;
};

// Applies the rules in order (each sees what the earlier ones set); influencing(rule) gives
// the current geometry of the rule's InfluencingObject.
template <typename Influencing>
TControlGeometry MoveAndResize(TControlGeometry g, std::span<const TRuleOfRelativity> rules,
                               Influencing&& influencing) {
  for (const TRuleOfRelativity& r : rules)
    g = SetObjectField(g, r.What, r.Value(GetObjectField(influencing(r), r.From)));
  return g;
}

// Qt: a widget's geometry within its parent (for a window, its client size), font height
// of a QLabel.
TControlGeometry GeometryOf(const QWidget& w);
void MoveAndResize(QWidget& control, std::span<const TRuleOfRelativity> rules);

// The controls this program rules, and how.
enum class TRelativeControl : std::uint8_t {
  rcKeypadButton,
  rcKeypadPanel,
  rcInputBox,
  rcSolutionScrollBox,
  rcHorizontalScrollBar,
  rcVerticalScrollBar,
  rcSolvingModeSelector,
  rcSolvingAnimationPanel,
};
using enum TRelativeControl;

enum class TInfluence : std::uint8_t { inWindow, inInputBox };

struct TRuleRow {
  TRelativelyVariable What;
  TInfluence Influence;
  TRelativelyVariable From;
  TDependenceType Type;
  int Min;
  bool MaxIsDesigned;  // Max = the ruled coordinate in the designed layout
};

std::span<const TRuleRow> ProgramRuleRows(TRelativeControl control);

// The ruled controls of a window in the order they were added; every resize of the window
// runs Apply. Influencing widgets must outlive the layout's use.
class TRelativeLayout {
 public:
  struct TEntry {
    QWidget* Control;
    std::vector<TRuleOfRelativity> Rules;
    bool HideOnResize;
  };

  TRelativeLayout(QWidget& window, QWidget* inputBox) : FWindow(window), FInputBox(inputBox) {}

  // Rules measured now from the program's rows for this kind of control. Adding a control
  // again replaces its rules (the scroll bars' rules after one is shown or hidden).
  void AddProgramRules(QWidget& control, TRelativeControl kind, bool hideOnResize = false);
  void SetRules(QWidget& control, std::vector<TRuleOfRelativity> rules, bool hideOnResize);
  void Apply() const;

  const std::vector<TEntry>& Entries() const { return FEntries; }

 private:
  QWidget& FWindow;
  QWidget* FInputBox;
  std::vector<TEntry> FEntries;
};

}  // namespace tavrimesh
