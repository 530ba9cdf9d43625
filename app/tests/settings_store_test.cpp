/*
 * Checks that settings survive on disk and that stored numbers are turned into usable values. The
 * fixture gives each test its own folder and reads the file through a separate QSettings, so that
 * a value held only in the store's memory is not mistaken for a saved one. Later tests need no
 * file: they check the conversion between stored numbers and program values, and the equality of
 * window states.
 */
#include "app/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "common/tests/small_tmpfs.h"

namespace tavrimesh {
namespace {

class SettingsStoreTest : public ::testing::Test {
 protected:
  // Must be declared before folder, whose initializer uses it. The directory is removed together
  // with the fixture.
  QTemporaryDir dir;
  QString folder = dir.filePath("Tavrimesh");

  // Another reader of the file, as the next run of the program would be.
  int OnDisk(const char* name) {
    // The fallback -999 differs from every value the tests expect, so a key that was not written
    // cannot pass for a default.
    return QSettings(folder + "/Tavrimesh.conf", QSettings::IniFormat).value(name, -999).toInt();
  }
};

TEST_F(SettingsStoreTest, FreshAccountGetsAllSixDefaults) {
  TSettingsStore store(folder);
  const TSettingsToApply a = LoadSettings(store);
  EXPECT_EQ(a, (TSettingsToApply{17, 1, degree, smDefault, psOpened, 0}));
  // Loading also writes the defaults, in their stored forms: degree is 0 and an opened panel is 1.
  const std::pair<const char*, int> defaults[] = {{"CellSize", 17},  {"PageSize", 1},
                                                  {"AngleUnit", 0},  {"SolvingMode", 0},
                                                  {"PanelState", 1}, {"ColorThumbPos", 0}};
  for (const auto& [name, value] : defaults) {
    SCOPED_TRACE(name);
    EXPECT_EQ(OnDisk(name), value);
  }
}

TEST_F(SettingsStoreTest, WritesReachTheFileAtOnceAndSurviveARestart) {
  {
    TSettingsStore store(folder);
    store.WriteSetting("PageSize", 4);
    // Read while the store is still alive, so the write cannot be waiting for the destructor.
    EXPECT_EQ(OnDisk("PageSize"), 4);  // before the store is gone
  }
  TSettingsStore again(folder);
  EXPECT_EQ(again.ReadSetting("PageSize", 1), 4);
}

TEST_F(SettingsStoreTest, TextsKeepCommasAndSemicolons) {
  const QString address = "http://127.0.0.1:8080/a,b;c/update.php?";
  {
    TSettingsStore store(folder);
    // Reading an absent key returns the default and stores it. That is why the second store, given
    // a different default, still returns the address. QSettings would split an unquoted value at
    // its commas into a list.
    EXPECT_EQ(store.ReadSetting("UpdateServer", address), address);  // created
  }
  TSettingsStore again(folder);
  EXPECT_EQ(again.ReadSetting("UpdateServer", QString("other")), address);
}

TEST_F(SettingsStoreTest, NonIntegerValueCountsAsMissing) {
  // The temporary QSettings is destroyed at the end of this statement, which writes the file
  // before the store opens it.
  QSettings(folder + "/Tavrimesh.conf", QSettings::IniFormat).setValue("CellSize", "big");
  TSettingsStore store(folder);
  EXPECT_EQ(store.ReadSetting("CellSize", 17), 17);
  EXPECT_EQ(OnDisk("CellSize"), 17);
}

TEST_F(SettingsStoreTest, FullDiskKeepsTheOldFile) {
  testing::TSmallTmpfs disk;
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
  const QString on = QString::fromStdString(disk.Path());
  {
    TSettingsStore store(on);
    store.WriteSetting("CellSize", 12);
    ASSERT_TRUE(store.LastWriteOk());
  }
  // Filled only after the small write has succeeded, so there is an old file to preserve. The
  // 20000 characters then find no room, and the cell size must still read 12.
  disk.Fill();
  TSettingsStore store(on);
  store.WriteSetting("UpdateServer", QString(20000, 'u'));
  EXPECT_FALSE(store.LastWriteOk());
  EXPECT_EQ(QSettings(on + "/Tavrimesh.conf", QSettings::IniFormat).value("CellSize").toInt(), 12);
}

// A FIFO or a device at the settings path would block the start or read without end: the
// store never opens it, works from memory and leaves the path alone.
TEST_F(SettingsStoreTest, OddFileIsNeitherReadNorReplaced) {
  ASSERT_TRUE(QDir().mkpath(folder));
  const QByteArray p = QFile::encodeName(folder + "/Tavrimesh.conf");
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "FIFO" : "link to /dev/zero");
    ::unlink(p.constData());
    ASSERT_EQ(fifo ? ::mkfifo(p.constData(), 0600) : ::symlink("/dev/zero", p.constData()), 0);
    TSettingsStore store(folder);
    EXPECT_EQ(LoadSettings(store), (TSettingsToApply{17, 1, degree, smDefault, psOpened, 0}));
    store.WriteSetting("CellSize", 13);
    // The new value is served from memory, while LastWriteOk reports that it did not reach the
    // disk.
    EXPECT_EQ(store.ReadSetting("CellSize", 17), 13);
    EXPECT_FALSE(store.LastWriteOk());
    struct stat st {};
    // lstat examines the link itself. stat would follow it and describe the device, so a replaced
    // link could go unnoticed.
    ASSERT_EQ(::lstat(p.constData(), &st), 0);
    EXPECT_TRUE(fifo ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode));
  }
}

TEST(LoadSettingsRules, StoredValuesOutsideTheirRangesAreIgnored) {
  struct Case {
    const char* note;
    TStoredSettings stored;
    TSettingsToApply expected;
  };
  // Accepted ranges are 11 to 20 for the cell size, 1 to 5 for the page size, 0 to 2 for angle
  // unit and mode, and 0 or 1 for the panel. Each field is judged alone: a value outside its range
  // becomes empty, so a cell size of 25 is dropped, not cut to 20, and the page size beside it
  // survives. The thumb position passes unchanged, even at -5.
  const Case cases[] = {
      {"lowest valid", {11, 1, 0, 0, 0, -5}, {11, 1, degree, smDefault, psClosed, -5}},
      {"highest valid", {20, 5, 2, 2, 1, 900}, {20, 5, grad, smInCommonFractions, psOpened, 900}},
      {"stored forms, not ordinals",
       {15, 3, 1, 1, 1, 0},
       {15, 3, radian, smInColumns, psOpened, 0}},
      {"a cell size of 25", {25, 1, 0, 0, 1, 0}, {{}, 1, degree, smDefault, psOpened, 0}},
      {"all just outside", {10, 6, 3, -1, 2, 0}, {{}, {}, {}, {}, {}, 0}},
      {"all just outside, other side", {21, 0, -1, 3, -1, 0}, {{}, {}, {}, {}, {}, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(InterpretSettings(c.stored), c.expected);
  }
}

TEST(LoadSettingsRules, IgnoredCellSizeThenPlusStartsFromTheSmallest) {
  // The sheet starts with cell size 0; the plus button asks for 0 + 1.
  EXPECT_FALSE(InterpretSettings({25, 1, 0, 0, 1, 0}).CellSize);
  // Unlike interpreting, clamping moves a value to the nearest limit: 1 becomes 11 and 21 becomes
  // 20.
  EXPECT_EQ(ClampCellSize(0 + 1), 11);
  EXPECT_EQ(ClampCellSize(21), 20);
  EXPECT_EQ(ClampPageSize(0), 1);
  EXPECT_EQ(ClampPageSize(6), 5);
}

TEST(LoadSettingsRules, StoredFormsReadBackAsTheSameValue) {
  for (TAngleUnit u : {radian, degree, grad})
    EXPECT_EQ(InterpretSettings({17, 1, StoredAngleUnit(u), 0, 1, 0}).AngleUnit, u);
  for (TSolvingMode m : {smDefault, smInColumns, smInCommonFractions})
    EXPECT_EQ(InterpretSettings({17, 1, 0, StoredSolvingMode(m), 1, 0}).SolvingMode, m);
  for (TPanelState s : {psOpened, psClosed})
    EXPECT_EQ(InterpretSettings({17, 1, 0, 0, *StoredPanelState(s), 0}).PanelState, s);
  // A panel in motion has no stored form, so the result must be checked before it is dereferenced.
  EXPECT_FALSE(StoredPanelState(psChanging));
}

TEST(ObjectsState, EqualityIgnoresOnlyTheThumb) {
  const TTavrimeshMainFormObjectsState base{1, 17, false, degree, psOpened, 0};
  // Copies the base state and edits one field, so a field left out of the comparison would fail
  // its own check. Moving the thumb from 0 to 40 must leave the states equal.
  auto changed = [&](auto edit) {
    TTavrimeshMainFormObjectsState s = base;
    edit(s);
    return s;
  };
  EXPECT_EQ(base, changed([](auto& s) { s.FColorThumbPos = 40; }));
  EXPECT_NE(base, changed([](auto& s) { s.FPageSize = 2; }));
  EXPECT_NE(base, changed([](auto& s) { s.FCellSize = 18; }));
  EXPECT_NE(base, changed([](auto& s) { s.FBracketsButtonsMerged = true; }));
  EXPECT_NE(base, changed([](auto& s) { s.FAngleUnit = grad; }));
  EXPECT_NE(base, changed([](auto& s) { s.FPanelState = psChanging; }));
}

}  // namespace
}  // namespace tavrimesh
