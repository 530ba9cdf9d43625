// The four title-bar menus, built from rows of {item name, caption key, command}.
#pragma once

#include <QAction>
#include <QMenu>
#include <array>
#include <functional>
#include <string_view>

#include "app/interface_strings.h"

namespace tavrimesh {

enum class TMenuCommand {
  CheckUpdates,
  Print,
  Exit,
  CopySolutionAsText,
  CopySolutionAsPicture,
  CopyAnswerAsText,
  CopyAnswerAsPicture,
  ClearHistory,
  AboutProgram,
  OpenProgramSite,
  OpenSocialNetworkPage,
  AskDeveloper,
  SaveSheetAsPdf,
  SaveSessionAsPdf,
  SaveSession,
  OpenSession,
  ExportHistory,
  CopySolutionAsLatex,
  CopySolutionAsMathML,
  CopyAnswerAsLatex,
  CopyAnswerAsMathML
};

struct TMenuItemRow {
  const char* Name;  // null for a separator
  std::u16string_view CaptionKey;
  TMenuCommand Command;
};

// One title-bar button and its menu.
struct TTitleMenuRow {
  const char* ButtonName;
  std::u16string_view CaptionKey;
};
inline constexpr std::array<TTitleMenuRow, 4> kTitleMenus{{
    {"menu_button", u"MenuTitleButtonCaptionString"},
    {"edit_button", u"EditTitleButtonCaptionString"},
    {"options_button", u"OptionsTitleButtonCaptionString"},
    {"help_button", u"HelpTitleButtonCaptionString"},
}};

struct TMainMenus {
  std::array<QMenu*, 4> Menus{};             // in the order of kTitleMenus
  std::array<QAction*, 5> PageSizeItems{};   // tags 1...5
  std::array<QAction*, 10> CellSizeItems{};  // tags 11...20
  std::array<QAction*, 2> LanguageItems{};   // Russian, English
  std::array<QAction*, 2> NotationItems{};   // the engine's plain signs, the school's
  QAction* Item(const char* name) const;     // by item name, null when absent
};

struct TMainMenuHandlers {
  std::function<void(TMenuCommand)> Command;
  std::function<void(int)> PageSize, CellSize;
  std::function<void(int)> Language;  // 0 Russian, 1 English
  std::function<void(int)> Notation;  // 0 plain, 1 school
};

// Sets every caption of the menus again from `strings` (after a change of language); the
// items keep their access keys.
void RetranslateMainMenus(const TMainMenus& menus, const TInterfaceStrings& strings);

// Builds the menus as children of `owner`; every item carries its name as object name.
TMainMenus CreateMainMenus(QWidget* owner, const TInterfaceStrings& strings,
                           const TMainMenuHandlers& handlers);

}  // namespace tavrimesh
