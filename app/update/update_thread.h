// The update check: a background thread that counts 1-second ticks, and every 30 of them
// asks the service whether the daily automatic check is due; on a grant, or at once after
// the menu command, it downloads the updater the update server offers and asks the
// service to start it. Only a manual check reports its outcome.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include "app/update/update_settings.h"
#include "common/service_client.h"

namespace tavrimesh {

enum class TLoaderResult { LrNotIntConnect, LrNoNew, LrUpdateOk, LrError };
using enum TLoaderResult;

// The program's version as the servers know it.
inline constexpr int UpdateQueryVersion = 600;
inline constexpr const char* UpdaterFileName = "TavrimeshUpdater.exe";

// Interface-string keys of the manual check's messages.
inline constexpr const char* UpdateNoConnectionKey = "Update_NoInternetConnection";
inline constexpr const char* UpdateNoUpdatesKey = "Update_NoUpdates";
inline constexpr const char* UpdateUpdatedOkKey = "Update_UpdatedOK";
inline constexpr const char* UpdateErrorKey = "Update_Error";
inline constexpr const char* UpdateInProgressKey = "Update_InProgress";
inline constexpr const char* UpdateNoServerKey = "Update_NoServer";
const char* UpdateMessageKey(TLoaderResult result);

// Looks an interface string up by key (the window's interface strings).
using TInterfaceStringLookup = std::function<QString(std::string_view key)>;

struct TUpdateCheckSettings {
  TUpdateAddresses Addresses;
  std::chrono::milliseconds Tick{1000};
  int CycleTicks = 30;
  // How long one service request waits for the service to accept, and again for the reply.
  std::chrono::milliseconds ServiceWait{3000};
  // Where the private download folders are made; empty: the system's temporary folder.
  QString TempRoot;
  // The service starts nothing larger; a download growing past this stops at once.
  std::int64_t MaxUpdaterBytes = 64ll * 1024 * 1024;
  std::chrono::milliseconds DownloadInactivity{30000};
  std::chrono::milliseconds DownloadTotal{600000};
  // Whether the system reports a connection; asked on the update thread. Empty: the
  // system's own report (only a definite "disconnected" counts as none).
  std::function<bool()> Connected;
};

// "ver=600&" followed by the installation identifier (which may be empty).
std::string UpdateQueryString(std::string_view installationId);
// The update query without its method and random parts: base + "update.php?" + query.
QString UpdateUrl(const QString& updateServer, const QString& query);

// Downloads `address` into a fresh private folder, checks that it is an executable of this
// platform and asks the service to start it. Blocks; for the update thread. `shouldAbort`
// is polled during the download.
TLoaderResult DownloadUpdater(const QString& address, const TUpdateCheckSettings& settings,
                              const std::function<bool()>& shouldAbort = {});

class TUpdateThread : public QObject {
  Q_OBJECT
 public:
  // Created on the interface thread, which it reports to. The message texts are looked up
  // when shown, on the interface thread (they follow the interface's language). The thread starts
  // at once: it asks the service for the identifier first.
  TUpdateThread(TUpdateCheckSettings settings, const TInterfaceStringLookup& strings,
                QObject* parent = nullptr);
  // Stops the thread and waits for it: a running download is aborted, a service request
  // ends within its bounded wait.
  ~TUpdateThread() override;
  TUpdateThread(const TUpdateThread&) = delete;
  TUpdateThread& operator=(const TUpdateThread&) = delete;

  // Asks for a manual check at the next tick; false while a check runs or is pending.
  bool StartUpdateManual();
  // The menu command: a manual check, or the "in progress" message when one is running, or
  // the "no server" message when no update server is set up.
  void ManualCheckCommand();

  // "ver=600&" + identifier once the thread has asked the service; empty before.
  QString QueryString() const { return FQuery; }

 signals:
  // Once, when the query string is known (the information panel needs it).
  void QueryStringReady(const QString& query);
  // A text for the window's message box: a manual check's outcome or the refusal.
  void UpdateMessage(const QString& key, const QString& text);
  // After every check that ran, the automatic ones too (they show nothing).
  void CheckFinished(bool manual, tavrimesh::TLoaderResult result);

 private:
  void Execute(std::stop_token stop);
  bool SleepOneTick(std::stop_token& stop);
  TLoaderResult RunCheck(const QString& updateUrl, const char* method, std::mt19937& random,
                         std::stop_token& stop);
  void Report(bool manual, TLoaderResult result);

  TUpdateCheckSettings FSettings;
  QString Text(const char* key) const;
  TInterfaceStringLookup FStrings;
  QString FQuery;  // interface thread only
  std::atomic<int> FTimer{0};
  std::atomic<bool> FUpdateInProgress{false};
  std::atomic<bool> FManualPending{false};
  std::mutex FSleepLock;
  std::condition_variable_any FSleep;
  std::jthread FThread;  // last: started after, and stopped before, everything it uses
};

}  // namespace tavrimesh
