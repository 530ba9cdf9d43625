// The information panel under the solution area: a hidden strip that, when a new
// expression is submitted and its show delay has passed, loads the information server's
// page and shows itself when the page has an element with the identifier "info". That
// element's "height" and "ShowDelay" attributes give the panel's height and the delay
// before the next load; the "X" button hides the panel and starts the delay again.
// The page is untrusted: its size is bounded, it loads nothing else, and only its http and
// https links open, in the system's browser.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

class QTextBrowser;
class QToolButton;

namespace tavrimesh {

// What the page's "info" element says, clamped to what the panel accepts.
struct TInfoElement {
  std::optional<int> Height;  // 0..400 pixels; nothing when absent or not a number
  int ShowDelayMs = 1000;     // at least 1000

  friend bool operator==(const TInfoElement&, const TInfoElement&) = default;
};

inline constexpr int InfoPanelInitialHeight = 150;
inline constexpr int InfoPanelMaxHeight = 400;
inline constexpr int InfoPanelMinShowDelayMs = 1000;
inline constexpr int InfoPanelCloseButtonSize = 20;

// Parses `page` as HTML and reads its "info" element; nothing when it has none.
std::optional<TInfoElement> FindInfoElement(const QByteArray& page);

struct TInfoPanelSettings {
  // Base address; the page is InfoServer + "info.php?" + query + "&Lang=RU".
  QString InfoServer;
  std::int64_t MaxPageBytes = 1024 * 1024;
  std::chrono::milliseconds LoadTimeout{30000};
  // Milliseconds of a steady clock; empty: the panel's own.
  std::function<std::int64_t()> NowMs;
  // Opens an http or https link; empty: the system's browser.
  std::function<void(const QUrl&)> OpenLink;
};

class TInfoPanel : public QWidget {
  Q_OBJECT
 public:
  // Starts hidden, InfoPanelInitialHeight high, with its delay clock running.
  explicit TInfoPanel(TInfoPanelSettings settings, QWidget* parent = nullptr);
  ~TInfoPanel() override;

  // The identification the page address carries ("ver=600&..."); nothing loads before.
  void SetQueryString(const QString& query);
  // The window calls this for every submitted expression; an expression other than the
  // last one, while the panel is hidden and no page is loading, after the show delay,
  // loads the page.
  void ExpressionSubmitted(const QString& expression);
  // What the "X" button does: hide and start the delay again.
  void ClosePanel();

  int PanelHeight() const { return FHeight; }
  int ShowDelayMs() const { return FShowDelayMs; }
  bool Loading() const { return FReply != nullptr; }
  QTextBrowser* Browser() const { return FBrowser; }
  QToolButton* CloseButton() const { return FClose; }

 signals:
  // The panel was shown (PanelHeight() high) or hidden: the solution area lays out again.
  void LayoutChanged();
  // A load ended; `shown` tells whether the page was taken.
  void PageFinished(bool shown);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::int64_t Now() const;
  void Load();
  void TakeBytes();
  void Finished();
  void OpenLink(const QUrl& link);

  TInfoPanelSettings FSettings;
  QElapsedTimer FOwnClock;
  std::int64_t FClockStart = 0;
  int FHeight = InfoPanelInitialHeight;
  int FShowDelayMs = InfoPanelMinShowDelayMs;
  QString FQuery;
  QString FLastExpression;
  QUrl FPageUrl;
  QByteArray FPage;
  bool FTooLarge = false;
  QNetworkAccessManager FNetwork;
  QPointer<QNetworkReply> FReply;
  QTextBrowser* FBrowser;  // children
  QToolButton* FClose;
};

}  // namespace tavrimesh
