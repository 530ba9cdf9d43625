#include "app/update/update_thread.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QNetworkInformation>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>

#include "common/qt/download.h"
#include "common/unique_fd.h"

namespace tavrimesh {
namespace {

// The manual check's messages, in the order of TLoaderResult.
constexpr const char* MessageKeys[] = {UpdateNoConnectionKey, UpdateNoUpdatesKey,
                                       UpdateUpdatedOkKey, UpdateErrorKey};

// A folder of our own for one download: made by mkdtemp (a new name, mode 0700, failing
// rather than following anything already there) and removed with what it holds.
class TPrivateFolder {
 public:
  static std::optional<TPrivateFolder> Create(const QString& root) {
    QByteArray name = QFile::encodeName(root) + "/tavrimesh-update-XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) return std::nullopt;
    TPrivateFolder folder(name.toStdString());
    // What was made must be ours and private, whatever the root and the umask are.
    TUniqueFd fd(::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.Get(), &st) != 0 || st.st_uid != ::geteuid() ||
        (st.st_mode & 0777) != 0700)
      return std::nullopt;
    return folder;
  }
  TPrivateFolder(TPrivateFolder&& other) noexcept : FPath(std::exchange(other.FPath, {})) {}
  TPrivateFolder& operator=(TPrivateFolder&&) = delete;
  ~TPrivateFolder() {
    if (FPath.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);  // does not follow links inside
  }
  const std::string& Path() const { return FPath; }

 private:
  explicit TPrivateFolder(std::string path) : FPath(std::move(path)) {}
  std::string FPath;
};

bool IsWebUrl(const QUrl& url) {
  return url.isValid() &&
         (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
         !url.host().isEmpty();
}

// An executable of this platform starts with the ELF magic.
bool StartsWithElfMagic(const std::string& path) {
  TUniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return false;
  char magic[4] = {};
  std::size_t got = 0;
  while (got < sizeof(magic)) {
    ssize_t n = ::read(fd.Get(), magic + got, sizeof(magic) - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return std::memcmp(magic,
                     "\x7f"
                     "ELF",
                     4) == 0;
}

TServiceClientSettings ClientSettings(const TUpdateCheckSettings& s) {
  return {s.Addresses.ServiceSocket.toStdString(), s.ServiceWait};
}

// The system's connection report, kept on the interface thread and read from the update
// thread through the shared flag.
std::function<bool()> SystemConnection(QObject* owner) {
  auto connected = std::make_shared<std::atomic<bool>>(true);
  const auto take = [connected](QNetworkInformation::Reachability r) {
    *connected = r != QNetworkInformation::Reachability::Disconnected;
  };
  if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
    if (auto* info = QNetworkInformation::instance()) {
      take(info->reachability());
      QObject::connect(info, &QNetworkInformation::reachabilityChanged, owner, take);
    }
  }
  return [connected] { return connected->load(); };
}

}  // namespace

const char* UpdateMessageKey(TLoaderResult result) {
  return MessageKeys[static_cast<std::size_t>(result)];
}

std::string UpdateQueryString(std::string_view installationId) {
  return "ver=" + std::to_string(UpdateQueryVersion) + "&" + std::string(installationId);
}

QString UpdateUrl(const QString& updateServer, const QString& query) {
  QString base = updateServer;
  if (!base.isEmpty() && !base.endsWith('/')) base += '/';
  return base + QStringLiteral("update.php?") + query;
}

TLoaderResult DownloadUpdater(const QString& address, const TUpdateCheckSettings& settings,
                              const std::function<bool()>& shouldAbort) {
  if (settings.Connected && !settings.Connected()) return LrNotIntConnect;
  const QUrl url(address);
  if (!IsWebUrl(url)) return LrNoNew;  // no update server to ask
  auto folder =
      TPrivateFolder::Create(settings.TempRoot.isEmpty() ? QDir::tempPath() : settings.TempRoot);
  if (!folder) return LrError;
  const std::string target = folder->Path() + "/" + UpdaterFileName;

  TDownloadOptions options;
  options.MaxBytes = settings.MaxUpdaterBytes;
  options.InactivityTimeout = settings.DownloadInactivity;
  options.TotalTimeout = settings.DownloadTotal;
  options.ShouldAbort = shouldAbort;
  switch (DownloadFile(url, QFile::decodeName(target.c_str()), options).Status) {
    case TDownloadStatus::dsOk:
      break;
    // The server answers with an error when it has no update; no answer is no update too.
    case TDownloadStatus::dsHttpError:
    case TDownloadStatus::dsNetworkError:
    case TDownloadStatus::dsTimedOut:
      return LrNoNew;
    case TDownloadStatus::dsAborted:
    case TDownloadStatus::dsTooLarge:
    case TDownloadStatus::dsFileError:
      return LrError;
  }
  if (!StartsWithElfMagic(target)) return LrError;
  // The service checks the signature and starts its own copy before it answers, so the
  // folder can go when this returns.
  return AskServiceToStartUpdater(ClientSettings(settings), target) ? LrUpdateOk : LrError;
}

// ---------------------------------------------------------------------------------------

TUpdateThread::TUpdateThread(TUpdateCheckSettings settings, const TInterfaceStringLookup& strings,
                             QObject* parent)
    : QObject(parent), FSettings(std::move(settings)), FStrings(strings) {
  if (!FSettings.Connected) FSettings.Connected = SystemConnection(this);
  FThread = std::jthread([this](std::stop_token stop) { Execute(stop); });
}

TUpdateThread::~TUpdateThread() {
  FThread.request_stop();
  if (FThread.joinable()) FThread.join();
}

bool TUpdateThread::StartUpdateManual() {
  // Taking the flag here, not at the next tick, makes a second press in between a refusal.
  bool idle = false;
  if (!FUpdateInProgress.compare_exchange_strong(idle, true)) return false;
  FManualPending = true;
  FTimer = FSettings.CycleTicks + 1;
  return true;
}

void TUpdateThread::ManualCheckCommand() {
  // Without a server there is nothing to ask: say so rather than "no updates".
  if (FSettings.Addresses.UpdateServer.trimmed().isEmpty())
    emit UpdateMessage(QString::fromLatin1(UpdateNoServerKey), Text(UpdateNoServerKey));
  else if (!StartUpdateManual())
    emit UpdateMessage(QString::fromLatin1(UpdateInProgressKey), Text(UpdateInProgressKey));
}

QString TUpdateThread::Text(const char* key) const { return FStrings ? FStrings(key) : QString(); }

bool TUpdateThread::SleepOneTick(std::stop_token& stop) {
  std::unique_lock lock(FSleepLock);
  FSleep.wait_for(lock, stop, FSettings.Tick, [] { return false; });
  return !stop.stop_requested();
}

TLoaderResult TUpdateThread::RunCheck(const QString& updateUrl, const char* method,
                                      std::mt19937& random, std::stop_token& stop) {
  std::uniform_int_distribution<int> below(0, 99999998);
  const QString address = updateUrl + QStringLiteral("&metod=") + QLatin1String(method) +
                          QStringLiteral("&rnd=") + QString::number(below(random));
  return DownloadUpdater(address, FSettings, [&stop] { return stop.stop_requested(); });
}

void TUpdateThread::Report(bool manual, TLoaderResult result) {
  QMetaObject::invokeMethod(
      this,
      [this, manual, result] {
        if (manual)
          emit UpdateMessage(QString::fromLatin1(UpdateMessageKey(result)),
                             Text(UpdateMessageKey(result)));
        emit CheckFinished(manual, result);
      },
      Qt::QueuedConnection);
}

void TUpdateThread::Execute(std::stop_token stop) {
  const TServiceClientSettings client = ClientSettings(FSettings);
  const QString query = QString::fromStdString(UpdateQueryString(GetInstallationId(client)));
  const QString updateUrl = UpdateUrl(FSettings.Addresses.UpdateServer, query);
  QMetaObject::invokeMethod(
      this,
      [this, query] {
        FQuery = query;
        emit QueryStringReady(query);
      },
      Qt::QueuedConnection);

  std::mt19937 random{std::random_device{}()};
  const int cycle = FSettings.CycleTicks;
  while (!stop.stop_requested()) {
    do {
      ++FTimer;
      if (!SleepOneTick(stop)) return;
    } while (FTimer < cycle && !FManualPending);

    if (FManualPending.exchange(false)) {
      const TLoaderResult result = RunCheck(updateUrl, "manual", random, stop);
      if (stop.stop_requested()) return;
      FUpdateInProgress = false;
      Report(true, result);
    } else if (FTimer == cycle && FSettings.Connected() && IsUpdateCheckDue(client)) {
      // A manual request taking the flag meanwhile runs at the next tick instead.
      bool idle = false;
      if (FUpdateInProgress.compare_exchange_strong(idle, true)) {
        const TLoaderResult result = RunCheck(updateUrl, "auto", random, stop);
        if (stop.stop_requested()) return;
        FUpdateInProgress = false;
        Report(false, result);
      }
    }
    FTimer = 0;
  }
}

}  // namespace tavrimesh
