/*
 * Gathers solved examples on one sheet document kept for the life of the process, then writes that
 * sheet as a PDF, a PNG or both. AddToSheet has to run for the examples before WriteSheet, which
 * draws whatever has been added by then. Without Qt both functions return a fixed error text.
 */
#include "cli/png.h"

#if !TAVRIMESH_CLI_HAVE_QT

namespace tavrimesh::cli {

std::string AddToSheet(TMathEngine*, const TGlobalError*, TEngineLocalizationLanguage, TNotation) {
  return "this build draws no pictures";
}
std::string WriteSheet(const std::string&, int, const std::string&) {
  return "this build draws no pictures";
}

}  // namespace tavrimesh::cli

#else

#include <QImage>

#include "sheet/sheet_document.h"

namespace tavrimesh::cli {

namespace {
// One per picture program; the examples are added one after another.
TSheetDocument& Document() {
  static TSheetDocument document;
  return document;
}
}  // namespace

std::string AddToSheet(TMathEngine* Engine, const TGlobalError* GlobalError,
                       TEngineLocalizationLanguage Language, TNotation Notation) {
  if (Engine && Engine->Aborted()) return "the calculation was aborted";
  // A global error or a missing engine adds the example in its error form, and the engine is
  // withheld even if one exists.
  Document().AddExample(GlobalError ? nullptr : Engine, GlobalError || !Engine, Language, nullptr,
                        Notation);
  return "";
}

std::string WriteSheet(const std::string& PdfFile, int PagesPerSheet, const std::string& PngFile) {
  if (!PdfFile.empty()) {
    // The PDF goes first: if it fails, its error is returned and no PNG is tried.
    const QString error =
        WriteSheetPdf(Document(), QString::fromLocal8Bit(PdfFile.c_str()), PagesPerSheet);
    if (!error.isEmpty()) return error.toStdString();
  }
  if (!PngFile.empty()) {
    const QImage picture = Document().Sheet().Picture().convertToFormat(QImage::Format_RGB888);
    if (!picture.save(QString::fromLocal8Bit(PngFile.c_str()), "PNG"))
      return "cannot write " + PngFile;
  }
  return "";
}

}  // namespace tavrimesh::cli

#endif
