// The live values of the window's settings. Every setter changes the window through its
// host, submits the expression again where the value matters to the solution, and hands
// the value to the settings store.
#pragma once

#include <QString>

#include "engine/vocabulary.h"

namespace tavrimesh {

enum TPanelState { psOpened, psClosed, psChanging };

// What the state asks of the window.
class TObjectsStateHost {
 public:
  virtual ~TObjectsStateHost() = default;
  virtual void ApplyPageSize(int pageSize) = 0;
  virtual void ApplyCellSize(int cellSize) = 0;
  virtual void ApplyAngleUnit(TAngleUnit unit) = 0;
  virtual void ApplyPanelState(TPanelState state) = 0;
  virtual void ApplyBracketsButtonsMerged(bool merged) = 0;
  // The colour strip's drag range in window coordinates.
  virtual int ColorSliderLeft() const = 0;
  virtual int ColorSliderRight() const = 0;
  virtual void ApplyColorThumbPos(int x) = 0;
  virtual void SubmitCalcRequest() = 0;
  // Where a changed value is remembered between runs.
  virtual void WriteSetting(const QString& name, int value) = 0;
};

// Page sizes 1...5 in cells, width x height.
struct TPageFormat {
  int Width, Height;
};
inline constexpr TPageFormat kPageFormats[] = {{30, 40}, {40, 50}, {50, 60}, {60, 80}, {70, 100}};
inline constexpr int kMinPageSize = 1, kMaxPageSize = 5;
inline constexpr int kMinCellSize = 11, kMaxCellSize = 20;

struct TTavrimeshMainFormObjectsState {
  int FPageSize = 0;
  int FCellSize = 0;
  bool FBracketsButtonsMerged = false;
  TAngleUnit FAngleUnit = degree;
  TPanelState FPanelState = psOpened;
  int FColorThumbPos = 0;
  TObjectsStateHost* Host = nullptr;

  // Each does nothing when the value does not change.
  void SetPageSize(int n);  // clamped to 1...5
  void SetCellSize(int n);  // clamped to 11...20
  void SetAngleUnit(TAngleUnit u);
  void SetPanelState(TPanelState s);
  void SetBracketsButtonsMerged(bool b);
  void SetColorThumbPos(int x);  // clamped to the strip

  // The thumb position is not compared: it does not change how the keypad looks.
  friend bool operator==(const TTavrimeshMainFormObjectsState& a,
                         const TTavrimeshMainFormObjectsState& b) {
    return a.FPageSize == b.FPageSize && a.FCellSize == b.FCellSize &&
           a.FBracketsButtonsMerged == b.FBracketsButtonsMerged && a.FAngleUnit == b.FAngleUnit &&
           a.FPanelState == b.FPanelState;
  }
};

}  // namespace tavrimesh
