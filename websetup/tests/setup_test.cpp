// The installer's whole run, in process, against a local server of the test's own: every
// path must end with the right installer started and the right status line.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <fstream>
#include <iterator>

#include "common/signing.h"
#include "common/tests/small_tmpfs.h"
#include "test_http_server.h"
#include "websetup/installer_files.h"
#include "websetup/setup_form.h"
#include "websetup/setup_logic.h"
#include "websetup/texts.h"

namespace tavrimesh::websetup {
namespace {

using namespace std::chrono_literals;
using test::TTestHttpServer;
using test::TTestReply;

// The tests run the installer's window inside the test process, with a local HTTP server supplying
// the version file and the installer. A test takes Settings(), changes what it needs, sets the
// server's replies through Offer or Route, and calls Run, which turns the event loop until the
// window reports that it closed. Run gathers what was started and shown in a TOutcome, which the
// test compares with the embedded or the new installer and with the expected status text. The
// server belongs to the fixture, so its request list grows over several runs within one test.
std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }
// Passes the length explicitly, so zero bytes in the content do not cut it short.
QByteArray Qt(const std::vector<std::uint8_t>& b) {
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}
QString T(const char* text) { return QString::fromUtf8(text); }

// A file that cannot be opened gives an empty vector, which is also what an empty path gives after
// a failed start.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The affid marker is there for the query: its eight characters must turn up in the requests as
// affid=ABCDEFGH.
const std::vector<std::uint8_t> Embedded = Bytes("#!/bin/sh\necho embedded affid=ABCDEFGH\n");
constexpr const char* EmbeddedVersion = "0.1.0.0";

// Filled in two steps by Run: the first four fields in the OnClosed callback, the rest by watching
// the form. closed can be true with started empty, which is how a run ends when nothing could be
// started.
struct TOutcome {
  bool closed = false;
  std::string started;              // the path started, empty when starting failed
  std::vector<std::uint8_t> bytes;  // its content when it started
  bool executable = false;
  bool everShown = false;
  QString status;  // the status line as shown at the end
  QString label;   // what the window's label said a moment later
};

// GoogleTest builds a new fixture for each test, so the folder, server and keys are not shared
// between tests. Loops inside one test do share them.
class Setup : public ::testing::Test {
 protected:
  // The ASSERTs come before the optionals are dereferenced. NewInstaller is signed with Maker,
  // whose public key Settings() gives to the verifier; Other serves to make a well-formed
  // signature by the wrong key.
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    ASSERT_TRUE(Server.Listening());
    auto maker = GenerateKeyPair();
    auto other = GenerateKeyPair();
    ASSERT_TRUE(maker && other);
    Maker = *maker;
    Other = *other;
    NewInstaller = *SignContent(Bytes("#!/bin/sh\necho new installer 0.2.0.0\n"), Maker.PrivatePem);
  }

  // A setup in which an offered newer installer is accepted; each test changes the fields it is
  // about. The limits are long enough not to interfere, and tests of the limits shorten them.
  TSetupSettings Settings() const {
    TSetupSettings s;
    s.ServerBase = Server.BaseUrl();
    s.Verifier = TSignatureVerifier::FromPem(Maker.PublicPem);
    // Tied to the Maker pair of this test, so a signature by any other key must be refused.
    s.AskSystemForConnection = false;
    s.TimeLimit = 20s;
    s.Grace = 5s;
    s.Pause = 20ms;
    // Succeeds without running the file it is given, so the scripts offered as installers are not
    // executed.
    s.Launcher = "/bin/true";
    s.TempRoot = QFile::encodeName(Dir.path()).toStdString();
    s.EmbeddedInstaller = Embedded;
    s.EmbeddedVersion = PackVersion(EmbeddedVersion);
    s.OwnVersion = "0.1.0.0";
    return s;
  }

  // Size and sum are free parameters so that a test can announce values that do not fit the file.
  // The address has no scheme and takes the port from the running server.
  std::string VersionFile(const std::string& version, std::size_t size, std::uint32_t sum) const {
    return "ver=" + version + "\nsize=" + std::to_string(size) + "\nconsum=" + std::to_string(sum) +
           "\nurl=127.0.0.1:" + std::to_string(Server.Port()) + "/files/TavrimeshSetup.exe\n";
  }
  void Offer(const std::string& versionFile, const TTestReply& installer) {
    Server.Route("/version.php", {.Body = QByteArray::fromStdString(versionFile)});
    Server.Route("/files/TavrimeshSetup.exe", installer);
  }
  // Size and sum are computed over the signed bytes, the same ones the server sends, so all checks
  // can succeed.
  void OfferNew() {
    Offer(VersionFile("0.2.0.0", NewInstaller.size(), FileByteSum(NewInstaller)),
          {.Body = Qt(NewInstaller)});
  }

  // Runs the installer until its window closes; `during` is called while it runs until it
  // returns true.
  TOutcome Run(TSetupSettings settings, std::function<bool(TInternetSetupForm&)> during = {}) {
    TOutcome out;
    // Captures out by reference, which is sound because out is declared before the form and so
    // outlives it.
    settings.OnClosed = [&out](const std::string& started) {
      out.closed = true;
      out.started = started;
      // Read inside the callback to record the content at the moment of the start, not what the
      // folder holds later.
      out.bytes = ReadFile(started);
      out.executable = !started.empty() && ::access(started.c_str(), X_OK) == 0;
    };
    TInternetSetupForm form(std::move(settings));
    Form = &form;
    // Shorter than the 20 s limit in Settings(), so a run that ends only because its time limit
    // strikes is reported here as never closed.
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (!out.closed && std::chrono::steady_clock::now() < deadline) {
      QTest::qWait(10);
      out.everShown = out.everShown || form.isVisible();
      // Cleared once it returns true, so an action such as a click is carried out once.
      if (during && during(form)) during = {};
    }
    // EXPECT, because ASSERT can only be used in functions that return void.
    EXPECT_TRUE(out.closed) << "the installer never closed";
    // Taken before the wait and compared by tests with the label read after it, so a late update
    // that shows another text is noticed.
    out.status = form.State().ShownStatusText();
    QTest::qWait(2 * 100 + 50);  // two rounds of the status thread
    out.label = form.StatusLine();
    // Copied while the form still exists, since the checks run after Run has destroyed it. File
    // names are appended to it directly, so it has to end with a separator.
    TempFolder = form.TempFolder();
    Form = nullptr;
    return out;
  }

  // Checks path, content and execute permission together; a file with the right name but
  // downloaded content would fail. The name differs only in the forced fallback.
  void ExpectEmbeddedStarted(const TOutcome& out, const char* name = InstallerFileName) {
    EXPECT_EQ(out.started, TempFolder + name);
    EXPECT_EQ(out.bytes, Embedded);
    EXPECT_TRUE(out.executable);
  }

  QTemporaryDir Dir;
  TTestHttpServer Server;
  TKeyPair Maker, Other;
  std::vector<std::uint8_t> NewInstaller;
  TInternetSetupForm* Form = nullptr;
  std::string TempFolder;
};

TEST_F(Setup, OfflineStartsTheEmbeddedInstallerAtOnce) {
  auto settings = Settings();
  settings.Offline = true;
  auto out = Run(std::move(settings));
  ExpectEmbeddedStarted(out);
  // The window is never seen in a polling round, and the empty status and request list show that
  // the download path was not entered.
  EXPECT_FALSE(out.everShown);
  EXPECT_TRUE(out.status.isEmpty());
  EXPECT_TRUE(Server.Requests().isEmpty());
  // The private folder is the user's alone.
  QFileInfo folder(QString::fromStdString(TempFolder));
  EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther |
                                    QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions());
  EXPECT_TRUE(folder.absolutePath().startsWith(Dir.path()));
}

TEST_F(Setup, ANewerVerifiedInstallerIsStarted) {
  OfferNew();
  auto out = Run(Settings());
  EXPECT_EQ(out.started, TempFolder + InstallerFileName);
  EXPECT_EQ(out.bytes, NewInstaller);
  EXPECT_TRUE(out.executable);
  EXPECT_TRUE(out.everShown);
  EXPECT_EQ(out.status, T(TextVerified));
  EXPECT_EQ(out.label, out.status);
  // Both requests carry the same query: own version, affiliate ids, one random number.
  const QStringList requests = Server.Requests();
  ASSERT_EQ(requests.size(), 2);
  // The outer group captures the whole query, so the second request can be required to repeat it
  // exactly, random number included. The number may have one to eight digits.
  const QRegularExpression query(
      R"(^/version\.php(\?ISetupVer=00010000&affid=ABCDEFGH&rnd=(\d{1,8}))$)");
  const auto match = query.match(requests[0]);
  ASSERT_TRUE(match.hasMatch()) << requests[0].toStdString();
  EXPECT_EQ(requests[1], "/files/TavrimeshSetup.exe" + match.captured(1));
  // Read and no longer needed: only the started installer is left.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(TempFolder + VersionFileName)));
  // Compares the complete listing, so any leftover file fails the test, not just the version file.
  EXPECT_EQ(
      QDir(QString::fromStdString(TempFolder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
      QStringList{InstallerFileName});
}

TEST_F(Setup, EveryFailureStartsTheEmbeddedInstaller) {
  // The same script as the new installer but signed with the other key. Its row announces matching
  // size and sum, so the signature is the only thing left to refuse it; the unsigned row works the
  // same way.
  const auto signedByOther =
      *SignContent(Bytes("#!/bin/sh\necho new installer 0.2.0.0\n"), Other.PrivatePem);
  const auto unsigned_ = Bytes("#!/bin/sh\necho new installer 0.2.0.0\n");
  const std::size_t size = NewInstaller.size();
  const std::uint32_t sum = FileByteSum(NewInstaller);
  const std::string good = VersionFile("0.2.0.0", size, sum);
  const std::string url =
      "url=127.0.0.1:" + std::to_string(Server.Port()) + "/files/TavrimeshSetup.exe\n";
  const TTestReply fine{.Body = Qt(NewInstaller)};
  struct Case {
    const char* name;
    TTestReply version;
    TTestReply installer;
    const char* status;
    // Whether a request under /files/ is expected. It separates refusals made from the version
    // file alone from those that need the download.
    bool installerAsked;
  };
  auto file = [](const std::string& text) {
    return TTestReply{.Body = QByteArray::fromStdString(text)};
  };
  const std::string sizeLine = "size=" + std::to_string(size) + "\n";
  const std::string sumLine = "consum=" + std::to_string(sum) + "\n";
  const Case cases[] = {
      {"version query fails", {.Status = 500, .Body = "down"}, fine, TextQueryFailed, false},
      {"version query hangs up", {.Mode = TTestReply::rmHangUp}, fine, TextQueryFailed, false},
      {"empty answer", file(""), fine, TextQueryFailed, false},
      {"ver missing", file(sizeLine + sumLine + url), fine, TextQueryFailed, false},
      {"size missing", file("ver=0.2.0.0\n" + sumLine + url), fine, TextQueryFailed, false},
      {"consum missing", file("ver=0.2.0.0\n" + sizeLine + url), fine, TextQueryFailed, false},
      {"url missing", file("ver=0.2.0.0\n" + sizeLine + sumLine), fine, TextQueryFailed, false},
      {"ver key wrong", file("vers=0.2.0.0\n" + sizeLine + sumLine + url), fine, TextQueryFailed,
       false},
      {"size key wrong", file("ver=0.2.0.0\nlength=5\n" + sumLine + url), fine, TextQueryFailed,
       false},
      {"consum key wrong", file("ver=0.2.0.0\n" + sizeLine + "sum=1\n" + url), fine,
       TextQueryFailed, false},
      {"url key wrong", file("ver=0.2.0.0\n" + sizeLine + sumLine + "address=h/x\n"), fine,
       TextQueryFailed, false},
      {"size 0", file(VersionFile("0.2.0.0", 0, sum)), fine, TextQueryFailed, false},
      {"version 0", file(VersionFile("0.0.0.0", size, sum)), fine, TextQueryFailed, false},
      {"empty address", file("ver=0.2.0.0\n" + sizeLine + sumLine + "url=\n"), fine,
       TextQueryFailed, false},
      {"same version", file(VersionFile("0.1.0.0", size, sum)), fine, TextNotNewer, false},
      {"older version", file(VersionFile("0.0.9.9", size, sum)), fine, TextNotNewer, false},
      {"version packing negative", file(VersionFile("200.0.0.0", size, sum)), fine, TextNotNewer,
       false},
      {"installer missing", file(good), {.Status = 404, .Body = "no"}, TextDownloadFailed, true},
      {"installer cut short",
       file(good),
       {.Body = Qt(NewInstaller), .Mode = TTestReply::rmShortBody, .ExtraAnnounced = 100},
       TextDownloadFailed,
       true},
      {"larger than announced", file(VersionFile("0.2.0.0", size - 1, sum)), fine,
       TextDownloadFailed, true},
      {"smaller than announced", file(VersionFile("0.2.0.0", size + 1, sum)), fine,
       TextDownloadFailed, true},
      {"wrong byte sum", file(VersionFile("0.2.0.0", size, sum + 1)), fine, TextDownloadFailed,
       true},
      {"signed by someone else",
       file(VersionFile("0.2.0.0", signedByOther.size(), FileByteSum(signedByOther))),
       {.Body = Qt(signedByOther)},
       TextDownloadFailed,
       true},
      {"not signed",
       file(VersionFile("0.2.0.0", unsigned_.size(), FileByteSum(unsigned_))),
       {.Body = Qt(unsigned_)},
       TextDownloadFailed,
       true},
      // Servers that send without end: each download stops at its limit.
      {"endless version file", {.Mode = TTestReply::rmEndless}, fine, TextQueryFailed, false},
      {"endless installer", file(good), {.Mode = TTestReply::rmEndless}, TextDownloadFailed, true},
      {"size past 2^63",
       file(VersionFile("0.2.0.0", (1ull << 63) + 1, sum)),
       {.Mode = TTestReply::rmEndless},
       TextDownloadFailed,
       false},
      {"size past the ceiling",
       file(VersionFile("0.2.0.0", 512ull * 1024 * 1024 + 1, sum)),
       {.Mode = TTestReply::rmEndless},
       TextDownloadFailed,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Server.Route("/version.php", c.version);
    Server.Route("/files/TavrimeshSetup.exe", c.installer);
    // The request list still holds the earlier rows' entries, so only growth during this run
    // counts.
    const qsizetype before = Server.Requests().filter("/files/").size();
    auto out = Run(Settings());
    ExpectEmbeddedStarted(out);
    EXPECT_EQ(out.status, T(c.status));
    // The failure text must still be in the window after the fallback has started.
    EXPECT_EQ(out.label, out.status);
    EXPECT_EQ(Server.Requests().filter("/files/").size() > before, c.installerAsked);
  }
}

TEST_F(Setup, ServerUnreachableOrNotSet) {
  quint16 closedPort = 0;
  {
    // Port 0 lets the system choose a free port. The probe closes at the end of the block, so
    // nothing listens there when the installer connects.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    closedPort = probe.serverPort();
  }
  // The null string stands for a server that is not set; it must end like a refused connection,
  // with the query reported as failed.
  for (const QString& base : {QStringLiteral("http://127.0.0.1:%1/").arg(closedPort), QString()}) {
    SCOPED_TRACE(base.toStdString());
    auto settings = Settings();
    settings.ServerBase = base;
    auto out = Run(std::move(settings));
    ExpectEmbeddedStarted(out);
    EXPECT_EQ(out.status, T(TextQueryFailed));
  }
}

TEST_F(Setup, TheNewVersionIsNamedWhileItDownloads) {
  // The script alone has 37 bytes, so at 8 bytes every 40 ms the transfer takes at least five
  // chunks. Run looks every 10 ms and can therefore catch the gauge in between.
  Offer(VersionFile("0.2.0.0", NewInstaller.size(), FileByteSum(NewInstaller)),
        {.Body = Qt(NewInstaller),
         .Mode = TTestReply::rmSlow,
         .ChunkSize = 8,
         .ChunkIntervalMs = 40});
  QString seen;
  int gauge = -1;
  QString gaugeText;
  auto out = Run(Settings(), [&](TInternetSetupForm& form) {
    // 0 and 100 are passed over so that the readings come from the middle of the download. All
    // three are taken in one call on the window's own thread, so the gauge's text and value belong
    // together.
    if (form.Gauge()->value() <= 0 || form.Gauge()->value() >= 100) return false;
    seen = form.StatusLine();
    gauge = form.Gauge()->value();
    gaugeText = form.Gauge()->text();
    return true;
  });
  EXPECT_EQ(seen, T(TextDownloading) + " 0.2.0.0");
  EXPECT_EQ(gaugeText, QStringLiteral("Скачено %1%").arg(gauge));
  EXPECT_EQ(out.bytes, NewInstaller);
}

// A download that is still running when the user cancels, by the button or by closing.
TEST_F(Setup, CancellingADownloadStartsTheEmbeddedInstaller) {
  // 64 KiB in pieces of 512 bytes makes 128 pieces, about 6.4 s at 50 ms each, which leaves time
  // to cancel. The data is not signed, which does not matter because the transfer is never meant
  // to finish.
  const std::vector<std::uint8_t> big(64 * 1024, 'x');
  for (bool byButton : {true, false}) {
    SCOPED_TRACE(byButton ? "button" : "close request");
    Offer(VersionFile("0.2.0.0", big.size(), FileByteSum(big)),
          {.Body = Qt(big), .Mode = TTestReply::rmSlow, .ChunkSize = 512, .ChunkIntervalMs = 50});
    bool stayedOpen = false;
    auto out = Run(Settings(), [&](TInternetSetupForm& form) {
      // Waits for the first counted percent, so the cancel hits a transfer in progress and not the
      // version query.
      if (form.State().DownloadPercent <= 0) return false;
      if (byButton) {
        QTest::mouseClick(form.CancelButton(), Qt::LeftButton);
      } else {
        // close() is only a request here: the window must still be visible right after it and go
        // away once the embedded installer has been started.
        form.close();
        stayedOpen = form.isVisible();
      }
      return true;
    });
    ExpectEmbeddedStarted(out);
    EXPECT_EQ(out.status, T(TextCancelled));
    EXPECT_EQ(out.label, out.status);
    if (!byButton) {
      EXPECT_TRUE(stayedOpen) << "closing must wait for the fallback";
    }
  }
}

TEST_F(Setup, AServerStallingPastTheLimitIsGivenUp) {
  const std::vector<std::uint8_t> big(4096, 'y');
  struct Case {
    const char* name;
    bool stallInQuery;
  };
  for (const Case c :
       {Case{"stalls answering the query", true}, Case{"stalls sending the installer", false}}) {
    SCOPED_TRACE(c.name);
    Offer(VersionFile("0.2.0.0", big.size(), FileByteSum(big)),
          {.Body = Qt(big), .Mode = TTestReply::rmStall, .StallAfter = 100});
    // Replaces the version reply that Offer has just set, so it has to come after that call. This
    // case stalls before the first byte of the answer, the other one after 100 bytes of the
    // installer.
    if (c.stallInQuery)
      Server.Route("/version.php", {.Body = "ver=", .Mode = TTestReply::rmStall, .StallAfter = 0});
    auto settings = Settings();
    // The limit strikes while the 5 s grace is still long. The download has time to stop by
    // itself, so the fallback keeps the ordinary file name.
    settings.TimeLimit = 500ms;
    auto out = Run(std::move(settings));
    ExpectEmbeddedStarted(out);
    // Running out of time is shown with the same text as a cancel by the user.
    EXPECT_EQ(out.status, T(TextCancelled));
  }
}

// The download thread does not react (here: it is still in its first wait); after the
// grace the embedded installer is started under the second name, also when the temporary
// folder's path has a dot in it.
TEST_F(Setup, ForcedFallbackUsesTheSecondName) {
  for (const char* root : {"plain", "with.dot"}) {
    SCOPED_TRACE(root);
    ASSERT_TRUE(QDir(Dir.path()).mkpath(root));
    auto settings = Settings();
    const std::string tempRoot = QFile::encodeName(Dir.filePath(root)).toStdString();
    settings.TempRoot = tempRoot;
    // The first wait is far longer than limit and grace together, 200 ms + 300 ms, so the fallback
    // has to come while the thread is still waiting.
    settings.Pause = 10s;
    settings.TimeLimit = 200ms;
    settings.Grace = 300ms;
    auto out = Run(std::move(settings));
    ExpectEmbeddedStarted(out, "TavrimeshSetup2.exe");
    EXPECT_EQ(out.status, T(TextCancelled));
    EXPECT_TRUE(out.started.starts_with(tempRoot + "/tavrimesh-setup-"));
    // Only the second name may exist, and no request may have been sent, because the thread never
    // got past its first wait.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(TempFolder + InstallerFileName)));
    EXPECT_TRUE(Server.Requests().isEmpty());
  }
}

// The private folders made under `root`.
QStringList PrivateFolders(const QString& root) {
  // Looks at direct children only. The fallback root "cache" lies inside Dir, so its private
  // folders are not counted when Dir itself is searched.
  return QDir(root).entryList({"tavrimesh-setup-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// A temporary folder that cannot run programs or is full, or a launcher that is missing:
// a second private folder is tried, and when nothing can be started the user is told
// so; no private folder is left behind that nothing needs.
TEST_F(Setup, AnInstallerThatCannotStartTriesASecondFolderThenSaysSo) {
  const QString fallback = Dir.filePath("cache");
  ASSERT_TRUE(QDir().mkpath(fallback));
  struct Case {
    const char* name;
    bool onTmpfs;  // a small tmpfs as the temporary folder
    bool noexec, fill;
    // /bin/true succeeds whatever the folder allows, so the noexec row does not use it. The full
    // folder fails earlier, when the installer is written.
    const char* launcher;
    bool starts;
  } cases[] = {
      {"noexec temporary folder", true, true, false, "", true},
      {"full temporary folder", true, false, true, "/bin/true", true},
      {"launcher missing", false, false, false, "/nonexistent/launcher", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TSmallTmpfs disk;
    auto settings = Settings();
    settings.Offline = true;
    settings.Launcher = c.launcher;
    // The only second root offered, on the ordinary file system, so the two tmpfs rows can succeed
    // there.
    settings.FallbackRoots = {QFile::encodeName(fallback).toStdString()};
    QString temp = Dir.path();
    if (c.onTmpfs) {
      // Mounting needs rights that a test machine may not grant; the row is then passed over and
      // the others still run.
      if (!disk.Mounted()) {
        std::printf("skipped: mounting a tmpfs is not allowed here\n");
        continue;
      }
      if (c.noexec) {
        // Changes the flags of the mounted tmpfs in place. Files can still be written there but
        // not executed, so the failure comes at the start and not at the write.
        ASSERT_EQ(::mount("tmpfs", disk.Path().c_str(), "tmpfs",
                          MS_REMOUNT | MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=64k"),
                  0);
      }
      if (c.fill) disk.Fill();
      temp = QString::fromStdString(disk.Path());
      settings.TempRoot = disk.Path();
    }
    QStringList messages;
    settings.OnStartFailed = [&](const QString& m) { messages.append(m); };
    auto out = Run(std::move(settings));
    if (c.starts) {
      EXPECT_TRUE(
          out.started.starts_with(QFile::encodeName(fallback).toStdString() + "/tavrimesh-setup-"));
      EXPECT_EQ(out.bytes, Embedded);
      EXPECT_TRUE(messages.isEmpty());
      // Exactly one private folder may remain, the one holding the started installer. The root is
      // then emptied and made again so that the next row counts from zero.
      EXPECT_EQ(PrivateFolders(fallback).size(), 1);
      QDir(fallback).removeRecursively();
      QDir().mkpath(fallback);
    } else {
      // The window still closes when nothing could be started; it reports an empty path, and the
      // message is given exactly once.
      EXPECT_TRUE(out.started.empty());
      EXPECT_EQ(messages, QStringList{T(TextStartFailed)});
      EXPECT_TRUE(PrivateFolders(fallback).isEmpty());
    }
    // Holds for every row that ran: the first folder is removed both when the second one works and
    // when nothing does.
    EXPECT_TRUE(PrivateFolders(temp).isEmpty());
  }
}

TEST_F(Setup, TheWindowHasItsSizeAndTexts) {
  OfferNew();
  QString title, button;
  QSize client;
  auto out = Run(Settings(), [&](TInternetSetupForm& form) {
    title = form.windowTitle();
    button = form.CancelButton()->text();
    // Measured on the button's parent widget, which leaves out the title bar and frame that the
    // window system adds.
    client = form.CancelButton()->parentWidget()->size();
    return true;
  });
  EXPECT_EQ(title, T(TextTitle) + " 0.1.0.0");
  EXPECT_EQ(button, T(TextCancelButton));
  EXPECT_EQ(client, QSize(TInternetSetupForm::ClientWidth, TInternetSetupForm::ClientHeight));
}

}  // namespace
}  // namespace tavrimesh::websetup
