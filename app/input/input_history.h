// The input box's history of submitted expressions: newest first, at most a fixed number
// of entries, no two equal up to letter case, kept in a text file rewritten after every
// change.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>

namespace tavrimesh {

// Entries of a history file. The encoding comes from a byte-order mark (UTF-8, UTF-16,
// UTF-32); without one the bytes are UTF-8 when they are valid UTF-8, else Windows-1251.
// Lines end with CR LF, LF or CR; empty lines are no entries.
QStringList DecodeHistoryFile(QByteArrayView bytes);
// UTF-8 without a byte-order mark, every entry followed by CR LF.
QByteArray EncodeHistoryFile(const QStringList& entries);
// Windows-1251 bytes as text.
QString DecodeWindows1251(QByteArrayView bytes);

// "<XDG data folder>/Tavrimesh/History.dat".
QString DefaultHistoryFilePath();

// Rows of the history drop-down: 15, or fewer when the solution area below the input box
// is lower than 15 rows (three quarters of its height). At least one row.
int HistoryDropDownCount(int solutionAreaHeight, int rowHeight);
inline constexpr int kCustomDropDownCount = 15;

class TInputHistory {
 public:
  static constexpr int kDefaultCapacity = 100;

  // An empty path keeps the history in memory only.
  explicit TInputHistory(QString filePath, int capacity = kDefaultCapacity);

  // Empty s is ignored; otherwise an entry equal to s up to letter case is removed, s goes
  // to the top, the oldest entry beyond the capacity is dropped and the file rewritten.
  void AddExpression(const QString& s);
  // Empties the list and rewrites the file (empty).
  void ClearHistory();

  // Reads the file when it is a regular file (a missing or odd file is an empty history,
  // and a FIFO never makes it wait); of a file longer than kMaxFileBytes only the entries
  // that begin in its first kMaxFileBytes count. Entries beyond the capacity are dropped.
  void LoadHistoryFromFile();
  // Rewrites the file whole through a temporary file and a rename, creating its folder;
  // false when that failed (a full disk: the old file is then left as it was).
  bool SaveHistoryToFile();
  // Called after the first save of this history that failed, not again after later ones.
  void SetSaveFailedHandler(std::function<void()> handler) { FOnSaveFailed = std::move(handler); }

  static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

  const QStringList& Items() const { return FItems; }
  int HistoryCapacity() const { return FHistoryCapacity; }
  const QString& FilePath() const { return FFilePath; }

 private:
  QString FFilePath;
  int FHistoryCapacity;
  QStringList FItems;
  std::function<void()> FOnSaveFailed;
  bool FSaveFailureReported = false;
};

}  // namespace tavrimesh
