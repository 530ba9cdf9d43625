// The six remembered user choices: an integer store written through at every change, the
// live record of the main window, and what the stored values mean when the window starts.
#pragma once

#include <QMap>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/skin/objects_state.h"
#include "engine/vocabulary.h"

namespace tavrimesh {

// Integer values in "<folder>/Tavrimesh.conf". Every write reaches the disk before it
// returns (the file is replaced through a temporary file; a failed write leaves the old
// file). A path that holds no regular file of a sane size (a FIFO, a device, a huge file)
// is never opened: the values then live in memory for this run and the file stays as it is.
class TSettingsStore {
 public:
  // "<XDG config folder>/Tavrimesh".
  static QString DefaultFolder();

  explicit TSettingsStore(const QString& folder);

  // The stored value; when there is none (or it is not an integer) the default is written
  // and returned.
  int ReadSetting(const QString& name, int defaultValue);
  void WriteSetting(const QString& name, int value);
  // The same for texts (the update check's server addresses).
  QString ReadSetting(const QString& name, const QString& defaultValue);
  void WriteSetting(const QString& name, const QString& value);

  QString FileName() const { return FFileName; }
  // False when the last write did not reach the file.
  bool LastWriteOk() const { return FLastWriteOk; }

  static constexpr qint64 kMaxFileBytes = 64 * 1024;

 private:
  QVariant Value(const QString& name) const;
  void Store(const QString& name, const QVariant& value);

  QString FFileName;
  std::unique_ptr<QSettings> FSettings;  // null: the file is not usable
  QMap<QString, QVariant> FMemory;
  bool FLastWriteOk = true;
};

// The six values as stored; Read creates the missing ones with their defaults.
struct TStoredSettings {
  int CellSize = 17;
  int PageSize = 1;
  int AngleUnit = 0;
  int SolvingMode = 0;
  int PanelState = 1;
  int ColorThumbPos = 0;

  static TStoredSettings Read(TSettingsStore& store);
  friend bool operator==(const TStoredSettings&, const TStoredSettings&) = default;
};

// What the window applies at start, in field order; an empty field was out of its range
// and leaves the control as it is.
struct TSettingsToApply {
  std::optional<int> CellSize;
  std::optional<int> PageSize;
  std::optional<TAngleUnit> AngleUnit;
  std::optional<TSolvingMode> SolvingMode;
  std::optional<TPanelState> PanelState;
  int ColorThumbOffset = 0;  // thumb position minus the slider area's left edge; clamp it

  friend bool operator==(const TSettingsToApply&, const TSettingsToApply&) = default;
};

TSettingsToApply InterpretSettings(const TStoredSettings& stored);
inline TSettingsToApply LoadSettings(TSettingsStore& store) {
  return InterpretSettings(TStoredSettings::Read(store));
}

// Setter arguments brought into range.
int ClampPageSize(int n);  // 1…5
int ClampCellSize(int n);  // 11…20

// The stored forms the setters write: "AngleUnit" 0 degree, 1 radian, 2 grad; "SolvingMode"
// 0 smDefault, 1 smInColumns, 2 smInCommonFractions; "PanelState" 1 opened, 0 closed and
// nothing for the changing state.
int StoredAngleUnit(TAngleUnit u);
int StoredSolvingMode(TSolvingMode m);
std::optional<int> StoredPanelState(TPanelState s);

// Value names.
inline constexpr const char* kCellSizeSetting = "CellSize";
inline constexpr const char* kPageSizeSetting = "PageSize";
inline constexpr const char* kAngleUnitSetting = "AngleUnit";
inline constexpr const char* kSolvingModeSetting = "SolvingMode";
inline constexpr const char* kPanelStateSetting = "PanelState";
inline constexpr const char* kColorThumbPosSetting = "ColorThumbPos";

}  // namespace tavrimesh
