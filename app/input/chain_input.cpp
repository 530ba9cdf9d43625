/*
 * Joins the non-blank lines of a text with "; " and keeps a line edit's content in that form
 * whenever it changes.
 */
#include "app/input/chain_input.h"

#include <QLineEdit>
#include <QStringList>

namespace tavrimesh {

namespace {

bool IsLineEnd(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029);
}

}  // namespace

QString JoinChainLines(const QString& text) {
  QStringList lines;
  QString current;
  for (QChar c : text) {
    if (IsLineEnd(c)) {
      // After CR LF's CR closes a line, its LF finds current empty and adds nothing.
      if (!current.trimmed().isEmpty()) lines << current.trimmed();
      current.clear();
      continue;
    }
    current += c;
  }
  if (!current.trimmed().isEmpty()) lines << current.trimmed();
  return lines.join(QStringLiteral("; "));
}

void AcceptChainLines(QLineEdit& edit) {
  QObject::connect(&edit, &QLineEdit::textChanged, &edit, [&edit](const QString& text) {
    bool has = false;
    for (QChar c : text) has = has || IsLineEnd(c);
    if (!has) return;
    // This emits textChanged again; the joined text has no line end, so the nested call returns.
    edit.setText(JoinChainLines(text));
  });
}

}  // namespace tavrimesh
