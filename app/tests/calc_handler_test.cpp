/*
 * Drives the calculation handler through real background solving and checks what reaches the paper
 * sheet. Each test sends a request and then waits on the signal spy, whose wait runs the event
 * loop, so a result can arrive without blocking the thread. A request equal to the one shown gives
 * no signal, so that case is checked by signal count and engine pointer instead.
 */
#include "app/calc_handler.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "engine/math_engine.h"
#include "sheet/paper_sheet.h"

namespace tavrimesh {
namespace {

// The conditional picks which counter is incremented, so switching the animation on and off is
// counted separately.
struct Host : TCalcHandlerHost {
  int animationOn = 0, animationOff = 0, changed = 0;
  void SetSolvingAnimation(bool v) override { (v ? animationOn : animationOff)++; }
  void SheetChanged() override { ++changed; }
};

TCalcRequest Request(const char* text, int cellSize = 17) {
  TCalcRequest r;
  r.Expression = FromUtf8(text);
  r.GraphicOptions = SheetGraphicOptions(cellSize, 31, 40);
  return r;
}

// Declaration order matters: the handler is built from the sheet and the host, so both come before
// it and are destroyed after it. The spy connects to the handler and so comes last.
struct Handler : ::testing::Test {
  TPaperSheet sheet{17, 31, 40};
  Host host;
  TCalcHandlerThread handler{sheet, host};
  QSignalSpy presented{&handler, &TCalcHandlerThread::ResultPresented};
};

TEST_F(Handler, SolvesInTheBackgroundAndPresents) {
  handler.PerformRequest(Request("2+3*4"));
  EXPECT_TRUE(handler.Busy());
  // wait() counts signals emitted during the wait, not earlier ones; 30 seconds is an upper limit,
  // not a delay.
  ASSERT_TRUE(presented.wait(30000));
  EXPECT_FALSE(handler.Busy());
  ASSERT_NE(handler.MathEngine(), nullptr);
  EXPECT_EQ(handler.MathEngine()->Answer(), u"14");
  EXPECT_GT(sheet.Item().Count(), 2);
  EXPECT_EQ(host.animationOn, 1);
}

TEST_F(Handler, TheSameRequestDoesNothing) {
  handler.PerformRequest(Request("2+2"));
  ASSERT_TRUE(presented.wait(30000));
  TMathEngine* engine = handler.MathEngine();
  TCalcRequest recoloured = Request("2+2");
  recoloured.GraphicOptions.ExprFontColor = 0x00FF00;  // colour alone is not compared
  handler.PerformRequest(recoloured);
  handler.PerformRequest(Request("2+2"));
  EXPECT_FALSE(handler.Busy());
  EXPECT_EQ(presented.count(), 1);
  EXPECT_EQ(handler.MathEngine(), engine);
}

TEST_F(Handler, ANewCellSizeRerendersWithoutSolvingAgain) {
  handler.PerformRequest(Request("1//3+1//6"));
  ASSERT_TRUE(presented.wait(30000));
  TMathEngine* engine = handler.MathEngine();
  handler.PerformRequest(Request("1//3+1//6", 12));
  ASSERT_TRUE(presented.wait(30000));
  EXPECT_EQ(handler.MathEngine(), engine);
  // Back to the first size: the first rendering is shown again at once.
  handler.PerformRequest(Request("1//3+1//6"));
  // No wait here: the count must already be 3 when PerformRequest returns, one each for size 17,
  // size 12 and size 17 again.
  EXPECT_EQ(presented.count(), 3);
  EXPECT_FALSE(handler.Busy());
}

TEST_F(Handler, ANewRequestReplacesARunningOne) {
  std::string longSum;
  for (int i = 0; i < 3000; ++i) longSum += "x" + std::to_string(i) + "+";
  longSum += "1";
  handler.PerformRequest(Request(longSum.c_str()));
  // Sent straight after the long sum, with no event loop run in between.
  handler.PerformRequest(Request("3+4"));
  ASSERT_TRUE(presented.wait(30000));
  EXPECT_EQ(handler.MathEngine()->Answer(), u"7");
  EXPECT_FALSE(presented.wait(300));  // the abandoned calculation is never shown
}

TEST_F(Handler, AnExceptionShowsOnlyTheMessage) {
  handler.PerformRequest(Request("2*-3"));
  ASSERT_TRUE(presented.wait(30000));
  EXPECT_TRUE(handler.CalcErrorFlag());
  ASSERT_EQ(sheet.Item().Count(), 1);
  EXPECT_EQ(sheet.Item().SubBitmaps[0].Text, QString("Во время вычисления произошла ошибка"));
}

}  // namespace
}  // namespace tavrimesh

namespace tavrimesh {
namespace {

// Scrolled down a long solution, the next expression still opens at its top.
TEST_F(Handler, ANewResultOpensAtItsTop) {
  handler.PerformRequest(Request("2+3*4"));
  ASSERT_TRUE(presented.wait(30000));
  sheet.SetOffset(QPoint(0, -300));
  handler.PerformRequest(Request("5-1"));
  // Checked before the wait as well: the request itself resets the offset, and presenting the
  // result must leave it at the top.
  EXPECT_EQ(sheet.Offset(), QPoint(0, 0));
  ASSERT_TRUE(presented.wait(30000));
  EXPECT_EQ(sheet.Offset(), QPoint(0, 0));
}

// The solution's words are those of the request's language; a new language solves again.
TEST_F(Handler, TheLanguageOfTheRequestWritesTheSolution) {
  TCalcRequest r = Request("2+3*4");
  r.Language = ellEN;
  handler.PerformRequest(r);
  ASSERT_TRUE(presented.wait(30000));
  EXPECT_TRUE(sheet.Item().SubBitmaps[0].Text.startsWith(QStringLiteral("Expression:")));
  r.Language = ellRU;
  // The expression is unchanged, so if the language were left out of the comparison no signal
  // would come and the wait would time out.
  handler.PerformRequest(r);
  ASSERT_TRUE(presented.wait(30000));
  EXPECT_TRUE(sheet.Item().SubBitmaps[0].Text.startsWith(QString::fromUtf8("Выражение:")));
}

}  // namespace
}  // namespace tavrimesh
