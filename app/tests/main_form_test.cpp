/*
 * Drives the main window through its own widgets and checks what it asks of the calculation side.
 * A recording performer takes the solver's place, so each submitted expression ends up as a
 * TCalcRequest in a vector that the tests count and compare. One test passes MakeCalcHandler to a
 * second window instead and waits for a real solution to reach the sheet. The last tests need no
 * window: they read the embedded interface strings and try addresses on the link filter.
 */
#include "app/window/main_form.h"

#include <gtest/gtest.h>

#include <QTest>
#include <set>
#include <vector>

#include "app/update/safe_links.h"
#include "main_form_fixture.h"

namespace tavrimesh {
namespace {

// The sheet's options as the window sends them: in the school notation unless the setting
// says otherwise.
TGraphicOptions WindowGraphicOptions(int cellSize, int pageWidth, int pageHeight) {
  TGraphicOptions o = SheetGraphicOptions(cellSize, pageWidth, pageHeight);
  o.Notation = TNotation::School;
  return o;
}

// Stands in for the calculation handler: remembers every request it is handed.
struct TRecordingPerformer : TCalcRequestPerformer {
  // The vector belongs to the test, as the performer itself is handed over to the window; it has
  // to outlive that window.
  std::vector<TCalcRequest>* Requests;
  explicit TRecordingPerformer(std::vector<TCalcRequest>* r) : Requests(r) {}
  void PerformRequest(const TCalcRequest& request) override { Requests->push_back(request); }
};

struct MainForm : ::testing::Test {
  std::vector<TCalcRequest> requests;
  test::TTempAccount account;
  // Declared last, so it is built after the vector and the account and destroyed before them. The
  // performer writes into the vector, and the settings and history paths lie in the account's
  // temporary folder.
  TTavrimeshMainForm form{[this](TPaperSheet&, TCalcHandlerHost&) {
                            return std::make_unique<TRecordingPerformer>(&requests);
                          },
                          account.Options()};

  // Sets the text in one go and submits it with a real Return key event, so the tests cover the
  // keyboard route as well as the answer button.
  void Enter(const QString& text) {
    form.InputEdit()->setText(text);
    QTest::keyClick(form.InputEdit(), Qt::Key_Return);
  }
};

TEST_F(MainForm, StartsWithDefaultsAndSendsNothing) {
  EXPECT_TRUE(requests.empty());
  const auto& s = form.CurrentObjectsState();
  // The page size is a one-based number in a list of sizes, while the cell size is the size
  // itself: page size 1 stands for the 30 by 40 cells checked below.
  EXPECT_EQ(s.FPageSize, 1);
  EXPECT_EQ(s.FCellSize, 17);
  EXPECT_EQ(s.FPanelState, psOpened);
  EXPECT_EQ(form.Sheet().PageWidthInCells(), 30);
  EXPECT_EQ(form.Sheet().PageHeightInCells(), 40);
  EXPECT_EQ(form.PageSizeRoller()->ValueText(), QStringLiteral("30×40"));
  EXPECT_TRUE(form.AngleUnitButton(degree)->isChecked());
}

TEST_F(MainForm, EmptyInputSendsNothing) {
  // The button and the Return key are separate ways to submit, and both have to stop at an empty
  // text.
  form.AnswerButton()->click();
  Enter(QString());
  EXPECT_TRUE(requests.empty());
}

TEST_F(MainForm, AngleUnitBeforeAnyExpressionSendsNothingButIsKept) {
  // With no expression submitted yet there is nothing to solve again, so the change is stored and
  // shown on the buttons but sends no request.
  form.AngleUnitButton(radian)->click();
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(form.CurrentObjectsState().FAngleUnit, radian);
  EXPECT_TRUE(form.AngleUnitButton(radian)->isChecked());
  EXPECT_FALSE(form.AngleUnitButton(degree)->isChecked());
}

TEST_F(MainForm, EnterSendsTheExpressionWithTheWindowsSettings) {
  Enter(QStringLiteral("2 1//3+1//6"));
  // Stops the test here if nothing was sent, because the next line reads the first element.
  ASSERT_EQ(requests.size(), 1u);
  const TCalcRequest& r = requests[0];
  EXPECT_EQ(r.Expression, u"2 1//3+1//6");
  EXPECT_EQ(r.SolvingMode, smDefault);
  EXPECT_EQ(r.AngleUnit, degree);
  EXPECT_EQ(r.GraphicOptions, WindowGraphicOptions(17, 30, 40));
  EXPECT_EQ(form.LastExpression(), QStringLiteral("2 1//3+1//6"));
}

// The handler ignores a request equal to the last one; the window sends it unchanged.
TEST_F(MainForm, TheSameExpressionAgainSendsTheSameRequest) {
  Enter(QStringLiteral("2+2"));
  form.AnswerButton()->click();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1], requests[0]);
}

TEST_F(MainForm, EverySettingChangeSubmitsTheExpressionAgain) {
  // Each case pairs a change made through the widgets with the same change made by hand to a copy
  // of the first request.
  struct Case {
    const char* what;
    std::function<void(TTavrimeshMainForm&)> change;
    std::function<void(TCalcRequest&)> expected;  // applied to the first request
  };
  // Menu positions count from zero: page item 3 is page size 4, 60 by 80 cells, and cell item 9 is
  // size 11 + 9 = 20. In the solving mode box, position 1 is common fractions and position 2 is
  // columns.
  const Case cases[] = {
      {"grad", [](auto& f) { f.AngleUnitButton(grad)->click(); },
       [](auto& r) { r.AngleUnit = grad; }},
      {"columns", [](auto& f) { f.SolvingModeComboBox()->setCurrentIndex(2); },
       [](auto& r) { r.SolvingMode = smInColumns; }},
      {"common fractions", [](auto& f) { f.SolvingModeComboBox()->setCurrentIndex(1); },
       [](auto& r) { r.SolvingMode = smInCommonFractions; }},
      {"page size +", [](auto& f) { f.PageSizeRoller()->PlusButton()->click(); },
       [](auto& r) { r.GraphicOptions = WindowGraphicOptions(17, 40, 50); }},
      {"cell size +", [](auto& f) { f.CellSizeRoller()->PlusButton()->click(); },
       [](auto& r) { r.GraphicOptions = WindowGraphicOptions(18, 30, 40); }},
      {"cell size -", [](auto& f) { f.CellSizeRoller()->MinusButton()->click(); },
       [](auto& r) { r.GraphicOptions = WindowGraphicOptions(16, 30, 40); }},
      {"page size menu", [](auto& f) { f.Menus().PageSizeItems[3]->trigger(); },
       [](auto& r) { r.GraphicOptions = WindowGraphicOptions(17, 60, 80); }},
      {"cell size menu", [](auto& f) { f.Menus().CellSizeItems[9]->trigger(); },
       [](auto& r) { r.GraphicOptions = WindowGraphicOptions(20, 30, 40); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TCalcRequest> sent;
    // Every case gets its own account and window; otherwise a setting stored by one case would be
    // the starting point of the next.
    test::TTempAccount fresh;
    TTavrimeshMainForm f{[&sent](TPaperSheet&, TCalcHandlerHost&) {
                           return std::make_unique<TRecordingPerformer>(&sent);
                         },
                         fresh.Options()};
    f.InputEdit()->setText(QStringLiteral("sin(30)"));
    f.AnswerButton()->click();
    c.change(f);
    // One request comes from the answer button and one from the change. A second request from the
    // same change, for example through both a roller and its menu item, would fail here.
    ASSERT_EQ(sent.size(), 2u);
    TCalcRequest expected = sent[0];
    c.expected(expected);
    // Comparing whole requests also proves that the change left the expression and the other
    // settings alone.
    EXPECT_EQ(sent[1], expected);
  }
}

TEST_F(MainForm, RollersStopAtTheirEndsWithoutSubmitting) {
  Enter(QStringLiteral("1+1"));
  // Both loops click more often than there are steps. The page size goes from 1 to 5 in 4 real
  // changes and the cell size from 17 to 11 in 6; the remaining clicks must neither wrap round nor
  // submit.
  for (int i = 0; i < 10; ++i) form.PageSizeRoller()->PlusButton()->click();
  for (int i = 0; i < 20; ++i) form.CellSizeRoller()->MinusButton()->click();
  EXPECT_EQ(form.CurrentObjectsState().FPageSize, 5);
  EXPECT_EQ(form.CurrentObjectsState().FCellSize, 11);
  EXPECT_EQ(form.Sheet().PageWidthInCells(), 70);
  EXPECT_EQ(form.Sheet().CellSize(), 11);
  // The menus have to follow the rollers: item 4 is page size 5, and item 0 is cell size 11.
  EXPECT_TRUE(form.Menus().PageSizeItems[4]->isChecked());
  EXPECT_TRUE(form.Menus().CellSizeItems[0]->isChecked());
  EXPECT_EQ(requests.size(), 1u + 4u + 6u);  // one per real change
}

TEST_F(MainForm, ASecondPanelClickDuringTheAnimationIsIgnored) {
  form.ClosePanelButton()->click();
  EXPECT_EQ(form.CurrentObjectsState().FPanelState, psChanging);
  QTest::qWait(3 * TOpenClosePanelAnimation::kIntervalMs);
  // Both clicks arrive while the panel is still moving. Neither may reverse the movement or be
  // kept for later, so the panel has to end up closed.
  form.ClosePanelButton()->click();
  form.OpenPanelButton()->click();
  QTRY_COMPARE_WITH_TIMEOUT(form.CurrentObjectsState().FPanelState, psClosed, 5000);
  EXPECT_EQ(form.Panel()->height(), 0);
  // The fixture's window is not shown, so isVisible would be false for its children; isVisibleTo
  // tells whether they would appear along with the window.
  EXPECT_TRUE(form.OpenPanelButton()->isVisibleTo(&form));
  EXPECT_FALSE(form.ClosePanelButton()->isVisibleTo(&form));

  // Once the animation has ended, clicks count again and the panel has to return to its full
  // height.
  form.OpenPanelButton()->click();
  QTRY_COMPARE_WITH_TIMEOUT(form.CurrentObjectsState().FPanelState, psOpened, 5000);
  EXPECT_EQ(form.Panel()->height(), TKeypadPanel::FullHeight());
  EXPECT_TRUE(form.ClosePanelButton()->isVisibleTo(&form));
}

TEST_F(MainForm, MenusHoldEveryItemWithItsCaption) {
  struct Case {
    const char* name;
    const char16_t* caption;
    bool enabled;  // with a stand-in handler the copy commands have nothing to read
  };
  const Case cases[] = {
      {"check_updates_menu_item", u"Проверить наличие обновлений", true},
      {"print_menu_item", u"Печать", false},
      {"exit_menu_item", u"Выход", true},
      {"copy_solution_as_text_menu_item", u"Скопировать решение как текст", false},
      {"copy_solution_as_picture_menu_item", u"Скопировать решение как картинку", false},
      {"copy_answer_as_text_menu_item", u"Скопировать ответ как текст", false},
      {"copy_answer_as_picture_menu_item", u"Скопировать ответ как картинку", false},
      {"clear_history_menu_item", u"Очистить историю", true},
      {"about_program_menu_item", u"О программе Тавримеш", true},
      {"open_program_site_item", u"Перейти на сайт программы", true},
      {"open_social_network_program_name_item", u"Перейти в группу ВКонтакте", true},
      {"ask_developer_item", u"Задать вопрос разработчикам", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QAction* item = form.Menus().Item(c.name);
    ASSERT_NE(item, nullptr);
    // The ampersand that marks a keyboard mnemonic is removed first, so the comparison covers the
    // readable caption.
    EXPECT_EQ(item->text().remove(u'&'), QString::fromUtf16(c.caption));
    EXPECT_EQ(item->isEnabled(), c.enabled);
  }
  EXPECT_EQ(form.Menus().PageSizeItems[0]->text().remove(u'&'),
            QStringLiteral("1: 30x40 (Тетрадь)"));
  EXPECT_EQ(form.Menus().CellSizeItems[0]->text().remove(u'&'), QStringLiteral(" 11"));
  QStringList modes;
  for (int i = 0; i < form.SolvingModeComboBox()->count(); ++i)
    modes << form.SolvingModeComboBox()->itemText(i);
  EXPECT_EQ(modes,
            QStringList({"Стандартное решение", "Обыкновенные дроби", "Решение «в столбик»"}));
}

TEST_F(MainForm, TheRealHandlerSolvesWithoutBlockingTheWindow) {
  TTavrimeshMainForm real{MakeCalcHandler, account.Options()};
  real.InputEdit()->setText(QStringLiteral("(x+y+z+1)^10"));
  real.AnswerButton()->click();
  // No events have been processed since the click, so the click itself must start the animation
  // and return before the solution is ready.
  EXPECT_TRUE(real.SolvingAnimation()->isVisibleTo(&real));
  real.InputEdit()->setText(QStringLiteral("2+3"));
  real.AnswerButton()->click();  // replaces the long one at once
  // This wait runs the event loop, which lets the handler's result reach the window.
  QTRY_VERIFY_WITH_TIMEOUT(!real.SolvingAnimation()->isVisibleTo(&real), 10000);
  EXPECT_GT(real.Sheet().Item().Count(), 1);
  // The first picture must belong to the second expression, which shows that the replaced
  // calculation left nothing of its own there.
  EXPECT_EQ(real.Sheet().Item().SubBitmaps[0].Text.contains(QStringLiteral("2+3")), true);
}

// Keys of every section of the embedded text, read line by line.
std::vector<std::set<QString>> SectionKeys(std::string_view bytes) {
  // A line starting with '[' opens a new section, and keys before the first one are dropped. A key
  // is the text before the first '=', so "A=b=c" gives "A". Being a set, a section hides repeated
  // keys and their order.
  std::vector<std::set<QString>> sections;
  for (const QString& line : QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).split('\n')) {
    if (line.startsWith('['))
      sections.emplace_back();
    else if (!line.startsWith('#') && line.contains('=') && !sections.empty())
      sections.back().insert(line.section('=', 0, 0));
  }
  return sections;
}

TEST(InterfaceStrings, BothLanguagesHoldTheSameKeys) {
  std::string_view bytes = InterfaceStringsBytes();
  ASSERT_TRUE(bytes.starts_with("\xEF\xBB\xBF"));
  for (const QString& line : QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).split('\n'))
    if (line.startsWith('#')) {
      // A comment with '=' in it would look like a key line to a reader that goes by that sign
      // alone.
      EXPECT_FALSE(line.contains('=')) << line.toStdString();
    }
  const auto sections = SectionKeys(bytes);
  // The sections are indexed next, so their number has to be certain. Keys alone are compared; the
  // texts naturally differ between languages.
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0], sections[1]);
}

TEST(InterfaceStrings, LooksUpTheLanguageAndReportsMissingKeys) {
  struct Case {
    const char* language;
    const char16_t* key;
    const char16_t* value;
  };
  // An unknown key and an unknown language give the same error text, which is Russian even when
  // English was asked for. The no-break space ending About_Version must survive, so values can't
  // be trimmed of it.
  const Case cases[] = {
      {"RU", u"ColumnsSolvingModeString", u"Решение «в столбик»"},
      {"EN", u"RadianRadioButtonCaptionString", u"Radians"},
      {"RU", u"Update_InProgress", u"Процесс обновления уже запущен"},
      {"EN", u"Update_UpdatedOK", u"Update has been downloaded. It will be installed after reboot"},
      {"RU", u"About_Version", u"Версия\u00A0"},
      {"RU", u"NoSuchKeyString", u"Ошибка локализации"},
      {"EN", u"NoSuchKeyString", u"Ошибка локализации"},
      {"DE", u"ColumnsSolvingModeString", u"Ошибка локализации"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.key).toStdString());
    TInterfaceStrings strings{QString::fromLatin1(c.language)};
    EXPECT_EQ(strings(c.key), QString::fromUtf16(c.value));
  }
  // A key with an empty value counts as found: the result is an empty string, not the error text.
  TInterfaceStrings empty{std::string_view("\xEF\xBB\xBF[RU]\nEmptyKey=\n"), QStringLiteral("RU")};
  EXPECT_EQ(empty(u"EmptyKey"), QString());
}

TEST(SafeLinks, OnlyWebAndMailAddressesOpen) {
  struct Case {
    const char* address;
    bool safe;
  };
  const Case cases[] = {
      {"https://tavrimesh.example/", true},
      {"http://tavrimesh.example/ask", true},
      {"mailto:hello@tavrimesh.example", true},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"mailto:", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    // Strict parsing keeps QUrl from repairing a malformed address before the check sees it.
    EXPECT_EQ(IsSafeLink(QUrl(QString::fromLatin1(c.address), QUrl::StrictMode)), c.safe);
  }
}

}  // namespace
}  // namespace tavrimesh
