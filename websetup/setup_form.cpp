/*
 * Runs one installation from first window to started installer. The constructor makes a private
 * folder and queues StartMessage, which either closes at once with the embedded installer or shows
 * the window and starts the download and status threads. Those threads and the window meet in
 * TSetupState: the cancel button only sets a flag there, and Refresh copies progress and text out
 * of it. Closing is the single way to the end: closeEvent refuses until ReadyToClose is set, then
 * starts the installer and reports through the callbacks. The destructor ends the threads before
 * it removes the folders.
 */
#include "websetup/setup_form.h"

#include <unistd.h>

#include <QCloseEvent>
#include <QGraphicsBlurEffect>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QNetworkInformation>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <span>

#include "websetup/installer_files.h"
#include "websetup/setup_logic.h"
#include "websetup/texts.h"

namespace tavrimesh::websetup {
namespace {

constexpr int TitleBarHeight = 30;
constexpr int FrameWidth = 1;
constexpr int Margin = 15;
constexpr int ButtonWidth = 106;
constexpr int ButtonHeight = 33;

// One frame colour, one accent; the window matches the calculator's desk look.
constexpr const char* StyleSheet = R"(
  QWidget#Frame { background: #7d8fa3; }
  QWidget#Client { background: #e9eef4; }
  QLabel#Status {
    background: #ffffff; color: #253445; border: 1px solid #a9b8c9; border-radius: 4px;
    padding: 4px 10px;
  }
  QProgressBar {
    background: #f7f9fb; color: #253445; border: 1px solid #8799ad; border-radius: 4px;
    text-align: center;
  }
  QProgressBar::chunk {
    border-radius: 3px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #6fa6e6, stop:1 #3b79c4);
  }
  QPushButton {
    color: #253445; border: 1px solid #8597ab; border-radius: 6px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfdfe, stop:1 #dbe3ec);
  }
  QPushButton:hover {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e6edf5);
  }
  QPushButton:pressed, QPushButton:focus { border-color: #3d7cc9; }
  QPushButton:pressed {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #c9dcf3, stop:1 #a9c6ec);
  }
  QPushButton:disabled { color: #8a96a3; border-color: #b4bfcb; background: #e4e9ef; }
)";

// The backend has to be loaded first, because instance() is null until then. Where no backend
// offers reachability the answer is false, and the run goes on to the server.
bool SystemReportsNoConnection() {
  // Unknown and local-only count as connected; only a definite "disconnected" is offline.
  if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
    return false;
  const auto* info = QNetworkInformation::instance();
  return info && info->reachability() == QNetworkInformation::Reachability::Disconnected;
}

}  // namespace

// The drawn title bar: the window's title on the frame colour; dragging it moves the window.
class TTitleBar : public QWidget {
 public:
  explicit TTitleBar(QWidget* parent) : QWidget(parent) { setFixedHeight(TitleBarHeight); }

 protected:
  // The title is read from the window at each paint, so a title changed later shows up with the
  // next update(), which Refresh requests.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x9a, 0xad, 0xc2));
    g.setColorAt(1, QColor(0x76, 0x8b, 0xa2));
    p.fillRect(rect(), g);
    p.setPen(QColor(0x5f, 0x72, 0x87));
    p.drawLine(0, height() - 1, width(), height() - 1);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft,
               window()->windowTitle());
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    // Without a window manager the system move is refused; then follow the mouse ourselves.
    FManualMove = !(window()->windowHandle() && window()->windowHandle()->startSystemMove());
    // The grab point is the pointer's offset inside the window: pointer at (500, 300) and window
    // at (400, 280) give (100, 20). When the pointer moves to (510, 305), the window goes to (410,
    // 285).
    FGrab = e->globalPosition().toPoint() - window()->frameGeometry().topLeft();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (FManualMove && (e->buttons() & Qt::LeftButton))
      window()->move(e->globalPosition().toPoint() - FGrab);
  }
  void mouseReleaseEvent(QMouseEvent*) override { FManualMove = false; }

 private:
  // True from a left press whose system move was refused until a button is released; otherwise
  // mouse moves are left alone.
  bool FManualMove = false;
  QPoint FGrab;
};

// Takes the first root that yields a private folder, the temporary folder before the fallbacks. If
// none does, FTempFolder stays empty, and StartMessage and StartChosenInstaller both test for
// that. File names are appended without a separator, so the slash must already be in one of the
// two parts.
TInternetSetupForm::TInternetSetupForm(TSetupSettings settings) : FSettings(std::move(settings)) {
  FAffiliateIds = ReadAffiliateIds(FSettings.EmbeddedInstaller);
  BuildWindow();
  std::vector<std::string> roots{FSettings.TempRoot};
  roots.insert(roots.end(), FSettings.FallbackRoots.begin(), FSettings.FallbackRoots.end());
  for (const std::string& root : roots) {
    if (auto folder = MakePrivateFolder(root)) {
      FTempFolder = *folder;
      FPrivateFolders.push_back(FTempFolder);
      FState->SetInstallerPath(FTempFolder + InstallerFileName);
      FVersionFilePath = FTempFolder + VersionFileName;
      break;
    }
  }
  // The work starts once the window exists and the event loop runs.
  QMetaObject::invokeMethod(
      this, [this] { StartMessage(); }, Qt::QueuedConnection);
}

TInternetSetupForm::~TInternetSetupForm() {
  // Both threads post to this window; they end before any part of it goes.
  FStatusThread.reset();
  FDownload.reset();
  // Comes last, when the download thread, which is given paths inside these folders, has ended.
  RemovePrivateFolders();
}

void TInternetSetupForm::RemovePrivateFolders() {
  namespace fs = std::filesystem;
  // With an error code remove_all reports a failure instead of throwing, which matters because
  // this runs in the destructor. What cannot be removed stays behind.
  std::error_code ignored;
  for (const std::string& folder : FPrivateFolders) {
    // Only the folder that holds the started installer is kept, and the loop below empties it of
    // everything else. With nothing started, all folders go.
    if (FStarted.empty() || !FStarted.starts_with(folder)) {
      fs::remove_all(folder, ignored);
      continue;
    }
    // The started installer may still be reading its own file.
    for (const auto& entry : fs::directory_iterator(folder, ignored))
      if (entry.path() != fs::path(FStarted)) fs::remove_all(entry.path(), ignored);
  }
}

// Tries the chosen file where it lies, then copies of it in new private folders under the fallback
// roots, until one starts. The returned path becomes FStarted, by which RemovePrivateFolders
// recognises the folder to keep.
std::string TInternetSetupForm::StartChosenInstaller() {
  const std::string chosen = FState->InstallerPath();
  if (!FTempFolder.empty() && StartInstaller(chosen, FSettings.Launcher)) return chosen;
  // The chosen file is complete when it exists (every write replaces it whole); without it
  // (a full disk) the embedded installer is started.
  const auto written =
      FTempFolder.empty()
          ? std::nullopt
          : ReadBounded(chosen, std::max<std::uint64_t>(FSettings.MaxInstallerBytes,
                                                        FSettings.EmbeddedInstaller.size()));
  // The span only points into written, which therefore has to live until the loop is done. The
  // read limit above is the larger of the two sizes because the chosen file may be the embedded
  // installer, which a small download limit must not exclude.
  const std::span<const std::uint8_t> bytes =
      written ? std::span<const std::uint8_t>(*written) : FSettings.EmbeddedInstaller;
  for (const std::string& root : FSettings.FallbackRoots) {
    auto folder = MakePrivateFolder(root);
    if (!folder) continue;
    // Recorded before anything is written, so the folder is cleaned up even when the write or the
    // start fails.
    FPrivateFolders.push_back(*folder);
    const std::string second = *folder + InstallerFileName;
    if (WriteEmbeddedInstaller(second, bytes) && StartInstaller(second, FSettings.Launcher)) {
      FTempFolder = *folder;
      return second;
    }
  }
  return {};
}

void TInternetSetupForm::BuildWindow() {
  setObjectName("Frame");
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  // A QWidget subclass does not reliably paint a style sheet background without this attribute.
  // The one-pixel frame is this background, showing through the layout's margins.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(StyleSheet);
  setFont(QFont("DejaVu Sans", 10));
  setWindowTitle(QString::fromUtf8(TextTitle));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(FrameWidth, FrameWidth, FrameWidth, FrameWidth);
  outer->setSpacing(0);
  FTitleBar = new TTitleBar(this);
  outer->addWidget(FTitleBar);

  auto* client = new QWidget(this);
  FClient = client;
  client->setObjectName("Client");
  client->setAttribute(Qt::WA_StyledBackground);
  client->setFixedSize(ClientWidth, ClientHeight);
  outer->addWidget(client);

  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(Margin, Margin, Margin, Margin);
  column->setSpacing(10);
  FStatus = new QLabel(client);
  FStatus->setObjectName("Status");
  FStatus->setAlignment(Qt::AlignCenter);
  FStatus->setFixedHeight(38);
  column->addWidget(FStatus);

  FGauge = new QProgressBar(client);
  FGauge->setRange(0, 100);
  FGauge->setValue(0);
  FGauge->setTextVisible(true);
  FGauge->setAlignment(Qt::AlignCenter);
  // Qt replaces %p with the percentage and leaves the last % as it is, so 42 shows as the prefix
  // followed by "42%".
  FGauge->setFormat(QString::fromUtf8(TextGaugePrefix) + "%p%");
  FGauge->setFixedHeight(22);
  column->addWidget(FGauge);
  column->addStretch();

  FCancel = new QPushButton(QString::fromUtf8(TextCancelButton), client);
  FCancel->setFixedSize(ButtonWidth, ButtonHeight);
  FCancel->setCursor(Qt::PointingHandCursor);
  column->addWidget(FCancel, 0, Qt::AlignHCenter);
  // Nothing is stopped here. The download's callback polls the flag through ShouldAbort, and the
  // status line changes to the cancelled text.
  connect(FCancel, &QPushButton::clicked, this, [this] { FState->CancelRequested = true; });

  // The layout gives the size: 506 + 2 * 1 = 508 wide and 30 + 150 + 2 * 1 = 182 high.
  setFixedSize(sizeHint());
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// Runs from the event loop, after the constructor has returned. Without a folder or a connection
// it closes the window without ever showing it; otherwise it starts the threads.
void TInternetSetupForm::StartMessage() {
  if (FTempFolder.empty()) {
    // Closing reports it to the user.
    FState->ReadyToClose = true;
    // Qt sends the close event to a window that was never shown too, so closeEvent still runs and
    // reports the outcome.
    close();
    return;
  }
  if (FSettings.Offline || (FSettings.AskSystemForConnection && SystemReportsNoConnection())) {
    // The result needs no check: if the file cannot be read later, StartChosenInstaller goes on
    // with the embedded bytes.
    WriteEmbeddedInstaller(FState->InstallerPath(), FSettings.EmbeddedInstaller);
    // Must be set before close(), or closeEvent would take the call for a cancel and refuse it.
    FState->ReadyToClose = true;
    close();
    return;
  }
  setWindowTitle(QString::fromUtf8(TextTitle) + " " + QString::fromStdString(FSettings.OwnVersion));
  FState->SetStatusText(QString::fromUtf8(TextSearching));
  // Fills the gauge and status line before show(), so the window does not first appear without
  // text.
  Refresh();
  show();
  // Both threads keep references to FSettings and the state and a pointer to this form, so they
  // may not outlive it. They start last, when all they can post to is in place.
  FDownload = std::make_unique<TdownloadThread>(FSettings, *FState, this, FVersionFilePath,
                                                FState->InstallerPath(), FAffiliateIds);
  FStatusThread = std::make_unique<TStatusThread>(FSettings, *FState, this);
}

// Touches widgets, so it has to run on the window's own thread; other threads reach it through
// PostToForm.
void TInternetSetupForm::Refresh() {
  FGauge->setValue(FState->DownloadPercent);
  FStatus->setText(FState->ShownStatusText());
  FTitleBar->update();
}

void TInternetSetupForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  // An inactive window's client area blurs softly, so the active one stands out.
  if (isActiveWindow()) {
    // The widget owns its effect, and setting another or null deletes the old one, so repeated
    // changes pile up no blurs.
    FClient->setGraphicsEffect(nullptr);
  } else {
    auto* blur = new QGraphicsBlurEffect(FClient);
    blur->setBlurRadius(1.5);
    FClient->setGraphicsEffect(blur);
  }
}

void TInternetSetupForm::closeEvent(QCloseEvent* event) {
  if (!FState->ReadyToClose) {
    // Closing early means cancelling; the fallback then closes the window.
    FState->CancelRequested = true;
    event->ignore();
    return;
  }
  event->accept();
  // The exchange sets the flag and reads its old value in one step. A second close event, for
  // instance while the failure message is open, is accepted but starts no second installer.
  if (FState->InstallerStarted.exchange(true)) return;
  // The version file has been read; nothing needs it any more.
  if (!FVersionFilePath.empty()) ::unlink(FVersionFilePath.c_str());
  FStarted = StartChosenInstaller();
  if (FStarted.empty()) {
    std::fprintf(stderr, "tavrimesh-internet-setup: %s\n", TextStartFailed);
    if (FSettings.OnStartFailed) FSettings.OnStartFailed(QString::fromUtf8(TextStartFailed));
  }
  // Called after a failure as well, then with an empty path, which main turns into exit status 1.
  if (FSettings.OnClosed) FSettings.OnClosed(FStarted);
}

}  // namespace tavrimesh::websetup
