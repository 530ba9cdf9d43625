#include "cli/png.h"

#if !TAVRIMESH_CLI_HAVE_QT

namespace tavrimesh::cli {

struct TPngSupport::TImpl {};
TPngSupport::TPngSupport() = default;
TPngSupport::~TPngSupport() = default;

std::string WriteSolutionPng(TMathEngine*, const TGlobalError*, TEngineLocalizationLanguage,
                             const std::string&) {
  return "this build draws no pictures";
}

}  // namespace tavrimesh::cli

#else

#include <QGuiApplication>
#include <QImage>
#include <QString>

#include "output/graphic_result.h"
#include "output/qt/qt_bitmap.h"

namespace tavrimesh::cli {

struct TPngSupport::TImpl {
  int argc = 1;
  char name[16] = "tavrimesh-cli";
  char* argv[2] = {name, nullptr};
  QGuiApplication app{argc, argv};
};

TPngSupport::TPngSupport() {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  FImpl = std::make_unique<TImpl>();
}

TPngSupport::~TPngSupport() = default;

namespace {

bool DrawGlobalError(TGlobalError Error, TEngineLocalizationLanguage Language, TBitmap& bitmap) {
  TNoRequest none;
  TQtBitmapFactory bitmaps;
  TGraphicResult gr(none, nullptr, Language, bitmaps);
  const int margin = gr.GraphicOptions().OuterIndent;
  int h = 0;
  gr.GetGlobalErrorMsg(Error)->DrawOnBitmap(bitmap, margin, h, margin);
  bitmap.Resize(bitmap.Width() + margin, bitmap.Height() + margin);
  return true;
}

}  // namespace

std::string WriteSolutionPng(TMathEngine* Engine, const TGlobalError* GlobalError,
                             TEngineLocalizationLanguage Language, const std::string& File) {
  TQtBitmapFactory bitmaps;
  TQtBitmap picture(0, 0);
  bool drawn = false;
  if (GlobalError || !Engine) {
    drawn = DrawGlobalError(GlobalError ? *GlobalError : geExceptionDuringCalculating, Language,
                            picture);
  } else {
    try {
      TGraphicResult gr(*Engine, Language, bitmaps);
      drawn = gr.DrawFullSolutionOnBitmap(picture);
    } catch (...) {
      // As the calculating worker does: a failure while rendering shows the global error.
      if (Engine->Aborted()) return "the calculation was aborted";
      picture.Resize(0, 0);
      drawn = DrawGlobalError(geExceptionDuringCalculating, Language, picture);
    }
  }
  if (!drawn) return "the calculation was aborted";
  if (!picture.Image().save(QString::fromLocal8Bit(File.c_str()), "PNG"))
    return "cannot write " + File;
  return "";
}

}  // namespace tavrimesh::cli

#endif
