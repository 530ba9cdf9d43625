/*
 * Keeps integers and texts in an INI file and translates the stored integers into the choices of
 * the window. Reads and writes pass through Value and Store, which pick either QSettings or a map
 * in memory, as the constructor decided. At start the raw numbers are read first and interpreted
 * afterwards, so a number outside its range or table becomes an empty field. The same tables give
 * the stored forms for writing.
 */
#include "app/settings_store.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <array>
#include <utility>

namespace tavrimesh {
namespace {

// These numbers are the file format: changing one gives existing files another meaning.
constexpr std::array<std::pair<TAngleUnit, int>, 3> kAngleUnits{
    {{degree, 0}, {radian, 1}, {grad, 2}}};
constexpr std::array<std::pair<TSolvingMode, int>, 3> kSolvingModes{
    {{smDefault, 0}, {smInColumns, 1}, {smInCommonFractions, 2}}};
// The changing state has no row, so StoredOf returns nothing for it.
constexpr std::array<std::pair<TPanelState, int>, 2> kPanelStates{{{psOpened, 1}, {psClosed, 0}}};

template <typename T, std::size_t N>
std::optional<int> StoredOf(const std::array<std::pair<T, int>, N>& table, T v) {
  for (const auto& [value, stored] : table)
    if (value == v) return stored;
  return std::nullopt;
}
template <typename T, std::size_t N>
std::optional<T> ValueOf(const std::array<std::pair<T, int>, N>& table, int stored) {
  for (const auto& [value, s] : table)
    if (s == stored) return value;
  return std::nullopt;
}

std::optional<int> InRange(int v, int lo, int hi) {
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

}  // namespace

QString TSettingsStore::DefaultFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Tavrimesh";
}

TSettingsStore::TSettingsStore(const QString& folder)
    : FFileName(QDir(folder).filePath("Tavrimesh.conf")) {
  // Only a regular file of a sane size is left to QSettings, which reads it whole and would
  // wait for ever on a FIFO.
  struct stat st {};
  // A missing file counts as usable, since QSettings creates it at the first write. The stat call
  // follows links, so a link to a regular file passes.
  const bool present = ::stat(QFile::encodeName(FFileName).constData(), &st) == 0;
  if (!present || (S_ISREG(st.st_mode) && st.st_size <= kMaxFileBytes))
    FSettings = std::make_unique<QSettings>(FFileName, QSettings::IniFormat);
}

QVariant TSettingsStore::Value(const QString& name) const {
  return FSettings ? FSettings->value(name) : FMemory.value(name);
}

void TSettingsStore::Store(const QString& name, const QVariant& value) {
  if (!FSettings) {
    FMemory.insert(name, value);
    // The value can be read back during this run, yet the write is reported as failed because the
    // file did not get it.
    FLastWriteOk = false;
    return;
  }
  FSettings->setValue(name, value);
  // Without this, QSettings would write at a later time and the status below would not yet tell
  // the result.
  FSettings->sync();
  FLastWriteOk = FSettings->status() == QSettings::NoError;
}

int TSettingsStore::ReadSetting(const QString& name, int defaultValue) {
  bool ok = false;
  // Both a missing value and a text such as "abc" leave ok false, so reading can also write the
  // file and change LastWriteOk.
  const int v = Value(name).toInt(&ok);
  if (ok) return v;
  WriteSetting(name, defaultValue);
  return defaultValue;
}

void TSettingsStore::WriteSetting(const QString& name, int value) { Store(name, value); }

QString TSettingsStore::ReadSetting(const QString& name, const QString& defaultValue) {
  const QVariant v = Value(name);
  // Unlike the integer form, this replaces only a missing value; a stored empty text is returned
  // as it is.
  if (v.isValid()) return v.toString();
  WriteSetting(name, defaultValue);
  return defaultValue;
}

void TSettingsStore::WriteSetting(const QString& name, const QString& value) { Store(name, value); }

TStoredSettings TStoredSettings::Read(TSettingsStore& store) {
  TStoredSettings s;
  // The order of the reads is the order in which a fresh file gets its defaults.
  s.CellSize = store.ReadSetting(kCellSizeSetting, s.CellSize);
  s.PageSize = store.ReadSetting(kPageSizeSetting, s.PageSize);
  s.AngleUnit = store.ReadSetting(kAngleUnitSetting, s.AngleUnit);
  s.SolvingMode = store.ReadSetting(kSolvingModeSetting, s.SolvingMode);
  s.PanelState = store.ReadSetting(kPanelStateSetting, s.PanelState);
  s.ColorThumbPos = store.ReadSetting(kColorThumbPosSetting, s.ColorThumbPos);
  return s;
}

TSettingsToApply InterpretSettings(const TStoredSettings& stored) {
  TSettingsToApply a;
  // A stored 25 gives an empty field here, while ClampCellSize turns a setter's 25 into 20. The
  // limits stand in both places and have to change together.
  a.CellSize = InRange(stored.CellSize, 11, 20);
  a.PageSize = InRange(stored.PageSize, 1, 5);
  a.AngleUnit = ValueOf(kAngleUnits, stored.AngleUnit);
  a.SolvingMode = ValueOf(kSolvingModes, stored.SolvingMode);
  a.PanelState = ValueOf(kPanelStates, stored.PanelState);
  a.ColorThumbOffset = stored.ColorThumbPos;
  return a;
}

int ClampPageSize(int n) { return std::clamp(n, 1, 5); }
int ClampCellSize(int n) { return std::clamp(n, 11, 20); }

// The lookup is dereferenced without a test, so a new unit or mode needs its row in the table.
int StoredAngleUnit(TAngleUnit u) { return *StoredOf(kAngleUnits, u); }
int StoredSolvingMode(TSolvingMode m) { return *StoredOf(kSolvingModes, m); }
std::optional<int> StoredPanelState(TPanelState s) { return StoredOf(kPanelStates, s); }

}  // namespace tavrimesh
