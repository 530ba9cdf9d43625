// The solution check in the window: the check key and Ctrl+Enter send a check request, the
// handler lays the check out with the correction collapsed, and pasted lines are joined.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "app/calc_handler.h"
#include "app/input/chain_input.h"
#include "app/window/main_form.h"
#include "engine/math_engine.h"
#include "main_form_fixture.h"
#include "sheet/paper_sheet.h"

namespace tavrimesh {
namespace {

// Both callbacks are empty because these tests look at the sheet and the signal, not at what the
// host is told.
struct Host : TCalcHandlerHost {
  void SetSolvingAnimation(bool) override {}
  void SheetChanged() override {}
};

// Lines of a solution travel in one expression, separated by semicolons; the Check flag alone
// makes the request a check.
TCalcRequest CheckRequest(const char16_t* text) {
  TCalcRequest r;
  r.Expression = text;
  r.Check = true;
  r.GraphicOptions = SheetGraphicOptions(17, 30, 40);
  return r;
}

struct CheckHandler : ::testing::Test {
  TPaperSheet sheet{17, 30, 40};
  Host host;
  TCalcHandlerThread handler{sheet, host};
  QSignalSpy presented{&handler, &TCalcHandlerThread::ResultPresented};
};

TEST_F(CheckHandler, LaysOutTheLinesWithTheCorrectionCollapsed) {
  handler.PerformRequest(CheckRequest(u"2+3*4; 2+13; 15"));
  ASSERT_TRUE(presented.wait(30000));
  // the header, whose open details are the pupil's lines, then the closing sentence
  TBitmapItem& root = sheet.Item();
  // The count has to be asserted before the children are indexed, otherwise a short list would be
  // read past its end.
  ASSERT_EQ(root.Count(), 2);
  EXPECT_TRUE(root.SubBitmaps[0].Text.startsWith(QStringLiteral("Проверяем решение")));
  EXPECT_TRUE(root.SubBitmaps[1].Text.contains(QStringLiteral("строке 2")));
  TBitmapItem& lines = *root.SubImageItems[0];
  ASSERT_EQ(lines.Count(), 3);
  EXPECT_TRUE(lines.ListVisible());
  EXPECT_TRUE(lines.SubBitmaps[1].Text.contains(QStringLiteral("умножении")));
  // only the first wrong line carries the correction, hidden until it is opened
  EXPECT_FALSE(lines.SubImageItems[0]);
  // An assertion rather than an expectation, since the pointer is dereferenced just below.
  ASSERT_TRUE(lines.SubImageItems[1]);
  EXPECT_FALSE(lines.SubImageItems[2]);
  const TBitmapItem& correction = *lines.SubImageItems[1];
  EXPECT_FALSE(correction.ListVisible());
  ASSERT_GE(correction.Count(), 2);
  // The corrected line keeps the pupil's step and repairs the product: 3*4=12, so 2+13 becomes
  // 2+12.
  EXPECT_TRUE(correction.SubBitmaps[0].Text.endsWith(QStringLiteral("2+12")));
  EXPECT_TRUE(correction.SubBitmaps[1].Text.contains(QStringLiteral("3*4=12")));
}

TEST_F(CheckHandler, ASolvingRequestForTheSameTextIsNotTheCheck) {
  handler.PerformRequest(CheckRequest(u"2+3*4"));
  ASSERT_TRUE(presented.wait(30000));
  TCalcRequest solve = CheckRequest(u"2+3*4");
  // Everything but the flag stays equal, so a handler that compared just text and graphics would
  // take this for a repeat and the next wait would fail.
  solve.Check = false;
  handler.PerformRequest(solve);
  ASSERT_TRUE(presented.wait(30000));
  ASSERT_NE(handler.MathEngine(), nullptr);
  EXPECT_EQ(handler.MathEngine()->Answer(), u"14");
  EXPECT_TRUE(sheet.Item().SubBitmaps[0].Text.contains(QStringLiteral("2+3*4")));
}

// Stores requests in a vector it does not own. The form owns the performer, so the vector must
// outlive the form; the test below declares it first for that reason.
struct RecordingPerformer : TCalcRequestPerformer {
  std::vector<TCalcRequest>* Requests;
  explicit RecordingPerformer(std::vector<TCalcRequest>* r) : Requests(r) {}
  void PerformRequest(const TCalcRequest& request) override { Requests->push_back(request); }
};

TEST(CheckKey, TheKeyAndCtrlEnterSendACheckAndEnterSolvesAgain) {
  test::TTempAccount account;
  std::vector<TCalcRequest> requests;
  // The form receives a factory instead of a finished performer, and the recorder ignores the
  // sheet and host it is offered. Nothing is solved, so the requests can be checked without
  // waiting.
  TTavrimeshMainForm form{[&](TPaperSheet&, TCalcHandlerHost&) {
                            return std::make_unique<RecordingPerformer>(&requests);
                          },
                          account.Options()};
  TKeypadButtonWidget* key = form.KeypadButton("check_button");
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->toolTip().startsWith(QStringLiteral("Проверить решение")));
  form.InputEdit()->setText(QStringLiteral("2+3*4; 14"));
  key->click();
  QTest::keyClick(form.InputEdit(), Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClick(form.InputEdit(), Qt::Key_Return);
  // One request per action, in order: the key, Ctrl+Enter, Enter. The size is asserted first
  // because the lines below index the vector.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_TRUE(requests[0].Check);
  EXPECT_TRUE(requests[1].Check);
  EXPECT_FALSE(requests[2].Check);
  EXPECT_EQ(requests[0].Expression, u"2+3*4; 14");
  // Shift+Enter starts a new line of the chain
  QTest::keyClick(form.InputEdit(), Qt::Key_Return, Qt::ShiftModifier);
  // The new line is written as a separator with a trailing space, and the request count stays at 3
  // because nothing is sent.
  EXPECT_EQ(form.InputEdit()->text(), QStringLiteral("2+3*4; 14; "));
  EXPECT_EQ(requests.size(), 3u);
}

TEST(ChainInput, LineEndsBecomeSeparators) {
  // A run of line ends gives one separator, so the blank line between 2+12 and 14 adds no empty
  // step, and the final line end adds none at all.
  EXPECT_EQ(JoinChainLines(QStringLiteral("2+3*4\n2+12\r\n\r\n14\n")),
            QStringLiteral("2+3*4; 2+12; 14"));
  EXPECT_EQ(JoinChainLines(QStringLiteral("x=1\rx=2")), QStringLiteral("x=1; x=2"));
  EXPECT_EQ(JoinChainLines(QStringLiteral("a; b")), QStringLiteral("a; b"));
  QLineEdit edit;
  AcceptChainLines(edit);
  // The three lines arrive as one string, as in a paste; AcceptChainLines has to be applied to the
  // edit beforehand.
  edit.insert(QStringLiteral("2x+4=0\n2x=-4\nx=-2"));
  EXPECT_EQ(edit.text(), QStringLiteral("2x+4=0; 2x=-4; x=-2"));
}

}  // namespace
}  // namespace tavrimesh
