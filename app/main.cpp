// The calculator: one window on the interface thread; solving runs in its worker thread.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/main_form.h"
#include "app/update_settings.h"
#include "output/qt/qt_canvas.h"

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
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tavrimesh"));
  QApplication::setApplicationDisplayName(QStringLiteral("Tavrimesh"));
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOptions(tavrimesh::UpdateCommandLineOptions());
  parser.process(app);
  // The program's own folder (the input history lives there).
  QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                QStringLiteral("/Tavrimesh"));
  tavrimesh::RegisterBundledFonts();

  tavrimesh::TMainFormOptions options;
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
