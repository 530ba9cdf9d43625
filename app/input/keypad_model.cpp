/*
 * Holds the keypad's tables and the editing rules behind its buttons, apart from any widget that
 * shows them. A press is worked out on a plain value of text, caret and selection: the state is
 * read from the line edit, changed by the button's action and written back as the smallest
 * replacement. Typing over the selection is the basic step, and inserting and wrapping are built
 * from it. Keyboard keys are mapped to the same button names, and the keys held down are
 * remembered with their buttons, so that a release lets go of what the press pushed.
 */
#include "app/input/keypad_model.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <array>

namespace tavrimesh {
namespace {

// Row and column come before the action. The number after the text moves the caret from the end of
// what was inserted: -1 puts it between the brackets, 0 leaves it behind the text. The fraction
// bar types two slashes and division one, which keeps the two apart in the expression.
constexpr TKeypadButton kBigButtons[] = {
    {"seven_button", 0, 0, kaTypes, u"7"},
    {"eight_button", 0, 1, kaTypes, u"8"},
    {"nine_button", 0, 2, kaTypes, u"9"},
    {"mixed_fraction_button", 0, 3, kaTypes, u" "},  // separates a mixed number's whole part
    {"four_button", 1, 0, kaTypes, u"4"},
    {"five_button", 1, 1, kaTypes, u"5"},
    {"six_button", 1, 2, kaTypes, u"6"},
    {"fraction_bar_button", 1, 3, kaTypes, u"//"},
    {"one_button", 2, 0, kaTypes, u"1"},
    {"two_button", 2, 1, kaTypes, u"2"},
    {"three_button", 2, 2, kaTypes, u"3"},
    {"multiplication_button", 2, 3, kaTypes, u"*"},
    {"zero_button", 3, 0, kaTypes, u"0"},
    {"dec_separator_button", 3, 2, kaTypes, u"."},  // the program's decimal separator
    {"division_button", 3, 3, kaTypes, u"/"},
    {"open_bracket_button", 4, 0, kaTypes, u"("},
    {"close_bracket_button", 4, 1, kaTypes, u")"},
    {"brackets_button", 4, 0, kaWrapsInBrackets, u"()", -1},  // over the two above
    {"plus_button", 4, 2, kaTypes, u"+"},
    {"minus_button", 4, 3, kaTypes, u"-"},
    {"sqrt_button", 5, 0, kaWraps, u"2root()", -1},
    {"percent_button", 5, 1, kaTypes, u"%"},
    {"equal_button", 5, 2, kaTypes, u"="},
    {"backspace_button", 5, 3, kaBackspace},
    {"sqr_button", 6, 0, kaInserts, u"^2", 0},
    {"cube_button", 6, 1, kaInserts, u"^3", 0},
    {"answer_button", 6, 2, kaAnswer},
    {"check_button", 6, 3, kaCheck},
};

// Both stand in cell 0, 0, so opening and closing share one place on the screen.
constexpr TKeypadButton kOpenCloseButtons[] = {
    {"open_panel_button", 0, 0, kaOpenPanel},
    {"close_panel_button", 0, 0, kaClosePanel},
};

constexpr TKeypadButton kSmallButtons[] = {
    {"sin_button", 0, 0, kaWraps, u"sin()", -1},
    {"asin_button", 0, 1, kaWraps, u"asin()", -1},
    {"sinh_button", 0, 2, kaWraps, u"sinh()", -1},
    {"asinh_button", 0, 3, kaWraps, u"asinh()", -1},
    {"ln_button", 0, 4, kaWraps, u"ln()", -1},
    {"cos_button", 1, 0, kaWraps, u"cos()", -1},
    {"acos_button", 1, 1, kaWraps, u"acos()", -1},
    {"cosh_button", 1, 2, kaWraps, u"cosh()", -1},
    {"acosh_button", 1, 3, kaWraps, u"acosh()", -1},
    {"lg_button", 1, 4, kaWraps, u"lg()", -1},
    {"tan_button", 2, 0, kaWraps, u"tan()", -1},
    {"atan_button", 2, 1, kaWraps, u"atan()", -1},
    {"tanh_button", 2, 2, kaWraps, u"tanh()", -1},
    {"atanh_button", 2, 3, kaWraps, u"atanh()", -1},
    {"log_button", 2, 4, kaWraps, u"log()", -1},
    {"ctg_button", 3, 0, kaWraps, u"ctg()", -1},
    {"actg_button", 3, 1, kaWraps, u"actg()", -1},
    {"ctgh_button", 3, 2, kaWraps, u"ctgh()", -1},
    {"actgh_button", 3, 3, kaWraps, u"actgh()", -1},
    {"div_button", 3, 4, kaInserts, u"div", 0},
    {"sec_button", 4, 0, kaWraps, u"sec()", -1},
    {"asec_button", 4, 1, kaWraps, u"asec()", -1},
    {"sech_button", 4, 2, kaWraps, u"sech()", -1},
    {"asech_button", 4, 3, kaWraps, u"asech()", -1},
    {"mod_button", 4, 4, kaInserts, u"mod", 0},
    {"csc_button", 5, 0, kaWraps, u"csc()", -1},
    {"acsc_button", 5, 1, kaWraps, u"acsc()", -1},
    {"csch_button", 5, 2, kaWraps, u"csch()", -1},
    {"acsch_button", 5, 3, kaWraps, u"acsch()", -1},
    {"round_button", 5, 4, kaWraps, u"round()", -1},
    {"frac_button", 6, 0, kaWraps, u"frac()", -1},
    {"trunc_button", 6, 1, kaWraps, u"trunc()", -1},
    {"exponentation_button", 6, 2, kaTypes, u"^"},
    {"factorial_button", 6, 3, kaTypes, u"!"},
    {"double_factorial_button", 6, 4, kaTypes, u"!!"},
    {"little_sqrt_button", 7, 0, kaWraps, u"2root()", -1},
    {"cube_root_button", 7, 1, kaWraps, u"3root()", -1},
    {"nth_root_button", 7, 2, kaInserts, u"root", 0},
    {"eulers_number_button", 7, 3, kaTypes, u"e"},
    {"pi_button", 7, 4, kaInserts, u"Pi", 0},
    {"abs_button", 8, 0, kaWraps, u"abs()", -1},
    {"E_button", 8, 1, kaTypes, u"E"},
    {"little_percent_button", 8, 2, kaTypes, u"%"},
    {"reciprocal_button", 8, 3, kaInserts, u"1/", 0},
    {"power_of_ten_button", 8, 4, kaInserts, u"10^", 0},
    {"X_button", 9, 0, kaTypes, u"X"},
    {"Y_button", 9, 1, kaTypes, u"Y"},
    {"Z_button", 9, 2, kaTypes, u"Z"},
    {"A_button", 9, 3, kaTypes, u"A"},
    {"B_button", 9, 4, kaTypes, u"B"},
    {"D_button", 10, 0, kaTypes, u"D"},
    {"I_button", 10, 1, kaTypes, u"I"},
    {"F_button", 10, 2, kaTypes, u"F"},
    {"C_button", 10, 3, kaTypes, u"C"},
    {"little_help_button", 10, 4, kaNone},  // its bottom-right corner bounds the panel
};

// Each group needs a row here, because GroupLayout dereferences what it finds without testing for
// the end.
constexpr std::array<TButtonGroupLayout, 3> kGroupLayouts{{
    {bgtBig, 57, 56, 0, 0},
    {bgtSmall, 46, 21, 0, 0},
    {bgtOpenClose, 46, 21, 0, 458},
}};

struct TKeyButton {
  char16_t Character;
  std::string_view Button;
};

// Comma and point both lead to the one decimal separator button, which types a point. Letters have
// no row, so a typed letter lights no button.
constexpr TKeyButton kKeyButtons[] = {
    {u'7', "seven_button"},
    {u'8', "eight_button"},
    {u'9', "nine_button"},
    {u'4', "four_button"},
    {u'5', "five_button"},
    {u'6', "six_button"},
    {u'1', "one_button"},
    {u'2', "two_button"},
    {u'3', "three_button"},
    {u'0', "zero_button"},
    {u' ', "mixed_fraction_button"},
    {u'*', "multiplication_button"},
    {u',', "dec_separator_button"},
    {u'.', "dec_separator_button"},
    {u'/', "division_button"},
    {u'(', "open_bracket_button"},
    {u')', "close_bracket_button"},
    {u'+', "plus_button"},
    {u'-', "minus_button"},
    {u'%', "percent_button"},
    {u'=', "equal_button"},
};

QStringView View(std::u16string_view s) { return QStringView(s.data(), qsizetype(s.size())); }

int Len(const QString& s) { return static_cast<int>(s.size()); }

}  // namespace

std::span<const TKeypadButton> KeypadButtons(TButtonsGroupType group) {
  switch (group) {
    case bgtBig:
      return kBigButtons;
    case bgtSmall:
      return kSmallButtons;
    case bgtOpenClose:
      return kOpenCloseButtons;
  }
  // Reached only by a value outside the enumeration; callers then loop over nothing.
  return {};
}

const TButtonGroupLayout& GroupLayout(TButtonsGroupType group) {
  return *std::find_if(kGroupLayouts.begin(), kGroupLayouts.end(),
                       [&](const TButtonGroupLayout& l) { return l.Group == group; });
}

// The result points into the constant tables and stays valid for the whole run, so callers may
// keep it. Names are unique across the three groups, which makes the order of the search
// irrelevant.
const TKeypadButton* FindKeypadButton(std::string_view name) {
  for (TButtonsGroupType g : {bgtBig, bgtSmall, bgtOpenClose})
    for (const TKeypadButton& b : KeypadButtons(g))
      if (b.Name == name) return &b;
  return nullptr;
}

TButtonVariablesArray::TButtonVariablesArray(int aLeftFromRow, int aTopFromColumn, int aStartLeft,
                                             int aStartTop, TButtonsGroupType aButtonsGroupType)
    : FLeftFromRow(aLeftFromRow),
      FTopFromColumn(aTopFromColumn),
      FStartLeft(aStartLeft),
      FStartTop(aStartTop),
      FButtonsGroupType(aButtonsGroupType) {}

void TButtonVariablesArray::Add(const QString& aSkinDataName, int aRow, int aColumn,
                                const QString& aHint) {
  // The column gives x and the row gives y, so FLeftFromRow is the step between columns and
  // FTopFromColumn the step between rows. The decimal separator, at row 3 and column 2 of the big
  // group, lands at (114, 168).
  FButtonVariablesArray.push_back(
      {aSkinDataName,
       QPoint(aColumn * FLeftFromRow + FStartLeft, aRow * FTopFromColumn + FStartTop), aHint});
}

bool TButtonVariablesArray::UsesColorMask(const TButtonVariablesRecord& r) const {
  // With a row step of 56 this takes in rows 0 and 1 of the big group, at y 0 and 56.
  return FButtonsGroupType == bgtBig && r.Position.y() <= 56;
}

TButtonVariablesArray MakeButtonVariablesArray(TButtonsGroupType group) {
  const TButtonGroupLayout& l = GroupLayout(group);
  TButtonVariablesArray a(l.LeftFromRow, l.TopFromColumn, l.StartLeft, l.StartTop, group);
  for (const TKeypadButton& b : KeypadButtons(group))
    a.Add(QString::fromLatin1(b.Name.data(), qsizetype(b.Name.size())), b.Row, b.Column);
  return a;
}

// Without a selection SelStart must equal the caret and SelLength be 0; the replacement is then a
// plain insertion. Typing 7 over the selected 2 of "1+2" gives "1+7" with the caret at 3. An empty
// text just deletes the selection.
TEditState TypeText(TEditState s, QStringView text) {
  s.Text.replace(s.SelStart, s.SelLength, text.toString());
  s.Caret = s.SelStart + static_cast<int>(text.size());
  s.SelStart = s.Caret;
  s.SelLength = 0;
  return s;
}

TEditState TypeBackspace(TEditState s) {
  if (s.SelLength > 0) return TypeText(std::move(s), {});
  // Nothing stands before the caret, and the code below would read index -1.
  if (s.Caret == 0) return s;
  // A surrogate pair is one character to the user.
  const int n =
      s.Caret >= 2 && s.Text[s.Caret - 1].isLowSurrogate() && s.Text[s.Caret - 2].isHighSurrogate()
          ? 2
          : 1;
  s.Text.remove(s.Caret - n, n);
  s.Caret -= n;
  s.SelStart = s.Caret;
  return s;
}

// The offset counts from the end of the inserted text: "sin()" put into an empty line with -1
// leaves the caret at 4, inside the brackets. The clamp keeps the caret within the text whatever
// the offset.
TEditState InsertText(TEditState s, QStringView text, int offset) {
  s = TypeText(std::move(s), text);
  s.Caret = std::clamp(s.Caret + offset, 0, Len(s.Text));
  s.SelStart = s.Caret;
  return s;
}

TEditState FocusAtEnd(TEditState s) {
  s.Caret = s.SelStart = Len(s.Text);
  s.SelLength = 0;
  return s;
}

TEditState PressKeypadButton(TEditState s, const TKeypadButton& button) {
  // Must be read before anything is inserted, since the first insertion replaces the selection.
  const QString selected = s.SelectedText();
  switch (button.Action) {
    case kaTypes:
      return TypeText(std::move(s), View(button.Text));
    case kaBackspace:
      return TypeBackspace(std::move(s));
    case kaInserts:
      return InsertText(std::move(s), View(button.Text), button.Offset);
    case kaWraps:
    case kaWrapsInBrackets: {
      // With 3 selected in "2+3", the sin button first makes "2+sin()" with the caret at 6, then
      // puts the 3 back there: "2+sin(3)", caret at 7, still inside. The brackets button makes
      // "2+(3)" and takes one step more, to 5, past the closing bracket; with nothing selected it
      // ends behind an empty pair.
      s = InsertText(std::move(s), View(button.Text), button.Offset);
      s = InsertText(std::move(s), selected, 0);
      if (button.Action == kaWrapsInBrackets) s = InsertText(std::move(s), {}, 1);
      return s;
    }
    case kaAnswer:
    case kaCheck:
    case kaOpenPanel:
    case kaClosePanel:
    case kaNone:
      return s;
  }
  return s;
}

std::optional<std::string_view> ButtonForKey(int key, QStringView text) {
  // Tested by key code before the text is looked at, as these keys carry a control character or no
  // printable text. After that only a text of exactly one UTF-16 unit can match.
  if (key == Qt::Key_Backspace) return "backspace_button";
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return "answer_button";
  if (text.size() != 1) return std::nullopt;
  for (const TKeyButton& k : kKeyButtons)
    if (k.Character == text[0].unicode()) return k.Button;
  return std::nullopt;
}

void TPressedButtons::KeyDown(TKeyId key, std::string_view button) {
  // A key that repeats while held may add the same record again; KeyUp removes them all at once
  // and names the button once.
  FRecords.push_back({key, button});
}

std::vector<std::string_view> TPressedButtons::KeyUp(TKeyId key,
                                                     std::optional<std::string_view> buttonNow) {
  std::vector<std::string_view> release;
  auto add = [&](std::string_view b) {
    if (std::find(release.begin(), release.end(), b) == release.end()) release.push_back(b);
  };
  // The key may mean another button by now. Press Shift+8 for multiplication and let Shift go
  // first: the release reads as 8, so both the eight button and the recorded multiplication button
  // are returned, and neither stays pressed.
  if (buttonNow) add(*buttonNow);
  for (const TPressedButtonRecord& r : FRecords)
    if (r.VirtualKey == key) add(r.InterfaceObject);
  std::erase_if(FRecords, [&](const TPressedButtonRecord& r) { return r.VirtualKey == key; });
  return release;
}

TEditState ReadEditState(const QLineEdit& edit) {
  TEditState s;
  s.Text = edit.text();
  s.Caret = edit.cursorPosition();
  if (edit.hasSelectedText()) {
    s.SelStart = edit.selectionStart();
    s.SelLength = static_cast<int>(edit.selectedText().size());
  } else {
    // selectionStart() is -1 without a selection, while TypeText needs the place of insertion
    // here.
    s.SelStart = s.Caret;
  }
  return s;
}

void ApplyEditState(QLineEdit& edit, const TEditState& target) {
  const QString current = edit.text();
  // Only the differing middle is replaced, because setText() would clear the line edit's undo
  // history. From "2+3" to "2+sin(3)" the prefix is 2 and the suffix 0, so the 3 is selected and
  // "sin(3)" inserted over it.
  if (current != target.Text) {
    const int shorter = std::min(Len(current), Len(target.Text));
    int prefix = 0;
    while (prefix < shorter && current[prefix] == target.Text[prefix]) ++prefix;
    int suffix = 0;
    // The suffix may not run into the prefix. From "11" to "111" the prefix is already 2; a suffix
    // counted freely would also be 2 and make the length to select -2.
    while (suffix < shorter - prefix &&
           current[Len(current) - 1 - suffix] == target.Text[Len(target.Text) - 1 - suffix])
      ++suffix;
    edit.setSelection(prefix, Len(current) - prefix - suffix);
    edit.insert(target.Text.mid(prefix, Len(target.Text) - prefix - suffix));
  }
  // A negative length selects backwards, which leaves the cursor at the start of the selection,
  // where the target has it.
  if (target.SelLength > 0 && target.Caret == target.SelStart)
    edit.setSelection(target.SelStart + target.SelLength, -target.SelLength);
  else if (target.SelLength > 0)
    edit.setSelection(target.SelStart, target.SelLength);
  else
    edit.setCursorPosition(target.Caret);
}

void PressKeypadButton(QLineEdit& edit, const TKeypadButton& button) {
  TEditState s = ReadEditState(edit);
  // Without focus the old caret and selection are dropped, so the button works at the end of the
  // text and a function button wraps nothing.
  if (!edit.hasFocus()) {
    edit.setFocus();
    s = FocusAtEnd(std::move(s));
  }
  ApplyEditState(edit, PressKeypadButton(std::move(s), button));
}

TKeyId KeyIdentityOf(const QKeyEvent& event) {
  return KeyIdentity(event.nativeScanCode(), event.key());
}

std::optional<std::string_view> ButtonForKeyEvent(const QKeyEvent& event) {
  const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
  // Has to come first: ButtonForKey ignores modifiers and would answer Ctrl+Enter with the answer
  // button.
  if (enter && (event.modifiers() & Qt::ControlModifier)) return "check_button";
  return ButtonForKey(event.key(), event.text());
}

}  // namespace tavrimesh
