#include "common/qt/download.h"

#include <fcntl.h>
#include <unistd.h>

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <cerrno>
#include <memory>
#include <optional>

#include "common/unique_fd.h"
#include "common/write_all.h"

namespace tavrimesh {
namespace {

using Clock = std::chrono::steady_clock;

// One download in flight: collects the body into the part file and decides how it ended.
// abort() re-enters the reply's handlers, so the first decision wins and later ones are
// ignored.
class TTransfer {
 public:
  TTransfer(const TDownloadOptions& options, int fd) : FOptions(options), FFd(fd) {}

  TDownloadResult Run(const QUrl& url) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    if (FOptions.OnStart) FOptions.OnStart();
    FStarted = FLastActivity = Clock::now();
    FReply = FManager.get(request);
    // Qt buffers at most this much of the body; the rest waits in the socket (and the
    // sender) until it is written out, so memory stays small however fast the server is.
    FReply->setReadBufferSize(kReadBufferBytes);
    QObject::connect(FReply, &QNetworkReply::readyRead, [this] { TakeBytes(); });
    QObject::connect(FReply, &QNetworkReply::downloadProgress,
                     [this](qint64 received, qint64 total) { Progress(received, total); });
    QObject::connect(FReply, &QNetworkReply::finished, [this] { Finished(); });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [this] { Poll(); });
    poll.start(FOptions.PollInterval);
    if (!FDecision) FLoop.exec();
    poll.stop();
    FResult.Status = FDecision.value_or(TDownloadStatus::dsNetworkError);
    FResult.HttpStatus = FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (FOptions.OnStop) FOptions.OnStop();
    FReply->disconnect();
    return FResult;
  }

 private:
  void Decide(TDownloadStatus status) {
    if (FDecision) return;
    FDecision = status;
    if (!FReply->isFinished()) FReply->abort();
    FLoop.quit();
  }

  static constexpr qint64 kReadBufferBytes = 64 * 1024;

  void TakeBytes() {
    if (FDecision) return;
    FLastActivity = Clock::now();
    // Piece by piece, each written before the next is taken.
    char chunk[16 * 1024];
    for (;;) {
      const qint64 n = FReply->read(chunk, sizeof(chunk));
      if (n <= 0) return;
      FResult.Bytes += n;
      if (FOptions.MaxBytes >= 0 && FResult.Bytes > FOptions.MaxBytes)
        return Decide(TDownloadStatus::dsTooLarge);
      if (!WriteAll(FFd, chunk, static_cast<std::size_t>(n)))
        return Decide(TDownloadStatus::dsFileError);
      if (FOptions.ShouldAbort && FOptions.ShouldAbort()) return Decide(TDownloadStatus::dsAborted);
    }
  }

  void Progress(qint64 received, qint64 total) {
    if (FDecision) return;
    FLastActivity = Clock::now();
    if (FOptions.OnProgress) FOptions.OnProgress(received, total);
    if (FOptions.ShouldAbort && FOptions.ShouldAbort()) Decide(TDownloadStatus::dsAborted);
  }

  void Poll() {
    if (FDecision) return;
    const auto now = Clock::now();
    if (FOptions.ShouldAbort && FOptions.ShouldAbort()) return Decide(TDownloadStatus::dsAborted);
    const bool idle =
        FOptions.InactivityTimeout.count() > 0 && now - FLastActivity >= FOptions.InactivityTimeout;
    const bool late = FOptions.TotalTimeout.count() > 0 && now - FStarted >= FOptions.TotalTimeout;
    if (idle || late) Decide(TDownloadStatus::dsTimedOut);
  }

  void Finished() {
    if (FDecision) return;
    TakeBytes();
    if (FDecision) return;
    const int http = FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (http >= 400) return Decide(TDownloadStatus::dsHttpError);
    if (FReply->error() != QNetworkReply::NoError) return Decide(TDownloadStatus::dsNetworkError);
    Decide(TDownloadStatus::dsOk);
  }

  const TDownloadOptions& FOptions;
  int FFd;
  QEventLoop FLoop;
  QNetworkAccessManager FManager;
  QNetworkReply* FReply = nullptr;  // owned by FManager
  std::optional<TDownloadStatus> FDecision;
  TDownloadResult FResult;
  Clock::time_point FStarted, FLastActivity;
};

}  // namespace

TDownloadResult DownloadFile(const QUrl& url, const QString& targetPath,
                             const TDownloadOptions& options) {
  const QByteArray target = QFile::encodeName(targetPath);
  const QByteArray part = target + ".part";
  ::unlink(part.constData());  // a leftover of an earlier attempt
  TUniqueFd fd(
      ::open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) {
    TDownloadResult failed;
    failed.Status = TDownloadStatus::dsFileError;
    return failed;
  }
  TDownloadResult result = TTransfer(options, fd.Get()).Run(url);
  // Every byte on the disk before the target is replaced.
  if (result.Ok() && ::fsync(fd.Get()) != 0) result.Status = TDownloadStatus::dsFileError;
  if (result.Ok() && ::close(fd.Release()) != 0) result.Status = TDownloadStatus::dsFileError;
  // rename() replaces a link at the target instead of following it, and works while an
  // earlier copy of the target is still running.
  if (result.Ok() && ::rename(part.constData(), target.constData()) != 0)
    result.Status = TDownloadStatus::dsFileError;
  if (!result.Ok()) ::unlink(part.constData());
  return result;
}

}  // namespace tavrimesh
