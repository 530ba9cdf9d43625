// tavrimesh-internet-setup: installs the calculator with the newest installer the version
// server offers, or with the one it carries.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <string_view>

#include "common/qt/program_command_line.h"
#include "tavrimesh_version.h"
#include "websetup/embedded.h"
#include "websetup/setup_form.h"
#include "websetup/setup_logic.h"
#include "websetup/texts.h"

namespace {

using namespace tavrimesh::websetup;

// Here scale is the number of milliseconds in one unit of the option: "1.5" with scale 1000 gives
// 1500, "250" with scale 1 gives 250. Text that is no number, a negative value or more than a day
// gives nullopt, which main turns into a usage error.
std::optional<std::chrono::milliseconds> Milliseconds(const QString& text, double scale) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  // A day is far beyond any sensible wait and keeps the conversion exact.
  if (!ok || !(value >= 0) || value * scale > 86'400'000.0) return std::nullopt;
  // The cast truncates, so adding 0.5 rounds to the nearest millisecond: 0.0006 seconds become 1,
  // 0.0004 become 0.
  return std::chrono::milliseconds(static_cast<long long>(value * scale + 0.5));
}

// Returns the exit status the help text gives for bad usage, so main can print and leave in one
// statement.
int Usage(const QString& what) {
  std::fprintf(stderr, "tavrimesh-internet-setup: %s\n", qPrintable(what));
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  tavrimesh::TProgramCommandLine commandLine(
      QStringLiteral("tavrimesh-internet-setup"),
      QStringLiteral("Installs Tavrimesh with the newest installer available."),
      QStringLiteral(
          "  0  an installer was started\n  1  no installer could be started\n  2  bad usage\n"));
  QCommandLineParser& parser = commandLine.Parser();
  const QCommandLineOption server("server", "Base address of the version server.", "URL",
                                  QString::fromUtf8(DefaultServerBase));
  const QCommandLineOption publicKey(
      "public-key", "PEM public key downloaded installers must be signed with.", "FILE");
  const QCommandLineOption offline("offline", "Behave as if there were no connection.");
  const QCommandLineOption timeLimit("time-limit", "Give up on the server after this long.",
                                     "SECONDS", "60");
  const QCommandLineOption grace("grace", "After a cancel, force the fallback after this long.",
                                 "SECONDS", "5");
  const QCommandLineOption pause("pause", "The fixed waits of the download.", "MS", "1000");
  const QCommandLineOption launcher(
      "launcher", "Start the chosen installer as PROGRAM PATH instead of running it.", "PROGRAM");
  // The default is read from a fresh TSetupSettings, so the option and the struct cannot drift
  // apart.
  const QCommandLineOption maxSize("max-installer-size", "Download no installer larger than this.",
                                   "BYTES", QString::number(TSetupSettings{}.MaxInstallerBytes));
  parser.addOptions({server, publicKey, offline, timeLimit, grace, pause, launcher, maxSize});
  // A run answered here ends before QApplication exists, which needs a display to start.
  if (auto status = commandLine.AnswerEarly(argc, argv)) return *status;
  QApplication app(argc, argv);
  app.setApplicationName("tavrimesh-internet-setup");
  app.setApplicationVersion(TAVRIMESH_VERSION);
  // The exit status must come from OnClosed. If the last closed window ended the loop, the program
  // could leave with 0 although no installer was started.
  app.setQuitOnLastWindowClosed(false);
  if (auto status = commandLine.Read(app.arguments())) return *status;

  TSetupSettings settings;
  settings.ServerBase = parser.value(server);
  if (parser.isSet(publicKey)) {
    settings.Verifier = tavrimesh::TSignatureVerifier::FromPemFile(
        QFile::encodeName(parser.value(publicKey)).toStdString());
    // A key file named by the user but not usable ends the run; the built-in key does not silently
    // take its place.
    if (!settings.Verifier) return Usage("not an Ed25519 public key: " + parser.value(publicKey));
  } else {
    // The key is passed with its length, so its bytes need no terminating null.
    const auto pem = DefaultPublicKey();
    settings.Verifier = tavrimesh::TSignatureVerifier::FromPem(
        std::string_view(reinterpret_cast<const char*>(pem.data()), pem.size()));
  }
  settings.Offline = parser.isSet(offline);
  const auto limit = Milliseconds(parser.value(timeLimit), 1000);
  const auto graceLength = Milliseconds(parser.value(grace), 1000);
  const auto pauseLength = Milliseconds(parser.value(pause), 1);
  if (!limit || !graceLength || !pauseLength)
    return Usage("a time is not a number of the right size");
  settings.TimeLimit = *limit;
  settings.Grace = *graceLength;
  settings.Pause = *pauseLength;
  settings.Launcher = QFile::encodeName(parser.value(launcher)).toStdString();
  bool sizeOk = false;
  settings.MaxInstallerBytes = parser.value(maxSize).toULongLong(&sizeOk);
  if (!sizeOk) return Usage("--max-installer-size needs a number of bytes");
  settings.TempRoot = QFile::encodeName(QDir::tempPath()).toStdString();
  // The order of this list is the order in which the folders are tried. A location the system does
  // not have comes back empty and is skipped, as is one that cannot be created.
  for (const auto where : {QStandardPaths::GenericCacheLocation, QStandardPaths::RuntimeLocation}) {
    const QString root = QStandardPaths::writableLocation(where);
    if (!root.isEmpty() && QDir().mkpath(root))
      settings.FallbackRoots.push_back(QFile::encodeName(root).toStdString());
  }
  // The message box runs its own event loop until it is dismissed, so closeEvent reaches OnClosed
  // only afterwards.
  settings.OnStartFailed = [](const QString& message) {
    QMessageBox::critical(nullptr, QString::fromUtf8(TextTitle), message);
  };
  settings.EmbeddedInstaller = EmbeddedInstaller();
  settings.EmbeddedVersion = EmbeddedInstallerVersion;
  settings.OwnVersion = FourPartVersion(TAVRIMESH_VERSION);
  // The process ends right after the installer has started, successfully or not.
  settings.OnClosed = [](const std::string& started) {
    // The exit is queued so that closeEvent can return first; exec() then ends with 0 or 1. Only
    // the flag is captured, as the string reference need not outlive the call.
    QTimer::singleShot(0, [ok = !started.empty()] { QCoreApplication::exit(ok ? 0 : 1); });
  };

  // Declared after app, so the form is destroyed first; its destructor ends both threads while the
  // application object still exists.
  TInternetSetupForm form(std::move(settings));
  return app.exec();
}
