// The window's commands for keeping and sharing the work: the sheet (or every example of the
// session) as PDF, sessions saved and opened, the history exported, LaTeX and MathML copies.
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

#include "app/sheet_view/sheet_formulas.h"
#include "app/window/main_form.h"
#include "sheet/paper_sheet.h"
#include "sheet/sheet_document.h"

namespace tavrimesh {

namespace {

// The suffix of the first filter ("Documents (*.pdf)" -> ".pdf") unless the name has one.
QString WithSuffix(QString path, const QString& suffix) {
  // "work" becomes "work.pdf", while "work.txt" keeps the suffix the user typed. An empty path
  // stays empty, since the callers read it as a cancelled dialog.
  if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += suffix;
  return path;
}

}  // namespace

void TTavrimeshMainForm::Report(const QString& text) {
  // The text is kept even when no ShowMessage handler is set to display it.
  FLastMessage = text;
  if (ShowMessage) ShowMessage(text);
}

void TTavrimeshMainForm::SessionCommand(TMenuCommand command) {
  // A ChooseFile handler, when set, replaces the file dialogs. In both cases an empty path means
  // that nothing was chosen, and the commands below then end without a message.
  auto choose = [this](bool save, std::u16string_view filterKey) {
    const QString filters = FStrings(filterKey);
    if (ChooseFile) return ChooseFile(save, filters);
    return save ? QFileDialog::getSaveFileName(this, QString(), QString(), filters)
                : QFileDialog::getOpenFileName(this, QString(), QString(), filters);
  };
  // Without a calculation thread there is no handler, and the copy commands do nothing.
  const TCalcHandlerThread* handler = FCalcHandlerThread ? FCalcHandlerThread->Handler() : nullptr;
  auto copy = [&](TFormulaCopy what) {
    if (handler) CopyFormula(what, Sheet(), *handler);
  };
  switch (command) {
    case TMenuCommand::SaveSheetAsPdf:
    case TMenuCommand::SaveSessionAsPdf: {
      std::vector<TSessionExample> examples = FSession.Examples(Sheet());
      if (examples.empty()) return Report(FStrings(u"NothingToSaveString"));
      // Both PDF commands share the code below; for the sheet alone only the last example is left.
      // The check for an empty list has to come first, since end() - 1 needs at least one element.
      if (command == TMenuCommand::SaveSheetAsPdf)
        examples.erase(examples.begin(), examples.end() - 1);
      const QString path =
          WithSuffix(choose(true, u"PdfFilesFilterString"), QStringLiteral(".pdf"));
      if (path.isEmpty()) return;
      // In the window's language and notation, as the sheet shows them.
      const TNotation notation = ReadSetting(QStringLiteral("SchoolNotation"), 1) != 0
                                     ? TNotation::School
                                     : TNotation::Plain;
      // The PDF is made from a document solved here from the examples, so the sheet in the window
      // is not touched.
      const auto document = SolveSessionSheet(examples, 10, FLanguage, notation);
      const QString error = WriteSheetPdf(*document, path);
      if (!error.isEmpty()) Report(FStrings(u"CannotSaveString") + u' ' + error);
      return;
    }
    case TMenuCommand::SaveSession: {
      const std::vector<TSessionExample> examples = FSession.Examples(Sheet());
      if (examples.empty()) return Report(FStrings(u"NothingToSaveString"));
      const QString path =
          WithSuffix(choose(true, u"SessionFilesFilterString"), QStringLiteral(".tavrimesh"));
      if (path.isEmpty()) return;
      const QString error = SaveSessionFile(path, examples);
      if (!error.isEmpty()) Report(FStrings(u"CannotSaveString") + u' ' + error);
      return;
    }
    case TMenuCommand::OpenSession: {
      const QString path = choose(false, u"SessionFilesFilterString");
      if (path.isEmpty()) return;
      QString error;
      // The current work is replaced only after the file has been read; a failure reports the
      // reason and leaves everything as it was.
      auto examples = LoadSessionFile(path, &error);
      if (!examples) return Report(FStrings(u"CannotOpenSessionString") + u' ' + error);
      OpenSessionExamples(std::move(*examples));
      return;
    }
    case TMenuCommand::ExportHistory: {
      const QString path =
          WithSuffix(choose(true, u"HistoryFilesFilterString"), QStringLiteral(".txt"));
      if (path.isEmpty()) return;
      // The suffix picks the format regardless of case: "list.CSV" is written as CSV, anything
      // else, including the added .txt, as text.
      const bool csv = QFileInfo(path).suffix().compare(u"csv", Qt::CaseInsensitive) == 0;
      // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
      // export keeps the old file. A failed open and a failed commit both reach the message below.
      QSaveFile file(path);
      if (file.open(QIODevice::WriteOnly)) {
        file.write(ExportHistory(FInputComboBox->History().Items(),
                                 csv ? THistoryFormat::Csv : THistoryFormat::Text));
        if (file.commit()) return;
      }
      return Report(FStrings(u"CannotSaveString") + u' ' + file.errorString());
    }
    case TMenuCommand::CopySolutionAsLatex:
      return copy(TFormulaCopy::AllAsLatex);
    case TMenuCommand::CopySolutionAsMathML:
      return copy(TFormulaCopy::AllAsMathML);
    case TMenuCommand::CopyAnswerAsLatex:
      return copy(TFormulaCopy::AnswerAsLatex);
    case TMenuCommand::CopyAnswerAsMathML:
      return copy(TFormulaCopy::AnswerAsMathML);
    default:
      return;
  }
}

// The inputs go into the history, the last example is solved again with its mode and angle
// unit, and its lines open as they were saved.
void TTavrimeshMainForm::OpenSessionExamples(std::vector<TSessionExample> examples) {
  if (examples.empty()) return;
  const TSessionExample last = examples.back();
  for (const TSessionExample& e : examples) FInputComboBox->AddExpression(e.Input);
  // Suspended stays set while the example is put into the window and submitted; it is lifted just
  // before Replace installs the loaded list.
  FSession.Suspended = true;
  FCurrentExpression = last.Input;
  FInputEdit->setText(last.Input);
  // findData gives -1 for a mode the selector does not offer; the selected mode then stays, as
  // index -1 would clear the selection.
  const int mode = FSolvingModeComboBox->findData(int(last.Mode));
  if (mode >= 0) FSolvingModeComboBox->setCurrentIndex(mode);
  FCurrentObjectsState.SetAngleUnit(last.Angle);
  // Opens the saved lines on the finished sheet. A state that cannot be decoded or an empty sheet
  // leaves the result as printed. The structure is applied first, because the refresh, the
  // printing and the page count all work from it.
  auto applyExpand = [this, expand = last.Expand] {
    const auto structure = DecodeExpandState(expand);
    if (!structure || Sheet().Item().Count() == 0) return;
    ApplyOutputStructure(Sheet().Item(), *structure);
    Sheet().RefreshOutputStructure();
    Sheet().RePrintAll();
    Sheet().RefreshPageCount();
    SheetChanged();
  };
  auto* handler =
      FCalcHandlerThread ? const_cast<TCalcHandlerThread*>(FCalcHandlerThread->Handler()) : nullptr;
  // The slot has to disconnect itself, but its connection is known only after connect() returns,
  // so both share it through a pointer. Firing once keeps the saved lines from being applied to
  // later examples.
  auto once = std::make_shared<QMetaObject::Connection>();
  if (handler)
    *once = connect(handler, &TCalcHandlerThread::ResultPresented, this, [once, applyExpand] {
      QObject::disconnect(*once);
      applyExpand();
    });
  // The slot is connected before the request, so that a quick result is not missed.
  SubmitCalcRequest();
  // The example was on the sheet already: nothing new is calculated.
  if (handler && !handler->Busy()) {
    // With no calculation running, no result is awaited; a connection left in place would fire on
    // the user's next example instead.
    QObject::disconnect(*once);
    applyExpand();
  }
  FSession.Suspended = false;
  FSession.Replace(std::move(examples));
}

}  // namespace tavrimesh
