// The built program as a user runs it: its command line, its own embedded installer, the
// system's connection state, and an installer started as a separate process that
// outlives it.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QNetworkInformation>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <iterator>

#include "common/signing.h"
#include "test_http_server.h"
#include "websetup/setup_logic.h"

namespace tavrimesh::websetup {
namespace {

using test::TTestHttpServer;
using test::TTestReply;

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT leaves only this helper, not the calling test. An empty mode keeps the default
// permissions; the launcher script needs the execute bit and passes its own.
void WriteAll(const QString& path, const QByteArray& bytes, QFile::Permissions mode = {}) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
  if (mode) f.setPermissions(mode);
}

class Program : public ::testing::Test {
 protected:
  // The script writes the path under a temporary name and renames it, so started.path appears
  // complete or not at all. StartedPath relies on this, because it reads the file as soon as it
  // exists.
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    ASSERT_TRUE(QDir(Dir.path()).mkpath("tmp"));
    // The launcher records what it was asked to start: the content first, the path last.
    WriteAll(Dir.filePath("launcher.sh"),
             ("#!/bin/sh\ncp \"$1\" '" + Dir.filePath("started.bin") + "'\nprintf %s \"$1\" > '" +
              Dir.filePath("started.tmp") + "'\nmv '" + Dir.filePath("started.tmp") + "' '" +
              Dir.filePath("started.path") + "'\n")
                 .toUtf8(),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  // Runs the program with TMPDIR in the test folder, serving the test server meanwhile.
  int RunSetup(QStringList args) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", Dir.filePath("tmp"));
    // Lets the program run on a machine without a display, while a platform already set in the
    // environment is kept.
    if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    args << "--launcher" << Dir.filePath("launcher.sh") << "--pause"
         << "20";
    p.start(TAVRIMESH_SETUP_PROGRAM, args);
    if (!p.waitForStarted(5000)) return -1;
    QElapsedTimer t;
    // Polling with qWait keeps this thread's event loop turning while the child runs; a blocking
    // waitForFinished would not.
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 15000) QTest::qWait(20);
    if (p.state() != QProcess::NotRunning) {
      p.kill();
      p.waitForFinished(2000);
      return -1;
    }
    // -1 stands for not started, timed out or crashed, which keeps those apart from the exit codes
    // 0 and 2 that the tests expect.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  // The path the launcher was given, once it has finished copying.
  QString StartedPath() {
    // Gives up after five seconds and returns an empty string, so a launcher that was never called
    // fails the caller's check instead of hanging it.
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(Dir.filePath("started.path")) && t.elapsed() < 5000) QTest::qWait(20);
    return QString::fromUtf8(ReadAll(Dir.filePath("started.path")));
  }

  QTemporaryDir Dir;
};

TEST_F(Program, OfflineStartsItsOwnInstaller) {
  ASSERT_EQ(RunSetup({"--offline"}), 0);
  const QString started = StartedPath();
  EXPECT_TRUE(started.startsWith(Dir.filePath("tmp/tavrimesh-setup-"))) << started.toStdString();
  EXPECT_TRUE(started.endsWith("/TavrimeshSetup.exe"));
  const QByteArray installer = ReadAll(Dir.filePath("started.bin"));
  EXPECT_TRUE(installer.startsWith("#!/bin/sh\n"));
  EXPECT_TRUE(installer.contains("stand-in"));
  EXPECT_TRUE(QFileInfo(started).isExecutable());
}

TEST_F(Program, DownloadsAndStartsANewerSignedInstaller) {
  // instance() stays null until a backend is loaded. When none can be loaded the test still runs;
  // it is skipped only on a definite report of no connection.
  QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
  if (QNetworkInformation::instance() && QNetworkInformation::instance()->reachability() ==
                                             QNetworkInformation::Reachability::Disconnected)
    GTEST_SKIP() << "the system reports no connection, so the program takes the offline path";
  auto key = GenerateKeyPair();
  ASSERT_TRUE(key);
  WriteAll(Dir.filePath("maker.pem"), QByteArray::fromStdString(key->PublicPem));
  const std::string content = "#!/bin/sh\necho newer\n";
  // The version file must describe the bytes as they are sent, so its size and sum below are taken
  // from the signed form, not from the script text. The trailing underscore is there because
  // signed is a keyword.
  const auto signed_ =
      *SignContent(std::vector<std::uint8_t>(content.begin(), content.end()), key->PrivatePem);
  TTestHttpServer server;
  ASSERT_TRUE(server.Listening());
  const QByteArray body(reinterpret_cast<const char*>(signed_.data()),
                        static_cast<qsizetype>(signed_.size()));
  server.Route("/files/setup.exe", {.Body = body});
  // 127.0.0.0 packs negative, so the newest version that beats any embedded one is 127.x.
  server.Route("/version.php",
               {.Body = QStringLiteral(
                            "ver=127.0.0.1\nsize=%1\nconsum=%2\nurl=127.0.0.1:%3/files/setup.exe\n")
                            .arg(body.size())
                            .arg(FileByteSum(signed_))
                            .arg(server.Port())
                            .toUtf8()});
  // The key pair is made for this test, so its public half has to be handed to the program for the
  // signature to match.
  ASSERT_EQ(RunSetup({"--server", server.BaseUrl(), "--public-key", Dir.filePath("maker.pem")}), 0);
  EXPECT_TRUE(StartedPath().endsWith("/TavrimeshSetup.exe"));
  EXPECT_EQ(ReadAll(Dir.filePath("started.bin")), body);
}

// Each command line has one bad item beside an otherwise usable --offline: an unreadable number, a
// file that is not a key, and a stray argument. All must give exit code 2 and leave no launcher
// record.
TEST_F(Program, RefusesBadSettings) {
  WriteAll(Dir.filePath("not-a-key.pem"), "hello");
  EXPECT_EQ(RunSetup({"--offline", "--time-limit", "soon"}), 2);
  EXPECT_EQ(RunSetup({"--offline", "--public-key", Dir.filePath("not-a-key.pem")}), 2);
  EXPECT_EQ(RunSetup({"--offline", "extra"}), 2);
  EXPECT_FALSE(QFile::exists(Dir.filePath("started.path")));
}

}  // namespace
}  // namespace tavrimesh::websetup
