/*
 * Defines the address options once and overlays their parsed values on a set of base addresses.
 * The parser must have been given the list from UpdateCommandLineOptions and have processed the
 * arguments before UpdateAddressesFrom reads it, since both look options up by the same constants.
 */
#include "app/update/update_settings.h"

#include <QCommandLineParser>

namespace tavrimesh {
namespace {

const QString UpdateServerOption = QStringLiteral("update-server");
const QString InfoServerOption = QStringLiteral("info-server");
const QString ServiceSocketOption = QStringLiteral("service-socket");

}  // namespace

QList<QCommandLineOption> UpdateCommandLineOptions() {
  return {
      QCommandLineOption(UpdateServerOption, QStringLiteral("Base address of the update server."),
                         QStringLiteral("URL")),
      QCommandLineOption(InfoServerOption,
                         QStringLiteral("Base address of the information server."),
                         QStringLiteral("URL")),
      QCommandLineOption(ServiceSocketOption,
                         QStringLiteral("Socket of the background update service."),
                         QStringLiteral("PATH")),
  };
}

TUpdateAddresses UpdateAddressesFrom(const QCommandLineParser& parser) {
  return UpdateAddressesFrom(parser, TUpdateAddresses{});
}

TUpdateAddresses UpdateAddressesFrom(const QCommandLineParser& parser, TUpdateAddresses a) {
  // isSet tests presence, not content: an option given with an empty value replaces the base
  // address with an empty one, while an absent option leaves it.
  if (parser.isSet(UpdateServerOption)) a.UpdateServer = parser.value(UpdateServerOption);
  if (parser.isSet(InfoServerOption)) a.InfoServer = parser.value(InfoServerOption);
  if (parser.isSet(ServiceSocketOption)) a.ServiceSocket = parser.value(ServiceSocketOption);
  return a;
}

}  // namespace tavrimesh
