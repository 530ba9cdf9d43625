/*
 * Draws one solution, or its global error, on a paper sheet and saves the sheet as a PNG.
 * TPngSupport has to exist first, because it starts the Qt application that drawing relies on. A
 * rendering is built from the engine and its text result, presented on the sheet, and the sheet's
 * picture is saved. Without Qt the support object is empty and drawing returns an error text.
 */
#include "cli/png.h"

#if !TAVRIMESH_CLI_HAVE_QT

namespace tavrimesh::cli {

struct TPngSupport::TImpl {};
TPngSupport::TPngSupport() = default;
TPngSupport::~TPngSupport() = default;

std::string WriteSolutionPng(TMathEngine*, const TGlobalError*, TEngineLocalizationLanguage,
                             const std::string&, TNotation) {
  return "this build draws no pictures";
}

}  // namespace tavrimesh::cli

#else

#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <clocale>

#include "output/output_context.h"
#include "output/text_result.h"
#include "sheet/calc_render.h"
#include "sheet/calc_request.h"
#include "sheet/paper_sheet.h"

namespace tavrimesh::cli {

struct TPngSupport::TImpl {
  // QGuiApplication keeps using argc and argv after its constructor, so they are members declared
  // before app: built earlier and destroyed later than it.
  int argc = 1;
  char name[16] = "tavrimesh-cli";
  char* argv[2] = {name, nullptr};
  QGuiApplication app{argc, argv};
};

TPngSupport::TPngSupport() {
  // Qt reads this variable while the application starts, so it has to be set before TImpl is made.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  FImpl = std::make_unique<TImpl>();
  // Qt has taken the user's numeric conventions into the C library; numbers keep their point.
  std::setlocale(LC_NUMERIC, "C");
}

TPngSupport::~TPngSupport() = default;

std::string WriteSolutionPng(TMathEngine* Engine, const TGlobalError* GlobalError,
                             TEngineLocalizationLanguage Language, const std::string& File,
                             TNotation Notation) {
  // The exercise-book sheet of the calculator's default size, laid out as the window does.
  TPaperSheet sheet(17, 31, 40);
  TGraphicOptions options = SheetGraphicOptions(17, 31, 40);
  options.Notation = Notation;
  const bool calcError = GlobalError || !Engine;
  try {
    // Declared before text, which is built from it, so that text is destroyed first.
    std::unique_ptr<TOutputContext> context;
    std::unique_ptr<TTextResult> text;
    if (!calcError) {
      context = std::make_unique<TOutputContext>(Language);
      context->Notation = Notation;
      text = std::make_unique<TTextResult>(*Engine, *context, true);
    }
    PRendering r =
        BuildRendering(calcError ? nullptr : Engine, text.get(), options, calcError, Language);
    // An abort can arrive from another thread while the rendering is being built, hence the check
    // here, before anything is saved.
    if (Engine && Engine->Aborted()) return "the calculation was aborted";
    PresentRendering(sheet, *r, calcError ? nullptr : Engine, text.get(), calcError);
  } catch (...) {
    // As the calculating worker does: a failure while rendering shows the global error.
    if (Engine && Engine->Aborted()) return "the calculation was aborted";
    PRendering r = BuildRendering(nullptr, nullptr, options, true, Language);
    PresentRendering(sheet, *r, nullptr, nullptr, true);
  }
  const QImage picture = sheet.Picture().convertToFormat(QImage::Format_RGB888);
  if (!picture.save(QString::fromLocal8Bit(File.c_str()), "PNG")) return "cannot write " + File;
  return "";
}

}  // namespace tavrimesh::cli

#endif
