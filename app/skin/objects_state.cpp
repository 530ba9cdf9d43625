/*
 * Keeps the main form's adjustable settings and passes each change on to Host. A setter returns
 * early when the value is already held, and otherwise stores it before calling Host, so a nested
 * call with the same value ends at once. Host must be set before a change is made.
 */
#include "app/skin/objects_state.h"

#include <algorithm>

#include "app/settings_store.h"

namespace tavrimesh {

void TTavrimeshMainFormObjectsState::SetPageSize(int n) {
  n = std::clamp(n, kMinPageSize, kMaxPageSize);
  if (n == FPageSize) return;
  FPageSize = n;
  // The size is applied first, so the calculation is requested with the new one in place.
  Host->ApplyPageSize(n);
  Host->SubmitCalcRequest();
  Host->WriteSetting(QStringLiteral("PageSize"), n);
}

void TTavrimeshMainFormObjectsState::SetCellSize(int n) {
  n = std::clamp(n, kMinCellSize, kMaxCellSize);
  if (n == FCellSize) return;
  FCellSize = n;
  Host->ApplyCellSize(n);
  Host->SubmitCalcRequest();
  Host->WriteSetting(QStringLiteral("CellSize"), n);
}

void TTavrimeshMainFormObjectsState::SetAngleUnit(TAngleUnit u) {
  if (u == FAngleUnit) return;
  FAngleUnit = u;
  Host->ApplyAngleUnit(u);
  Host->SubmitCalcRequest();
  Host->WriteSetting(QStringLiteral("AngleUnit"), StoredAngleUnit(u));
}

void TTavrimeshMainFormObjectsState::SetPanelState(TPanelState s) {
  if (s == FPanelState) return;
  FPanelState = s;
  Host->ApplyPanelState(s);
  // The changing state is a moment of the animation, not a choice to remember.
  if (s != psChanging) Host->WriteSetting(QStringLiteral("PanelState"), s == psOpened ? 1 : 0);
}

// Neither requests a calculation nor writes a setting.
void TTavrimeshMainFormObjectsState::SetBracketsButtonsMerged(bool b) {
  if (b == FBracketsButtonsMerged) return;
  FBracketsButtonsMerged = b;
  Host->ApplyBracketsButtonsMerged(b);
}

void TTavrimeshMainFormObjectsState::SetColorThumbPos(int x) {
  // std::clamp needs an upper bound not below the lower: with left 40 and right 30, both become
  // 40.
  x = std::clamp(x, Host->ColorSliderLeft(),
                 std::max(Host->ColorSliderLeft(), Host->ColorSliderRight()));
  if (x == FColorThumbPos) return;
  FColorThumbPos = x;
  Host->ApplyColorThumbPos(x);
  // Stored relative to the slider's left edge: position 100 with left 40 is written as 60.
  Host->WriteSetting(QStringLiteral("ColorThumbPos"), x - Host->ColorSliderLeft());
}

}  // namespace tavrimesh
