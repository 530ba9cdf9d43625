#include "app/interface_strings.h"

#include <sstream>
#include <string>

namespace tavrimesh {
namespace {

// Values keep a trailing no-break space (U+00A0) where a caption runs on into a number; the
// loader trims ordinary spaces only.
// clang-format off
constexpr char8_t kInterfaceStrings[] = u8"\uFEFF" u8R"(# Texts of the calculator window
[RU]
# Settings beside the sheet
DegreeRadioButtonCaptionString=Градусы
RadianRadioButtonCaptionString=Радианы
GradRadioButtonCaptionString=Грады
PageSizeString=Размер листа
CellSizeString=Размер клеток
DefaultSolvingModeString=Стандартное решение
CommonFractionsSolvingModeString=Обыкновенные дроби
ColumnsSolvingModeString=Решение «в столбик»
# Title bar menus
MenuTitleButtonCaptionString=Меню
EditTitleButtonCaptionString=Правка
OptionsTitleButtonCaptionString=Настройки
HelpTitleButtonCaptionString=Справка
CheckUpdatesMenuItemCaptionString=Проверить наличие обновлений
PrintMenuItemCaptionString=Печать
ExitMenuItemCaptionString=Выход
CopySolutionAsTextMenuItemCaptionString=Скопировать решение как текст
CopySolutionAsPictureMenuItemCaptionString=Скопировать решение как картинку
CopyAnswerAsTextMenuItemCaptionString=Скопировать ответ как текст
CopyAnswerAsPictureMenuItemCaptionString=Скопировать ответ как картинку
PageSizeMenuItemCaptionString=Размер листа
CellSizeMenuItemCaptionString=Размер клеток
ClearHistoryMenuItemCaptionString=Очистить историю
PageSize1MenuItemCaptionString= 1: 30x40 (Тетрадь)
PageSize2MenuItemCaptionString= 2: 40x50
PageSize3MenuItemCaptionString= 3: 50x60
PageSize4MenuItemCaptionString= 4: 60x80 (A4)
PageSize5MenuItemCaptionString= 5: 70x100
AboutProgramMenuItemCaptionString=О программе Тавримеш
OpenProgramSiteItemCaptionString=Перейти на сайт программы
OpenSocialNetworkPageItemCaptionString=Перейти в группу ВКонтакте
AskDeveloperItemCaptionString=Задать вопрос разработчикам
# The sheet's popup menu
CopyAsTextPopupMenuItemCaptionString=Копировать как текст
CopyAsImagePopupMenuItemCaptionString=Копировать как картинку
CopyAllAsTextPopupMenuItemCaptionString=Копировать всё как текст
CopyAllAsImagePopupMenuItemCaptionString=Копировать всё как картинку
ExpandAllPopupMenuItemCaptionString=Развернуть всё
CloseAllPopupMenuItemCaptionString=Свернуть всё
ExpandLevelPopupMenuItemCaptionString=Развернуть на уровень
CloseLevelPopupMenuItemCaptionString=Свернуть на уровень
# The input box's edit menu
EDIT_UNDO=Отменить
EDIT_CUT=Вырезать
EDIT_COPY=Копировать
EDIT_PASTE=Вставить
EDIT_DELETE=Удалить
EDIT_SELECTALL=Выделить всё
# Buttons and hints
AnswerButtonHintString=Решить (Enter)
ClearInputHintString=Очистить строку
InputPlaceholderString=Введите пример: 2 1//3+1//6
OpenPanelButtonHintString=Показать функции
ClosePanelButtonHintString=Скрыть функции
MinimizeButtonHintString=Свернуть
MaximizeButtonHintString=Развернуть
RestoreButtonHintString=Восстановить
CloseButtonHintString=Закрыть
ColorStripHintString=Цвет оформления
SolvingHintString=Решаем...
# Update check
Update_NoInternetConnection=Нет соединения с интернетом
Update_NoUpdates=Обновлений пока нет
Update_UpdatedOK=Обновление загружено, оно будет установлено после перезагрузки
Update_Error=Ошибка во время обновления, попробуйте позднее
Update_InProgress=Процесс обновления уже запущен
History_SaveFailed=Не удалось сохранить историю выражений: на диске нет места или нет доступа к папке программы
# About the program
About_Title=Решебник-калькулятор Тавримеш
About_Version=Версия)" u8"\u00A0" u8R"(
About_Authors=Авторы:
About_Brannok=Команда разработчиков Тавримеш
About_Ostrel=Методисты и художники проекта
About_Thanks=Благодарности:
About_Veltmar1=Учителям, приславшим свои примеры
About_Veltmar2=Пишите нам: hello@tavrimesh.example
About_You=И вам - за то, что решаете вместе с нами!
About_Links=Ссылки:
About_ProgramSite=Сайт программы: tavrimesh.example
About_QuarnSite=Задачи: tasks.tavrimesh.example
About_Copyright=© Проект Тавримеш
About_Rights=Все права защищены.
# Addresses of this installation
Links_ProgramSite=https://tavrimesh.example/
Links_SocialNetworkPage=https://tavrimesh.example/community
Links_AskDeveloperPage=https://tavrimesh.example/ask
Links_Mail=mailto:hello@tavrimesh.example
Links_QuarnSite=https://tasks.tavrimesh.example/
[EN]
# Settings beside the sheet
DegreeRadioButtonCaptionString=Degrees
RadianRadioButtonCaptionString=Radiands
GradRadioButtonCaptionString=Grads
PageSizeString=Page size
CellSizeString=Cell size
DefaultSolvingModeString=Default solving mode
CommonFractionsSolvingModeString=Use common fractions
ColumnsSolvingModeString=Actions «in columns»
# Title bar menus
MenuTitleButtonCaptionString=Menu
EditTitleButtonCaptionString=Edit
OptionsTitleButtonCaptionString=Options
HelpTitleButtonCaptionString=Help
CheckUpdatesMenuItemCaptionString=Check for updates
PrintMenuItemCaptionString=Print
ExitMenuItemCaptionString=Exit program
CopySolutionAsTextMenuItemCaptionString=Copy solution as text
CopySolutionAsPictureMenuItemCaptionString=Copy solution as picture
CopyAnswerAsTextMenuItemCaptionString=Copy answer as text
CopyAnswerAsPictureMenuItemCaptionString=Copy answer as picture
PageSizeMenuItemCaptionString=Page size
CellSizeMenuItemCaptionString=Cell size
ClearHistoryMenuItemCaptionString=Clear history
PageSize1MenuItemCaptionString= 1: 30x40 (Notebook)
PageSize2MenuItemCaptionString= 2: 40x50
PageSize3MenuItemCaptionString= 3: 50x60
PageSize4MenuItemCaptionString= 4: 60x80 (A4)
PageSize5MenuItemCaptionString= 5: 70x100
AboutProgramMenuItemCaptionString=About Tavrimesh
OpenProgramSiteItemCaptionString=Tavrimesh home page
OpenSocialNetworkPageItemCaptionString=Tavrimesh on VKontakte
AskDeveloperItemCaptionString=Ask developers
# The sheet's popup menu
CopyAsTextPopupMenuItemCaptionString=Copy as text
CopyAsImagePopupMenuItemCaptionString=Copy as image
CopyAllAsTextPopupMenuItemCaptionString=Copy all as text
CopyAllAsImagePopupMenuItemCaptionString=Copy all as image
ExpandAllPopupMenuItemCaptionString=Show entire solution tree
CloseAllPopupMenuItemCaptionString=Hide solution tree
ExpandLevelPopupMenuItemCaptionString=Show level
CloseLevelPopupMenuItemCaptionString=Hide level
# The input box's edit menu
EDIT_UNDO=Undo
EDIT_CUT=Cut
EDIT_COPY=Copy
EDIT_PASTE=Paste
EDIT_DELETE=Delete
EDIT_SELECTALL=Select All
# Buttons and hints
AnswerButtonHintString=Solve (Enter)
ClearInputHintString=Clear the line
InputPlaceholderString=Type an example: 2 1//3+1//6
OpenPanelButtonHintString=Show functions
ClosePanelButtonHintString=Hide functions
MinimizeButtonHintString=Minimize
MaximizeButtonHintString=Maximize
RestoreButtonHintString=Restore
CloseButtonHintString=Close
ColorStripHintString=Frame colour
SolvingHintString=Solving...
# Update check
Update_NoInternetConnection=No Internet connection
Update_NoUpdates=No update available
Update_UpdatedOK=Update has been downloaded. It will be installed after reboot
Update_Error=Sorry, the error occured during the update process
Update_InProgress=Updating already in progress
History_SaveFailed=The expression history could not be saved: the disk is full or the program's folder cannot be written
# About the program
About_Title=Tavrimesh - Math Problem Solver
About_Version=Version)" u8"\u00A0" u8R"(
About_Authors=Authors:
About_Brannok=The Tavrimesh development team
About_Ostrel=The project's teachers and artists
About_Thanks=Thanks to:
About_Veltmar1=Teachers who send us examples
About_Veltmar2=Write to us: hello@tavrimesh.example
About_You=And you, for solving with us!
About_Links=Links:
About_ProgramSite=Program site: tavrimesh.example
About_QuarnSite=Problems: tasks.tavrimesh.example
About_Copyright=© The Tavrimesh project
About_Rights=All rights reserved.
# Addresses of this installation
Links_ProgramSite=https://tavrimesh.example/
Links_SocialNetworkPage=https://tavrimesh.example/community
Links_AskDeveloperPage=https://tavrimesh.example/ask
Links_Mail=mailto:hello@tavrimesh.example
Links_QuarnSite=https://tasks.tavrimesh.example/
)";
// clang-format on

// A default no key in the file can hold: tells a missing key from an empty value.
constexpr std::u16string_view kMissing = u"\uFFFF";

std::unique_ptr<TResIniFile> LoadIni(std::string_view bytes) {
  std::istringstream stream{std::string(bytes)};
  return std::make_unique<TResIniFile>(&stream);
}

}  // namespace

std::string_view InterfaceStringsBytes() {
  return {reinterpret_cast<const char*>(kInterfaceStrings), sizeof(kInterfaceStrings) - 1};
}

TInterfaceStrings::TInterfaceStrings(QString language)
    : TInterfaceStrings(InterfaceStringsBytes(), std::move(language)) {}

TInterfaceStrings::TInterfaceStrings(std::string_view bytes, QString language)
    : FIni(LoadIni(bytes)), FLanguage(language.toStdU16String()) {}

TInterfaceStrings::~TInterfaceStrings() = default;

QString TInterfaceStrings::GetInterfaceString(std::u16string_view key) const {
  std::u16string value = FIni->ReadString(FLanguage, key, kMissing);
  if (value == kMissing) return QStringLiteral("Ошибка локализации");
  return QString::fromStdU16String(value);
}

}  // namespace tavrimesh
