// The information panel: what it reads from a page, and when it loads, shows and hides,
// against a local HTTP server and a clock of the test's own.
#include "app/update/info_panel.h"

#include <gtest/gtest.h>

#include <QTemporaryFile>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>

#include "test_http_server.h"

namespace tavrimesh {
namespace {

using test::TTestHttpServer;
using test::TTestReply;

// Builds a page whose info element carries the given attributes, with a paragraph outside it that
// a test can look for in the shown text.
QByteArray Page(const char* infoAttributes) {
  return QByteArray("<html><head><title>t</title></head><body><p>Hello</p><div id=\"info\" ") +
         infoAttributes + "><a href=\"http://example.invalid/\">more</a></div></body></html>";
}

TEST(InfoElement, AttributesAreReadAndClamped) {
  struct Case {
    const char* name;
    QByteArray page;
    std::optional<TInfoElement> expected;
  };
  // Height is held between 0 and 400 and the delay is at least 1000: 900 becomes 400, -5 becomes 0
  // and a delay of 10 becomes 1000. A delay too large for an int ends at INT_MAX. A missing or
  // unreadable height stays empty, which is different from 0, while a missing or unreadable delay
  // becomes 1000. The id must match in full, so "information" does not count.
  const Case cases[] = {
      {"both", Page("height=\"120\" ShowDelay=\"5000\""), TInfoElement{120, 5000}},
      {"no delay", Page("height=\"80\""), TInfoElement{80, 1000}},
      {"attribute names in another case", Page("HEIGHT=\"90\" showdelay=\"2000\""),
       TInfoElement{90, 2000}},
      {"too high", Page("height=\"900\""), TInfoElement{400, 1000}},
      {"negative height", Page("height=\"-5\""), TInfoElement{0, 1000}},
      {"short delay", Page("height=\"10\" ShowDelay=\"10\""), TInfoElement{10, 1000}},
      {"huge delay", Page("ShowDelay=\"99999999999999\""), TInfoElement{std::nullopt, INT_MAX}},
      {"no numbers", Page("height=\"tall\" ShowDelay=\"soon\""), TInfoElement{std::nullopt, 1000}},
      {"deep inside",
       "<div>" + QByteArray("<span>").repeated(200) + "<b id=\"info\" height=\"7\"></b></div>",
       TInfoElement{7, 1000}},
      {"no element", "<html><body><div id=\"information\" height=\"9\"></div></body></html>",
       std::nullopt},
      {"empty", "", std::nullopt},
      {"not HTML at all", QByteArray("\x00\x01\x02\xff\xfe binary", 14), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindInfoElement(c.page), c.expected);
  }
}

class Panel : public ::testing::Test {
 protected:
  // The callbacks capture the fixture and use its clock and lists. Widget is the last member, so
  // it is destroyed before anything they refer to.
  void SetUp() override {
    ASSERT_TRUE(Server.Listening());
    Server.Route("/info.php", {.Body = Page("height=\"120\" ShowDelay=\"5000\"")});
    TInfoPanelSettings s;
    s.InfoServer = Server.BaseUrl();
    // Time moves only when a test assigns Now, so delays can be checked to the millisecond without
    // sleeping.
    s.NowMs = [this] { return Now; };
    s.OpenLink = [this](const QUrl& url) { Opened.push_back(url); };
    Widget = std::make_unique<TInfoPanel>(s);
    Widget->resize(600, Widget->PanelHeight());
    Widget->SetQueryString("ver=600&sver=500&id=0000002A");
    QObject::connect(Widget.get(), &TInfoPanel::PageFinished,
                     [this](bool shown) { Finished.push_back(shown); });
    QObject::connect(Widget.get(), &TInfoPanel::LayoutChanged, [this] { ++Layouts; });
  }
  qsizetype Asked() const { return Server.Requests().size(); }
  // Submits `expression`; true when that started a load, which is then waited for.
  bool Submit(const char* expression) {
    // Both counts are taken before submitting, so the checks below concern this load and not an
    // earlier one.
    const qsizetype before = Asked();
    const std::size_t finished = Finished.size();
    Widget->ExpressionSubmitted(QString::fromUtf8(expression));
    // A load that is going to start has started by the time ExpressionSubmitted returns; not
    // loading at this point means the panel declined.
    if (!Widget->Loading()) return false;
    // Finished grows for failed loads too, so this wait also ends when the page is refused.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Finished.size() > finished; }, 5000));
    EXPECT_GT(Asked(), before);
    return true;
  }

  TTestHttpServer Server;
  std::int64_t Now = 0;
  std::vector<QUrl> Opened;
  std::vector<bool> Finished;
  int Layouts = 0;
  std::unique_ptr<TInfoPanel> Widget;
};

TEST_F(Panel, LoadsForANewExpressionWhileHiddenAfterItsDelay) {
  EXPECT_TRUE(Widget->isHidden());
  EXPECT_EQ(Widget->PanelHeight(), 150);
  // One millisecond short of the initial delay of 1000. The expression is remembered even though
  // nothing loads, which is why the same text is refused again below once the time has come.
  Now = 999;
  EXPECT_FALSE(Submit("1+1"));  // the first delay, from start-up, has not passed
  Now = 1000;
  EXPECT_FALSE(Submit("1+1"));  // not a new expression
  ASSERT_TRUE(Submit("2+2"));
  // The panel appends the language to the query string it was given.
  EXPECT_EQ(Server.Requests().back(), "/info.php?ver=600&sver=500&id=0000002A&Lang=RU");
  EXPECT_EQ(Finished.back(), true);
  EXPECT_FALSE(Widget->isHidden());
  EXPECT_EQ(Widget->PanelHeight(), 120);
  EXPECT_EQ(Widget->height(), 120);
  EXPECT_EQ(Widget->ShowDelayMs(), 5000);
  EXPECT_EQ(Layouts, 1);
  EXPECT_TRUE(Widget->Browser()->toPlainText().contains("Hello"));
  // The button is 20 pixels wide and sits at the right edge: 600 - 20 = 580.
  EXPECT_EQ(Widget->CloseButton()->geometry(), QRect(580, 0, 20, 20));

  Now = 100000;
  EXPECT_FALSE(Submit("3+3"));  // visible: not reloaded

  Now = 200000;
  Widget->CloseButton()->click();
  EXPECT_TRUE(Widget->isHidden());
  EXPECT_EQ(Layouts, 2);
  // The page set the delay to 5000 and the panel was closed at 200000, so 204999 is one
  // millisecond too early and 205000 is just enough.
  Now = 204999;
  EXPECT_FALSE(Submit("4+4"));  // the clock started again at the "X"
  Now = 205000;
  EXPECT_TRUE(Submit("5+5"));
  EXPECT_FALSE(Widget->isHidden());
}

TEST_F(Panel, APageItCannotUseChangesNothing) {
  // The info element stands near the start and is complete; the padding takes the reply over 1
  // MiB, so it is refused for its size alone.
  QByteArray oversized = Page("height=\"120\" ShowDelay=\"5000\"");
  oversized += QByteArray(1024 * 1024, ' ');
  struct Case {
    const char* name;
    TTestReply reply;
  };
  // The error status, the cut-off body and the oversized page all contain a usable element, so
  // they must be refused for how they arrive, not for what they say.
  const Case cases[] = {
      {"no element", {.Body = "<html><body><p>nothing</p></body></html>"}},
      {"not HTML", {.Body = QByteArray("\x00\x01\x02\x03", 4)}},
      {"an error status", {.Status = 500, .Body = Page("height=\"120\"")}},
      {"a hang-up", {.Mode = TTestReply::rmHangUp}},
      {"cut off",
       {.Body = Page("height=\"120\""), .Mode = TTestReply::rmShortBody, .ExtraAnnounced = 100}},
      {"more than 1 MiB", {.Body = oversized}},
  };
  Now = 1000;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Server.Route("/info.php", c.reply);
    // Each case needs a new expression, since a repeated one starts no load. Now stays at 1000
    // throughout, which also shows that a failed load does not restart the delay.
    ASSERT_TRUE(Submit(QByteArray::number(++n).constData()));
    EXPECT_EQ(Finished.back(), false);
    EXPECT_TRUE(Widget->isHidden());
    EXPECT_EQ(Widget->PanelHeight(), 150);
    EXPECT_EQ(Widget->ShowDelayMs(), 1000);
    EXPECT_EQ(Layouts, 0);
  }
}

TEST_F(Panel, NothingLoadsWithoutTheQueryOrWhileALoadRuns) {
  // Slow delivery in small chunks keeps the load running while the next expression is submitted.
  Server.Route("/info.php", {.Body = Page(""), .Mode = TTestReply::rmSlow, .ChunkSize = 64});
  Now = 1000;
  // The clock already allows a load, so the empty query string is what prevents it here.
  Widget->SetQueryString("");
  EXPECT_FALSE(Submit("1"));
  Widget->SetQueryString("ver=600&");
  Widget->ExpressionSubmitted("2");
  ASSERT_TRUE(Widget->Loading());
  Widget->ExpressionSubmitted("3");  // the running load is left alone
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Finished.empty(); }, 5000));
  // A single request, although two expressions were submitted with a query set. The query goes in
  // as given, so its trailing ampersand is doubled by the one before Lang.
  EXPECT_EQ(Server.Requests(), QStringList{"/info.php?ver=600&&Lang=RU"});
  EXPECT_FALSE(Widget->isHidden());
  EXPECT_EQ(Widget->PanelHeight(), 150);  // no height given: it stays
}

TEST_F(Panel, OpensOnlyWebLinksAndLoadsNoResources) {
  Now = 1000;
  ASSERT_TRUE(Submit("1"));
  QTextBrowser* view = Widget->Browser();
  // The signal is emitted directly, so the panel's own filter is tested and not the browser's
  // handling of a click. A relative link is resolved against the server's address before it is
  // opened.
  for (const char* link : {"http://example.invalid/a", "https://example.invalid/b", "relative.html",
                           "file:///etc/passwd", "javascript:alert(1)", "mailto:a@example.invalid"})
    emit view->anchorClicked(QUrl(link));
  ASSERT_EQ(Opened.size(), 3u);
  EXPECT_EQ(Opened[0], QUrl("http://example.invalid/a"));
  EXPECT_EQ(Opened[1], QUrl("https://example.invalid/b"));
  EXPECT_EQ(Opened[2], QUrl(Server.BaseUrl() + "relative.html"));

  QTemporaryFile local;
  ASSERT_TRUE(local.open());
  local.write("secret");
  // Flushed so that the file exists with content on disk; an invalid result then means a refusal
  // and not an empty file.
  local.flush();
  EXPECT_FALSE(
      view->loadResource(QTextDocument::ImageResource, QUrl::fromLocalFile(local.fileName()))
          .isValid());
  // The same file as a bare path, with no scheme in the URL.
  EXPECT_FALSE(
      view->loadResource(QTextDocument::StyleSheetResource, QUrl(local.fileName())).isValid());
}

}  // namespace
}  // namespace tavrimesh
