// The window with its keypad, input history, remembered settings, layout rules, colour
// slider, update check and information panel wired in.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <cstring>
#include <thread>

#include "app/window/main_form.h"
#include "app/window/message_box.h"
#include "common/service_message.h"
#include "common/unique_fd.h"
#include "engine/input_prepare.h"
#include "main_form_fixture.h"
#include "test_http_server.h"

namespace tavrimesh {
namespace {

using namespace std::chrono_literals;

// Keeps the requests in a vector of the test's window instead of solving them, so the tests can
// count and inspect what was sent.
struct TRecordingPerformer : TCalcRequestPerformer {
  std::vector<TCalcRequest>* Requests;
  explicit TRecordingPerformer(std::vector<TCalcRequest>* r) : Requests(r) {}
  void PerformRequest(const TCalcRequest& request) override { Requests->push_back(request); }
};

// A window of its own account, shown and active, so the input edit can hold the focus.
struct TWindow {
  // Both lists are declared before the window, so they are still alive while the window is being
  // destroyed.
  std::vector<TCalcRequest> Requests;
  std::vector<QString> Messages;
  std::unique_ptr<TTavrimeshMainForm> Form;

  // The callbacks capture this, so a TWindow has to stay where it was built; moving it would leave
  // them pointing at the old object.
  explicit TWindow(const TMainFormOptions& options) {
    Form = std::make_unique<TTavrimeshMainForm>(
        [this](TPaperSheet&, TCalcHandlerHost&) {
          return std::make_unique<TRecordingPerformer>(&Requests);
        },
        options);
    // Messages go into the list instead of opening a box, which lets the tests read their text and
    // order.
    Form->ShowMessage = [this](const QString& text) { Messages.push_back(text); };
    Form->show();
    Form->activateWindow();
    // The window has to be active before the edit can take the focus. EXPECT is used because the
    // ASSERT macros return from the function, which a constructor doesn't allow.
    EXPECT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Form->InputEdit()->setFocus();
  }
  TTavrimeshMainForm& operator*() { return *Form; }
  TTavrimeshMainForm* operator->() { return Form.get(); }
  void Enter(const QString& text) {
    Form->InputEdit()->setText(text);
    QTest::keyClick(Form->InputEdit(), Qt::Key_Return);
  }
};

struct Wiring : ::testing::Test {
  // The account comes first, as the window is built from its options and uses its folder until it
  // is destroyed.
  test::TTempAccount account;
  TWindow w{account.Options()};
};

TEST_F(Wiring, KeypadTypesAndInsertsAroundTheSelection) {
  struct Case {
    const char* what;
    const char* text;
    int selStart, selLength;  // selLength 0: caret at selStart
    std::vector<std::string_view> buttons;
    const char* result;
    int caret;
  };
  // The caret after a wrap stands before the closing bracket: "2root(" is 6 characters and the
  // selected 9 one more, which gives 7. The brackets button puts it behind the bracket, hence 5
  // for "(x+1)".
  const Case cases[] = {
      {"digits and signs",
       "",
       0,
       0,
       {"seven_button", "plus_button", "two_button", "fraction_bar_button", "three_button"},
       "7+2//3",
       6},
      {"sine wraps the selection", "x+1", 0, 3, {"sin_button"}, "sin(x+1)", 7},
      {"a template without selection", "2*", 2, 0, {"cos_button"}, "2*cos()", 6},
      {"the square replaces the selection", "ab", 1, 1, {"sqr_button"}, "a^2", 3},
      {"brackets round the selection", "x+1", 0, 3, {"brackets_button"}, "(x+1)", 5},
      {"root of the selection", "9", 0, 1, {"sqrt_button"}, "2root(9)", 7},
      {"backspace", "12", 2, 0, {"backspace_button"}, "1", 1},
      {"pi and letters", "2", 1, 0, {"pi_button", "X_button"}, "2PiX", 4},
  };
  // The edit already has the focus from TWindow. Without it a button would type at the end of the
  // text, and the cases with a selection would fail.
  QLineEdit* edit = w->InputEdit();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    edit->setText(QString::fromUtf8(c.text));
    // Setting the text drops the selection of the previous case, so each case has to place its own
    // caret or selection afterwards.
    if (c.selLength > 0)
      edit->setSelection(c.selStart, c.selLength);
    else
      edit->setCursorPosition(c.selStart);
    for (std::string_view name : c.buttons) {
      TKeypadButtonWidget* b = w->KeypadButton(name);
      ASSERT_NE(b, nullptr);
      // The brackets button is hidden until something is selected, so this also shows that the
      // selection was noticed before the click.
      ASSERT_TRUE(b->isVisible());
      b->click();
    }
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.result));
    EXPECT_EQ(edit->cursorPosition(), c.caret);
  }
}

TEST_F(Wiring, BracketsButtonShowsOnlyWhileTextIsSelected) {
  TKeypadButtonWidget* brackets = w->KeypadButton("brackets_button");
  QLineEdit* edit = w->InputEdit();
  EXPECT_FALSE(brackets->isVisible());
  edit->setText(QStringLiteral("1+2"));
  // The button must appear as soon as the selection changes, as no events are processed between
  // this line and the check.
  edit->setSelection(0, 2);
  EXPECT_TRUE(brackets->isVisible());
  EXPECT_TRUE(w->CurrentObjectsState().FBracketsButtonsMerged);
  // Placing the caret drops the selection, and the button has to go with it.
  edit->setCursorPosition(3);
  EXPECT_FALSE(brackets->isVisible());
  edit->setSelection(0, 3);
  brackets->click();
  EXPECT_EQ(edit->text(), QStringLiteral("(1+2)"));
  EXPECT_FALSE(brackets->isVisible());  // the selection was used up
}

TEST_F(Wiring, KeyboardTypingLightsButtonsAndLookAlikesReachTheEngineAsLatin) {
  QLineEdit* edit = w->InputEdit();
  QTest::keyPress(edit, Qt::Key_5, Qt::NoModifier);
  EXPECT_EQ(edit->text(), QStringLiteral("5"));
  EXPECT_TRUE(w->KeypadButton("five_button")->HeldDown());
  QTest::keyRelease(edit, Qt::Key_5, Qt::NoModifier);
  EXPECT_FALSE(w->KeypadButton("five_button")->HeldDown());

  // Shift+8 with one physical key: Shift goes up first, then the key, which now means 8.
  constexpr quint32 kScanCodeOf8 = 17;
  // The events are built by hand because QTest's key functions take no scan code, and the scan
  // code is what links this press to the release below.
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Asterisk, Qt::ShiftModifier, kScanCodeOf8, 0, 0,
                 QStringLiteral("*"));
  QApplication::sendEvent(edit, &down);
  EXPECT_TRUE(w->KeypadButton("multiplication_button")->HeldDown());
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_8, Qt::NoModifier, kScanCodeOf8, 0, 0,
               QStringLiteral("8"));
  QApplication::sendEvent(edit, &up);
  EXPECT_FALSE(w->KeypadButton("multiplication_button")->HeldDown());
  EXPECT_TRUE(w->PressedButtons().Records().empty());

  edit->clear();
  // Cyrillic х and у, as a Russian layout types them.
  for (QChar c : QString::fromUtf8("2х+у")) {
    // The key code is unknown here, so the text of the event is the one thing that tells the
    // window what was typed.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &press);
    QApplication::sendEvent(edit, &release);
  }
  // The edit keeps the Cyrillic letters as typed, and the request carries them on; it is
  // PrepareInput that turns them into Latin ones.
  EXPECT_EQ(edit->text(), QString::fromUtf8("2х+у"));
  QTest::keyClick(edit, Qt::Key_Return);
  ASSERT_EQ(w.Requests.size(), 1u);
  EXPECT_EQ(PrepareInput(w.Requests[0].Expression, true).StartExpression, u"2x+y");
}

TEST_F(Wiring, AnOldExpressionIsPickedFromTheHistory) {
  w.Enter(QStringLiteral("1+1"));
  w.Enter(QStringLiteral("2+2"));
  w.Enter(QStringLiteral("1+1"));
  TTavrimeshInputComboBox* box = w->InputComboBox();
  // Entering "1+1" again moves it to the front instead of adding a second copy, so three entries
  // leave two items.
  EXPECT_EQ(box->History().Items(), QStringList({"1+1", "2+2"}));
  ASSERT_EQ(box->count(), 2);
  EXPECT_EQ(box->itemText(0), QStringLiteral("1+1"));

  box->showPopup();
  QAbstractItemView* list = box->view();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 2000));
  // The list has to open over the top left corner of the solution area. Both sides are compared in
  // screen coordinates, since the list is a window of its own.
  EXPECT_EQ(list->window()->geometry().topLeft(),
            w->SolutionScrollBox()->mapToGlobal(QPoint(0, 0)));
  EXPECT_LE(box->maxVisibleItems(), 15);
  // Row 1 holds "2+2", the older entry, so the pick has to change the text, which is "1+1" at this
  // point.
  const QRect row = list->visualRect(list->model()->index(1, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
  QTest::qWait(20);
  QLineEdit* edit = w->InputEdit();
  EXPECT_EQ(edit->text(), QStringLiteral("2+2"));
  // A picked expression must not stay selected, or the next typed character would replace it; the
  // caret waits at the end, position 3.
  EXPECT_FALSE(edit->hasSelectedText());
  EXPECT_EQ(edit->cursorPosition(), 3);

  // The wheel over the closed box changes nothing; Up and Down move the caret instead of
  // stepping through the list.
  QWheelEvent wheel(QPointF(10, 10), box->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(edit, &wheel);
  EXPECT_EQ(edit->text(), QStringLiteral("2+2"));
  // The key is sent to the box, not to the edit, and still has to move the caret one place left,
  // from 3 to 2.
  QTest::keyClick(box, Qt::Key_Up);
  EXPECT_EQ(edit->text(), QStringLiteral("2+2"));
  EXPECT_EQ(edit->cursorPosition(), 2);
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(edit->cursorPosition(), 3);

  w->Menus().Item("clear_history_menu_item")->trigger();
  // Clearing empties the list and the stored file but keeps the file itself and the expression
  // being edited.
  EXPECT_EQ(box->count(), 0);
  QFile file(account.HistoryFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().isEmpty());
  EXPECT_EQ(edit->text(), QStringLiteral("2+2"));
}

TEST_F(Wiring, HistoryAndAllSixSettingsSurviveARestart) {
  w.Enter(QStringLiteral("sin(30)"));
  w->CellSizeRoller()->PlusButton()->click();
  // Item 2 is page size 3, which the second window shows as a sheet 50 cells wide.
  w->Menus().PageSizeItems[2]->trigger();
  w->AngleUnitButton(radian)->click();
  w->SolvingModeComboBox()->setCurrentIndex(2);  // in columns
  w->ClosePanelButton()->click();
  // Closing is animated, and the state is psChanging in the meantime, so the test waits for the
  // final state before it ends the first run.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return w->CurrentObjectsState().FPanelState == psClosed; }, 5000));
  const int left = w->ColorSliderLeft();
  // The thumb position is in window coordinates, but what gets stored is its distance from the
  // left end of the slider, here 40.
  w->CurrentObjectsState().SetColorThumbPos(left + 40);
  // Destroying the window ends the first run, so the second window can know the settings and the
  // history from the files alone.
  w.Form.reset();

  QSettings stored(account.SettingsFolder() + "/Tavrimesh.conf", QSettings::IniFormat);
  EXPECT_EQ(stored.value("CellSize").toInt(), 18);
  EXPECT_EQ(stored.value("PageSize").toInt(), 3);
  EXPECT_EQ(stored.value("AngleUnit").toInt(), 1);
  // What is stored is the mode's own value, not its position in the box: columns stands at
  // position 2 and is stored as 1.
  EXPECT_EQ(stored.value("SolvingMode").toInt(), 1);
  EXPECT_EQ(stored.value("PanelState").toInt(), 0);
  EXPECT_EQ(stored.value("ColorThumbPos").toInt(), 40);

  TWindow again(account.Options());
  const TTavrimeshMainFormObjectsState& s = again->CurrentObjectsState();
  EXPECT_EQ(s.FCellSize, 18);
  EXPECT_EQ(again->Sheet().CellSize(), 18);
  EXPECT_EQ(s.FPageSize, 3);
  EXPECT_EQ(again->Sheet().PageWidthInCells(), 50);
  EXPECT_EQ(s.FAngleUnit, radian);
  EXPECT_TRUE(again->AngleUnitButton(radian)->isChecked());
  EXPECT_EQ(again->SolvingModeComboBox()->currentData().toInt(), int(smInColumns));
  EXPECT_EQ(s.FPanelState, psClosed);
  EXPECT_EQ(again->Panel()->height(), 0);
  EXPECT_TRUE(again->OpenPanelButton()->isVisible());
  // The stored distance is added to the new window's own slider start, so it holds even if the
  // slider lies elsewhere.
  EXPECT_EQ(s.FColorThumbPos, again->ColorSliderLeft() + 40);
  // The thumb has to take effect as well as move: a restored position must tint the window right
  // from the start.
  EXPECT_NE(again->HueShift(), 0.0);
  EXPECT_EQ(again->InputComboBox()->History().Items(), QStringList({"sin(30)"}));
  EXPECT_TRUE(again.Requests.empty());  // nothing to solve before the pupil asks
}

TEST(WiringSettings, AFreshAccountStartsWithTheDefaultsAndStoresThem) {
  test::TTempAccount account;
  TWindow w(account.Options());
  const TTavrimeshMainFormObjectsState& s = w->CurrentObjectsState();
  EXPECT_EQ(s.FCellSize, 17);
  EXPECT_EQ(s.FPageSize, 1);
  EXPECT_EQ(s.FAngleUnit, degree);
  EXPECT_EQ(s.FPanelState, psOpened);
  EXPECT_EQ(s.FColorThumbPos, w->ColorSliderLeft());
  EXPECT_EQ(w->HueShift(), 0.0);
  // The file is read while the window is still open, and no setting was changed, so the defaults
  // must have been written during the start.
  QSettings stored(account.SettingsFolder() + "/Tavrimesh.conf", QSettings::IniFormat);
  const QStringList keys = {"CellSize",    "PageSize",   "AngleUnit",
                            "SolvingMode", "PanelState", "ColorThumbPos"};
  // The values match the keys above by position: an open panel is 1, and a thumb at the left end
  // is distance 0.
  const QList<int> values = {17, 1, 0, 0, 1, 0};
  for (int i = 0; i < keys.size(); ++i)
    EXPECT_EQ(stored.value(keys[i]).toInt(), values[i]) << keys[i].toStdString();
}

TEST(WiringSettings, AStoredCellSizeOf25IsIgnoredThenPlusStartsFromTheSmallest) {
  test::TTempAccount account;
  TSettingsStore(account.SettingsFolder()).WriteSetting(QStringLiteral("CellSize"), 25);
  TWindow w(account.Options());
  // 25 is outside the accepted sizes, so the state keeps 0, meaning no size was taken over, and
  // the sheet is left at the size it was created with.
  EXPECT_EQ(w->CurrentObjectsState().FCellSize, 0);
  EXPECT_EQ(w->Sheet().CellSize(), 17);  // the sheet's creation value
  w->CellSizeRoller()->PlusButton()->click();
  // The step starts from the state's 0, not from the 17 on the sheet, so the result is raised to
  // the smallest size, 11, and not 18.
  EXPECT_EQ(w->CurrentObjectsState().FCellSize, 11);
  EXPECT_EQ(w->Sheet().CellSize(), 11);
  EXPECT_EQ(TSettingsStore(account.SettingsFolder()).ReadSetting(QStringLiteral("CellSize"), 0),
            11);
}

// Counts what the setters ask of the window.
struct TCountingHost : TObjectsStateHost {
  // One counter serves all the calls, since the test needs to know just whether the host was asked
  // for something. The fixed slider ends of 100 and 200 make the thumb's limits predictable.
  int Calls = 0;
  void ApplyPageSize(int) override { ++Calls; }
  void ApplyCellSize(int) override { ++Calls; }
  void ApplyAngleUnit(TAngleUnit) override { ++Calls; }
  void ApplyPanelState(TPanelState) override { ++Calls; }
  void ApplyBracketsButtonsMerged(bool) override { ++Calls; }
  int ColorSliderLeft() const override { return 100; }
  int ColorSliderRight() const override { return 200; }
  void ApplyColorThumbPos(int) override { ++Calls; }
  void SubmitCalcRequest() override { ++Calls; }
  void WriteSetting(const QString&, int) override { ++Calls; }
};

TEST(WiringSettings, EverySetterDoesNothingForAnUnchangedValue) {
  struct Case {
    const char* what;
    std::function<void(TTavrimeshMainFormObjectsState&)> set, again;
  };
  // Some second values differ from the first but are limited to the same result: page size 9
  // becomes 5, cell size 3 becomes 11 and thumb 250 becomes 200. A setter therefore has to limit
  // the value before comparing it with the current one.
  const Case cases[] = {
      {"page size", [](auto& s) { s.SetPageSize(5); }, [](auto& s) { s.SetPageSize(9); }},
      {"cell size", [](auto& s) { s.SetCellSize(11); }, [](auto& s) { s.SetCellSize(3); }},
      {"angle unit", [](auto& s) { s.SetAngleUnit(grad); }, [](auto& s) { s.SetAngleUnit(grad); }},
      {"panel state", [](auto& s) { s.SetPanelState(psClosed); },
       [](auto& s) { s.SetPanelState(psClosed); }},
      {"brackets", [](auto& s) { s.SetBracketsButtonsMerged(true); },
       [](auto& s) { s.SetBracketsButtonsMerged(true); }},
      {"thumb", [](auto& s) { s.SetColorThumbPos(200); }, [](auto& s) { s.SetColorThumbPos(250); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TCountingHost host;
    TTavrimeshMainFormObjectsState s;
    s.Host = &host;
    c.set(s);
    // The first change must reach the host; without this check, a setter that did nothing at all
    // would pass.
    EXPECT_GT(host.Calls, 0);
    host.Calls = 0;
    c.again(s);
    EXPECT_EQ(host.Calls, 0);
  }
}

TEST_F(Wiring, ALowerWindowShrinksTheKeypadButNeverBeyondItsDesign) {
  TKeypadButtonWidget* seven = w->KeypadButton("seven_button");
  TKeypadButtonWidget* help = w->KeypadButton("little_help_button");
  // Copies of the designed geometry, taken before the first resize, serve as the reference for
  // both the low and the high window.
  const QRect designedSeven = seven->geometry(), designedHelp = help->geometry();
  const QRect designedInput = w->InputComboBox()->geometry();

  w->resize(TTavrimeshMainForm::kDesignedWidth, 560);
  EXPECT_LT(seven->height(), designedSeven.height());
  EXPECT_GT(seven->height(), designedSeven.height() / 2);
  EXPECT_LT(help->width(), designedHelp.width());
  // However far it shrinks, the keypad has to end above the angle buttons.
  EXPECT_LE(w->KeypadArea()->geometry().bottom(), w->AngleUnitButton(degree)->geometry().top());
  EXPECT_LE(w->Panel()->geometry().top(), help->mapTo(w.Form.get(), QPoint(0, 0)).y());
  // The last row of small buttons ends the panel.
  EXPECT_GE(w->Panel()->height(), help->geometry().bottom() + 1);
  EXPECT_LE(w->Panel()->height(), help->geometry().bottom() + 4);
  // The narrower keypad leaves room, so the input box moves left, though no further than 129, and
  // the solution area keeps the same left edge.
  EXPECT_LT(w->InputComboBox()->x(), designedInput.x());
  EXPECT_GE(w->InputComboBox()->x(), 129);
  EXPECT_EQ(w->SolutionScrollBox()->x(), w->InputComboBox()->x());

  // Taller than designed (the test screen is 800 × 800) and narrower.
  w->resize(TTavrimeshMainForm::kDesignedWidth - 40, 800);
  // The screen could limit the height, and then the checks below would say nothing about a window
  // taller than its design.
  ASSERT_EQ(w->height(), 800);
  EXPECT_EQ(seven->geometry(), designedSeven);
  EXPECT_EQ(help->geometry(), designedHelp);
  EXPECT_EQ(w->InputComboBox()->x(), designedInput.x());
  // The left edge stays as designed, so the missing 40 pixels of width are taken from the right
  // edge.
  EXPECT_EQ(w->InputComboBox()->geometry().right(), designedInput.right() - 40);
}

TEST_F(Wiring, TheColourSliderRetintsTheFrameButNotTheSheet) {
  // The sheet is compared as a whole picture, while one pixel by the left edge, at (1, 300),
  // stands for the frame.
  const QImage sheetBefore = w->SolutionScrollBox()->Panel().grab().toImage();
  const QColor frameBefore = w->grab().toImage().pixelColor(1, 300);
  w->CurrentObjectsState().SetColorThumbPos(w->ColorSliderLeft() + 75);
  EXPECT_NE(w->HueShift(), 0.0);
  const QColor frameAfter = w->grab().toImage().pixelColor(1, 300);
  EXPECT_NE(frameAfter, frameBefore);
  // Moving the thumb turns the hue but has to keep the lightness, with 0.02 allowed for rounding.
  EXPECT_NE(frameAfter.hslHue(), frameBefore.hslHue());
  EXPECT_NEAR(frameAfter.lightnessF(), frameBefore.lightnessF(), 0.02);
  // The window's own colours are compared with the designed ones, which stay the source for every
  // tint.
  EXPECT_NE(w->SkinColors().FaceEdge, skin::Colors().FaceEdge);
  EXPECT_NE(w->SkinColors().MenuHighlight, skin::Colors().MenuHighlight);
  EXPECT_EQ(w->SolutionScrollBox()->Panel().grab().toImage(), sheetBefore);
  // Back to the start: the designed look again, not a tint of a tint.
  w->CurrentObjectsState().SetColorThumbPos(w->ColorSliderLeft());
  EXPECT_EQ(w->SkinColors().Frame, skin::Colors().Frame);
}

// A stand-in service on a temporary socket: it tells the identifier and never grants the
// daily check.
class TStandInService {
 public:
  explicit TStandInService(const QString& path) {
    // The socket is bound and listening before the constructor returns, so a client can connect at
    // once and waits in the queue until the thread accepts it.
    FListener = TUniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Copying one byte less than the array holds keeps the final zero of the cleared structure, so
    // a path that is too long is cut but still terminated.
    std::strncpy(addr.sun_path, path.toLocal8Bit().constData(), sizeof(addr.sun_path) - 1);
    ::bind(FListener.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::listen(FListener.Get(), 8);
    FThread = std::thread([this] {
      for (;;) {
        TUniqueFd client(::accept4(FListener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        // A failed accept is the signal to stop: the destructor shuts the listener down, and the
        // thread leaves its loop here.
        if (!client) return;
        TServiceMessage m;
        std::size_t got = 0;
        // A stream socket may deliver a message in pieces, so the loop reads on until the fixed
        // size is reached or the client hangs up.
        while (got < m.Bytes.size()) {
          const ssize_t n = ::recv(client.Get(), m.Bytes.data() + got, m.Bytes.size() - got, 0);
          if (n <= 0) break;
          got += std::size_t(n);
        }
        const std::uint8_t code = m.Code();
        ++Requests[code];
        // Code 30 gets the identifier text, and every other code is refused. The reply goes out
        // with MSG_NOSIGNAL, so a client that has already gone causes an error rather than a
        // signal that would end the test program.
        TServiceMessage reply = *MakeServiceMessage(code == 30 ? rcDone : rcRefused,
                                                    code == 30 ? "sver=500&id=0000ABCD&a1&a2" : "");
        ::send(client.Get(), reply.Bytes.data(), reply.Bytes.size(), MSG_NOSIGNAL);
      }
    });
  }
  // Shutting the socket down wakes the blocked accept, which lets the join finish. The descriptor
  // is closed after that, when the members are destroyed, so the thread doesn't use a closed one.
  ~TStandInService() {
    ::shutdown(FListener.Get(), SHUT_RDWR);
    FThread.join();
  }
  // Counts requests by code. A code is one byte, so 256 entries cover every value, and the
  // counters are atomic because the service thread writes them while the test reads.
  std::array<std::atomic<int>, 256> Requests{};

 private:
  TUniqueFd FListener;
  std::thread FThread;
};

TEST(WiringUpdates, CheckForUpdatesReportsInTheWindowsMessageBox) {
  test::TTempAccount account;
  const QString socket = account.Dir.filePath("service.sock");
  TStandInService service(socket);
  TMainFormOptions options = account.Options();
  options.Update.Addresses.ServiceSocket = socket;
  options.Update.Addresses.UpdateServer = QStringLiteral("http://127.0.0.1:9/");  // never reached
  options.Update.Tick = 20ms;
  options.Update.CycleTicks = 3;
  TWindow w(options);
  // The string is filled in by the update thread after the service has answered, so the test has
  // to wait for it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w->UpdateThread()->QueryString().isEmpty(); }, 5000));
  // The program's own version comes first, followed by the service's reply exactly as it was sent.
  EXPECT_EQ(w->UpdateThread()->QueryString(), QStringLiteral("ver=600&sver=500&id=0000ABCD&a1&a2"));

  QAction* item = w->Menus().Item("check_updates_menu_item");
  ASSERT_TRUE(item->isEnabled());
  item->trigger();
  item->trigger();  // while the first is still pending
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.Messages.size() >= 2; }, 5000));
  // The second click is answered at once, ahead of the first check's result. That result is a
  // missing connection, because the account's options report being offline.
  EXPECT_EQ(w.Messages[0], QStringLiteral("Процесс обновления уже запущен"));
  EXPECT_EQ(w.Messages[1], QStringLiteral("Нет соединения с интернетом"));
  EXPECT_EQ(w->LastMessage(), w.Messages[1]);
  EXPECT_GT(service.Requests[30].load(), 0);
}

TEST(WiringUpdates, ABuildWithoutTheUpdateCheckAsksNoServiceAndOffersNoCheck) {
  test::TTempAccount account;
  const QString socket = account.Dir.filePath("service.sock");
  TStandInService service(socket);
  TMainFormOptions options = account.Options();
  options.Update.Addresses.ServiceSocket = socket;
  options.Update.Tick = 20ms;
  options.UpdateCheck = false;
  TWindow w(options);
  // With the check switched off there is no thread to ask, so code using UpdateThread has to
  // expect null. The menu item still exists but is hidden.
  EXPECT_EQ(w->UpdateThread(), nullptr);
  QAction* item = w->Menus().Item("check_updates_menu_item");
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->isVisible());
  QTest::qWait(200);  // ten ticks of a thread that would have asked by now
  EXPECT_EQ(service.Requests[30].load(), 0);
  EXPECT_EQ(service.Requests[10].load(), 0);
}

TEST(WiringUpdates, WithoutAnUpdateServerTheWindowSaysSo) {
  test::TTempAccount account;
  TWindow w(account.Options());  // the fresh account has no update server
  w->Menus().Item("check_updates_menu_item")->trigger();
  // The message has to be there right after the click, without waiting for a thread, and must
  // differ from the text for no updates.
  ASSERT_EQ(w.Messages.size(), 1u);
  EXPECT_EQ(w.Messages[0], w->Strings()(u"Update_NoServer"));
  EXPECT_NE(w.Messages[0], w->Strings()(u"Update_NoUpdates"));
}

TEST(WiringUpdates, TheWindowsMessageBoxShowsTheTextOverTheSolutionArea) {
  test::TTempAccount account;
  TTavrimeshMainForm form{
      [](TPaperSheet&, TCalcHandlerHost&) { return std::unique_ptr<TCalcRequestPerformer>(); },
      account.Options()};
  form.show();
  form.ShowMessage(QStringLiteral("Обновлений пока нет"));
  // The box is found right after the call, so ShowMessage returns while the box is still open and
  // doesn't wait for the button.
  auto* box = form.findChild<TTavrimeshMessageBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->Text(), QStringLiteral("Обновлений пока нет"));
  const QRect area(form.SolutionScrollBox()->mapToGlobal(QPoint()),
                   form.SolutionScrollBox()->size());
  EXPECT_TRUE(area.contains(box->geometry().center(), false) ||
              area.contains(box->frameGeometry().center()));
  box->OkButton()->click();
  EXPECT_FALSE(box->isVisible());
}

TEST(WiringUpdates, TheInformationPanelOpensUnderTheSolutionAreaAndItsXClosesIt) {
  test::TTestHttpServer server;
  ASSERT_TRUE(server.Listening());
  // The height attribute of the page's element sets the height of the panel, which is checked as
  // 120 below.
  server.Route("/info.php",
               {.Body = "<html><body><div id=\"info\" height=\"120\" ShowDelay=\"5000\">"
                        "Новое в Тавримеше</div></body></html>"});
  test::TTempAccount account;
  TMainFormOptions options = account.Options();
  // The test sets the window's clock by hand. The variable is captured by reference, so it is
  // declared before the window and outlives it.
  std::int64_t now = 0;
  options.Info.InfoServer = server.BaseUrl();
  options.Info.NowMs = [&now] { return now; };
  TWindow w(options);
  // The account has no service to answer, yet the query string still gets filled; the panel's
  // request below starts with it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w->UpdateThread()->QueryString().isEmpty(); }, 5000));
  const QRect area = w->SolutionScrollBox()->geometry();

  now = 2000;
  w.Enter(QStringLiteral("2+2"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->InfoPanel()->isVisible(); }, 5000));
  // The address carries the update query string first and the interface language last, RU because
  // of the Russian locale in the options.
  EXPECT_TRUE(server.Requests().last().startsWith("/info.php?ver=600&"));
  EXPECT_TRUE(server.Requests().last().endsWith("&Lang=RU"));
  const QRect panel = w->InfoPanel()->geometry();
  EXPECT_EQ(panel.height(), 120);
  EXPECT_EQ(panel.left(), area.left());
  EXPECT_EQ(panel.width(), area.width());
  // The panel takes the lowest 120 pixels of the former solution area, and the area shrinks so
  // that the two don't overlap.
  EXPECT_EQ(panel.bottom(), area.bottom());
  EXPECT_LT(w->SolutionScrollBox()->geometry().bottom(), panel.top());

  QTest::mouseClick(w->InfoPanel()->CloseButton(), Qt::LeftButton);
  EXPECT_FALSE(w->InfoPanel()->isVisible());
  // Closing the panel has to give the solution area its exact former geometry back.
  EXPECT_EQ(w->SolutionScrollBox()->geometry(), area);
}

}  // namespace
}  // namespace tavrimesh
