/*
 * Covers saving and reopening a session, exporting the history and copying solutions. The first
 * tests call the encoders and decoders directly on texts. The others drive a real main form
 * through a helper that replaces its message box and file dialog, types an expression, clicks the
 * answer button and waits for the sheet. Solving runs while the event loop turns, so a sheet may
 * be inspected only after that wait. Results are then read back from the written files, the
 * sheet's picture or the clipboard.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "app/session_file.h"
#include "app/sheet_view/sheet_copy.h"
#include "app/window/main_form.h"
#include "main_form_fixture.h"
#include "sheet/paper_sheet.h"

namespace tavrimesh {
namespace {

// The samples hold what a line-based text format could easily lose: non-Latin letters, quotes,
// trailing spaces and an example with no expand state, which must come back as still having none.
TEST(SessionFile, ExamplesSurviveTheFile) {
  const std::vector<TSessionExample> examples = {
      {QStringLiteral("2+3*4"), smDefault, degree, QStringLiteral("1,1,1(0,0),1(1(1),1)")},
      {QStringLiteral("x^2-5x+6=0"), smInCommonFractions, radian, {}},
      {QStringLiteral("sin(30)=x, «кавычки» and spaces  "), smInColumns, grad, QStringLiteral("0")},
  };
  QString error;
  const auto decoded = DecodeSession(EncodeSession(examples), &error);
  ASSERT_TRUE(decoded) << error.toStdString();
  EXPECT_EQ(*decoded, examples);
}

// Decoding stops with an error that names the line, counted from 1. Mode, angle and expand lines
// belong to the input above them, so a mode before the first input is refused. Expand flags are 0
// or 1, which is why a 2 counts as damage.
TEST(SessionFile, DamagedFilesAreRefusedWithTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"", "line 1: not a session file"},
      {"input 1+1\n", "line 1: not a session file"},
      {"version 2\n", "line 1: unknown version 2"},
      {"version 1\nmode default\n", "line 2: mode before the first input"},
      {"version 1\ninput 1+1\nmode sideways\n", "line 3: unknown mode sideways"},
      {"version 1\ninput 1+1\nangle turns\n", "line 3: unknown angle unit turns"},
      {"version 1\ninput \n", "line 2: an empty input"},
      {"version 1\ninput 1+1\nexpand 1(1\n", "line 3: a damaged expand line"},
      {"version 1\ninput 1+1\nexpand 2\n", "line 3: a damaged expand line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QString error;
    EXPECT_FALSE(DecodeSession(QByteArray(c.text), &error));
    EXPECT_EQ(error, QString::fromUtf8(c.error));
  }
  // Comments, CR LF and keys of a newer version are passed over.
  QString error;
  // The input 5/0 comes back as plain text: decoding does not judge whether an expression can be
  // solved.
  const auto read = DecodeSession("# note\r\nversion 1\r\ninput 5/0\r\ncolour blue\r\n", &error);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 1u);
  EXPECT_EQ(read->front().Input, QStringLiteral("5/0"));
}

// Each element is a flag, optionally followed by its children in brackets. In this sample the
// second element is 0 and still keeps its children 1 and 1(0), so a closed level remembers what
// was open inside it. Elements without brackets have a null substructure.
TEST(SessionFile, ExpandNotationKeepsTheTreeAndRefusesTooDeepNesting) {
  auto s = DecodeExpandState(QStringLiteral("1,0(1,1(0)),1"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Visibilities, std::vector<bool>({true, false, true}));
  ASSERT_TRUE(s->SubStructures[1]);
  EXPECT_EQ(s->SubStructures[1]->Visibilities, std::vector<bool>({true, true}));
  EXPECT_EQ(s->SubStructures[1]->SubStructures[1]->Visibilities, std::vector<bool>({false}));
  EXPECT_FALSE(s->SubStructures[0]);
  EXPECT_FALSE(DecodeExpandState(QString(100, u'(').prepend(u'1')));
  for (const char* bad : {"", ",", "1,", "1()", "1)", "11"})
    EXPECT_FALSE(DecodeExpandState(QString::fromLatin1(bad))) << bad;
}

// Text output leaves the expressions as they are. In CSV a comma or a quote makes the field
// quoted, with inner quotes doubled, and a leading minus or equals sign gets an apostrophe in
// front so that a spreadsheet shows text instead of computing it. Positions count from 1.
TEST(HistoryExport, TextAndCsvWithQuotingAndNoFormulasForSpreadsheets) {
  const QStringList items = {"log(2,8)", "-5+3", "=1+1", "say \"x\"", "2+2"};
  EXPECT_EQ(ExportHistory(items, THistoryFormat::Text),
            QByteArray("log(2,8)\r\n-5+3\r\n=1+1\r\nsay \"x\"\r\n2+2\r\n"));
  EXPECT_EQ(ExportHistory(items, THistoryFormat::Csv),
            QByteArray("position,expression\r\n1,\"log(2,8)\"\r\n2,\"'-5+3\"\r\n3,\"'=1+1\"\r\n"
                       "4,\"say \"\"x\"\"\"\r\n5,2+2\r\n"));
}

// The real window with the real handler.
struct TSolvingWindow {
  std::vector<QString> Messages;
  QString Chosen;  // what the file dialog answers
  std::unique_ptr<TTavrimeshMainForm> Form;

  // The hooks capture this, so the object has to stay at the address where it was built for as
  // long as the form can call them.
  explicit TSolvingWindow(const TMainFormOptions& options) {
    Form = std::make_unique<TTavrimeshMainForm>(MakeCalcHandler, options);
    Form->ShowMessage = [this](const QString& text) { Messages.push_back(text); };
    Form->ChooseFile = [this](bool, const QString&) { return Chosen; };
  }
  TTavrimeshMainForm* operator->() { return Form.get(); }
  // Waits up to ten seconds for the solving animation to disappear, then requires a sheet that is
  // not empty. isVisibleTo tells whether the widget would be visible if the form were shown, so
  // the window need not be on screen. Call this after the action that starts solving: with the
  // animation already hidden the wait ends at once.
  bool WaitForResult() {
    return QTest::qWaitFor([&] { return !Form->SolvingAnimation()->isVisibleTo(Form.get()); },
                           10000) &&
           Form->Sheet().Item().Count() > 0;
  }
  bool Solve(const QString& text) {
    Form->InputEdit()->setText(text);
    Form->AnswerButton()->click();
    return WaitForResult();
  }
  // The file name is set first because the dialog hook reads it while the menu item is being
  // triggered.
  void Command(TMenuCommand c, const QString& file) {
    Chosen = file;
    Form->Menus().Item(MenuItemName(c))->trigger();
  }
  static const char* MenuItemName(TMenuCommand c) {
    switch (c) {
      case TMenuCommand::SaveSessionAsPdf:
        return "save_session_as_pdf_menu_item";
      case TMenuCommand::SaveSheetAsPdf:
        return "save_sheet_as_pdf_menu_item";
      case TMenuCommand::SaveSession:
        return "save_session_menu_item";
      case TMenuCommand::OpenSession:
        return "open_session_menu_item";
      case TMenuCommand::ExportHistory:
        return "export_history_menu_item";
      default:
        return "";
    }
  }
};

// The inner scope destroys the first window before the second one is built on the same account,
// which stands for a restart. Five examples are expected: 2+3*4 counts three times, once for each
// combination of mode and angle unit, and the other two inputs once each.
TEST(SessionWindow, ASavedSessionOpensAfterARestartAsTheSameSheet) {
  test::TTempAccount account;
  const QString session = account.Dir.filePath("work.tavrimesh");
  QImage before;
  {
    TSolvingWindow w(account.Options());
    ASSERT_TRUE(w.Solve(QStringLiteral("2+3*4")));
    w->SolvingModeComboBox()->setCurrentIndex(w->SolvingModeComboBox()->findData(int(smInColumns)));
    ASSERT_TRUE(w.WaitForResult());       // the same input in another mode is another example
    w->AngleUnitButton(radian)->click();  // and in other units (nothing else changes)
    ASSERT_TRUE(w.WaitForResult());
    ASSERT_TRUE(w.Solve(QStringLiteral("sin(x)=0.5")));
    ASSERT_TRUE(w.Solve(QStringLiteral("1//3+1//6")));
    const QImage opened = w->Sheet().Picture();
    // Closing a level must visibly change the picture. Otherwise the comparison after reopening
    // would pass even if the expand state had been lost.
    w->Sheet().CloseLevel(w->Sheet().Item());  // the pupil closed one level
    before = w->Sheet().Picture();
    ASSERT_NE(before, opened);
    w.Command(TMenuCommand::SaveSession, session);
    EXPECT_TRUE(w.Messages.empty());
  }
  QFile file(session);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(text.contains("input 2+3*4\nmode default\nangle degree\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("input 2+3*4\nmode columns\nangle degree\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("input 2+3*4\nmode columns\nangle radian\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("input sin(x)=0.5\nmode columns\nangle radian\n"))
      << text.toStdString();
  EXPECT_TRUE(text.contains("input 1//3+1//6\nmode columns\nangle radian\nexpand "))
      << text.toStdString();

  TSolvingWindow again(account.Options());
  again.Command(TMenuCommand::OpenSession, session);
  // Opening a session ends in solving as well, so the sheet is compared only after the wait.
  ASSERT_TRUE(again.WaitForResult());
  EXPECT_EQ(again->Sheet().Picture(), before);
  EXPECT_EQ(again->SolvingModeComboBox()->currentData().toInt(), int(smInColumns));
  EXPECT_EQ(again->CurrentObjectsState().FAngleUnit, radian);
  EXPECT_EQ(again->Session().Examples(again->Sheet()).size(), 5u);
  EXPECT_EQ(again->InputComboBox()->History().Items().first(), QStringLiteral("1//3+1//6"));

  again.Command(TMenuCommand::OpenSession, account.Dir.filePath("missing.tavrimesh"));
  // A count of one also proves that opening the good file before this raised no message.
  ASSERT_EQ(again.Messages.size(), 1u);
  EXPECT_TRUE(again.Messages[0].startsWith(QStringLiteral("Не удалось открыть сеанс:")));
}

TEST(SessionWindow, EveryExampleGoesIntoOnePdfAndTheHistoryIntoCsv) {
  test::TTempAccount account;
  TSolvingWindow w(account.Options());
  // With nothing solved yet, the command answers with a message. The count is still one after both
  // later saves, so they succeeded silently.
  w.Command(TMenuCommand::SaveSessionAsPdf, account.Dir.filePath("none.pdf"));
  ASSERT_EQ(w.Messages.size(), 1u);
  EXPECT_EQ(w.Messages[0], QStringLiteral("Пока нечего сохранять: решите пример."));
  for (const char* e : {"2+3*4", "1//3+1//6", "x^2-5x+6=0"})
    ASSERT_TRUE(w.Solve(QString::fromLatin1(e)));
  const QString all = account.Dir.filePath("all"), current = account.Dir.filePath("current.pdf");
  w.Command(TMenuCommand::SaveSessionAsPdf, all);  // the suffix is added
  w.Command(TMenuCommand::SaveSheetAsPdf, current);
  EXPECT_EQ(w.Messages.size(), 1u);
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  // The text check depends on an external tool. Where it is not installed, only the existence of
  // the file is tested.
  if (!pdftotext.isEmpty()) {
    auto text = [&](const QString& pdf) {
      QProcess p;
      p.start(pdftotext, {pdf, QStringLiteral("-")});
      p.waitForFinished();
      return QString::fromUtf8(p.readAllStandardOutput());
    };
    // Each example prints this caption once, so counting it counts the examples: three in the
    // session file, one in the sheet file. The current sheet is the last one solved, the quadratic
    // equation, hence the discriminant.
    EXPECT_EQ(text(all + ".pdf").count(QStringLiteral("Выражение:")), 3);
    EXPECT_EQ(text(current).count(QStringLiteral("Выражение:")), 1);
    EXPECT_TRUE(text(current).contains(QStringLiteral("Дискриминант")));
  } else {
    EXPECT_TRUE(QFile::exists(all + ".pdf"));
  }
  const QString csv = account.Dir.filePath("history.csv");
  w.Command(TMenuCommand::ExportHistory, csv);
  QFile f(csv);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The history lists the newest expression first, so position 1 is the last one solved. None of
  // these needs quoting, since the equals sign is not at the start.
  EXPECT_EQ(f.readAll(),
            QByteArray("position,expression\r\n1,x^2-5x+6=0\r\n2,1//3+1//6\r\n3,2+3*4\r\n"));
}

TEST(SessionWindow, TheLineTheSolutionAndTheAnswerAreCopiedAsLatexAndMathML) {
  test::TTempAccount account;
  TSolvingWindow w(account.Options());
  ASSERT_TRUE(w.Solve(QStringLiteral("1//3+1//6")));
  TPaperSheet& sheet = w->Sheet();
  const TRect first = sheet.Item().SubBitmaps[0].BitmapPos;
  // Pointing at the middle of the first line selects it. The popup commands further down need that
  // selection.
  sheet.MouseMove(QPoint((first.Left + first.Right) / 2, (first.Top + first.Bottom) / 2), false);
  // The popup's commands act on the line under the pointer.
  QClipboard* clipboard = QGuiApplication::clipboard();
  w->Menus().Item("copy_answer_as_latex_menu_item")->trigger();
  // 1/3 + 1/6 = 0.5. The copied answer has a decimal point although the sheet's own lines use a
  // comma.
  EXPECT_EQ(clipboard->text(), QStringLiteral("0.5"));
  w->Menus().Item("copy_answer_as_mathml_menu_item")->trigger();
  EXPECT_EQ(clipboard->text(), QStringLiteral("<math xmlns=\"http://www.w3.org/1998/Math/MathML\" "
                                              "display=\"block\"><mn>0.5</mn></math>"));
  w->Menus().Item("copy_solution_as_latex_menu_item")->trigger();
  const QStringList lines = clipboard->text().split(u'\n');
  ASSERT_GE(lines.size(), 3);
  // The captions end in a space that does not break: a tie.
  EXPECT_EQ(lines[0], QStringLiteral("\\textit{Выражение:~} \\frac{1}{3} + \\frac{1}{6}"));
  // The sheet's lines are in the school notation of the window (the default): 0,5.
  EXPECT_EQ(lines[1], QStringLiteral("\\textit{Ответ:~} 0{,}5"));
  // Clearing first ensures that the next check sees a fresh copy and not text left by the menu
  // command.
  clipboard->clear();
  ASSERT_TRUE(sheet.SelectedBitmapPos().BitmapItem);
  PopupItemClick(TSheetCommand::CopyAsLatex, sheet, *w->CalcHandler());
  EXPECT_EQ(clipboard->text(), lines[0]);
  PopupItemClick(TSheetCommand::CopyAsMathML, sheet, *w->CalcHandler());
  EXPECT_TRUE(clipboard->text().startsWith(QStringLiteral("<math ")));
  EXPECT_TRUE(clipboard->text().contains(QStringLiteral("<mfrac><mn>1</mn><mn>3</mn></mfrac>")));
}

TEST(SessionWindow, TheNotationItemRedrawsTheSheetInItsSigns) {
  test::TTempAccount account;
  TSolvingWindow w(account.Options());
  ASSERT_TRUE(w.Solve(QStringLiteral("1//3+1//6")));
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Copies the whole solution and returns its second line, which holds the answer after the
  // expression. With fewer lines it returns an empty string, so the comparison fails instead of
  // reading past the list.
  auto answerLine = [&] {
    w->Menus().Item("copy_solution_as_latex_menu_item")->trigger();
    const QStringList lines = clipboard->text().split(u'\n');
    return lines.size() > 1 ? lines[1] : QString();
  };
  // The school notation is the default, and the menu shows it.
  EXPECT_TRUE(w->Menus().Item("notation_menu_item1")->isChecked());
  // The braces around the comma stop LaTeX from adding the space it puts after a comma in a
  // formula.
  EXPECT_EQ(answerLine(), QStringLiteral("\\textit{Ответ:~} 0{,}5"));
  w->Menus().Item("notation_menu_item0")->trigger();
  // Changing the notation builds the sheet anew, so the answer is read only after another wait.
  ASSERT_TRUE(w.WaitForResult());
  EXPECT_TRUE(w->Menus().Item("notation_menu_item0")->isChecked());
  EXPECT_EQ(answerLine(), QStringLiteral("\\textit{Ответ:~} 0.5"));
}

}  // namespace
}  // namespace tavrimesh
