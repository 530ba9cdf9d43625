// The download helper against a misbehaving local server: every way a download can end,
// and that a failed one never leaves a partial or changed target behind.
#include "common/qt/download.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "test_http_server.h"

namespace tavrimesh {
namespace {

using namespace std::chrono_literals;
using test::TTestHttpServer;
using test::TTestReply;

// Byte i is (7i + 3) mod 256: 3, 10, 17 and so on, wrapping from 255 at i = 36 to 6 at i = 37. The
// sequence repeats only after 256 bytes, so lost or swapped pieces show up in a comparison unless
// they are shifted by a multiple of that.
QByteArray Pattern(int size) {
  QByteArray b(size, '\0');
  for (int i = 0; i < size; ++i) b[i] = static_cast<char>((i * 7 + 3) & 0xff);
  return b;
}

// The marker tells a file that cannot be opened from an empty one.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A fatal assertion needs a function returning void, and it leaves only this helper, not the test
// that called it.
void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Gives each test a fresh folder and its own server. The server answers from the thread's event
// loop, which DownloadFile runs while it blocks, so one thread can play both sides.
class Download : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    ASSERT_TRUE(Server.Listening());
  }
  QString Target() const { return Dir.filePath("target.bin"); }
  // Takes the path without its leading slash, while Route takes it with one. The query is there to
  // check that it reaches the server unchanged.
  QUrl Url(const char* path) const { return QUrl(Server.BaseUrl() + path + "?a=1&b=2"); }

  QTemporaryDir Dir;
  TTestHttpServer Server;
};

TEST_F(Download, WritesTheBodyAndReportsProgressToTheEnd) {
  // 300 KiB in pieces of 64 KiB makes four full pieces and one of 44 KiB, so progress is spread
  // over several reports.
  const QByteArray body = Pattern(300 * 1024);
  Server.Route(
      "/file",
      {.Body = body, .Mode = TTestReply::rmSlow, .ChunkSize = 64 * 1024, .ChunkIntervalMs = 20});
  int starts = 0, stops = 0;
  // Starting at -1 lets a first report of 0 bytes pass the monotonic check.
  std::int64_t lastReceived = -1, lastTotal = 0;
  bool monotonic = true;
  TDownloadOptions options;
  options.OnStart = [&] { ++starts; };
  options.OnStop = [&] { ++stops; };
  options.OnProgress = [&](std::int64_t received, std::int64_t total) {
    monotonic = monotonic && received >= lastReceived;
    lastReceived = received;
    lastTotal = total;
  };
  auto result = DownloadFile(Url("file"), Target(), options);
  EXPECT_TRUE(result.Ok());
  EXPECT_EQ(result.HttpStatus, 200);
  EXPECT_EQ(result.Bytes, body.size());
  EXPECT_EQ(ReadAll(Target()), body);
  EXPECT_FALSE(QFile::exists(Target() + ".part"));
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(monotonic);
  EXPECT_EQ(lastReceived, body.size());
  EXPECT_EQ(lastTotal, body.size());
  EXPECT_EQ(Server.Requests(), QStringList{"/file?a=1&b=2"});
}

TEST_F(Download, EveryFailureKeepsTheOldTarget) {
  const QByteArray body = Pattern(64 * 1024);
  // 64 pieces at 50 ms apart take about three seconds, far beyond the 300 ms limit of the case
  // that uses it for the total time.
  TTestReply slow{
      .Body = body, .Mode = TTestReply::rmSlow, .ChunkSize = 1024, .ChunkIntervalMs = 50};
  struct Case {
    const char* name;
    TTestReply reply;
    std::chrono::milliseconds inactivity, total;
    std::int64_t maxBytes;
    bool abortOnProgress;
    TDownloadStatus status;
  };
  // Each case sets only the limit it is about and leaves the others off (0ms or -1), so the
  // expected status can have just one cause. The size case allows 65535 bytes for a body of 65536.
  const Case cases[] = {
      {"not found",
       {.Status = 404, .Body = "no"},
       0ms,
       0ms,
       -1,
       false,
       TDownloadStatus::dsHttpError},
      {"server error",
       {.Status = 500, .Body = "oops"},
       0ms,
       0ms,
       -1,
       false,
       TDownloadStatus::dsHttpError},
      {"hangs up",
       {.Mode = TTestReply::rmHangUp},
       0ms,
       0ms,
       -1,
       false,
       TDownloadStatus::dsNetworkError},
      {"body shorter than announced",
       {.Body = body, .Mode = TTestReply::rmShortBody, .ExtraAnnounced = 10},
       0ms,
       0ms,
       -1,
       false,
       TDownloadStatus::dsNetworkError},
      {"stalls",
       {.Body = body, .Mode = TTestReply::rmStall, .StallAfter = 100},
       300ms,
       0ms,
       -1,
       false,
       TDownloadStatus::dsTimedOut},
      {"too slow overall", slow, 0ms, 300ms, -1, false, TDownloadStatus::dsTimedOut},
      {"larger than allowed",
       {.Body = body},
       0ms,
       0ms,
       body.size() - 1,
       false,
       TDownloadStatus::dsTooLarge},
      {"aborted on progress", slow, 0ms, 0ms, -1, true, TDownloadStatus::dsAborted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Server.Route("/file", c.reply);
    // Written anew for each case, so that a target damaged by one case cannot affect the next.
    WriteAll(Target(), "old");
    TDownloadOptions options;
    options.InactivityTimeout = c.inactivity;
    options.TotalTimeout = c.total;
    options.MaxBytes = c.maxBytes;
    bool progressed = false;
    // DownloadFile calls OnProgress before it asks ShouldAbort in the same report, so the first
    // report with bytes can already end the download.
    options.OnProgress = [&](std::int64_t received, std::int64_t) { progressed = received > 0; };
    if (c.abortOnProgress) options.ShouldAbort = [&] { return progressed; };
    auto result = DownloadFile(Url("file"), Target(), options);
    EXPECT_EQ(result.Status, c.status);
    EXPECT_EQ(ReadAll(Target()), "old");
    EXPECT_FALSE(QFile::exists(Target() + ".part"));
  }
}

TEST_F(Download, AbortsAStalledServerWithoutProgress) {
  // No byte ever arrives, so only the periodic question can stop it.
  Server.Route("/file", {.Body = Pattern(1000), .Mode = TTestReply::rmStall, .StallAfter = 0});
  // Atomic because the canceller thread sets it while the download's thread reads it.
  std::atomic<bool> cancel = false;
  std::thread canceller([&] {
    std::this_thread::sleep_for(200ms);
    cancel = true;
  });
  TDownloadOptions options;
  // With both timeouts left at zero, the poll every 50 ms is what notices the flag, soon after it
  // is set at 200 ms.
  options.ShouldAbort = [&] { return cancel.load(); };
  auto result = DownloadFile(Url("file"), Target(), options);
  canceller.join();
  EXPECT_EQ(result.Status, TDownloadStatus::dsAborted);
  EXPECT_FALSE(QFile::exists(Target()));
}

// A server that sends without end, with no length or one past 2^63: the size limit, a
// cancel and the time limit each end the download, and nothing of it is left behind.
TEST_F(Download, EndlessBodyEndsAtTheLimitACancelOrTheTimeLimit) {
  Server.Route("/endless", {.Mode = TTestReply::rmEndless});
  Server.Route("/huge", {.Mode = TTestReply::rmEndless, .EndlessLength = "99999999999999999999"});
  constexpr std::int64_t kMiB = 1024 * 1024;
  struct Case {
    const char* path;
    std::int64_t maxBytes;
    int cancelAfter;  // questions of ShouldAbort (one per piece written); -1: never
    std::chrono::milliseconds total;
    TDownloadStatus status;
  } cases[] = {
      {"endless", 4 * kMiB, -1, 0ms, TDownloadStatus::dsTooLarge},
      {"endless", -1, 200, 0ms, TDownloadStatus::dsAborted},
      {"endless", -1, -1, 200ms, TDownloadStatus::dsTimedOut},
      {"huge", 4 * kMiB, -1, 0ms, TDownloadStatus::dsTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " max " + std::to_string(c.maxBytes) + " cancel " +
                 std::to_string(c.cancelAfter));
    TDownloadOptions options;
    options.MaxBytes = c.maxBytes;
    options.TotalTimeout = c.total;
    int questions = 0;
    // With cancelAfter 200 the 201st question answers true. With -1 the left side is false, so
    // nothing is counted and the download is not cancelled.
    options.ShouldAbort = [&] { return c.cancelAfter >= 0 && ++questions > c.cancelAfter; };
    const auto result = DownloadFile(Url(c.path), Target(), options);
    // The std::string makes this compare the text; two const char pointers would compare
    // addresses.
    if (c.path == std::string("huge") && result.Status == TDownloadStatus::dsNetworkError)
      continue;  // refusing such a length at once is as good
    EXPECT_EQ(result.Status, c.status);
    if (c.maxBytes >= 0) {
      // A piece is added to Bytes before the limit is checked, so the count may pass the limit by
      // up to one 16 KiB read: at most 4210688 for 4 MiB.
      EXPECT_LE(result.Bytes, c.maxBytes + 16 * 1024);
    }
    EXPECT_FALSE(QFile::exists(Target()));
    EXPECT_FALSE(QFile::exists(Target() + ".part"));
  }
}

TEST_F(Download, RefusedConnectionAndUnwritableTarget) {
  quint16 closedPort = 0;
  {
    // Port 0 lets the system choose a free port. The probe closes at the end of this block, so
    // nothing listens there when the download connects.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    closedPort = probe.serverPort();
  }
  auto refused =
      DownloadFile(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort)), Target());
  EXPECT_EQ(refused.Status, TDownloadStatus::dsNetworkError);
  EXPECT_EQ(refused.HttpStatus, 0);

  Server.Route("/file", {.Body = "data"});
  // The part file cannot be created in a missing folder, so this fails before a request is sent.
  auto noFolder = DownloadFile(Url("file"), Dir.filePath("missing/target.bin"));
  EXPECT_EQ(noFolder.Status, TDownloadStatus::dsFileError);
}

// Both links point at the victim. The one at the part name is unlinked before the part file is
// created with O_EXCL, and the one at the target is replaced by rename, so neither leads a write
// to the victim.
TEST_F(Download, ReplacesALinkAtTheTargetInsteadOfFollowingIt) {
  const QString victim = Dir.filePath("victim.txt");
  WriteAll(victim, "keep me");
  ASSERT_EQ(
      ::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(Target()).constData()), 0);
  // A link planted at the part file's name must not redirect the body either.
  ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(),
                      QFile::encodeName(Target() + ".part").constData()),
            0);
  Server.Route("/file", {.Body = "fresh"});
  EXPECT_TRUE(DownloadFile(Url("file"), Target()).Ok());
  EXPECT_EQ(ReadAll(victim), "keep me");
  EXPECT_EQ(ReadAll(Target()), "fresh");
  struct stat st {};
  // lstat examines the link itself; stat would follow it and report a regular file even if the
  // link had survived.
  ASSERT_EQ(::lstat(QFile::encodeName(Target()).constData(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(Download, WorksFromAWorkerThread) {
  const QByteArray body = Pattern(100 * 1024);
  Server.Route(
      "/file",
      {.Body = body, .Mode = TTestReply::rmSlow, .ChunkSize = 32 * 1024, .ChunkIntervalMs = 10});
  std::atomic<bool> done = false;
  // Plain data shared by two threads: the worker fills it, and this thread reads it only after
  // join.
  TDownloadResult result;
  std::thread worker([&] {
    result = DownloadFile(Url("file"), Target());
    done = true;
  });
  // The server lives in this thread and needs its event loop.
  for (int i = 0; i < 500 && !done; ++i) {
    // Returns early when no event is pending, so the short sleep keeps the loop from spinning.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(2ms);
  }
  worker.join();
  EXPECT_TRUE(result.Ok());
  EXPECT_EQ(ReadAll(Target()), body);
}

}  // namespace
}  // namespace tavrimesh

int main(int argc, char** argv) {
  // DownloadFile and the test server need an application object for their event loops, so it is
  // created before the tests run and outlives them.
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
