// Writes one PNG per sample formula, and all of them under one another in sheet.png.
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <cstdio>
#include <cstdlib>

#include "output/expr_builder.h"
#include "output/formula_text.h"
#include "output/qt/qt_canvas.h"
#include "output/qt/sample_formulas.h"

int main(int argc, char** argv) {
  // The platform is chosen when QGuiApplication is constructed, so the default has to be set
  // before it. A value already in the environment wins.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: render-formulas OUTPUT_FOLDER [FONT_HEIGHT [FACE]]\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  tavrimesh::TFont font;
  font.Height = argc > 2 ? std::atoi(argv[2]) : 32;
  if (argc > 3) font.Name = tavrimesh::FromUtf8(argv[3]);
  std::vector<QImage> images;
  for (const auto& sample : tavrimesh::SampleFormulas()) {
    tavrimesh::PExpr formula = tavrimesh::BuildFormula(tavrimesh::FromUtf8(sample.Markup));
    formula->SetFont(font);
    QImage image = tavrimesh::RenderFormula(*formula);
    // The first picture that cannot be saved ends the run with 1, before the sheet is made; wrong
    // usage returns 2.
    if (!image.save(folder + "/" + sample.Name + ".png")) return 1;
    images.push_back(image);
  }
  int w = 0, h = 0;
  // The sheet is as wide as the widest picture and as high as all together: 100x40 and 80x50 give
  // 100x90. The white fill shows beside the narrower ones.
  for (const QImage& i : images) w = std::max(w, i.width()), h += i.height();
  QImage sheet(w, h, QImage::Format_RGB888);
  sheet.fill(Qt::white);
  QPainter p(&sheet);
  int y = 0;
  for (const QImage& i : images) p.drawImage(0, y, i), y += i.height();
  p.end();
  return sheet.save(folder + "/sheet.png") ? 0 : 1;
}
