// Downloading one URL into one file, for the installer and the calculator's update check.
// The call blocks: it runs its own event loop in the calling thread, so it suits a worker
// thread (a QCoreApplication must exist). The body goes to TARGET.part beside the target
// and is renamed over the target only when the download completed; a failed or aborted
// download leaves the target as it was and no partial file behind.
#pragma once

#include <QString>
#include <QUrl>
#include <chrono>
#include <cstdint>
#include <functional>

namespace tavrimesh {

enum class TDownloadStatus {
  dsOk,
  dsNetworkError,  // no connection, refused, reset, or closed before the announced end
  dsHttpError,     // the server answered with a status of 400 or more
  dsAborted,       // ShouldAbort said so
  dsTimedOut,
  dsTooLarge,   // more than MaxBytes arrived
  dsFileError,  // the target could not be written
};

struct TDownloadOptions {
  // No byte and no progress for this long ends the download; zero waits forever.
  std::chrono::milliseconds InactivityTimeout{0};
  // The whole download may take this long; zero means no limit.
  std::chrono::milliseconds TotalTimeout{0};
  // A body longer than this is refused as soon as it grows past it; negative means no limit.
  std::int64_t MaxBytes = -1;
  // Called in the calling thread. `total` is -1 while the size is unknown.
  std::function<void()> OnStart;
  std::function<void(std::int64_t received, std::int64_t total)> OnProgress;
  std::function<void()> OnStop;  // once, however the download ended
  // Asked on every progress report and every PollInterval; true aborts the download.
  std::function<bool()> ShouldAbort;
  std::chrono::milliseconds PollInterval{50};
};

struct TDownloadResult {
  TDownloadStatus Status = TDownloadStatus::dsNetworkError;
  int HttpStatus = 0;      // 0 when no answer arrived
  std::int64_t Bytes = 0;  // body bytes received
  bool Ok() const { return Status == TDownloadStatus::dsOk; }
};

TDownloadResult DownloadFile(const QUrl& url, const QString& targetPath,
                             const TDownloadOptions& options = {});

}  // namespace tavrimesh
