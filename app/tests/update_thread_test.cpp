// The update check against the real service on a temporary socket (or a stand-in that
// records what it is asked) and a local HTTP server on 127.0.0.1.
#include "app/update/update_thread.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <map>
#include <thread>

#include "common/run_program.h"
#include "common/unique_fd.h"
#include "test_http_server.h"

extern char** environ;

namespace tavrimesh {
namespace {

using namespace std::chrono_literals;
using test::TTestHttpServer;
using test::TTestReply;

// The transparent comparator lets find take a string_view directly, without building a std::string
// for each lookup.
const std::map<std::string, QString, std::less<>> RussianTexts = {
    {"Update_NoInternetConnection", QString::fromUtf8("Нет соединения с интернетом")},
    {"Update_NoUpdates", QString::fromUtf8("Обновлений пока нет")},
    {"Update_UpdatedOK",
     QString::fromUtf8("Обновление загружено, оно будет установлено после перезагрузки")},
    {"Update_Error", QString::fromUtf8("Ошибка во время обновления, попробуйте позднее")},
    {"Update_InProgress", QString::fromUtf8("Процесс обновления уже запущен")},
    {"Update_NoServer", QString::fromUtf8("Сервер обновлений не настроен")},
};

QString LookUp(std::string_view key) {
  auto it = RussianTexts.find(key);
  return it == RussianTexts.end() ? QString::fromUtf8("Ошибка локализации") : it->second;
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Succeeds only when something is listening at the path; a socket file left without a listener
// refuses the connection. The address is zeroed and at most size minus one bytes are copied, so
// the path stays null-terminated.
bool CanConnect(const std::string& path) {
  TUniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
  return ::connect(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
}

// The real service with a fresh state and its own signing key.
class TServiceProcess {
 public:
  // The key pair is made before the service is started, because the public key file is one of the
  // service's arguments. A start that fails or takes too long is not reported here; SetUp finds it
  // through Running.
  explicit TServiceProcess(const QString& dir) : FDir(dir.toStdString()) {
    Socket = FDir + "/s.sock";
    RunProgramAndWait({TAVRIMESH_SIGN_PROGRAM, "keygen", FDir + "/maker.key", FDir + "/maker.pem"});
    std::vector<std::string> args = {TAVRIMESH_SERVICE_PROGRAM,
                                     "--socket",
                                     Socket,
                                     "--state-dir",
                                     FDir + "/state",
                                     "--public-key",
                                     FDir + "/maker.pem"};
    // The pointers refer to the strings in args, so args must not change or go away before the
    // spawn call. posix_spawn needs the closing null pointer to find the end of the list.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // posix_spawn returns an error number and may leave the process id unspecified, so a failure
    // is turned into -1, which the destructor and Running both treat as no process.
    if (::posix_spawn(&FPid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) FPid = -1;
    // Polls until the socket accepts a connection, at most 500 times with 10 ms pauses, so about
    // five seconds.
    for (int i = 0; i < 500 && FPid > 0 && !CanConnect(Socket); ++i)
      std::this_thread::sleep_for(10ms);
  }
  // Asks the service to end, gives it about two seconds (200 pauses of 10 ms), and kills it only
  // if it is still there. The child is reaped on either path, so no zombie process is left behind.
  ~TServiceProcess() {
    if (FPid <= 0) return;
    ::kill(FPid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200 && ::waitpid(FPid, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(10ms);
    // Zero means the child is still running. If the loop has already reaped it, this call returns
    // -1 and the kill is skipped.
    if (::waitpid(FPid, &status, WNOHANG) == 0) {
      ::kill(FPid, SIGKILL);
      ::waitpid(FPid, &status, 0);
    }
  }
  bool Running() const { return FPid > 0 && CanConnect(Socket); }
  // A copy of a small program of this platform, signed with the service's key.
  QByteArray SignedUpdater() const {
    // The signature is made with the private key whose public half the service was started with.
    // Each call signs anew into the same file and returns its bytes.
    RunProgramAndWait({TAVRIMESH_SIGN_PROGRAM, "sign", "--updater-version", "99.0",
                       FDir + "/maker.key", "/bin/true", FDir + "/signed.bin"});
    return ReadFile(QString::fromStdString(FDir + "/signed.bin"));
  }

  std::string Socket;

 private:
  std::string FDir;
  pid_t FPid = -1;
};

// Records what the thread reports on the interface thread.
struct TReports {
  // The connected lambdas hold a pointer to this object, so a copy of it would receive nothing:
  // the signals keep writing to the original.
  explicit TReports(TUpdateThread& thread) {
    QObject::connect(&thread, &TUpdateThread::UpdateMessage,
                     [this](const QString& key, const QString& text) {
                       Messages.push_back({key, text});
                     });
    QObject::connect(&thread, &TUpdateThread::CheckFinished, [this](bool manual, TLoaderResult r) {
      Checks.push_back({manual, r});
    });
    QObject::connect(&thread, &TUpdateThread::QueryStringReady,
                     [this](const QString& q) { Query = q; });
  }
  std::vector<std::pair<QString, QString>> Messages;
  std::vector<std::pair<bool, TLoaderResult>> Checks;
  // Empty until the signal has come, which tells "not reported yet" apart from a reported empty
  // string.
  std::optional<QString> Query;
};

// The service takes its path from Dir, so Dir is declared first. Destruction runs the other way
// round: the service process is stopped before its directory is removed.
class UpdateCheck : public ::testing::Test {
 protected:
  // A fatal failure here makes googletest skip the test body, so no test runs against a missing
  // server or service.
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid() && Downloads.isValid());
    ASSERT_TRUE(Server.Listening());
    ASSERT_TRUE(Service.Running());
  }
  // Short times keep the tests quick: with a 10 ms tick and three ticks to a cycle, a wait of 250
  // ms has room for about eight cycles. The copy of the settings can be altered by a test before
  // it builds its thread.
  TUpdateCheckSettings Settings(std::chrono::milliseconds tick = 10ms) {
    TUpdateCheckSettings s;
    s.Addresses.UpdateServer = Server.BaseUrl();
    s.Addresses.ServiceSocket = QString::fromStdString(Service.Socket);
    s.Tick = tick;
    s.CycleTicks = 3;
    s.ServiceWait = 2000ms;
    s.TempRoot = Downloads.path();
    s.DownloadInactivity = 3000ms;
    // The flag is atomic, so a test can change it while the check reads it from another thread.
    s.Connected = [this] { return Connected.load(); };
    return s;
  }
  QStringList UpdateRequests() const {
    return Server.Requests().filter(QRegularExpression("^/update\\.php"));
  }
  // Hidden entries have to be asked for, since AllEntries alone leaves them out and a leftover dot
  // file would go unnoticed.
  bool DownloadsEmpty() const {
    return QDir(Downloads.path())
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
        .isEmpty();
  }

  QTemporaryDir Dir, Downloads;
  TServiceProcess Service{Dir.path()};
  TTestHttpServer Server;
  std::atomic<bool> Connected{true};
};

TEST_F(UpdateCheck, AutomaticCheckRunsOnlyWhenGrantedAndConnectedAndIsSilent) {
  Server.Route("/update.php", {.Body = Service.SignedUpdater()});
  // Set before the thread exists, so that no automatic check can slip through before the test has
  // looked at the offline state.
  Connected = false;
  TUpdateThread thread(Settings(), LookUp);
  TReports reports(thread);
  ASSERT_TRUE(QTest::qWaitFor([&] { return reports.Query.has_value(); }, 5000));
  // The part after the version comes from the service; with no service the query is just
  // "ver=600&", as a later test shows.
  EXPECT_TRUE(reports.Query->startsWith("ver=600&sver=500&id=")) << reports.Query->toStdString();
  EXPECT_EQ(*reports.Query, thread.QueryString());

  // Several cycles without a connection: nothing is asked, so the day's grant stays.
  QTest::qWait(250);
  EXPECT_TRUE(UpdateRequests().isEmpty());

  Connected = true;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.Checks.empty(); }, 5000));
  // The false marks the check as automatic rather than manual.
  EXPECT_EQ(reports.Checks[0], std::pair(false, LrUpdateOk));
  ASSERT_EQ(UpdateRequests().size(), 1);
  // The pattern is anchored at both ends, so an extra or reordered parameter fails it. An
  // identifier such as 0000002A fits: eight digits, hexadecimal, in upper case.
  const QRegularExpression query(
      "^/update\\.php\\?ver=600&sver=500&id=[0-9A-F]{8}&affid=\\w+&affsid=\\w+"
      "&metod=auto&rnd=(\\d{1,8})$");
  EXPECT_TRUE(query.match(UpdateRequests()[0]).hasMatch()) << UpdateRequests()[0].toStdString();

  // The service grants one automatic check a day: later cycles ask and are refused.
  QTest::qWait(250);
  EXPECT_EQ(UpdateRequests().size(), 1);
  EXPECT_EQ(reports.Checks.size(), 1u);
  // The finished check is recorded in Checks, yet no message was sent, although the update
  // succeeded.
  EXPECT_TRUE(reports.Messages.empty());
  EXPECT_TRUE(DownloadsEmpty());
}

TEST_F(UpdateCheck, ManualCheckReportsEachOutcome) {
  struct Case {
    const char* name;
    bool connected;
    TTestReply reply;
    const char* key;
  };
  // The first case offers a good updater and still expects the no-connection text, so its outcome
  // can come only from the connection. The last two differ in what arrives: a page of HTML, and a
  // genuine program that carries no signature from the service's key.
  const Case cases[] = {
      {"no connection", false, {.Body = Service.SignedUpdater()}, "Update_NoInternetConnection"},
      {"no update: an HTTP error", true, {.Status = 404, .Body = "none"}, "Update_NoUpdates"},
      {"no reply at all", true, {.Mode = TTestReply::rmHangUp}, "Update_NoUpdates"},
      {"a signed updater", true, {.Body = Service.SignedUpdater()}, "Update_UpdatedOK"},
      {"an HTML error page",
       true,
       {.Body = "<html><body>Internal error</body></html>"},
       "Update_Error"},
      {"an executable the service refuses", true, {.Body = ReadFile("/bin/true")}, "Update_Error"},
  };
  // One thread serves all the cases, so each start also shows that the check before it has been
  // fully released.
  TUpdateThread thread(Settings(), LookUp);
  TReports reports(thread);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Connected = c.connected;
    Server.Route("/update.php", c.reply);
    // Cleared before the start, so the wait below can end only on a message that belongs to this
    // case.
    reports.Messages.clear();
    const qsizetype asked = UpdateRequests().size();
    ASSERT_TRUE(thread.StartUpdateManual());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.Messages.empty(); }, 5000));
    ASSERT_EQ(reports.Messages.size(), 1u);
    EXPECT_EQ(reports.Messages[0].first, c.key);
    EXPECT_EQ(reports.Messages[0].second, LookUp(c.key));
    // Without a connection the server is not asked; a hang-up may be asked again.
    if (!c.connected) {
      EXPECT_EQ(UpdateRequests().size(), asked);
    } else {
      EXPECT_GT(UpdateRequests().size(), asked);
      EXPECT_TRUE(UpdateRequests().back().contains("&metod=manual&rnd="));
    }
    EXPECT_TRUE(DownloadsEmpty());
  }
}

TEST_F(UpdateCheck, PressingTwiceQuicklyReportsThatACheckIsRunning) {
  // A slow download keeps the check running for a while.
  Server.Route("/update.php", {.Status = 404,
                               .Body = QByteArray(4096, 'x'),
                               .Mode = TTestReply::rmSlow,
                               .ChunkSize = 1024,
                               .ChunkIntervalMs = 100});
  // Four pieces of 1024 bytes, 100 ms apart, stretch the reply to roughly 0.4 seconds. The 200 ms
  // tick leaves time for two commands before the first is picked up.
  TUpdateThread thread(Settings(200ms), LookUp);
  TReports reports(thread);
  thread.ManualCheckCommand();
  thread.ManualCheckCommand();  // before the next tick
  // No event loop has run since the two calls, so the refusal is delivered within the second call
  // itself. The first command has said nothing so far.
  ASSERT_EQ(reports.Messages.size(), 1u);
  EXPECT_EQ(reports.Messages[0].first, "Update_InProgress");
  EXPECT_EQ(reports.Messages[0].second, QString::fromUtf8("Процесс обновления уже запущен"));

  // A request seen by the server proves that the check has moved from waiting for its tick to
  // downloading; the third command is then refused in that state too.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !UpdateRequests().isEmpty(); }, 5000));
  thread.ManualCheckCommand();  // while downloading
  ASSERT_EQ(reports.Messages.size(), 2u);
  EXPECT_EQ(reports.Messages[1].first, "Update_InProgress");

  // Only the one accepted command yields an outcome: two refusals and one result make three
  // messages.
  ASSERT_TRUE(QTest::qWaitFor([&] { return reports.Messages.size() == 3; }, 5000));
  EXPECT_EQ(reports.Messages[2].first, "Update_NoUpdates");
  EXPECT_TRUE(thread.StartUpdateManual());  // free again once the outcome is shown
}

// Not "no updates": nobody was asked.
TEST_F(UpdateCheck, WithoutAnUpdateServerTheCheckSaysSo) {
  TUpdateCheckSettings s = Settings();
  s.Addresses.UpdateServer.clear();
  TUpdateThread thread(s, LookUp);
  TReports reports(thread);
  thread.ManualCheckCommand();
  // The message is there as soon as the call returns, without waiting for a tick or a download.
  ASSERT_EQ(reports.Messages.size(), 1u);
  EXPECT_EQ(reports.Messages[0].first, "Update_NoServer");
  EXPECT_EQ(reports.Messages[0].second, LookUp("Update_NoServer"));
  QTest::qWait(300);
  EXPECT_TRUE(UpdateRequests().isEmpty());
  EXPECT_TRUE(thread.StartUpdateManual());  // nothing was left running
}

TEST_F(UpdateCheck, WithoutTheServiceTheIdentifierIsEmptyAndNothingRunsByItself) {
  Server.Route("/update.php", {.Body = Service.SignedUpdater()});
  TUpdateCheckSettings settings = Settings();
  // Nothing listens at this path, so every attempt to reach the service fails.
  settings.Addresses.ServiceSocket = Dir.filePath("no-service.sock");
  TUpdateThread thread(settings, LookUp);
  TReports reports(thread);
  ASSERT_TRUE(QTest::qWaitFor([&] { return reports.Query.has_value(); }, 5000));
  EXPECT_EQ(*reports.Query, "ver=600&");
  // A signed updater is on offer and the connection is up; what is missing is the service's grant,
  // and without it no automatic check starts.
  QTest::qWait(250);
  EXPECT_TRUE(UpdateRequests().isEmpty());
  EXPECT_TRUE(reports.Checks.empty());

  // A manual check still asks the server, and cannot have the updater started.
  ASSERT_TRUE(thread.StartUpdateManual());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.Messages.empty(); }, 5000));
  EXPECT_EQ(reports.Messages[0].first, "Update_Error");
  ASSERT_EQ(UpdateRequests().size(), 1);
  // The doubled ampersand comes from the empty identifier: "ver=600&" already ends in one, and
  // "&metod" begins with another.
  EXPECT_TRUE(UpdateRequests()[0].startsWith("/update.php?ver=600&&metod=manual&rnd="));
}

// One stand-in service client at a time: accepts, reads a request, records it and what
// the named file looks like at that moment, and answers 1.
class TRecordingService {
 public:
  // Binding and listening are done before the thread starts, so a client can connect as soon as
  // the constructor returns, even if accept has not been reached yet.
  explicit TRecordingService(const std::string& path) {
    FListener = TUniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    ::bind(FListener.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::listen(FListener.Get(), 4);
    FThread = std::thread([this] {
      TUniqueFd client(::accept4(FListener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
      // Taken when the destructor shuts the listener down before any client has come.
      if (!client) return;
      TServiceMessage m;
      std::size_t got = 0;
      // A stream socket may deliver the fixed-size message in pieces, so reading goes on until all
      // of it is there. If the client closes early or an error occurs, the thread ends and Done
      // stays false.
      while (got < m.Bytes.size()) {
        ssize_t n = ::recv(client.Get(), m.Bytes.data() + got, m.Bytes.size() - got, 0);
        if (n <= 0) return;
        got += static_cast<std::size_t>(n);
      }
      Code = m.Code();
      Path = m.Text();
      struct stat st {};
      // The folder and file are examined before the reply is sent, because the client may remove
      // them once it has its answer. lstat does not follow links, so a symbolic link would not
      // count as a regular file.
      FileExisted = ::lstat(Path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
      const std::string folder = Path.substr(0, Path.rfind('/'));
      // The mask drops the file type and keeps the permission bits together with setuid, setgid
      // and sticky, so comparing with 0700 is exact.
      if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) FolderMode = st.st_mode & 07777;
      m.SetCode(rcDone);
      ::send(client.Get(), m.Bytes.data(), m.Bytes.size(), MSG_NOSIGNAL);
      // Set last: whoever reads true from this atomic also sees the finished values of the fields
      // written before it.
      Done = true;
    });
  }
  // The shutdown wakes a thread still blocked in accept; without it the join would wait forever
  // when no client ever connected.
  ~TRecordingService() {
    ::shutdown(FListener.Get(), SHUT_RDWR);
    FThread.join();
  }
  std::atomic<bool> Done{false};  // the fields below are set before it
  int Code = -1;
  std::string Path;
  bool FileExisted = false;
  unsigned FolderMode = 0;

 private:
  TUniqueFd FListener;
  std::thread FThread;
};

TEST_F(UpdateCheck, TheUpdaterIsHandedOverFromAFreshPrivateFolder) {
  const QByteArray updater = ReadFile("/bin/true");
  Server.Route("/update.php", {.Body = updater});
  const std::string socket = Dir.filePath("recording.sock").toStdString();
  TUpdateCheckSettings settings = Settings();
  settings.Addresses.ServiceSocket = QString::fromStdString(socket);
  // A link planted at a predictable place in the root changes nothing.
  ASSERT_EQ(::symlink("/tmp", (Downloads.path() + "/TavrimeshUpdater.exe").toLocal8Bit()), 0);
  // Written by the download thread and read only after the join, so it needs no lock.
  TLoaderResult result;
  {
    TRecordingService service(socket);
    std::thread download(
        [&] { result = DownloadUpdater(Server.BaseUrl() + "update.php?ver=600&", settings); });
    // The server answers from this thread's event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return service.Done.load(); }, 5000));
    download.join();
    EXPECT_EQ(service.Code, 20);
    EXPECT_TRUE(service.FileExisted);
    EXPECT_EQ(service.FolderMode, 0700u);
    // Taken together, these three checks put the file below the download root, under its expected
    // name, but in a folder of its own rather than directly in the root.
    EXPECT_TRUE(QString::fromStdString(service.Path).startsWith(Downloads.path() + "/"));
    EXPECT_TRUE(service.Path.ends_with("/TavrimeshUpdater.exe"));
    EXPECT_NE(service.Path, (Downloads.path() + "/TavrimeshUpdater.exe").toStdString());
  }
  EXPECT_EQ(result, LrUpdateOk);
  // Only the planted link is left.
  EXPECT_EQ(
      QDir(Downloads.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
      QStringList{"TavrimeshUpdater.exe"});
}

}  // namespace
}  // namespace tavrimesh
