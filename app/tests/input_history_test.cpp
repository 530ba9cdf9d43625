/*
 * Tests the input history from the list in memory down to the bytes on disk. Adding or clearing
 * saves at once, so the tests compare the list with the raw file and with what a second history
 * object reads back. The decoding functions are also tested alone, on bytes in several encodings.
 * The last tests put a full disk, a FIFO, an endless device and a huge file in the history's way.
 */
#include "app/input/input_history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

#include "common/file_io.h"
#include "common/tests/small_tmpfs.h"

namespace tavrimesh {
namespace {

class InputHistoryTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  // The subfolder does not exist at first; saving has to create it.
  QString path = dir.filePath("Tavrimesh/History.dat");

  void WriteFile(const QByteArray& bytes) {
    TInputHistory(path).SaveHistoryToFile();  // creates the folder
    QFile f(path);
    // A fatal assertion returns from the enclosing function and so needs one that returns void.
    // ReadFile returns a value and reports failure through its result instead.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  QByteArray ReadFile() {
    QFile f(path);
    // A marker instead of empty bytes, so that a missing file cannot pass for the empty one that
    // clearing leaves.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  QStringList Load() {
    // A new object each time, so the entries come from the file and not from memory.
    TInputHistory h(path);
    h.LoadHistoryFromFile();
    return h.Items();
  }
};

TEST_F(InputHistoryTest, NewestFirstAndSavedAsUtf8WithCrLf) {
  TInputHistory h(path);
  h.AddExpression("2+2");
  h.AddExpression("");  // ignored
  h.AddExpression(QString::fromUtf8("х^2=4"));
  EXPECT_EQ(h.Items(), QStringList({QString::fromUtf8("х^2=4"), "2+2"}));
  EXPECT_EQ(ReadFile(), QByteArray("\xD1\x85^2=4\r\n2+2\r\n"));
  EXPECT_EQ(Load(), h.Items());
}

TEST_F(InputHistoryTest, ReenteringMovesToTopIgnoringCaseCyrillicToo) {
  TInputHistory h(path);
  for (const char* s : {"sin(x)", "Ах+1", "3*4"}) h.AddExpression(QString::fromUtf8(s));
  // After the loop the order is 3*4, Ах+1, sin(x). Re-entering moves the entry to the top and
  // keeps the new spelling.
  h.AddExpression("SIN(X)");
  h.AddExpression(QString::fromUtf8("аХ+1"));
  EXPECT_EQ(h.Items(), QStringList({QString::fromUtf8("аХ+1"), "SIN(X)", "3*4"}));
}

TEST_F(InputHistoryTest, The101stEntryPushesOutTheOldest) {
  TInputHistory h(path);
  // With room for 100 entries, adding 1 to 101 drops "1", so "2" becomes the oldest.
  for (int i = 1; i <= 101; ++i) h.AddExpression(QString::number(i));
  ASSERT_EQ(h.Items().size(), 100);
  EXPECT_EQ(h.Items().front(), "101");
  EXPECT_EQ(h.Items().back(), "2");
  h.AddExpression("50");  // an old one: no growth, no loss
  EXPECT_EQ(h.Items().size(), 100);
  EXPECT_EQ(h.Items().front(), "50");
  EXPECT_EQ(h.Items().back(), "2");
  EXPECT_EQ(Load(), h.Items());
}

TEST_F(InputHistoryTest, ClearLeavesAnEmptyFile) {
  TInputHistory h(path);
  h.AddExpression("1+1");
  h.ClearHistory();
  EXPECT_TRUE(h.Items().isEmpty());
  EXPECT_EQ(ReadFile(), QByteArray());
}

TEST_F(InputHistoryTest, MissingFileIsAnEmptyHistory) {
  EXPECT_TRUE(Load().isEmpty());
  EXPECT_FALSE(QFile::exists(path));  // loading creates nothing
}

TEST_F(InputHistoryTest, LoadingKeepsAtMostTheCapacity) {
  QByteArray bytes;
  // The file lists the newest first, so reading 0 to 149 keeps 0 to 99 and leaves out the oldest.
  for (int i = 0; i < 150; ++i) bytes += QByteArray::number(i) + "\r\n";
  WriteFile(bytes);
  const QStringList items = Load();
  ASSERT_EQ(items.size(), 100);
  EXPECT_EQ(items.back(), "99");
}

struct DecodeCase {
  const char* note;
  QByteArray bytes;
  QStringList entries;
};

TEST(HistoryFileFormat, DecodesEncodingsAndLineEnds) {
  const QString x2 = QString::fromUtf8("х^2");  // Cyrillic х
  // Bytes holding zeros need an explicit length, or the array would end at the first zero. The
  // literals are split before the digit 2 because "\02" would be read as one octal escape. The
  // byte F5 cannot occur in UTF-8, so that case must fall back to Windows-1251. The UTF-32 LE mark
  // begins with the UTF-16 LE one, so the longer mark has to be recognised first.
  const DecodeCase cases[] = {
      {"empty", "", {}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"LF only, no final end", "a\nb", {"a", "b"}},
      {"CR only", "a\rb\r", {"a", "b"}},
      {"blank lines are no entries", "\r\n\r\na\r\n\n\rb", {"a", "b"}},
      {"UTF-8", "\xD1\x85^2\r\n", {x2}},
      {"UTF-8 with mark", "\xEF\xBB\xBF\xD1\x85^2\r\n", {x2}},
      {"Windows-1251", "\xF5^2\r\n\xB8\xA8\xB9\r\n", {x2, QString::fromUtf8("ёЁ№")}},
      {"UTF-16 LE with mark",
       QByteArray("\xFF\xFE\x45\x04^\0"
                  "2\0\r\0\n\0",
                  12),
       {x2}},
      {"UTF-16 BE with mark",
       QByteArray("\xFE\xFF\x04\x45\0^\0"
                  "2",
                  8),
       {x2}},
      {"UTF-32 LE with mark", QByteArray("\xFF\xFE\0\0\x45\x04\0\0", 8), {QString::fromUtf8("х")}},
      {"only a mark", "\xEF\xBB\xBF", {}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(DecodeHistoryFile(c.bytes), c.entries);
  }
}

// Found by fuzzing: a first entry beginning with U+FEFF lost it on every save, read back as
// the file's byte-order mark.
TEST(HistoryFileFormat, LeadingZeroWidthNoBreakSpaceSurvivesSaving) {
  const QStringList entries{QString(QChar(0xFEFF)) + "1+1", "2"};
  EXPECT_EQ(DecodeHistoryFile(EncodeHistoryFile(entries)), entries);
  EXPECT_EQ(EncodeHistoryFile({"1+1"}), QByteArray("1+1\r\n"));  // no mark otherwise
}

TEST(HistoryFileFormat, Windows1251CoversTheWholeUpperHalf) {
  QByteArray all;
  // The counter is an int: a signed char could not hold these values, and an unsigned one would
  // never pass 0xFF.
  for (int b = 0xC0; b <= 0xFF; ++b) all += char(b);
  EXPECT_EQ(DecodeWindows1251(all),
            QString::fromUtf8("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя"));
  EXPECT_EQ(DecodeWindows1251("\x80\x88\x96\xA0"), QString::fromUtf8("Ђ€–\u00A0"));
}

TEST(HistoryDropDown, FifteenRowsUnlessTheSolutionAreaIsLower) {
  struct Case {
    int height, rowHeight, rows;
  };
  // The expected rows agree with three quarters of the height divided by the row height: 239 gives
  // 179, and 179/16 is 11; 100 gives 75, which is 4 rows. The result stays between 1 and 15, and a
  // row height of 0 gives 15 without a division.
  const Case cases[] = {
      {600, 16, 15}, {240, 16, 15}, {239, 16, 11}, {100, 16, 4},
      {10, 16, 1},   {0, 16, 1},    {300, 0, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    EXPECT_EQ(HistoryDropDownCount(c.height, c.rowHeight), c.rows);
  }
}

// Behaves like write() on a full disk: returns -1 with errno set to ENOSPC.
ssize_t DiskFull(int, const void*, std::size_t) {
  errno = ENOSPC;
  return -1;
}

// A calculation on a full disk must not wipe the history, and the window hears of it once.
TEST_F(InputHistoryTest, FullDiskKeepsTheOldFileAndReportsOnce) {
  testing::TSmallTmpfs disk;
  // Without a mounted tmpfs the file goes to the ordinary path and the write hook plays the full
  // disk, so the test runs either way.
  const QString file = disk.Mounted() ? QString::fromStdString(disk.Path()) + "/History.dat" : path;
  TInputHistory h(file);
  int reports = 0;
  h.SetSaveFailedHandler([&] { ++reports; });
  h.AddExpression("1+1");
  h.AddExpression("2*3");
  ASSERT_EQ(reports, 0);
  if (disk.Mounted())
    disk.Fill();
  else
    SetWriteHookForTests(DiskFull);
  h.AddExpression(QString(3000, 'x'));
  h.AddExpression("7-5");
  // Cleared before the checks, whichever way the disk was filled, so that the hook does not stay
  // set for later tests.
  SetWriteHookForTests(nullptr);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(h.Items().size(), 4);  // kept in memory
  TInputHistory reread(file);
  reread.LoadHistoryFromFile();
  // The file still holds the last save that succeeded; neither entry added on the full disk
  // appears in it.
  EXPECT_EQ(reread.Items(), QStringList({"2*3", "1+1"}));
}

// Odd things at the path of the history: the start neither blocks nor reads without end.
TEST_F(InputHistoryTest, OddFilesAreNoHistory) {
  // Saving creates the folder. The file is then removed, because mkfifo and symlink both fail on a
  // path that already exists.
  WriteFile("");
  QFile::remove(path);
  const QByteArray p = QFile::encodeName(path);
  ASSERT_EQ(::mkfifo(p.constData(), 0600), 0);
  EXPECT_TRUE(Load().isEmpty());  // a FIFO: no writer ever comes
  QFile::remove(path);
  ASSERT_EQ(::symlink("/dev/zero", p.constData()), 0);
  EXPECT_TRUE(Load().isEmpty());
  QFile::remove(path);
  // A huge file: only what begins in its first megabyte counts, and the cut line is dropped.
  QByteArray huge = "1+2\r\n3+4\r\n";
  // The nines have no line end and run to twice the limit, so the cut falls inside them. The two
  // short lines take the first 10 bytes and are read whole.
  huge += QByteArray(2 * static_cast<qsizetype>(TInputHistory::kMaxFileBytes), '9');
  WriteFile(huge);
  EXPECT_EQ(Load(), QStringList({"1+2", "3+4"}));
}

}  // namespace
}  // namespace tavrimesh
