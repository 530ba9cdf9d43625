/*
 * Solves expressions through a real calculation handler and checks what can then be taken from the
 * sheet: the solution and answer as text, the answer as a picture, the clipboard contents and the
 * printed pages. The fixture holds one sheet, a host whose callbacks do nothing, and a handler
 * bound to both. Solve waits until a result has been presented, so the copy functions called after
 * it read a finished sheet. A test that solves several times reuses the same sheet, and its later
 * checks look at the latest result.
 */
#include "app/sheet_view/sheet_copy.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/calc_handler.h"
#include "sheet/paper_sheet.h"

namespace tavrimesh {
namespace {

struct Host : TCalcHandlerHost {
  void SetSolvingAnimation(bool) override {}
  void SheetChanged() override {}
};

// The handler is built from the sheet and the host, so it is declared after them: it is
// constructed last and destroyed first.
struct Copy : ::testing::Test {
  TPaperSheet sheet{17, 31, 40};
  Host host;
  TCalcHandlerThread handler{sheet, host};
  void Solve(const char* text, TNotation notation = TNotation::Plain) {
    QSignalSpy presented(&handler, &TCalcHandlerThread::ResultPresented);
    TCalcRequest r;
    r.Expression = FromUtf8(text);
    r.GraphicOptions = SheetGraphicOptions(17, 31, 40);
    r.GraphicOptions.Notation = notation;
    handler.PerformRequest(r);
    // The wait runs this thread's event loop for up to 30 seconds and counts only a signal that
    // arrives during it. A failed ASSERT here leaves Solve alone; the calling test carries on.
    ASSERT_TRUE(presented.wait(30000));
  }
};

TEST_F(Copy, EmptySheetGivesNothing) {
  EXPECT_TRUE(GetTextSolution(sheet, handler).isEmpty());
  EXPECT_TRUE(GetTextAnswer(sheet, handler).isEmpty());
  EXPECT_TRUE(GetGraphicAnswer(sheet, handler).isNull());
}

TEST_F(Copy, AnswerPicture) {
  Solve("2+3*4");
  const QImage answer = GetGraphicAnswer(sheet, handler);
  ASSERT_FALSE(answer.isNull());
  EXPECT_GT(answer.width(), 20);
  QGuiApplication::clipboard()->setImage(answer);
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), answer.size());
  Solve("2*-3");  // the error message as a picture
  EXPECT_GT(GetGraphicAnswer(sheet, handler).width(), answer.width());
}

TEST_F(Copy, TextsOfASolution) {
  Solve("2+3*4");
  const QString all = GetTextSolution(sheet, handler);
  EXPECT_TRUE(all.startsWith(QString::fromUtf8("Выражение:")));
  EXPECT_TRUE(all.contains("\r\n"));
  // The line break separates lines and does not follow the last one.
  EXPECT_FALSE(all.endsWith("\r\n"));
  EXPECT_EQ(GetTextAnswer(sheet, handler), QString::fromUtf8("Ответ:\u00A014"));
  PopupItemClick(TSheetCommand::CopyAllAsText, sheet, handler);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), all);
  PopupItemClick(TSheetCommand::CopyAllAsImage, sheet, handler);
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), sheet.Picture().size());
}

// The notation is a request of its own: the same expression in the other notation is solved
// again, and its copies follow it.
TEST_F(Copy, CopiesFollowTheNotation) {
  Solve("2.5*3+6/4");
  EXPECT_TRUE(GetTextSolution(sheet, handler).contains(QString::fromUtf8("1. 2.5*3=7.5")));
  const QImage plain = GetGraphicAnswer(sheet, handler);
  Solve("2.5*3+6/4", TNotation::School);
  const QString all = GetTextSolution(sheet, handler);
  EXPECT_TRUE(all.contains(QString::fromUtf8("1. 2,5·3=7,5"))) << all.toStdString();
  EXPECT_TRUE(all.contains(QString::fromUtf8("2. 6:4=1,5"))) << all.toStdString();
  // 2,5·3 gives 7,5 and 6:4 gives 1,5, which add up to 9. The gap after the colon is a no-break
  // space, so an ordinary space would not match.
  EXPECT_EQ(GetTextAnswer(sheet, handler), QString::fromUtf8("Ответ:\u00A09"));
  Solve("x^2-0.25=0", TNotation::School);
  EXPECT_TRUE(
      GetTextSolution(sheet, handler).contains(QString::fromUtf8("Ответ:\u00A0x_1=0,5; x_2=-0,5")))
      << GetTextSolution(sheet, handler).toStdString();
  EXPECT_FALSE(plain.isNull());
}

TEST_F(Copy, AnErrorHasNoAnswerText) {
  Solve("5/0");
  EXPECT_TRUE(GetTextAnswer(sheet, handler).isEmpty());
  Solve("2*-3");
  // A calculation error puts its message in place of both texts, while 5/0 above leaves the answer
  // text empty.
  EXPECT_EQ(GetTextAnswer(sheet, handler),
            QString::fromUtf8("Во время вычисления произошла ошибка"));
  EXPECT_EQ(GetTextSolution(sheet, handler),
            QString::fromUtf8("Во время вычисления произошла ошибка"));
}

TEST_F(Copy, PrintsTwoPagesPerSheetOfPaper) {
  QTemporaryDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath("sheet.pdf"));
  sheet.SetPageCount(3);
  sheet.RePrintAll();
  EXPECT_TRUE(PrintPages(sheet, printer, 1, 3));
  QFile pdf(dir.filePath("sheet.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  // The character after "/Page" is part of each pattern so that the "/Pages" tree node is not
  // counted. Three pages at two per sheet of paper need two sheets.
  EXPECT_EQ(
      bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 2);
  // At screen resolution the sheet does not fit three times across: nothing is printed.
  QPrinter low(QPrinter::ScreenResolution);
  low.setOutputFormat(QPrinter::PdfFormat);
  low.setOutputFileName(dir.filePath("low.pdf"));
  EXPECT_FALSE(PrintPages(sheet, low, 1, 3));
}

}  // namespace
}  // namespace tavrimesh
