// A session: the examples of the sheet (input, solving mode, angle unit, which lines were
// open) in a small UTF-8 text file, and the input history exported as text or CSV.
//
//   # Tavrimesh session
//   version 1
//
//   input 2+3*4
//   mode default
//   angle degree
//   expand 1,1,1(0,0),1(1,1)
//
// Each example starts with its "input" line; "expand" lists the lines of the sheet, 1 shown
// and 0 hidden, a line's details in brackets after it. Unknown keys are skipped, so that a
// newer file still opens.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "engine/vocabulary.h"

namespace tavrimesh {

class TOutputStructure;
class TBitmapItem;

struct TSessionExample {
  QString Input;
  TSolvingMode Mode = smDefault;
  TAngleUnit Angle = degree;
  QString Expand;  // empty: the lines open as a new result opens them
  friend bool operator==(const TSessionExample&, const TSessionExample&) = default;
};

QByteArray EncodeSession(const std::vector<TSessionExample>& examples);
// The examples of a session file, or nothing and the reason (with the line number).
std::optional<std::vector<TSessionExample>> DecodeSession(QByteArrayView bytes, QString* error);

// The expand and collapse state of a sheet's tree in the "expand" notation, and back; a
// malformed text gives null.
QString EncodeExpandState(const TBitmapItem& root);
std::unique_ptr<TOutputStructure> DecodeExpandState(const QString& text);

// Whole files, written through a temporary file and a rename; "" or what went wrong.
QString SaveSessionFile(const QString& path, const std::vector<TSessionExample>& examples);
std::optional<std::vector<TSessionExample>> LoadSessionFile(const QString& path, QString* error);

enum class THistoryFormat { Text, Csv };
// Text: one expression a line. CSV: a header, then "position,expression" rows, quoted where
// needed; an expression a spreadsheet would take for a formula (=, +, -, @ first) gets a
// leading apostrophe. Lines end with CR LF either way.
QByteArray ExportHistory(const QStringList& items, THistoryFormat format);

}  // namespace tavrimesh
