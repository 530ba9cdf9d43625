// The addresses from the calculator's command line, and the queries built from them.
#include "app/update/update_settings.h"

#include <gtest/gtest.h>

#include <QCommandLineParser>
#include <optional>

#include "app/update/update_thread.h"

namespace tavrimesh {
namespace {

// QCommandLineParser takes the first argument as the program name, so one is put in front;
// otherwise the first option would be swallowed. Without stored addresses the one-argument
// overload supplies the defaults.
TUpdateAddresses Parse(QStringList args, std::optional<TUpdateAddresses> stored = {}) {
  QCommandLineParser parser;
  parser.addOptions(UpdateCommandLineOptions());
  args.prepend("tavrimesh");
  EXPECT_TRUE(parser.parse(args)) << parser.errorText().toStdString();
  return stored ? UpdateAddressesFrom(parser, *stored) : UpdateAddressesFrom(parser);
}

TEST(UpdateAddresses, CommandLineOverridesTheDefaults) {
  const TUpdateAddresses defaults = Parse({});
  EXPECT_EQ(defaults, TUpdateAddresses{});
  EXPECT_EQ(defaults.ServiceSocket, "/run/tavrimesh/service.sock");

  // Both spellings of an option are covered: the value as a separate argument and the value after
  // an equals sign.
  const TUpdateAddresses given =
      Parse({"--update-server", "http://127.0.0.1:8080/u/",
             "--info-server=https://i.example.invalid", "--service-socket", "/tmp/x/s.sock"});
  EXPECT_EQ(given.UpdateServer, "http://127.0.0.1:8080/u/");
  EXPECT_EQ(given.InfoServer, "https://i.example.invalid");
  EXPECT_EQ(given.ServiceSocket, "/tmp/x/s.sock");
  EXPECT_EQ(Parse({"--info-server", "http://a.invalid/"}).UpdateServer, defaults.UpdateServer);
}

TEST(UpdateAddresses, CommandLineOverridesOnlyTheStoredAddressesItNames) {
  const TUpdateAddresses stored{"http://u.invalid/", "http://i.invalid/", "/srv/s.sock"};
  EXPECT_EQ(Parse({}, stored), stored);
  const TUpdateAddresses run = Parse({"--info-server", "http://127.0.0.1:9/"}, stored);
  EXPECT_EQ(run.UpdateServer, stored.UpdateServer);
  EXPECT_EQ(run.InfoServer, "http://127.0.0.1:9/");
  EXPECT_EQ(run.ServiceSocket, stored.ServiceSocket);
}

TEST(UpdateAddresses, QueryStrings) {
  // The identifier is appended to the version part as it is, so an empty one leaves the trailing
  // ampersand.
  EXPECT_EQ(UpdateQueryString(""), "ver=600&");
  EXPECT_EQ(UpdateQueryString("sver=500&id=0000002A&affid=00000000&affsid=00000000"),
            "ver=600&sver=500&id=0000002A&affid=00000000&affsid=00000000");
  EXPECT_EQ(UpdateUrl("http://h.invalid/u/", "ver=600&"), "http://h.invalid/u/update.php?ver=600&");
  // With or without a slash at the end of the server address, the result has exactly one slash
  // before update.php.
  EXPECT_EQ(UpdateUrl("http://h.invalid/u", "ver=600&"), "http://h.invalid/u/update.php?ver=600&");
}

TEST(UpdateAddresses, NoUsableUpdateServerMeansNoUpdate) {
  TUpdateCheckSettings s;
  s.Connected = [] { return true; };
  // An address without a scheme, a local file and an ftp address all count as nothing new, even
  // though the connection is reported as present.
  for (const char* address : {"update.php?ver=600&", "file:///bin/true", "ftp://h.invalid/u"}) {
    SCOPED_TRACE(address);
    EXPECT_EQ(DownloadUpdater(address, s), LrNoNew);
  }
  // The same unusable address now gives the no-connection result, so the connection is judged
  // before the address.
  s.Connected = [] { return false; };
  EXPECT_EQ(DownloadUpdater("update.php?ver=600&", s), LrNotIntConnect);
}

}  // namespace
}  // namespace tavrimesh
