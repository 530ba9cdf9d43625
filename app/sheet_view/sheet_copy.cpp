/*
 * Turns the shown solution into text, a picture or printed pages, and carries out the popup menu's
 * commands. The three getters give nothing for an empty sheet, then deal with a calculation that
 * failed, and only after that read the answer or the solution. PopupItemClick works on the sheet
 * and the clipboard itself, except for the formula copies, which it hands to CopyFormula. Print
 * settles the page range with the user and leaves the layout and drawing to PrintPages.
 */
#include "app/sheet_view/sheet_copy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <optional>

#include "app/calc_handler.h"
#include "app/sheet_view/sheet_formulas.h"
#include "engine/math_engine.h"
#include "output/graphic_result.h"
#include "output/text_result.h"
#include "sheet/paper_sheet.h"
#include "sheet/sheet_parts.h"
#include "sheet/sheet_print.h"

namespace tavrimesh {

namespace {

QString Q(const u16& s) { return QString::fromStdU16String(s); }

}  // namespace

QString GetTextSolution(const TPaperSheet& sheet, const TCalcHandlerThread& handler) {
  TTextResult* text = handler.TextResult();
  if (sheet.Item().Count() == 0) return {};
  // A missing text result takes this branch even when the error flag is off. SubBitmaps[0] can be
  // read here because the empty sheet has already returned.
  if (handler.CalcErrorFlag() || !text)
    return text ? Q(text->GetGlobalErrorMsg(geExceptionDuringCalculating))
                : sheet.Item().SubBitmaps[0].Text;  // the error line, in the sheet's language
  QStringList lines;
  for (const u16& l : text->GetFullSolution()) lines << Q(l);
  return lines.join(QStringLiteral("\r\n"));
}

QString GetTextAnswer(const TPaperSheet& sheet, const TCalcHandlerThread& handler) {
  TTextResult* text = handler.TextResult();
  if (sheet.Item().Count() == 0) return {};
  if (handler.CalcErrorFlag() || !text)
    return text ? Q(text->GetGlobalErrorMsg(geExceptionDuringCalculating))
                : sheet.Item().SubBitmaps[0].Text;  // the error line, in the sheet's language
  TMathEngine* engine = handler.MathEngine();
  // An engine error gives an empty string here, not a message; only a calculation that ended in an
  // exception is reported as text.
  if (!engine || engine->Error() != meNoError) return {};
  return Q(text->Answer());
}

QImage GetGraphicAnswer(const TPaperSheet& sheet, const TCalcHandlerThread& handler) {
  if (sheet.Item().Count() == 0) return {};
  TGraphicResult* graphic = handler.GraphicResult();
  // This comes before the error flag because the error picture, too, is built by the graphic
  // result.
  if (!graphic) return {};
  if (handler.CalcErrorFlag()) {
    TExprClassesArray* message = graphic->GetGlobalErrorMsg(geExceptionDuringCalculating);
    return message ? FormulaImage(*message).convertToFormat(QImage::Format_RGB888) : QImage();
  }
  TMathEngine* engine = handler.MathEngine();
  if (!engine || engine->Error() != meNoError) {
    // One white pixel makes an image that is not null, so a caller can tell an engine error from
    // an empty sheet.
    QImage empty(1, 1, QImage::Format_RGB32);
    empty.fill(Qt::white);
    return empty;
  }
  TExprClassesArray* answer = graphic->Answer();
  return answer ? FormulaImage(*answer).convertToFormat(QImage::Format_RGB888) : QImage();
}

void PopupItemClick(TSheetCommand command, TPaperSheet& sheet, const TCalcHandlerThread& handler) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const TBitmapPos& selected = sheet.SelectedBitmapPos();
  // Stays null when nothing is selected or the index is outside the item, such as -1 or Count()
  // itself. The text and image copies of a single line then leave the clipboard as it was.
  const TPaperSheetBitmap* line =
      selected.BitmapItem && selected.NumInArray >= 0 &&
              selected.NumInArray < selected.BitmapItem->Count()
          ? &selected.BitmapItem->SubBitmaps[static_cast<std::size_t>(selected.NumInArray)]
          : nullptr;
  switch (command) {
    case TSheetCommand::CopyAsText:
      if (line) clipboard->setText(line->Text);
      break;
    case TSheetCommand::CopyAllAsText:
      // Sets the clipboard even when the text is empty, unlike the single-line copy above.
      clipboard->setText(GetTextSolution(sheet, handler));
      break;
    case TSheetCommand::CopyAsImage:
      // The 24-bit picture of the line, as the other copies give.
      if (line)
        clipboard->setImage(
            AtSheetResolution(line->Bitmap.Image().convertToFormat(QImage::Format_RGB888)));
      break;
    case TSheetCommand::CopyAllAsImage:
      // copy() gives the clipboard pixels of its own, independent of the sheet's picture.
      clipboard->setImage(sheet.Picture().copy());
      break;
    case TSheetCommand::ExpandAll:
      sheet.ExpandAll();
      break;
    case TSheetCommand::CloseAll:
      sheet.CloseAll();
      break;
    case TSheetCommand::ExpandLevel:
      // The level commands start from the sheet's own item, not from the selected line.
      sheet.ExpandLevel(sheet.Item());
      break;
    case TSheetCommand::CloseLevel:
      sheet.CloseLevel(sheet.Item());
      break;
    case TSheetCommand::CopyAsLatex:
      CopyFormula(TFormulaCopy::LineAsLatex, sheet, handler);
      break;
    case TSheetCommand::CopyAsMathML:
      CopyFormula(TFormulaCopy::LineAsMathML, sheet, handler);
      break;
    case TSheetCommand::CopyAllAsLatex:
      CopyFormula(TFormulaCopy::AllAsLatex, sheet, handler);
      break;
    case TSheetCommand::CopyAllAsMathML:
      CopyFormula(TFormulaCopy::AllAsMathML, sheet, handler);
      break;
  }
}

bool PrintPages(const TPaperSheet& sheet, QPrinter& printer, int fromPage, int toPage) {
  // The printable area in pixels at the printer's resolution, so the places worked out from it are
  // in the units the painter draws in.
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const std::optional<TTwoPagesPerPaper> places = TwoPagesPerPaper(sheet, page.size());
  // Checked before the painter begins, so a sheet that does not fit never starts a print job.
  if (!places) return false;
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // The range is cut to the pages that exist: 0 to 99 on a sheet of 5 pages becomes 1 to 5.
  fromPage = std::max(fromPage, 1);
  toPage = std::min(toPage, sheet.PageCount());
  for (int n = fromPage; n <= toPage; ++n) {
    const QImage band = SidewaysPage(sheet, n);
    // Upper or lower is counted from the first printed page, not from the page number. For pages 4
    // to 6, page 4 goes to the upper half, 5 to the lower, and 6 to the upper half of a new paper.
    // The first page needs no newPage(), since begin() has already opened one.
    const bool first = (n - fromPage) % 2 == 0;
    if (first && n != fromPage) printer.newPage();
    painter.drawImage(first ? places->Upper : places->Lower, band,
                      QRect(0, 0, band.width() - 1, band.height() - 1));
  }
  painter.end();
  return true;
}

void Print(const TPaperSheet& sheet, QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QStringLiteral("Tavrimesh"));
  printer.setPageOrientation(QPageLayout::Portrait);
  QPrintDialog dialog(&printer, parent);
  dialog.setMinMax(1, sheet.PageCount());
  dialog.setFromTo(1, sheet.PageCount());
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  if (dialog.exec() != QDialog::Accepted) return;
  int from = 1, to = sheet.PageCount();
  // The dialog's page numbers are read only when the user chose a range; otherwise the whole sheet
  // is printed.
  if (printer.printRange() == QPrinter::PageRange) {
    from = printer.fromPage();
    to = printer.toPage();
  }
  PrintPages(sheet, printer, from, to);
}

}  // namespace tavrimesh
