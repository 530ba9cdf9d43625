#include "app/input/input_history.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "common/file_io.h"

namespace tavrimesh {
namespace {

struct TByteOrderMark {
  QByteArrayView Bytes;
  QStringConverter::Encoding Encoding;
};

// Sizes are explicit: a view of a literal would stop at its first zero byte.
// Longest first: the UTF-32 LE mark begins with the UTF-16 LE one.
constexpr std::array<TByteOrderMark, 5> kByteOrderMarks{{
    {QByteArrayView("\xFF\xFE\x00\x00", 4), QStringConverter::Utf32LE},
    {QByteArrayView("\x00\x00\xFE\xFF", 4), QStringConverter::Utf32BE},
    {QByteArrayView("\xEF\xBB\xBF", 3), QStringConverter::Utf8},
    {QByteArrayView("\xFF\xFE", 2), QStringConverter::Utf16LE},
    {QByteArrayView("\xFE\xFF", 2), QStringConverter::Utf16BE},
}};

// Windows-1251 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order, below 0x80 is ASCII.
constexpr std::array<char16_t, 64> kWindows1251High{
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98 (0x98 unassigned)
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

QString DecodeText(QByteArrayView bytes) {
  for (const TByteOrderMark& mark : kByteOrderMarks) {
    if (bytes.startsWith(mark.Bytes)) {
      QStringDecoder decoder(mark.Encoding, QStringConverter::Flag::Stateless |
                                                QStringConverter::Flag::ConvertInitialBom);
      return decoder.decode(bytes.sliced(mark.Bytes.size()));
    }
  }
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  return DecodeWindows1251(bytes);
}

}  // namespace

QString DecodeWindows1251(QByteArrayView bytes) {
  QString text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80)
      text.append(QChar(b));
    else if (b < 0xC0)
      text.append(QChar(kWindows1251High[b - 0x80]));
    else
      text.append(QChar(char16_t(0x0410 + (b - 0xC0))));
  }
  return text;
}

QStringList DecodeHistoryFile(QByteArrayView bytes) {
  const QString text = DecodeText(bytes);
  QStringList entries;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size();
    if (!end && text[i] != u'\r' && text[i] != u'\n') continue;
    if (i > start) entries.append(text.sliced(start, i - start));
    if (!end && text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  return entries;
}

QByteArray EncodeHistoryFile(const QStringList& entries) {
  QByteArray bytes;
  // A first entry that begins with U+FEFF would read back as a byte-order mark and lose that
  // character on every save; a real mark in front keeps it.
  if (!entries.isEmpty() && entries.front().startsWith(QChar(0xFEFF))) bytes += "\xEF\xBB\xBF";
  for (const QString& e : entries) {
    bytes += e.toUtf8();
    bytes += "\r\n";
  }
  return bytes;
}

QString DefaultHistoryFilePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         "/Tavrimesh/History.dat";
}

int HistoryDropDownCount(int solutionAreaHeight, int rowHeight) {
  if (rowHeight <= 0 || solutionAreaHeight >= kCustomDropDownCount * rowHeight)
    return kCustomDropDownCount;
  const int rows = static_cast<int>(std::lround(0.75 * solutionAreaHeight)) / rowHeight;
  return std::max(rows, 1);
}

TInputHistory::TInputHistory(QString filePath, int capacity)
    : FFilePath(std::move(filePath)), FHistoryCapacity(capacity) {}

void TInputHistory::AddExpression(const QString& s) {
  if (s.isEmpty()) return;
  for (qsizetype i = 0; i < FItems.size(); ++i) {
    if (FItems[i].compare(s, Qt::CaseInsensitive) == 0) {
      FItems.removeAt(i);
      break;
    }
  }
  FItems.prepend(s);
  while (FItems.size() > FHistoryCapacity) FItems.removeLast();
  SaveHistoryToFile();
}

void TInputHistory::ClearHistory() {
  FItems.clear();
  SaveHistoryToFile();
}

void TInputHistory::LoadHistoryFromFile() {
  FItems.clear();
  if (FFilePath.isEmpty()) return;
  const TReadResult file =
      ReadRegularFile(QFile::encodeName(FFilePath).toStdString(), kMaxFileBytes, true);
  if (file.Status != TReadStatus::rsOk && file.Status != TReadStatus::rsTooLarge) return;
  const QByteArrayView bytes(reinterpret_cast<const char*>(file.Bytes.data()),
                             static_cast<qsizetype>(file.Bytes.size()));
  FItems = DecodeHistoryFile(bytes);
  // The last line of a cut file may be cut too.
  if (file.Status == TReadStatus::rsTooLarge && !FItems.isEmpty() && !bytes.endsWith('\n') &&
      !bytes.endsWith('\r'))
    FItems.removeLast();
  while (FItems.size() > FHistoryCapacity) FItems.removeLast();
}

bool TInputHistory::SaveHistoryToFile() {
  if (FFilePath.isEmpty()) return true;
  // The file is replaced only by a complete copy that reached the disk, so a kill at any
  // moment or a full disk leaves either the old or the new history.
  const bool ok = QDir().mkpath(QFileInfo(FFilePath).absolutePath()) &&
                  ReplaceFile(QFile::encodeName(FFilePath).toStdString(),
                              EncodeHistoryFile(FItems).toStdString(), 0644);
  if (!ok && !FSaveFailureReported) {
    FSaveFailureReported = true;
    if (FOnSaveFailed) FOnSaveFailed();
  }
  return ok;
}

}  // namespace tavrimesh
