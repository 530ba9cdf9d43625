// The installer's run: settings, the state its three threads share, the download thread
// that asks the version server and fetches a newer installer, and the status thread that
// refreshes the window and enforces the time limit.
#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "common/signed_file.h"

namespace tavrimesh::websetup {

struct TSetupSettings {
  // The version server's base address; the query goes to this + "version.php".
  QString ServerBase;
  // The key a downloaded installer must be signed with; without one none is accepted.
  std::optional<TSignatureVerifier> Verifier;
  bool Offline = false;                // as if the system reported no connection
  bool AskSystemForConnection = true;  // false: assume connected (tests)
  std::chrono::milliseconds TimeLimit{60000};
  std::chrono::milliseconds Grace{5000};  // after a cancel, before the forced fallback
  std::chrono::milliseconds Pause{1000};  // the download thread's fixed waits
  // No installer larger than this is downloaded, whatever size the server announces.
  std::uint64_t MaxInstallerBytes = 512ull * 1024 * 1024;
  std::string Launcher;  // empty: run the installer itself
  std::string TempRoot;  // the user's temporary folder
  // Where a second private folder is made, in this order, when the temporary folder is
  // full, cannot be run from (mounted noexec) or takes no folder (the user's cache and
  // runtime folders).
  std::vector<std::string> FallbackRoots;
  // Called when no installer could be started at all, with what to tell the user; the
  // window has closed by then and OnClosed follows.
  std::function<void(const QString& message)> OnStartFailed;
  std::span<const std::uint8_t> EmbeddedInstaller;
  std::uint32_t EmbeddedVersion = 0;  // packed
  std::string OwnVersion;             // "a.b.c.d"
  // Called once the window has closed, with the installer that was started (empty when
  // starting it failed).
  std::function<void(const std::string& started)> OnClosed;
};

// Shared between the interface, download and status threads.
class TSetupState {
 public:
  std::atomic<int> DownloadPercent{0};
  std::atomic<bool> CancelRequested{false};
  std::atomic<bool> ReadyToClose{false};
  std::atomic<bool> InstallerStarted{false};

  void SetStatusText(const QString& text);
  QString StatusText() const;
  // What the status line shows: the cancelled text while a cancel is requested.
  QString ShownStatusText() const;
  void SetInstallerPath(const std::string& path);
  std::string InstallerPath() const;

  // After this the download thread's work has no effect; its pauses end at once.
  void AbandonDownload();
  bool DownloadAbandoned() const { return FAbandoned; }
  // Waits `length`; false when the download was abandoned meanwhile.
  bool PauseDownload(std::chrono::milliseconds length);

 private:
  mutable std::mutex FLock;
  std::condition_variable FWake;
  std::atomic<bool> FAbandoned{false};
  QString FStatusText;
  std::string FInstallerPath;
};

// The version file is four short lines; a body past this is no version file.
inline constexpr std::int64_t MaxVersionFileBytes = 64 * 1024;

class TInternetSetupForm;

// Posts work to the window on its own thread; never blocks, so the window may wait for
// the threads that call it.
void PostToForm(TInternetSetupForm* form, std::function<void(TInternetSetupForm&)> work);

// The download's status callback: progress into DownloadPercent, cancel into an abort.
struct CalBackInet {
  TSetupState& State;
  void OnStartBinding() { State.DownloadPercent = 0; }
  void OnProgress(std::int64_t progress, std::int64_t maximum);
  void OnStopBinding() { State.DownloadPercent = 100; }
  bool ShouldAbort() const { return State.CancelRequested || State.DownloadAbandoned(); }
};

bool DownloadFile(const QString& url, const std::string& path, TSetupState& state,
                  std::int64_t maxBytes = -1);

class TdownloadThread {
 public:
  TdownloadThread(const TSetupSettings& settings, TSetupState& state, TInternetSetupForm* form,
                  std::string versionFilePath, std::string installerPath, std::string affiliateIds);
  ~TdownloadThread();  // abandons the download and waits for the thread to notice
  TdownloadThread(const TdownloadThread&) = delete;
  TdownloadThread& operator=(const TdownloadThread&) = delete;

 private:
  void Execute();
  bool QueryAndDownload(const std::string& query);
  bool Verify(std::uint64_t size, std::uint32_t byteSum);

  const TSetupSettings& FSettings;
  TSetupState& FState;
  TInternetSetupForm* FForm;
  const std::string FVersionFilePath, FInstallerPath, FAffiliateIds;
  std::thread FThread;
};

class TStatusThread {
 public:
  TStatusThread(const TSetupSettings& settings, TSetupState& state, TInternetSetupForm* form);
  ~TStatusThread();
  TStatusThread(const TStatusThread&) = delete;
  TStatusThread& operator=(const TStatusThread&) = delete;

  static constexpr std::chrono::milliseconds Round{100};

 private:
  void Execute(std::stop_token stop);
  void ForceFallback();

  const TSetupSettings& FSettings;
  TSetupState& FState;
  TInternetSetupForm* FForm;
  std::jthread FThread;
};

}  // namespace tavrimesh::websetup
