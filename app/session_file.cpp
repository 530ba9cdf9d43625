/*
 * Turns a session into line-based UTF-8 text and back, keeps it on disk, and exports the input
 * history as text or CSV. Modes and angles go through two name tables that serve both directions.
 * The decoder walks the lines in order: the version has to come before other keys, and each input
 * opens the example that the lines after it fill. Expand states have their own recursive writer
 * and reader. Failures are returned as texts or empty results.
 */
#include "app/session_file.h"

#include <QFile>
#include <QSaveFile>

#include "sheet/paper_sheet.h"

namespace tavrimesh {

namespace {

template <class E>
struct TName {
  const char* Text;
  E Value;
};
// The names are what stands in saved files, so renaming one makes existing files fail to load. The
// first row is also what NameOf falls back on.
constexpr TName<TSolvingMode> kModes[] = {
    {"default", smDefault}, {"fractions", smInCommonFractions}, {"columns", smInColumns}};
constexpr TName<TAngleUnit> kAngles[] = {{"degree", degree}, {"radian", radian}, {"grad", grad}};

template <class E, std::size_t N>
const char* NameOf(const TName<E> (&names)[N], E value) {
  for (const TName<E>& n : names)
    if (n.Value == value) return n.Text;
  return names[0].Text;
}

template <class E, std::size_t N>
std::optional<E> ValueOf(const TName<E> (&names)[N], const QString& text) {
  for (const TName<E>& n : names)
    if (text == QLatin1String(n.Text)) return n.Value;
  return std::nullopt;
}

// Deeper nesting than a solution ever has is a damaged file, not a reason to recurse on.
constexpr int kMaxExpandDepth = 64;
// Tested twice: on the file's size before it is read, and again in DecodeSession for bytes that
// come from elsewhere.
constexpr qsizetype kMaxSessionBytes = 16 * 1024 * 1024;

// SubBitmaps and SubImageItems are read by the same index. Three shown lines, the second with two
// hidden details, give "1,1(0,0),1".
void EncodeItem(const TBitmapItem& item, QString& out) {
  for (int i = 0; i < item.Count(); ++i) {
    if (i) out += u',';
    out += item.SubBitmaps[static_cast<std::size_t>(i)].Visible ? u'1' : u'0';
    if (const auto& sub = item.SubImageItems[static_cast<std::size_t>(i)]) {
      out += u'(';
      EncodeItem(*sub, out);
      out += u')';
    }
  }
}

// items := item { "," item }; item := ("0" | "1") [ "(" items ")" ]
bool DecodeItems(const QString& s, qsizetype& at, TOutputStructure& into, int depth) {
  if (depth > kMaxExpandDepth) return false;
  // For "1(0,1),0" the outer list gets the visibilities 1 and 0; the first has a substructure with
  // 0 and 1, the second a null one.
  for (;;) {
    if (at >= s.size() || (s[at] != u'0' && s[at] != u'1')) return false;
    into.Visibilities.push_back(s[at] == u'1');
    ++at;
    std::unique_ptr<TOutputStructure> sub;
    if (at < s.size() && s[at] == u'(') {
      ++at;
      sub = std::make_unique<TOutputStructure>();
      // The inner call stops at the first character that continues no list, so the closing bracket
      // is checked and skipped here.
      if (!DecodeItems(s, at, *sub, depth + 1) || at >= s.size() || s[at] != u')') return false;
      ++at;
    }
    // Pushed even when null, so that both vectors keep the same length and share their indexes.
    into.SubStructures.push_back(std::move(sub));
    if (at < s.size() && s[at] == u',') {
      ++at;
      continue;
    }
    return true;
  }
}

}  // namespace

QString EncodeExpandState(const TBitmapItem& root) {
  QString out;
  EncodeItem(root, out);
  return out;
}

std::unique_ptr<TOutputStructure> DecodeExpandState(const QString& text) {
  auto s = std::make_unique<TOutputStructure>();
  qsizetype at = 0;
  // DecodeItems is content with a valid beginning; the end test rejects leftovers, as in "1)". An
  // empty text fails as well, since a list needs at least one item.
  if (!DecodeItems(text, at, *s, 0) || at != text.size()) return nullptr;
  return s;
}

QByteArray EncodeSession(const std::vector<TSessionExample>& examples) {
  QString out = QStringLiteral("# Tavrimesh session\nversion 1\n");
  for (const TSessionExample& e : examples) {
    out += QStringLiteral("\ninput ") + e.Input + u'\n';
    out += QStringLiteral("mode ") + QLatin1String(NameOf(kModes, e.Mode)) + u'\n';
    out += QStringLiteral("angle ") + QLatin1String(NameOf(kAngles, e.Angle)) + u'\n';
    if (!e.Expand.isEmpty()) out += QStringLiteral("expand ") + e.Expand + u'\n';
  }
  return out.toUtf8();
}

std::optional<std::vector<TSessionExample>> DecodeSession(QByteArrayView bytes, QString* error) {
  auto fail = [&](int line, const QString& why) -> std::optional<std::vector<TSessionExample>> {
    if (error) *error = QStringLiteral("line %1: %2").arg(line).arg(why);
    return std::nullopt;
  };
  if (bytes.size() > kMaxSessionBytes) return fail(0, QStringLiteral("the file is too large"));
  QString text = QString::fromUtf8(bytes);
  // A byte order mark left in place would become part of the first line and hide its "#" or its
  // key.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  const QStringList lines = text.split(u'\n');
  std::vector<TSessionExample> examples;
  bool versionSeen = false;
  for (int n = 0; n < lines.size(); ++n) {
    QString line = lines[n];
    if (line.endsWith(u'\r')) line.chop(1);
    if (line.trimmed().isEmpty() || line.startsWith(u'#')) continue;
    // Only the first space separates, so "input 2 + 3" keeps the value "2 + 3".
    const qsizetype space = line.indexOf(u' ');
    const QString key = space < 0 ? line : line.left(space);
    const QString value = space < 0 ? QString() : line.mid(space + 1);
    if (key == QLatin1String("version")) {
      if (value.trimmed() != QLatin1String("1"))
        return fail(n + 1, QStringLiteral("unknown version ") + value);
      versionSeen = true;
    } else if (!versionSeen) {
      return fail(n + 1, QStringLiteral("not a session file"));
    } else if (key == QLatin1String("input")) {
      if (value.trimmed().isEmpty()) return fail(n + 1, QStringLiteral("an empty input"));
      // The example starts with the default mode and degrees, which stay when no mode or angle
      // line follows.
      examples.push_back({value, smDefault, degree, {}});
    } else if (examples.empty()) {
      return fail(n + 1, key + QStringLiteral(" before the first input"));
    } else if (key == QLatin1String("mode")) {
      auto v = ValueOf(kModes, value.trimmed());
      if (!v) return fail(n + 1, QStringLiteral("unknown mode ") + value);
      examples.back().Mode = *v;
    } else if (key == QLatin1String("angle")) {
      auto v = ValueOf(kAngles, value.trimmed());
      if (!v) return fail(n + 1, QStringLiteral("unknown angle unit ") + value);
      examples.back().Angle = *v;
    } else if (key == QLatin1String("expand")) {
      // Decoded here just as a check; the example keeps the text.
      if (!DecodeExpandState(value.trimmed()))
        return fail(n + 1, QStringLiteral("a damaged expand line"));
      examples.back().Expand = value.trimmed();
    }
  }
  // Reached by an empty file or one with nothing but comments. A version line without inputs is
  // valid and gives an empty list.
  if (!versionSeen) return fail(1, QStringLiteral("not a session file"));
  return examples;
}

QString SaveSessionFile(const QString& path, const std::vector<TSessionExample>& examples) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  // QSaveFile remembers a failed write and then refuses the commit, so testing the commit covers
  // both steps and the previous file survives.
  file.write(EncodeSession(examples));
  if (!file.commit()) return file.errorString();
  return {};
}

std::optional<std::vector<TSessionExample>> LoadSessionFile(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = file.errorString();
    return std::nullopt;
  }
  if (file.size() > kMaxSessionBytes) {
    if (error) *error = QStringLiteral("the file is too large");
    return std::nullopt;
  }
  return DecodeSession(file.readAll(), error);
}

QByteArray ExportHistory(const QStringList& items, THistoryFormat format) {
  QString out;
  if (format == THistoryFormat::Text) {
    for (const QString& item : items) out += item + QStringLiteral("\r\n");
    return out.toUtf8();
  }
  out = QStringLiteral("position,expression\r\n");
  for (int i = 0; i < items.size(); ++i) {
    QString cell = items[i];
    // The apostrophe goes in before the quoting test, which looks for it too: "-5" as the first
    // item becomes the row 1,"'-5".
    if (!cell.isEmpty() && QStringLiteral("=+-@").contains(cell[0])) cell.prepend(u'\'');
    if (cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\'') || cell.contains(u'\n'))
      cell = u'"' + QString(cell).replace(u'"', QStringLiteral("\"\"")) + u'"';
    out += QString::number(i + 1) + u',' + cell + QStringLiteral("\r\n");
  }
  return out.toUtf8();
}

}  // namespace tavrimesh
