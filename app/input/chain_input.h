// The input box takes a whole solution: lines pasted with their line ends become lines
// separated by "; ", which the solution check splits again.
#pragma once

#include <QString>

class QLineEdit;

namespace tavrimesh {

// Every line end (CR LF, LF, CR, the Unicode line and paragraph separators) becomes "; ";
// blank lines leave no empty line behind, and a line end at the very end is dropped.
QString JoinChainLines(const QString& text);

// From now on, text that arrives in the edit with line ends is joined this way.
void AcceptChainLines(QLineEdit& edit);

}  // namespace tavrimesh
