/*
 * Loads a web page into a strip widget once an expression arrives, and takes the strip's height
 * and next delay from one element of that page. ExpressionSubmitted gates Load, which starts one
 * request at a time; TakeBytes gathers the body into FPage, and Finished parses it with
 * FindInfoElement, then shows the panel or drops the page. FReply doubles as the loading flag. The
 * delay is measured from FClockStart, which is set at construction and by ClosePanel.
 */
#include "app/update/info_panel.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <QDesktopServices>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QToolButton>
#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace tavrimesh {
namespace {

struct TXmlDocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct TXmlFree {
  void operator()(xmlChar* text) const { xmlFree(text); }
};
using TXmlText = std::unique_ptr<xmlChar, TXmlFree>;

// HTML attribute names ignore case, and the parser keeps them as written or lower-cased.
TXmlText Attribute(xmlNode* node, const char* name) {
  for (xmlAttr* a = node->properties; a; a = a->next)
    if (xmlStrcasecmp(a->name, reinterpret_cast<const xmlChar*>(name)) == 0)
      return TXmlText(xmlNodeListGetString(node->doc, a->children, 1));
  return nullptr;
}

// The whole trimmed text must be a number that fits 64 bits: " 150 " gives 150, while "150px", an
// empty value or a missing attribute gives nothing.
std::optional<qint64> Integer(const TXmlText& text) {
  if (!text) return std::nullopt;
  bool ok = false;
  const qint64 value =
      QString::fromUtf8(reinterpret_cast<const char*>(text.get())).trimmed().toLongLong(&ok);
  return ok ? std::optional(value) : std::nullopt;
}

// Depth first, without recursion: a page may nest deeply.
xmlNode* FindById(xmlNode* root, const char* id) {
  // Each entry heads a sibling list, scanned to its end before any children are. With duplicate
  // identifiers, a match among the siblings therefore wins over one nested in an earlier sibling.
  std::vector<xmlNode*> pending{root};
  while (!pending.empty()) {
    xmlNode* node = pending.back();
    pending.pop_back();
    for (; node; node = node->next) {
      if (node->type != XML_ELEMENT_NODE) continue;
      const TXmlText value = Attribute(node, "id");
      if (value && xmlStrcmp(value.get(), reinterpret_cast<const xmlChar*>(id)) == 0) return node;
      if (node->children) pending.push_back(node->children);
    }
  }
  return nullptr;
}

// The page's view: it fetches nothing (no pictures, no style sheets, no local files).
class TPageView : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

}  // namespace

std::optional<TInfoElement> FindInfoElement(const QByteArray& page) {
  if (page.isEmpty() || page.size() > INT_MAX) return std::nullopt;
  std::unique_ptr<xmlDoc, TXmlDocFree> doc(htmlReadMemory(
      page.constData(), static_cast<int>(page.size()), nullptr, nullptr,
      HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET));
  if (!doc) return std::nullopt;
  xmlNode* root = xmlDocGetRootElement(doc.get());
  xmlNode* info = root ? FindById(root, "info") : nullptr;
  if (!info) return std::nullopt;

  TInfoElement element;
  // Clamping in 64 bits before the cast keeps huge values from wrapping: a height of 5000 becomes
  // 400 and -3 becomes 0, a ShowDelay of 200 becomes 1000.
  if (auto height = Integer(Attribute(info, "height")))
    element.Height = static_cast<int>(std::clamp<qint64>(*height, 0, InfoPanelMaxHeight));
  if (auto delay = Integer(Attribute(info, "ShowDelay")))
    element.ShowDelayMs =
        static_cast<int>(std::clamp<qint64>(*delay, InfoPanelMinShowDelayMs, INT_MAX));
  return element;
}

// ---------------------------------------------------------------------------------------

TInfoPanel::TInfoPanel(TInfoPanelSettings settings, QWidget* parent)
    : QWidget(parent),
      FSettings(std::move(settings)),
      FBrowser(new TPageView(this)),
      FClose(new QToolButton(this)) {
  // Now() may read this clock, so it must run before FClockStart is taken.
  FOwnClock.start();
  FClockStart = Now();
  // The page never scrolls: what does not fit the panel is cut off.
  FBrowser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FBrowser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // With both off, a click only emits anchorClicked and OpenLink decides where it goes.
  FBrowser->setOpenLinks(false);
  FBrowser->setOpenExternalLinks(false);
  connect(FBrowser, &QTextBrowser::anchorClicked, this, &TInfoPanel::OpenLink);
  FClose->setText(QStringLiteral("X"));
  FClose->setFixedSize(InfoPanelCloseButtonSize, InfoPanelCloseButtonSize);
  connect(FClose, &QToolButton::clicked, this, &TInfoPanel::ClosePanel);
  setFixedHeight(FHeight);
  hide();
}

TInfoPanel::~TInfoPanel() {
  if (!FReply) return;
  // abort() emits finished, so the panel disconnects first; otherwise Finished would run on an
  // object being destroyed.
  FReply->disconnect(this);
  FReply->abort();
}

std::int64_t TInfoPanel::Now() const {
  return FSettings.NowMs ? FSettings.NowMs() : FOwnClock.elapsed();
}

void TInfoPanel::SetQueryString(const QString& query) { FQuery = query; }

void TInfoPanel::ExpressionSubmitted(const QString& expression) {
  if (expression == FLastExpression) return;
  // Remembered even when the checks below refuse it: with a 1000 ms delay, "1+1" sent at 400 ms
  // loads nothing, nor does repeating it at 2000 ms, but a different expression then can.
  FLastExpression = expression;
  if (!isHidden() || Loading() || FQuery.isEmpty() || FSettings.InfoServer.isEmpty()) return;
  if (Now() - FClockStart < FShowDelayMs) return;
  Load();
}

void TInfoPanel::ClosePanel() {
  hide();
  FClockStart = Now();
  emit LayoutChanged();
}

void TInfoPanel::Load() {
  QString base = FSettings.InfoServer;
  if (!base.endsWith('/')) base += '/';
  const QUrl url(base + QStringLiteral("info.php?") + FQuery + QStringLiteral("&Lang=RU"));
  // Returning here leaves FReply null, so Loading() stays false and no PageFinished follows.
  if (!url.isValid() ||
      (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
    return;
  QNetworkRequest request(url);
  request.setTransferTimeout(static_cast<int>(FSettings.LoadTimeout.count()));
  FPageUrl = url;
  FPage.clear();
  FTooLarge = false;
  FReply = FNetwork.get(request);
  connect(FReply, &QNetworkReply::readyRead, this, &TInfoPanel::TakeBytes);
  connect(FReply, &QNetworkReply::finished, this, &TInfoPanel::Finished);
}

void TInfoPanel::TakeBytes() {
  if (!FReply || FTooLarge) return;
  // Asks for one byte past the limit to tell a full page from an oversized one: with a limit of
  // 100 and 90 held, it reads up to 11, and a size of 101 means too large.
  FPage += FReply->read(FSettings.MaxPageBytes + 1 - FPage.size());
  if (FPage.size() > FSettings.MaxPageBytes) {
    FTooLarge = true;
    FReply->abort();  // finishes the reply, which drops the page
  }
}

void TInfoPanel::Finished() {
  QNetworkReply* reply = FReply;
  if (!reply) return;
  // Collects the bytes still unread, which needs FReply set; clearing it next makes Loading()
  // false before any signal goes out.
  TakeBytes();
  FReply = nullptr;
  reply->deleteLater();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  std::optional<TInfoElement> info;
  if (!FTooLarge && reply->error() == QNetworkReply::NoError && status < 400)
    info = FindInfoElement(FPage);
  // A failed load leaves FClockStart alone, so the next new expression may try again at once.
  if (!info) {
    FPage.clear();
    emit PageFinished(false);
    return;
  }
  if (info->Height) FHeight = *info->Height;
  FShowDelayMs = info->ShowDelayMs;
  // The whole page is displayed, not just the element; a charset Qt cannot decode falls back to
  // UTF-8.
  QStringDecoder decoder = QStringDecoder::decoderForHtml(FPage);
  FBrowser->setHtml(decoder.isValid() ? decoder.decode(FPage) : QString::fromUtf8(FPage));
  FPage.clear();
  setFixedHeight(FHeight);
  show();
  FClose->raise();
  emit LayoutChanged();
  emit PageFinished(true);
}

void TInfoPanel::OpenLink(const QUrl& link) {
  const QUrl target = FPageUrl.resolved(link);
  // Tested after resolving, so a relative link takes the page's scheme and passes, while a
  // "mailto:" link is dropped.
  if (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https")) return;
  if (FSettings.OpenLink)
    FSettings.OpenLink(target);
  else
    QDesktopServices::openUrl(target);
}

void TInfoPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FBrowser->setGeometry(rect());
  FClose->move(width() - FClose->width(), 0);
}

}  // namespace tavrimesh
