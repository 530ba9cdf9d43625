// The addresses the update check and the information panel talk to, and the command-line
// options that override them: `--update-server URL`, `--info-server URL` and
// `--service-socket PATH`.
#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>

class QCommandLineParser;

namespace tavrimesh {

// The service installs its socket here (its unit's default).
inline constexpr const char* DefaultServiceSocket = "/run/tavrimesh/service.sock";

struct TUpdateAddresses {
  // Base addresses; the queries go to UpdateServer + "update.php?" and InfoServer +
  // "info.php?". Empty means none: no update is ever found and the panel never loads.
  QString UpdateServer;
  QString InfoServer;
  QString ServiceSocket = QString::fromLatin1(DefaultServiceSocket);

  friend bool operator==(const TUpdateAddresses&, const TUpdateAddresses&) = default;
};

// The three options, for the calculator's parser.
QList<QCommandLineOption> UpdateCommandLineOptions();
// The defaults, overridden by whichever of the three options `parser` has seen.
TUpdateAddresses UpdateAddressesFrom(const QCommandLineParser& parser);
// `base` (the stored addresses), overridden likewise.
TUpdateAddresses UpdateAddressesFrom(const QCommandLineParser& parser, TUpdateAddresses base);

// Names of the stored addresses in the settings.
inline constexpr const char* UpdateServerSetting = "UpdateServer";
inline constexpr const char* InfoServerSetting = "InfoServer";
inline constexpr const char* ServiceSocketSetting = "ServiceSocket";

}  // namespace tavrimesh
