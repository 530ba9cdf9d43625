// The calculator: one window on the interface thread; solving runs in its worker thread.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/update/update_settings.h"
#include "app/window/main_form.h"
#include "common/qt/program_command_line.h"
#include "output/qt/qt_canvas.h"
#include "tavrimesh_version.h"

namespace {

// The stored addresses (created with their defaults on the first start), each overridden
// for this run by its command-line option.
tavrimesh::TUpdateAddresses Addresses(const QCommandLineParser& parser,
                                      const QString& settingsFolder) {
  using namespace tavrimesh;
  TSettingsStore store(settingsFolder);
  const TUpdateAddresses defaults;
  TUpdateAddresses stored;
  stored.UpdateServer =
      store.ReadSetting(QString::fromLatin1(UpdateServerSetting), defaults.UpdateServer);
  stored.InfoServer =
      store.ReadSetting(QString::fromLatin1(InfoServerSetting), defaults.InfoServer);
  stored.ServiceSocket =
      store.ReadSetting(QString::fromLatin1(ServiceSocketSetting), defaults.ServiceSocket);
  return UpdateAddressesFrom(parser, stored);
}

}  // namespace

int main(int argc, char** argv) {
  tavrimesh::TProgramCommandLine commandLine(
      QStringLiteral("tavrimesh"), QStringLiteral("The school calculator with worked solutions."),
      QStringLiteral("  0  the window was closed\n  2  bad usage\n"));
  QCommandLineParser& parser = commandLine.Parser();
  parser.addOptions(tavrimesh::UpdateCommandLineOptions());
  if (auto status = commandLine.AnswerEarly(argc, argv)) return *status;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tavrimesh"));
  QApplication::setApplicationDisplayName(QStringLiteral("Tavrimesh"));
  QApplication::setApplicationVersion(QStringLiteral(TAVRIMESH_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral(TAVRIMESH_DESKTOP_ID));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tavrimesh-256.png")));
  if (auto status = commandLine.Read(app.arguments())) return *status;
  // The program's own folder (the input history lives there).
  QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                QStringLiteral("/Tavrimesh"));
  tavrimesh::RegisterBundledFonts();

  tavrimesh::TMainFormOptions options;
  options.UpdateCheck = TAVRIMESH_UPDATE_CHECK;
  options.Update.Addresses = Addresses(parser, options.SettingsFolder);
  options.Info.InfoServer = options.Update.Addresses.InfoServer;
  auto window =
      std::make_unique<tavrimesh::TTavrimeshMainForm>(tavrimesh::MakeCalcHandler, options);
  window->show();
  const int code = QApplication::exec();
  // Closing the window aborts a running calculation and waits for its thread, and stops
  // the update check: nothing runs on once the window is gone.
  window.reset();
  return code;
}
