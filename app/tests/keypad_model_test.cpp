/*
 * Exercises the keypad's editing rules on plain text, caret and selection values, then on a real
 * QLineEdit, and checks how keys are matched to the buttons they light. Editing cases are written
 * as marked strings: Parse turns both the starting and the expected string into a TEditState, so
 * one comparison covers the text, the caret and the selection. Button fetches table entries by
 * name for those cases. The key tests record presses in TPressedButtons and compare the button
 * names that a release hands back.
 */
#include "app/input/keypad_model.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <set>

namespace tavrimesh {
namespace {

// "a|b" is the caret after a; "a[bc]d" selects bc with the caret after it, "a]bc[d" before.
TEditState Parse(const QString& marked) {
  TEditState s;
  int open = -1, close = -1;
  bool caretFirst = false;
  for (QChar c : marked) {
    // Positions count just the characters copied so far, so the marks don't shift them: the
    // brackets of "a[bc]d" give 1 and 3.
    const int at = static_cast<int>(s.Text.size());
    if (c == u'|') {
      s.Caret = s.SelStart = at;
    } else if (c == u'[') {
      (caretFirst ? close : open) = at;
    } else if (c == u']') {
      // A ']' met before '[' means the caret stands at the start of the selection; the later '['
      // is then stored as its end. "a]bc[d" gives open 1, close 3 and the caret at 1.
      if (open < 0) {
        caretFirst = true;
        open = at;
      } else {
        close = at;
      }
    } else {
      s.Text += c;
    }
  }
  // Brackets must come in pairs: with a lone '[' close stays -1 and the length turns negative.
  if (open >= 0) {
    s.SelStart = open;
    s.SelLength = close - open;
    s.Caret = caretFirst ? open : close;
  }
  return s;
}

const TKeypadButton& Button(std::string_view name) {
  const TKeypadButton* b = FindKeypadButton(name);
  // A wrong name fails the test without stopping it, and the caller gets an empty button instead
  // of a null dereference.
  EXPECT_NE(b, nullptr) << name;
  static const TKeypadButton none{};
  return b ? *b : none;
}

TEST(KeypadTables, CellsAreDistinctAndPositionsFollowTheSteps) {
  for (TButtonsGroupType g : {bgtBig, bgtSmall}) {
    std::set<std::pair<int, int>> cells;
    // The brackets button is left out, so it may share a cell with another button; two others in
    // one cell make the insert fail.
    for (const TKeypadButton& b : KeypadButtons(g))
      if (b.Name != kBracketsButtonName) {
        EXPECT_TRUE(cells.insert({b.Row, b.Column}).second) << b.Name;
      }
  }
  const TButtonVariablesArray big = MakeButtonVariablesArray(bgtBig);
  const TButtonVariablesArray small = MakeButtonVariablesArray(bgtSmall);
  const TButtonVariablesArray openClose = MakeButtonVariablesArray(bgtOpenClose);
  EXPECT_EQ(big.Count(), 28);
  EXPECT_EQ(small.Count(), 55);
  EXPECT_EQ(openClose.Count(), 2);
  struct Case {
    const TButtonVariablesArray& a;
    const char* name;
    QPoint pos;
    bool masked;
  };
  // The big positions are whole multiples of 57 across and 56 down: (114, 336) is 2 * 57 and 6 *
  // 56.
  const Case cases[] = {
      {big, "seven_button", {0, 0}, true},
      {big, "fraction_bar_button", {171, 56}, true},
      {big, "one_button", {0, 112}, false},
      {big, "answer_button", {114, 336}, false},
      {small, "little_help_button", {184, 210}, false},
      {small, "nth_root_button", {92, 147}, false},
      {openClose, "close_panel_button", {0, 458}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto& rs = c.a.Records();
    const auto it =
        std::find_if(rs.begin(), rs.end(), [&](const auto& r) { return r.SkinDataName == c.name; });
    ASSERT_NE(it, rs.end());
    EXPECT_EQ(it->Position, c.pos);
    EXPECT_EQ(c.a.UsesColorMask(*it), c.masked);
  }
  TButtonVariablesArray custom(10, 20, 3, 4, bgtSmall);
  // The offsets 3 and 4 are added to whole steps of 10 and 20, counted from zero: 3 + 5 * 10 = 53
  // and 4 + 2 * 20 = 44.
  custom.Add("x", 2, 5);
  EXPECT_EQ(custom.Records()[0].Position, QPoint(53, 44));
}

TEST(KeypadEditing, ButtonsTypeInsertAndWrap) {
  struct Case {
    const char* button;
    const char* before;
    const char* after;
  };
  // A function button wraps the selection and leaves the caret before the closing bracket, while
  // the brackets button leaves it after. Buttons that don't wrap replace the selection, as "x[+1]"
  // becoming "x^2" shows. The answer and help buttons leave the state as it was.
  const Case cases[] = {
      {"sin_button", "|", "sin(|)"},
      {"sin_button", "2*[x+1]", "2*sin(x+1|)"},
      {"sin_button", "2*]x+1[-3", "2*sin(x+1|)-3"},
      {"abs_button", "a|b", "aabs(|)b"},
      {"sqrt_button", "[16]", "2root(16|)"},
      {"cube_root_button", "|", "3root(|)"},
      {"brackets_button", "2*[x+1]", "2*(x+1)|"},
      {"sqr_button", "x|", "x^2|"},
      {"sqr_button", "x[+1]", "x^2|"},
      {"pi_button", "2|x", "2Pi|x"},
      {"div_button", "7|", "7div|"},
      {"fraction_bar_button", "1[2]3", "1//|3"},
      {"double_factorial_button", "5|", "5!!|"},
      {"mixed_fraction_button", "1|", "1 |"},
      {"backspace_button", "12|3", "1|3"},
      {"backspace_button", "|3", "|3"},
      {"backspace_button", "1[23]", "1|"},
      {"answer_button", "1[2]", "1[2]"},
      {"little_help_button", "|", "|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " on " + c.before);
    EXPECT_EQ(PressKeypadButton(Parse(c.before), Button(c.button)), Parse(c.after));
  }
}

TEST(KeypadEditing, InsertTextOffsetsStayInsideTheText) {
  // The offset moves the caret from the end of the inserted text and is then held within the whole
  // text: 4 - 1 = 3, 1 - 5 becomes 0, and 2 + 9 becomes 3.
  EXPECT_EQ(InsertText(Parse("ab|"), u"()", -1), Parse("ab(|)"));
  EXPECT_EQ(InsertText(Parse("|ab"), u"x", -5), Parse("|xab"));
  EXPECT_EQ(InsertText(Parse("a|b"), u"x", 9), Parse("axb|"));
  EXPECT_EQ(FocusAtEnd(Parse("[ab]c")), Parse("abc|"));
}

TEST(KeypadEditing, LineEditAdapterAppliesTheModel) {
  QLineEdit edit;
  edit.setText("2*x+1");
  edit.setSelection(2, 3);
  EXPECT_EQ(ReadEditState(edit), Parse("2*[x+1]"));
  ApplyEditState(edit, PressKeypadButton(ReadEditState(edit), Button("sin_button")));
  EXPECT_EQ(edit.text(), "2*sin(x+1)");
  EXPECT_EQ(edit.cursorPosition(), 9);
  // One undo has to bring back the whole text, so the adapter must apply its change as a single
  // undo step.
  edit.undo();
  EXPECT_EQ(edit.text(), "2*x+1");
  ApplyEditState(edit, Parse("a]bc[d"));
  EXPECT_EQ(ReadEditState(edit), Parse("a]bc[d"));
  PressKeypadButton(edit, Button("seven_button"));  // unfocused: typed at the end
  EXPECT_EQ(edit.text(), "abcd7");
}

TEST(KeypadKeys, CharactersAndKeysLightButtons) {
  EXPECT_EQ(ButtonForKey(Qt::Key_8, u"8"), "eight_button");
  EXPECT_EQ(ButtonForKey(Qt::Key_Asterisk, u"*"), "multiplication_button");
  EXPECT_EQ(ButtonForKey(Qt::Key_Comma, u","), "dec_separator_button");
  EXPECT_EQ(ButtonForKey(Qt::Key_Period, u"."), "dec_separator_button");
  EXPECT_EQ(ButtonForKey(Qt::Key_Space, u" "), "mixed_fraction_button");
  EXPECT_EQ(ButtonForKey(Qt::Key_Backspace, u"\b"), "backspace_button");
  // Enter comes without text and Return with a carriage return, so both have to be recognised by
  // key code.
  EXPECT_EQ(ButtonForKey(Qt::Key_Enter, u""), "answer_button");
  EXPECT_EQ(ButtonForKey(Qt::Key_Return, u"\r"), "answer_button");
  EXPECT_EQ(ButtonForKey(Qt::Key_X, u"x"), std::nullopt);
  EXPECT_EQ(ButtonForKey(Qt::Key_Shift, u""), std::nullopt);
}

TEST(KeypadKeys, ShiftReleasedBeforeEightReleasesTheMultiplication) {
  constexpr std::uint32_t kScanOf8 = 17;
  const QKeyEvent down(QEvent::KeyPress, Qt::Key_Asterisk, Qt::ShiftModifier, kScanOf8, 0, 0, "*");
  const QKeyEvent up(QEvent::KeyRelease, Qt::Key_8, Qt::NoModifier, kScanOf8, 0, 0, "8");
  TPressedButtons pressed;
  // The two events name different keys, and the shared scan code is what ties the release to the
  // press. The release returns the button the key means now, then the one recorded when it went
  // down.
  pressed.KeyDown(KeyIdentityOf(down), *ButtonForKeyEvent(down));
  const auto released = pressed.KeyUp(KeyIdentityOf(up), ButtonForKeyEvent(up));
  EXPECT_EQ(released, (std::vector<std::string_view>{"eight_button", "multiplication_button"}));
  EXPECT_TRUE(pressed.Records().empty());
}

TEST(KeypadKeys, WithoutScanCodesTheKeyCodeIdentifiesTheKey) {
  EXPECT_EQ(KeyIdentity(0, Qt::Key_5), Qt::Key_5);
  // A scan code that happens to equal a key code must not be taken for that key.
  EXPECT_NE(KeyIdentity(Qt::Key_5, 0), KeyIdentity(0, Qt::Key_5));
  TPressedButtons pressed;
  pressed.KeyDown(KeyIdentity(0, Qt::Key_5), "five_button");
  pressed.KeyDown(KeyIdentity(0, Qt::Key_Plus), "plus_button");
  // The recorded button and the released one are the same here, so the name comes back once, and
  // the plus key stays down.
  EXPECT_EQ(pressed.KeyUp(KeyIdentity(0, Qt::Key_5), "five_button"),
            (std::vector<std::string_view>{"five_button"}));
  ASSERT_EQ(pressed.Records().size(), 1u);
  EXPECT_EQ(pressed.Records()[0].InterfaceObject, "plus_button");
}

}  // namespace
}  // namespace tavrimesh
