// The on-screen keypad without its widgets: the button tables, the cell arithmetic of the
// three button arrays, what a button does to the input edit (on a plain text, caret and
// selection model), which button a physical key lights, and the list of held keys.
#pragma once

#include <QPoint>
#include <QRgb>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

class QKeyEvent;
class QLineEdit;

namespace tavrimesh {

enum class TButtonsGroupType : std::uint8_t { bgtBig, bgtSmall, bgtOpenClose };
using enum TButtonsGroupType;

enum class TKeypadAction : std::uint8_t {
  kaTypes,            // Text arrives as typed characters (the first replaces a selection)
  kaBackspace,        // the backspace key
  kaInserts,          // InsertText(Text, Offset)
  kaWraps,            // InsertText(Text, Offset), then the former selection with offset 0
  kaWrapsInBrackets,  // as kaWraps, then the caret one place right (past the bracket)
  kaAnswer,           // submits the input box text
  kaCheck,            // submits the input box text as a solution to check
  kaOpenPanel,
  kaClosePanel,
  kaNone,
};
using enum TKeypadAction;

struct TKeypadButton {
  std::string_view Name = {};  // skin-data name and component name
  int Row = 0;
  int Column = 0;
  TKeypadAction Action = kaNone;
  std::u16string_view Text = {};
  int Offset = 0;
};

// Cell steps and origin of one array; positions are relative to the array's parent.
struct TButtonGroupLayout {
  TButtonsGroupType Group;
  int LeftFromRow;    // horizontal step between columns
  int TopFromColumn;  // vertical step between rows
  int StartLeft;
  int StartTop;
};

// The small buttons live on the keypad panel, placed here on the main window.
inline constexpr QPoint kKeypadPanelPos{1, 487};
// Big buttons in the two top rows (top 56 or less) are painted with this colour masked.
inline constexpr QRgb kBigButtonMaskColor = 0xFF454545;  // RGB(69,69,69)
inline constexpr std::string_view kBracketsButtonName = "brackets_button";

std::span<const TKeypadButton> KeypadButtons(TButtonsGroupType group);
const TButtonGroupLayout& GroupLayout(TButtonsGroupType group);
const TKeypadButton* FindKeypadButton(std::string_view name);

struct TButtonVariablesRecord {
  QString SkinDataName;
  QPoint Position;  // left, top
  QString Hint;
};

// The records the window turns into buttons (CreateButtons), one per cell.
class TButtonVariablesArray {
 public:
  TButtonVariablesArray(int aLeftFromRow, int aTopFromColumn, int aStartLeft, int aStartTop,
                        TButtonsGroupType aButtonsGroupType);
  // left = aColumn × LeftFromRow + StartLeft, top = aRow × TopFromColumn + StartTop.
  void Add(const QString& aSkinDataName, int aRow, int aColumn, const QString& aHint = {});

  int Count() const { return static_cast<int>(FButtonVariablesArray.size()); }
  const std::vector<TButtonVariablesRecord>& Records() const { return FButtonVariablesArray; }
  TButtonsGroupType ButtonsGroupType() const { return FButtonsGroupType; }
  // Big buttons whose top is 56 or less are colour masked.
  bool UsesColorMask(const TButtonVariablesRecord& r) const;

 private:
  std::vector<TButtonVariablesRecord> FButtonVariablesArray;
  int FLeftFromRow, FTopFromColumn, FStartLeft, FStartTop;
  TButtonsGroupType FButtonsGroupType;
};

// One array filled from the table of its group.
TButtonVariablesArray MakeButtonVariablesArray(TButtonsGroupType group);

// The input edit as text, caret and selection. While text is selected the caret is at one
// of the selection's ends.
struct TEditState {
  QString Text;
  int Caret = 0;
  int SelStart = 0;
  int SelLength = 0;

  QString SelectedText() const { return Text.mid(SelStart, SelLength); }
  friend bool operator==(const TEditState&, const TEditState&) = default;
};

// Characters as typed: they replace the selection, the caret follows them.
TEditState TypeText(TEditState s, QStringView text);
// The backspace key: removes the selection, else the character before the caret.
TEditState TypeBackspace(TEditState s);
// Types text, then puts the caret offset places from the end of what was typed.
TEditState InsertText(TEditState s, QStringView text, int offset);
// A button pressed while the edit had no focus: the caret goes to the end first.
TEditState FocusAtEnd(TEditState s);
// The button's effect on the edit; buttons that do not edit leave it as it is.
TEditState PressKeypadButton(TEditState s, const TKeypadButton& button);

// The button a key lights: by the character the key produced, Backspace and Enter by
// their key codes (Qt::Key values).
std::optional<std::string_view> ButtonForKey(int key, QStringView text);

// A held key: its physical scan code, or its key code where the platform gives none. The
// two ranges do not meet.
using TKeyId = std::int64_t;
constexpr TKeyId KeyIdentity(std::uint32_t nativeScanCode, int key) {
  return nativeScanCode != 0 ? (TKeyId{1} << 32) | nativeScanCode : TKeyId{key};
}

struct TPressedButtonRecord {
  TKeyId VirtualKey;
  std::string_view InterfaceObject;  // the button shown pressed for the key
};

// Buttons are named by the views of the keypad tables, which live for the program's life.
class TPressedButtons {
 public:
  // A key that lights a button: records it; the caller shows the button pressed.
  void KeyDown(TKeyId key, std::string_view button);
  // The buttons to release (each only if still shown pressed): the one the key maps to
  // now, then those recorded for the key, whose records go. A modifier let go before the
  // key thereby releases the button the key pressed with it.
  std::vector<std::string_view> KeyUp(TKeyId key, std::optional<std::string_view> buttonNow);

  const std::vector<TPressedButtonRecord>& Records() const { return FRecords; }

 private:
  std::vector<TPressedButtonRecord> FRecords;
};

// Qt adapters.
TEditState ReadEditState(const QLineEdit& edit);
// Changes the edit's text by one typed replacement of the part that differs (so undo works
// as after typing), then sets the caret and selection.
void ApplyEditState(QLineEdit& edit, const TEditState& target);
// A keypad button clicked: focuses the edit (caret at the end) when it has no focus, then
// applies the button.
void PressKeypadButton(QLineEdit& edit, const TKeypadButton& button);
TKeyId KeyIdentityOf(const QKeyEvent& event);
std::optional<std::string_view> ButtonForKeyEvent(const QKeyEvent& event);

}  // namespace tavrimesh
