// The calculator: one window on the interface thread; solving runs in workers.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/main_form.h"
#include "output/qt/qt_canvas.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tavrimesh"));
  QApplication::setApplicationDisplayName(QStringLiteral("Tavrimesh"));
  // The program's own folder (the input history lives there).
  QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tavrimesh"));
  tavrimesh::RegisterBundledFonts();

  auto window = std::make_unique<tavrimesh::TTavrimeshMainForm>();
  window->show();
  const int code = QApplication::exec();
  window.reset();
  // A calculation that did not stop when abandoned may still be running: leave at once
  // instead of tearing down what it might touch.
  std::fflush(nullptr);
  std::quick_exit(code);
}
