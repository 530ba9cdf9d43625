// The window from the keyboard and the desktop: the Tab order, the menus' access keys, the
// sheet's keys and popup menu, the language switch, and the window's states.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QListView>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <clocale>

#include "app/calc_handler.h"
#include "app/sheet_view/sheet_copy.h"
#include "app/window/about_form.h"
#include "app/window/main_form.h"
#include "main_form_fixture.h"

namespace tavrimesh {
namespace {

// Stands in for the calculation: it notes each request and produces no result. The vector belongs
// to the caller and must outlive the performer.
struct TRecordingPerformer : TCalcRequestPerformer {
  std::vector<TCalcRequest>* Requests;
  explicit TRecordingPerformer(std::vector<TCalcRequest>* r) : Requests(r) {}
  void PerformRequest(const TCalcRequest& request) override { Requests->push_back(request); }
};

// A shown, active window of its own account; `real` gives it the calculation handler.
struct TShownWindow {
  // Declared before the form, so the form and the performer that writes here are destroyed first.
  std::vector<TCalcRequest> Requests;
  std::unique_ptr<TTavrimeshMainForm> Form;
  TShownWindow(const TMainFormOptions& options, bool real) {
    if (real)
      Form = std::make_unique<TTavrimeshMainForm>(MakeCalcHandler, options);
    else
      Form = std::make_unique<TTavrimeshMainForm>(
          [this](TPaperSheet&, TCalcHandlerHost&) {
            return std::make_unique<TRecordingPerformer>(&Requests);
          },
          options);
    // Replaces the form's message display with nothing, so no message box can hold up a test.
    Form->ShowMessage = [](const QString&) {};
    Form->show();
    Form->activateWindow();
    // A widget has keyboard focus only inside the active window, so the window is made active
    // before the input box is given focus.
    EXPECT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Form->InputEdit()->setFocus();
  }
  TTavrimeshMainForm* operator->() { return Form.get(); }
  // Enter with the real handler, waiting for the result on the sheet.
  void Solve(const QString& text) {
    Form->InputEdit()->setText(text);
    Form->InputEdit()->setFocus();
    QTest::keyClick(Form->InputEdit(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(
        !Form->SolvingAnimation()->isVisibleTo(Form.get()) && Form->Sheet().Item().Count() > 1,
        30000);
  }
  TPaperSheetPanel& Panel() { return Form->SolutionScrollBox()->Panel(); }
};

// The account lasts as long as the test, so windows opened one after another with its options
// share the kept settings. The tests that imitate a restart depend on this.
struct Keyboard : ::testing::Test {
  test::TTempAccount account;
};

TEST_F(Keyboard, TabRunsThroughEveryControlAndBack) {
  TShownWindow w(account.Options(), false);
  std::vector<QWidget*> seen;
  QWidget* start = QApplication::focusWidget();
  ASSERT_TRUE(w->InputEdit()->hasFocus());
  // The limit turns a Tab order that never returns to its start into a failure instead of an
  // endless loop.
  for (int i = 0; i < 200; ++i) {
    // Each key goes to whichever widget has focus at that moment, so the walk follows the real
    // chain. The starting widget itself is not put into the list.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    if (QApplication::focusWidget() == start) break;
    seen.push_back(QApplication::focusWidget());
  }
  ASSERT_EQ(QApplication::focusWidget(), start) << "Tab never came back to the input box";
  auto reached = [&](QWidget* w) { return std::find(seen.begin(), seen.end(), w) != seen.end(); };
  EXPECT_TRUE(reached(w->SolvingModeComboBox()));
  EXPECT_TRUE(reached(&w.Panel()));
  // The angle units are one stop (the checked one); the arrows move between them.
  EXPECT_TRUE(reached(w->AngleUnitButton(degree)));
  for (TRoller* r : {w->PageSizeRoller(), w->CellSizeRoller()}) {
    EXPECT_TRUE(reached(r->MinusButton()));
    EXPECT_TRUE(reached(r->PlusButton()));
  }
  EXPECT_TRUE(reached(w->ClosePanelButton()));
  for (const char* name : {"seven_button", "answer_button", "sin_button", "X_button"})
    EXPECT_TRUE(reached(w->KeypadButton(name))) << name;
  // In reading order: the selector right after the input box, the sheet after it.
  ASSERT_GE(seen.size(), 2u);
  // The starting box is not in the list, so index 0 is the first stop after it.
  EXPECT_EQ(seen[0], w->SolvingModeComboBox());
  EXPECT_EQ(seen[1], &w.Panel());
}

TEST_F(Keyboard, KeypadAndSettingsWorkFromTheKeyboard) {
  TShownWindow w(account.Options(), false);
  TKeypadButtonWidget* sin = w->KeypadButton("sin_button");
  sin->setFocus(Qt::TabFocusReason);
  QTest::keyClick(sin, Qt::Key_Space);
  // The key types the name with both brackets.
  EXPECT_EQ(w->InputEdit()->text(), QStringLiteral("sin()"));
  EXPECT_EQ(QApplication::focusWidget(), sin);  // ready for the next key
  w->CellSizeRoller()->PlusButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(w->CellSizeRoller()->PlusButton(), Qt::Key_Space);
  // One press of the plus button is enough to arrive at 18.
  EXPECT_EQ(w->CurrentObjectsState().FCellSize, 18);
  w->SolvingModeComboBox()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(w->SolvingModeComboBox(), Qt::Key_Down);
  EXPECT_EQ(w->SolvingModeComboBox()->currentIndex(), 1);
  w->AngleUnitButton(degree)->setFocus(Qt::TabFocusReason);
  // The arrow both moves to the neighbouring unit and selects it, so the stored state changes
  // without a further key.
  QTest::keyClick(w->AngleUnitButton(degree), Qt::Key_Right);
  EXPECT_EQ(w->CurrentObjectsState().FAngleUnit, radian);
  // Escape anywhere brings the keyboard back to the input box.
  QTest::keyClick(w->SolvingModeComboBox(), Qt::Key_Escape);
  EXPECT_TRUE(w->InputEdit()->hasFocus());
}

TEST_F(Keyboard, AccessKeysF10AndArrowsOpenTheTitleBarMenus) {
  TShownWindow w(account.Options(), false);
  TTitleBar* bar = w->TitleBar();
  // Alt+М opens "Меню" instead of typing a letter.
  QKeyEvent altEm(QEvent::KeyPress, 0x041C, Qt::AltModifier,
                  QString::fromUtf8("м"));  // Cyrillic EM
  // The event is built by hand to look like one from a Russian layout: the key code is the capital
  // Cyrillic letter and the text is the small one.
  QCoreApplication::sendEvent(QApplication::focusWidget(), &altEm);
  EXPECT_EQ(bar->OpenMenu(), w->Menus().Menus[0]);
  EXPECT_TRUE(w->InputEdit()->text().isEmpty());
  // A menu opened from the keyboard has an entry already active, so the arrow keys work at once.
  ASSERT_NE(bar->OpenMenu()->activeAction(), nullptr);
  QTest::keyClick(bar->OpenMenu(), Qt::Key_Right);
  EXPECT_EQ(bar->OpenMenu(), w->Menus().Menus[1]);
  // The first Left goes from the second menu back to the first, and the next one wraps round to
  // the last, at index 3.
  QTest::keyClick(bar->OpenMenu(), Qt::Key_Left);
  QTest::keyClick(bar->OpenMenu(), Qt::Key_Left);
  EXPECT_EQ(bar->OpenMenu(), w->Menus().Menus[3]);
  QTest::keyClick(bar->OpenMenu(), Qt::Key_Escape);
  EXPECT_EQ(bar->OpenMenu(), nullptr);
  // The same key with the Latin layout on: Alt+V is where Alt+М is.
  QTest::keyClick(w->InputEdit(), Qt::Key_V, Qt::AltModifier);
  EXPECT_EQ(bar->OpenMenu(), w->Menus().Menus[0]);
  EXPECT_TRUE(w->InputEdit()->text().isEmpty());
  // Closed by hand so that the next key starts with no menu open; otherwise the check after F10
  // could pass on the menu left from before.
  bar->OpenMenu()->hide();
  QTest::keyClick(w->InputEdit(), Qt::Key_F10);
  EXPECT_EQ(bar->OpenMenu(), w->Menus().Menus[0]);
  bar->OpenMenu()->hide();
  // The underlined letters show while Alt is held.
  EXPECT_TRUE(bar->MenuButton(2)->text().startsWith(u'&'));
  EXPECT_EQ(bar->MenuForAccessKey(QChar(u'н')), 2);
}

TEST_F(Keyboard, TheSheetTakesArrowsCopiesAndPassesTypingOn) {
  TShownWindow w(account.Options(), true);
  w.Solve(QStringLiteral("2+3*4"));
  TPaperSheetPanel& panel = w.Panel();
  panel.setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(panel.hasFocus());
  TPaperSheet& sheet = w->Sheet();
  ASSERT_NE(sheet.SelectedLine(), nullptr);  // Tab onto the sheet selects its first line
  // The addresses are compared, so it must be this very line and not merely one with the same
  // text.
  EXPECT_EQ(sheet.SelectedLine(), &sheet.Item().SubBitmaps[0]);
  // Down to the first line that has details, then open and close them.
  const TPaperSheetBitmap* expandable = nullptr;
  // Moves down at most 20 lines, so a solution without any expandable line ends in the assertion
  // below and not in an endless loop.
  for (int i = 0; i < 20 && !expandable; ++i) {
    QTest::keyClick(&panel, Qt::Key_Down);
    const TBitmapPos& at = sheet.SelectedBitmapPos();
    // A position names the parent item and an index in it. The details of a line sit at the same
    // index in SubImageItems, where the pointer may be null or the item empty; both mean there is
    // nothing to open.
    if (auto& d = at.BitmapItem->SubImageItems[std::size_t(at.NumInArray)]; d && d->Count() > 0)
      expandable = sheet.SelectedLine();
  }
  ASSERT_NE(expandable, nullptr);
  QTest::keyClick(&panel, Qt::Key_Left);  // closed, whatever it was
  // The number of visible lines serves as the measure: opening must raise it, and closing must
  // bring it back to exactly this value.
  const std::size_t closed = sheet.VisibleLines().size();
  QTest::keyClick(&panel, Qt::Key_Right);
  EXPECT_GT(sheet.VisibleLines().size(), closed);
  EXPECT_EQ(sheet.SelectedLine(), expandable);
  QTest::keyClick(&panel, Qt::Key_Right);  // already open: nothing changes
  // Taken after a second Right on an open line; Space on the closed line has to reach this same
  // number, which shows that it toggles.
  const std::size_t open = sheet.VisibleLines().size();
  QTest::keyClick(&panel, Qt::Key_Left);
  EXPECT_EQ(sheet.VisibleLines().size(), closed);
  QTest::keyClick(&panel, Qt::Key_Space);
  EXPECT_EQ(sheet.VisibleLines().size(), open);

  QTest::keyClick(&panel, Qt::Key_C, Qt::ControlModifier);
  // Ctrl+C copies the selected line alone; with Shift added, the whole solution is copied, hence
  // the line breaks expected below.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), expandable->Text);
  QTest::keyClick(&panel, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QString::fromUtf8("Выражение:")));
  EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("\r\n")));

  // Typing on the sheet goes to the input box.
  w->InputEdit()->clear();
  // The key is sent to the sheet, yet both the character and the focus end up in the input box, so
  // the first letter typed is not lost.
  QTest::keyClicks(&panel, QStringLiteral("7"));
  EXPECT_EQ(w->InputEdit()->text(), QStringLiteral("7"));
  EXPECT_TRUE(w->InputEdit()->hasFocus());
  panel.setFocus();
  QTest::keyClick(&panel, Qt::Key_Escape);
  EXPECT_TRUE(w->InputEdit()->hasFocus());
}

// A screen reader reads the sheet as a list of its visible lines, each by its text form.
TEST_F(Keyboard, TheSheetShowsItsLinesToScreenReaders) {
  TShownWindow w(account.Options(), true);
  w.Solve(QStringLiteral("2+3*4"));
  QAccessibleInterface* sheet = QAccessible::queryAccessibleInterface(&w.Panel());
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->text(QAccessible::Name), QString::fromUtf8("Решение"));
  const std::vector<TBitmapPos> lines = w->Sheet().VisibleLines();
  // Only visible lines are children, so lines inside closed details are not offered to the reader.
  ASSERT_EQ(sheet->childCount(), int(lines.size()));
  for (int i = 0; i < sheet->childCount(); ++i) {
    QAccessibleInterface* line = sheet->child(i);
    ASSERT_NE(line, nullptr);
    // A child's index matches the order of VisibleLines, and its name is the text stored for that
    // line.
    EXPECT_EQ(line->text(QAccessible::Name),
              lines[std::size_t(i)]
                  .BitmapItem->SubBitmaps[std::size_t(lines[std::size_t(i)].NumInArray)]
                  .Text);
    // Looking up a child's index must undo looking up the child, and its parent must be the same
    // interface object, or a reader could lose its place when moving through the tree.
    EXPECT_EQ(sheet->indexOfChild(line), i);
    EXPECT_EQ(line->parent(), sheet);
  }
  EXPECT_TRUE(sheet->child(0)->text(QAccessible::Name).startsWith(QString::fromUtf8("Выражение:")));
}

// The menu takes the pointer away (a leave event) before its command runs.
TEST_F(Keyboard, ThePopupMenuCopiesTheLineItWasOpenedOn) {
  TShownWindow w(account.Options(), true);
  w.Solve(QStringLiteral("2+3*4"));
  TPaperSheetPanel& panel = w.Panel();
  const TPaperSheetBitmap& line = w->Sheet().Item().SubBitmaps[0];
  // The line's rectangle is in sheet coordinates, so its centre is shifted by the sheet's offset
  // to get a point in the panel. A line from 10 to 110 across has its centre at 60 before the
  // shift.
  const QPoint at = QPoint((line.BitmapPos.Left + line.BitmapPos.Right) / 2,
                           (line.BitmapPos.Top + line.BitmapPos.Bottom) / 2) +
                    w->Sheet().Offset();
  QStringList order;
  for (const char* item : {"sheet_menu_item_0", "sheet_menu_item_2"}) {
    // Emptied in each round, so a copy left from the round before cannot satisfy the check.
    QGuiApplication::clipboard()->clear();
    QTest::mouseMove(&panel, at);
    ASSERT_EQ(w->Sheet().SelectedLine(), &line);
    // Queued before the click, because the menu runs its own event loop inside the click handling
    // and the code after the click resumes only when the menu has closed. The timer fires within
    // that loop and works the menu from there.
    QTimer::singleShot(0, [&panel, &order, item] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      QEvent leave(QEvent::Leave);
      QCoreApplication::sendEvent(&panel, &leave);
      // Refilled in each round, so after the loop it holds the entries once, as the last opened
      // menu showed them.
      order.clear();
      for (QAction* a : menu->actions())
        order << (a->isSeparator() ? QStringLiteral("-") : a->text());
      menu->findChild<QAction*>(QString::fromLatin1(item))->trigger();
      // Closing the menu ends its loop and lets the right click below return.
      menu->close();
    });
    QTest::mouseClick(&panel, Qt::RightButton, {}, at);
    if (std::string_view(item) == "sheet_menu_item_0")
      EXPECT_EQ(QGuiApplication::clipboard()->text(), line.Text);
    else
      EXPECT_EQ(QGuiApplication::clipboard()->image().size(), line.Bitmap.size());
  }
  // The menu's order and groups; the formula copies follow in a group of their own.
  EXPECT_EQ(order, QStringList({"Копировать как текст", "Копировать всё как текст", "-",
                                "Копировать как картинку", "Копировать всё как картинку", "-",
                                "Развернуть всё", "Свернуть всё", "-", "Развернуть на уровень",
                                "Свернуть на уровень", "-", "Копировать как LaTeX",
                                "Копировать как MathML", "Копировать всё как LaTeX",
                                "Копировать всё как MathML"}));
}

TEST_F(Keyboard, TheAnswerKeySaysSolveAndEveryKeyHasAName) {
  TShownWindow w(account.Options(), false);
  EXPECT_EQ(w->AnswerButton()->text(), QString::fromUtf8("Решить"));
  EXPECT_EQ(w->AnswerButton()->accessibleName(), QString::fromUtf8("Решить"));
  EXPECT_EQ(w->KeypadButton("multiplication_button")->accessibleName(),
            QString::fromUtf8("Умножить"));
  EXPECT_EQ(w->KeypadButton("sin_button")->accessibleName(), QStringLiteral("sin"));
  EXPECT_EQ(w->KeypadButton("seven_button")->accessibleName(), QStringLiteral("7"));
  // Going through all the key widgets by type means that a key added later without an accessible
  // name fails here too.
  for (TKeypadButtonWidget* b : w->KeypadArea()->findChildren<TKeypadButtonWidget*>())
    EXPECT_FALSE(b->accessibleName().isEmpty()) << b->objectName().toStdString();
  for (TKeypadButtonWidget* b : w->Panel()->findChildren<TKeypadButtonWidget*>())
    EXPECT_FALSE(b->accessibleName().isEmpty()) << b->objectName().toStdString();
}

// With the keypad panel closed its place shows the history; choosing a line solves it again.
TEST_F(Keyboard, AClosedPanelLeavesItsPlaceToTheHistory) {
  TShownWindow w(account.Options(), false);
  // Two solved expressions give the history two lines and record two requests.
  for (const char* e : {"1+1", "2+2"}) {
    w->InputEdit()->setText(QString::fromLatin1(e));
    w->AnswerButton()->click();
  }
  EXPECT_FALSE(w->HistoryList()->isVisible());
  w->ClosePanelButton()->click();
  // The state is polled because closing need not be complete when the click returns.
  QTRY_VERIFY_WITH_TIMEOUT(w->CurrentObjectsState().FPanelState == psClosed, 5000);
  QListView* list = w->HistoryList();
  ASSERT_TRUE(list->isVisible());
  EXPECT_GT(list->height(), 100);
  ASSERT_EQ(list->model()->rowCount(), 2);
  // The newest expression comes first, so "1+1" is found in the second row.
  EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("2+2"));
  const QModelIndex older = list->model()->index(1, 0);
  // The signal is sent directly, in place of a user's double click or Enter on that row.
  emit list->activated(older);
  EXPECT_EQ(w->InputEdit()->text(), QStringLiteral("1+1"));
  // Two requests came from the answer button and the third from choosing the history line, with no
  // press of the button.
  ASSERT_EQ(w.Requests.size(), 3u);
  EXPECT_EQ(w.Requests.back().Expression, u"1+1");
  w->OpenPanelButton()->click();
  QTRY_VERIFY_WITH_TIMEOUT(w->CurrentObjectsState().FPanelState == psOpened, 5000);
  EXPECT_FALSE(list->isVisible());
}

// ---- language ----------------------------------------------------------------------------

TEST_F(Keyboard, TheLanguageFollowsTheLocaleAtFirstStartThenTheSetting) {
  struct Case {
    QLocale locale;
    TEngineLocalizationLanguage expected;
    const char* menuCaption;
  };
  const Case cases[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), ellEN, "Menu"},
      {QLocale(QLocale::Russian, QLocale::Russia), ellRU, "Меню"},
  };
  for (const Case& c : cases) {
    // A new account for each case makes this a first start, with no language kept from the case
    // before.
    test::TTempAccount fresh;
    TMainFormOptions o = fresh.Options();
    o.SystemLocale = c.locale;
    TShownWindow w(o, false);
    EXPECT_EQ(w->Language(), c.expected);
    // The ampersand only marks the access key, so it is taken out before the caption is compared.
    EXPECT_EQ(w->TitleBar()->MenuButton(0)->text().remove(u'&'), QString::fromUtf8(c.menuCaption));
    // Kept: the next start with another locale keeps the choice.
    o.SystemLocale = QLocale(c.expected == ellEN ? QLocale::Russian : QLocale::English);
    // The first window is still open at this point, so the language must have been kept already
    // and not only when the window closes.
    TShownWindow again(o, false);
    EXPECT_EQ(again->Language(), c.expected);
  }
}

TEST_F(Keyboard, TheLanguageSwitchesAtOnceAndIsKept) {
  TMainFormOptions o = account.Options();
  {
    // The inner block destroys the first window before the second one is built, which imitates a
    // restart on the same account.
    TShownWindow w(o, false);
    w->InputEdit()->setText(QStringLiteral("2+2"));
    w->AnswerButton()->click();
    // Entry 1 of the language menu is English and entry 0 is Russian.
    w->Menus().LanguageItems[1]->trigger();
    EXPECT_EQ(w->Language(), ellEN);
    EXPECT_EQ(w->AngleUnitButton(radian)->text(), QStringLiteral("Radians"));
    EXPECT_EQ(w->PageSizeRoller()->Caption(), QStringLiteral("Page size"));
    EXPECT_EQ(w->SolvingModeComboBox()->itemText(0), QStringLiteral("Default solving mode"));
    EXPECT_EQ(w->AnswerButton()->text(), QStringLiteral("Solve"));
    EXPECT_EQ(w->Menus().Item("exit_menu_item")->text().remove(u'&'),
              QStringLiteral("Exit program"));
    EXPECT_EQ(w->AboutForm()->windowTitle(), QStringLiteral("About..."));
    EXPECT_EQ(w->AboutForm()->PaperSheet().Item().SubBitmaps[0].Text,
              QStringLiteral("Tavrimesh - Math Problem Solver"));
    // The shown solution is solved again in English.
    ASSERT_EQ(w.Requests.size(), 2u);
    // The first request came from the button; the second was made by the language switch itself,
    // for the same expression.
    EXPECT_EQ(w.Requests[1].Language, ellEN);
    EXPECT_EQ(w.Requests[1].Expression, u"2+2");
    // Qt's own dialogs speak English too; in Russian they speak Russian.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    w->Menus().LanguageItems[0]->trigger();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("Отмена"));
    // English is the last choice before the window goes away, so that is what the next start must
    // show even though its locale is set to Russian.
    w->Menus().LanguageItems[1]->trigger();
  }
  o.SystemLocale = QLocale(QLocale::Russian);
  TShownWindow again(o, false);
  EXPECT_EQ(again->Language(), ellEN);
  EXPECT_TRUE(again->Menus().LanguageItems[1]->isChecked());
  EXPECT_EQ(again->Strings()(u"Update_Error"),
            QStringLiteral("Sorry, an error occurred during the update process"));
}

// ---- window states -----------------------------------------------------------------------

TEST_F(Keyboard, MaximiseUsesTheWindowManagersStateAndFollowsIt) {
  TShownWindow w(account.Options(), false);
  // The rest of the test relies on the window manager's states, so a form that does not use them
  // stops it here.
  ASSERT_TRUE(w->UsesWindowManagerStates());
  w->SetMaximized(true);
  EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
  EXPECT_TRUE(w->IsMaximized());
  EXPECT_TRUE(w->TitleBar()->MaximizedLook());
  // The window manager restores it (a key of the desktop): the button follows.
  w->setWindowState(Qt::WindowNoState);
  EXPECT_FALSE(w->IsMaximized());
  EXPECT_FALSE(w->TitleBar()->MaximizedLook());
  w->setWindowState(Qt::WindowMaximized);
  EXPECT_TRUE(w->IsMaximized());
  EXPECT_TRUE(w->TitleBar()->MaximizedLook());
  w->SetMaximized(false);
  EXPECT_FALSE(w->windowState() & Qt::WindowMaximized);
}

TEST_F(Keyboard, WithoutAWindowManagerMaximiseFillsTheScreenByHand) {
  TMainFormOptions o = account.Options();
  o.WindowManager = false;
  TShownWindow w(o, false);
  // Remembered before maximising, since in this mode the form itself has to bring back both size
  // and place.
  const QRect normal = w->geometry();
  w->SetMaximized(true);
  // The available geometry leaves out areas reserved by the desktop, such as a panel, so the
  // window does not cover them.
  EXPECT_EQ(w->geometry(), w->screen()->availableGeometry());
  EXPECT_TRUE(w->TitleBar()->MaximizedLook());
  w->SetMaximized(false);
  EXPECT_EQ(w->geometry(), normal);
}

TEST_F(Keyboard, SizePlaceAndMaximisedStateSurviveARestart) {
  TMainFormOptions o = account.Options();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Slightly larger than the minimum in both directions, so the size is not clamped and cannot be
  // confused with the minimum size itself.
  const QRect placed(screen.left() + 20, screen.top() + 10, TTavrimeshMainForm::kMinWidth + 11,
                     TTavrimeshMainForm::kMinHeight + 13);
  {
    TShownWindow w(o, false);
    w->setGeometry(placed);
    w->close();
  }
  {
    TShownWindow w(o, false);
    EXPECT_EQ(w->size(), placed.size());
    EXPECT_EQ(w->pos(), placed.topLeft());
    // Maximised on top of the restored size, so two things have to be kept at closing: the state
    // and the normal size below it.
    w->SetMaximized(true);
    w->close();
  }
  TShownWindow w(o, false);
  EXPECT_TRUE(w->IsMaximized());
  // Leaving the maximised state returns to the size placed two windows earlier, so the full-screen
  // size has not overwritten it.
  w->SetMaximized(false);
  EXPECT_EQ(w->size(), placed.size());
}

}  // namespace
}  // namespace tavrimesh

namespace tavrimesh {
namespace {

// At the lowest window the worded labels of the small keys keep one readable size, and the
// longest of them still fits its key.
TEST(KeypadLabels, OneReadableSizeAtTheMinimumHeight) {
  test::TTempAccount account;
  // The factory returns an empty pointer, as nothing is solved here and only the layout of the
  // keys matters.
  TTavrimeshMainForm form{
      [](TPaperSheet&, TCalcHandlerHost&) { return std::unique_ptr<TCalcRequestPerformer>(); },
      account.Options()};
  form.show();
  form.resize(TTavrimeshMainForm::kMinWidth, TTavrimeshMainForm::kMinHeight);
  // Lets the pending layout work run, so the key heights read below belong to the small window.
  QCoreApplication::processEvents();
  TKeypadButtonWidget* sin = form.KeypadButton("sin_button");
  TKeypadButtonWidget* arsech = form.KeypadButton("asech_button");
  ASSERT_LT(sin->height(), 14);  // the keys did shrink
  // The label area is the key without two pixels at each side and one at the top: a key of 40 by
  // 13 leaves 36 by 12.
  const QRectF face = QRectF(sin->rect()).adjusted(2, 1, -2, 0);
  const QFont font = SmallKeyLabelFont(face);
  EXPECT_GE(font.pixelSize(), 8);
  // The font worked out for another key must be equal, so labels of different length do not end up
  // in different sizes.
  EXPECT_EQ(SmallKeyLabelFont(QRectF(arsech->rect()).adjusted(2, 1, -2, 0)), font);
  EXPECT_LE(QFontMetricsF(font).horizontalAdvance(QStringLiteral("arsech")), face.width());
  EXPECT_LE(QFontMetricsF(font).horizontalAdvance(QStringLiteral("arcctg")), face.width());
}

}  // namespace
}  // namespace tavrimesh

namespace tavrimesh {
namespace {

// Under a locale with a decimal comma the solution's numbers still read "2", not
// "2,00000000000000".
TEST(WindowLocale, NumbersKeepTheirDecimalPointUnderARussianLocale) {
  // setlocale returns null when the locale is not installed, and then there is nothing to test.
  // The setting is process-wide and is made before the form exists, as a desktop session would
  // have it.
  if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"))
    GTEST_SKIP() << "no Russian locale on this machine";
  test::TTempAccount account;
  TTavrimeshMainForm form{MakeCalcHandler, account.Options()};
  // Passing null only asks for the current value. Creating the form has put the numeric category
  // back to "C", which makes the decimal separator a point.
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  form.InputEdit()->setText(QStringLiteral("x^2-5x+6=0"));
  form.AnswerButton()->click();
  QTRY_VERIFY_WITH_TIMEOUT(
      !form.SolvingAnimation()->isVisibleTo(&form) && form.Sheet().Item().Count() > 1, 30000);
  // The first line shows the expression itself, where the whole numbers 2, 5 and 6 would carry a
  // run of zeros if they had been written or read with the wrong separator.
  const QString expression = form.Sheet().Item().SubBitmaps[0].Text;
  EXPECT_FALSE(expression.contains(QStringLiteral("0000"))) << expression.toStdString();
}

}  // namespace
}  // namespace tavrimesh
