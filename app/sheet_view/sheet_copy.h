// Copying the sheet's content to the clipboard and printing it.
#pragma once

#include <QImage>
#include <QString>

class QPrinter;
class QWidget;

namespace tavrimesh {

class TPaperSheet;
class TCalcHandlerThread;

// The whole solution as text, lines joined with CR LF; empty for an empty sheet. After a
// calculation that ended in an exception, the error message.
QString GetTextSolution(const TPaperSheet& sheet, const TCalcHandlerThread& handler);
// The answer as text when the engine reports no error, else empty.
QString GetTextAnswer(const TPaperSheet& sheet, const TCalcHandlerThread& handler);

// The answer as a picture: a null image for an empty sheet, an empty image when the engine
// reports an error, the error message after a calculation that raised an exception.
QImage GetGraphicAnswer(const TPaperSheet& sheet, const TCalcHandlerThread& handler);

enum class TSheetCommand {
  CopyAsText,
  CopyAllAsText,
  CopyAsImage,
  CopyAllAsImage,
  ExpandAll,
  CloseAll,
  ExpandLevel,
  CloseLevel,
  CopyAsLatex,
  CopyAsMathML,
  CopyAllAsLatex,
  CopyAllAsMathML
};
// The popup menu's commands; the single-line copies act on the line last under the pointer.
void PopupItemClick(TSheetCommand command, TPaperSheet& sheet, const TCalcHandlerThread& handler);

// Two notebook pages, turned sideways, on each sheet of paper. Returns false when the job
// does not fit the printer (then nothing is printed).
bool PrintPages(const TPaperSheet& sheet, QPrinter& printer, int fromPage, int toPage);
// Shows the printer dialog and prints.
void Print(const TPaperSheet& sheet, QWidget* parent);

}  // namespace tavrimesh
