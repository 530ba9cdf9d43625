// The installer's one window: a drawn title bar, the status line, the gauge and the
// cancel button. It owns the run: it makes the private folder, decides the offline path,
// starts the two threads and, on closing, starts the chosen installer.
#pragma once

#include <QLabel>
#include <QPoint>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "websetup/internet_setup.h"

namespace tavrimesh::websetup {

class TTitleBar;

class TInternetSetupForm : public QWidget {
 public:
  static constexpr int ClientWidth = 506;
  static constexpr int ClientHeight = 150;

  explicit TInternetSetupForm(TSetupSettings settings);
  ~TInternetSetupForm() override;

  // Gauge and status line from the shared state; the status thread asks for it each round.
  void Refresh();

  TSetupState& State() { return *FState; }
  const std::string& TempFolder() const { return FTempFolder; }
  QString StatusLine() const { return FStatus->text(); }
  QPushButton* CancelButton() const { return FCancel; }
  QProgressBar* Gauge() const { return FGauge; }

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void StartMessage();
  void BuildWindow();
  // Starts the chosen installer, from a second private folder when the first fails; the
  // path started, empty when none could be.
  std::string StartChosenInstaller();
  // Removes every private folder but the started installer.
  void RemovePrivateFolders();

  TSetupSettings FSettings;
  std::unique_ptr<TSetupState> FState = std::make_unique<TSetupState>();
  std::string FAffiliateIds, FTempFolder, FVersionFilePath;
  std::vector<std::string> FPrivateFolders;  // every one made, in order
  std::string FStarted;
  TTitleBar* FTitleBar = nullptr;
  QWidget* FClient = nullptr;
  QLabel* FStatus = nullptr;
  QProgressBar* FGauge = nullptr;
  QPushButton* FCancel = nullptr;
  std::unique_ptr<TdownloadThread> FDownload;
  std::unique_ptr<TStatusThread> FStatusThread;
};

}  // namespace tavrimesh::websetup
