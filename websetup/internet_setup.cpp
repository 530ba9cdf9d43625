/*
 * Looks for a newer installer on the server, downloads and verifies it, and otherwise uses the
 * embedded one. The download thread does this work with pauses in between, while the status thread
 * refreshes the form, requests a cancel at the time limit and forces the embedded installer if the
 * download thread does not finish within the grace time. Both share TSetupState and reach the form
 * only through calls queued by PostToForm. Whichever thread settles the outcome sets ReadyToClose
 * before it posts the close.
 */
#include "websetup/internet_setup.h"

#include <QMetaObject>
#include <QUrl>
#include <algorithm>
#include <condition_variable>
#include <random>

#include "common/qt/download.h"
#include "websetup/installer_files.h"
#include "websetup/setup_form.h"
#include "websetup/setup_logic.h"
#include "websetup/texts.h"

namespace tavrimesh::websetup {

void TSetupState::SetStatusText(const QString& text) {
  std::lock_guard lock(FLock);
  FStatusText = text;
}

QString TSetupState::StatusText() const {
  std::lock_guard lock(FLock);
  return FStatusText;
}

// A cancel only masks the stored text, which worker threads may go on changing underneath.
QString TSetupState::ShownStatusText() const {
  return CancelRequested ? QString::fromUtf8(TextCancelled) : StatusText();
}

void TSetupState::SetInstallerPath(const std::string& path) {
  std::lock_guard lock(FLock);
  FInstallerPath = path;
}

// Returned by value, so the copy is made under the lock and stays valid when ForceFallback
// switches the path.
std::string TSetupState::InstallerPath() const {
  std::lock_guard lock(FLock);
  return FInstallerPath;
}

// The flag changes under the lock so that a thread in PauseDownload cannot test it, miss the
// notification and then sleep out its full wait.
void TSetupState::AbandonDownload() {
  {
    std::lock_guard lock(FLock);
    FAbandoned = true;
  }
  FWake.notify_all();
}

// True when the whole pause has passed, false as soon as the download is abandoned, or at once if
// it already was.
bool TSetupState::PauseDownload(std::chrono::milliseconds length) {
  std::unique_lock lock(FLock);
  return !FWake.wait_for(lock, length, [this] { return FAbandoned.load(); });
}

// Queued delivery runs the work later in the form's own thread, so the caller must not count on it
// having run. Qt drops calls still queued when the form is destroyed.
void PostToForm(TInternetSetupForm* form, std::function<void(TInternetSetupForm&)> work) {
  QMetaObject::invokeMethod(
      form, [form, work = std::move(work)] { work(*form); }, Qt::QueuedConnection);
}

// An unknown size or no progress leaves the percentage as it was. Progress is capped at the
// maximum, so the result cannot pass 100; 50 of 200 gives 5000 / 200 = 25.
void CalBackInet::OnProgress(std::int64_t progress, std::int64_t maximum) {
  if (progress <= 0 || maximum <= 0) return;
  const std::int64_t done = std::min(progress, maximum);
  std::int64_t scaled = 0;
  // Only a size past 2^63 / 100 overflows; then maximum / 100 is far from zero.
  State.DownloadPercent = static_cast<int>(
      __builtin_mul_overflow(done, 100, &scaled) ? done / (maximum / 100) : scaled / maximum);
}

bool DownloadFile(const QString& url, const std::string& path, TSetupState& state,
                  std::int64_t maxBytes) {
  // The handlers below capture this local by reference, so none of them may be called after the
  // function returns.
  CalBackInet callback{state};
  TDownloadOptions options;
  options.MaxBytes = maxBytes;
  options.OnStart = [&] { callback.OnStartBinding(); };
  options.OnProgress = [&](std::int64_t r, std::int64_t t) { callback.OnProgress(r, t); };
  options.OnStop = [&] { callback.OnStopBinding(); };
  options.ShouldAbort = [&] { return callback.ShouldAbort(); };
  const QUrl parsed(url, QUrl::TolerantMode);
  if (!parsed.isValid() || parsed.isRelative()) return false;
  return tavrimesh::DownloadFile(parsed, QString::fromStdString(path), options).Ok();
}

// ---------------------------------------------------------------------------------------

TdownloadThread::TdownloadThread(const TSetupSettings& settings, TSetupState& state,
                                 TInternetSetupForm* form, std::string versionFilePath,
                                 std::string installerPath, std::string affiliateIds)
    : FSettings(settings),
      FState(state),
      FForm(form),
      FVersionFilePath(std::move(versionFilePath)),
      FInstallerPath(std::move(installerPath)),
      FAffiliateIds(std::move(affiliateIds)),
      FThread([this] { Execute(); }) {}

// Abandoning comes before the join so that a pause in progress ends at once instead of being
// waited out.
TdownloadThread::~TdownloadThread() {
  FState.AbandonDownload();
  FThread.join();
}

void TdownloadThread::Execute() {
  if (!FState.PauseDownload(FSettings.Pause)) return;
  std::random_device seed;
  std::mt19937 random(seed());
  // Both bounds are inclusive, so the largest number drawn is 99999998.
  std::uniform_int_distribution<std::uint32_t> draw(0, 99999999 - 1);
  const std::string query =
      BuildQuery(PackVersion(FSettings.OwnVersion), FAffiliateIds, draw(random));
  const bool downloaded = QueryAndDownload(query);

  if (!FState.PauseDownload(FSettings.Pause)) return;
  // Replaces whatever a failed or unverified download left at this path, so the name holds the
  // embedded installer instead.
  if (!downloaded) WriteEmbeddedInstaller(FInstallerPath, FSettings.EmbeddedInstaller);
  // Tested again because the abandon may come during the write; this thread must then not close
  // the form.
  if (FState.DownloadAbandoned()) return;
  FState.ReadyToClose = true;
  PostToForm(FForm, [](TInternetSetupForm& form) { form.close(); });
}

// True when a newer installer was downloaded and verified.
bool TdownloadThread::QueryAndDownload(const std::string& query) {
  // Pairs each failure with its status text. An abandoned pause further down returns false without
  // it and leaves the text alone.
  const auto fail = [this](const char* text) {
    FState.SetStatusText(QString::fromUtf8(text));
    return false;
  };
  if (FSettings.ServerBase.isEmpty()) return fail(TextQueryFailed);
  QString base = FSettings.ServerBase;
  if (!base.endsWith('/')) base += '/';
  const QString q = QString::fromStdString(query);
  if (!DownloadFile(base + "version.php" + q, FVersionFilePath, FState, MaxVersionFileBytes))
    return fail(TextQueryFailed);

  const auto text = ReadBounded(FVersionFilePath, MaxVersionFileBytes);
  const auto info =
      text ? ParseVersionFile({reinterpret_cast<const char*>(text->data()), text->size()})
           : std::nullopt;
  if (!info) return fail(TextQueryFailed);
  // An equal version also counts as not newer, so the embedded installer is kept without a
  // download.
  if (SignedVersion(FSettings.EmbeddedVersion) >= SignedVersion(info->PackedVersion))
    return fail(TextNotNewer);

  FState.SetStatusText(QString::fromUtf8(TextDownloading) + " " +
                       QString::fromStdString(info->Version));
  // An announced size past the ceiling can never pass the size check; more bytes than
  // announced cannot either, so the download stops as soon as they arrive.
  if (info->Size > FSettings.MaxInstallerBytes ||
      info->Size > static_cast<std::uint64_t>(INT64_MAX))
    return fail(TextDownloadFailed);
  // The cast keeps its value because sizes above INT64_MAX were turned away just before.
  if (!DownloadFile("http://" + QString::fromStdString(info->Address) + q, FInstallerPath, FState,
                    static_cast<std::int64_t>(info->Size)))
    return fail(TextDownloadFailed);

  if (!FState.PauseDownload(FSettings.Pause)) return false;
  if (!Verify(info->Size, info->ByteSum)) return fail(TextDownloadFailed);
  FState.SetStatusText(QString::fromUtf8(TextVerified));
  return true;
}

bool TdownloadThread::Verify(std::uint64_t size, std::uint32_t byteSum) {
  // One read: size, sum and signature are checked on the very same bytes.
  const auto bytes = ReadBounded(FInstallerPath, size);
  // A longer file already fails in ReadBounded, and the size comparison catches a shorter one.
  // With no verifier set the answer is false, so the embedded installer is used.
  return bytes && bytes->size() == size && FileByteSum(*bytes) == byteSum && FSettings.Verifier &&
         FSettings.Verifier->Verify(*bytes);
}

// ---------------------------------------------------------------------------------------

TStatusThread::TStatusThread(const TSetupSettings& settings, TSetupState& state,
                             TInternetSetupForm* form)
    : FSettings(settings),
      FState(state),
      FForm(form),
      FThread([this](std::stop_token stop) { Execute(stop); }) {}

// The wait in Execute watches the stop token, so this request ends it without waiting for the
// round to run out.
TStatusThread::~TStatusThread() {
  FThread.request_stop();
  FThread.join();
}

void TStatusThread::Execute(std::stop_token stop) {
  // Rounds count from zero: a limit of 60 rounds gives 59, the sixtieth pass. A limit shorter than
  // one round gives 0, so the cancel comes on the first pass.
  const long limitRound = std::max<long>(0, FSettings.TimeLimit / Round - 1);
  const long graceRounds = std::max<long>(1, FSettings.Grace / Round);
  std::mutex lock;
  std::condition_variable_any wake;
  long cancelledRounds = 0;
  for (long round = 0; !stop.stop_requested(); ++round) {
    PostToForm(FForm, [](TInternetSetupForm& form) { form.Refresh(); });
    if (round == limitRound) FState.CancelRequested = true;
    // Counting starts in the round that sees the cancel: with a grace of 3 rounds and a cancel at
    // round 59, the fallback comes at round 61. Testing for equality makes it run only once.
    if (FState.CancelRequested && ++cancelledRounds == graceRounds) ForceFallback();
    std::unique_lock guard(lock);
    // The predicate is constantly false, so only the timeout or a stop request ends the wait.
    wake.wait_for(guard, stop, Round, [] { return false; });
  }
}

// The download thread did not finish in time after a cancel: leave it behind and start
// the embedded installer under a second name, which the abandoned thread never touches.
void TStatusThread::ForceFallback() {
  // A download thread that already finished has chosen the installer; keep its choice.
  if (FState.ReadyToClose) return;
  // Raised before the write, so a download thread still in a pause leaves without writing its own
  // installer or closing the form.
  FState.AbandonDownload();
  const std::string second = InsertBeforeExtension(FState.InstallerPath(), "2");
  WriteEmbeddedInstaller(second, FSettings.EmbeddedInstaller);
  // Switched only once written, so a close in between starts a complete file.
  FState.SetInstallerPath(second);
  FState.ReadyToClose = true;
  PostToForm(FForm, [](TInternetSetupForm& form) { form.close(); });
}

}  // namespace tavrimesh::websetup
