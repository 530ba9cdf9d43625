// The window tells the user once when the input history cannot be saved (a full disk, a
// folder that cannot be written) and goes on working from memory.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <memory>
#include <vector>

#include "app/window/main_form.h"
#include "main_form_fixture.h"

namespace tavrimesh {
namespace {

struct TIgnoringPerformer : TCalcRequestPerformer {
  void PerformRequest(const TCalcRequest&) override {}
};

TEST(HistoryMessage, AFailedSaveIsReportedOnce) {
  test::TTempAccount account;
  TMainFormOptions options = account.Options();
  // Nothing can be created below /proc, not even by root.
  options.HistoryFile = "/proc/tavrimesh-none/History.dat";
  TTavrimeshMainForm form(
      [](TPaperSheet&, TCalcHandlerHost&) { return std::make_unique<TIgnoringPerformer>(); },
      options);
  std::vector<QString> messages;
  form.ShowMessage = [&](const QString& text) { messages.push_back(text); };
  form.show();
  for (const char* text : {"1+1", "2*3", "7-5"}) {
    form.InputEdit()->setText(text);
    QTest::keyClick(form.InputEdit(), Qt::Key_Return);
    QTest::qWait(20);
  }
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8("Не удалось сохранить историю")))
      << messages[0].toStdString();
}

}  // namespace
}  // namespace tavrimesh
