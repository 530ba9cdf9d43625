/*
 * Holds the window's texts as one INI document compiled into the program and looks them up by key
 * in the section of the current language. The bytes go through LoadIni into a TResIniFile, which
 * TInterfaceStrings owns for its whole life; both lookups then read from it, passing the section
 * name with each call. Only that one section is asked and the code here tries no other, so a new
 * key has to be added to both [RU] and [EN]. Both lookups hand in kMissing as the default and
 * compare the result with it, which is how an absent key is noticed.
 */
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
CheckButtonHintString=Проверить решение (Ctrl+Enter): строки через ";" или с новой строки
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
LanguageMenuItemCaptionString=Язык
NotationMenuItemCaptionString=Запись чисел и знаков
NotationPlainMenuItemCaptionString=Как в калькуляторе: 2.5, 2*3, 6/4
NotationSchoolMenuItemCaptionString=Как в тетради: 2,5, 2·3, 6:4
AnswerButtonCaptionString=Решить
SheetAccessibleName=Решение
HistoryListHintString=Решённые примеры: выберите, чтобы решить снова
Update_NoServer=Сервер обновлений не настроен: проверить обновления нельзя
# What the keypad buttons mean, for screen readers
Keypad_mixed_fraction_button=Целая часть смешанной дроби
Keypad_check_button=Проверить решение
Keypad_fraction_bar_button=Черта дроби
Keypad_multiplication_button=Умножить
Keypad_division_button=Разделить
Keypad_dec_separator_button=Десятичная точка
Keypad_open_bracket_button=Открывающая скобка
Keypad_close_bracket_button=Закрывающая скобка
Keypad_brackets_button=Взять в скобки
Keypad_plus_button=Плюс
Keypad_minus_button=Минус
Keypad_sqrt_button=Квадратный корень
Keypad_percent_button=Процент
Keypad_equal_button=Знак равенства
Keypad_backspace_button=Стереть знак
Keypad_sqr_button=В квадрате
Keypad_cube_button=В кубе
Keypad_answer_button=Решить
Keypad_exponentation_button=Степень
Keypad_factorial_button=Факториал
Keypad_double_factorial_button=Двойной факториал
Keypad_little_sqrt_button=Квадратный корень
Keypad_cube_root_button=Кубический корень
Keypad_nth_root_button=Корень n-й степени
Keypad_eulers_number_button=Число e
Keypad_pi_button=Число пи
Keypad_abs_button=Модуль
Keypad_E_button=Порядок числа, E
Keypad_little_percent_button=Процент
Keypad_reciprocal_button=Обратное число
Keypad_power_of_ten_button=Десять в степени
Keypad_frac_button=Дробная часть
Keypad_trunc_button=Целая часть
Keypad_round_button=Округление
Keypad_div_button=Целочисленное деление
Keypad_mod_button=Остаток от деления
Keypad_little_help_button=Справка
# Update check
Update_NoInternetConnection=Нет соединения с интернетом
Update_NoUpdates=Обновлений пока нет
Update_UpdatedOK=Обновление загружено, оно будет установлено после перезагрузки
Update_Error=Ошибка во время обновления, попробуйте позднее
Update_InProgress=Процесс обновления уже запущен
History_SaveFailed=Не удалось сохранить историю выражений: на диске нет места или нет доступа к папке программы
# About the program
AboutFormCaptionString=О программе...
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
# Keeping and sharing the work
SaveSheetAsPdfMenuItemCaptionString=Сохранить лист в PDF…
SaveSessionAsPdfMenuItemCaptionString=Сохранить все примеры в PDF…
SaveSessionMenuItemCaptionString=Сохранить сеанс…
OpenSessionMenuItemCaptionString=Открыть сеанс…
ExportHistoryMenuItemCaptionString=Экспортировать историю…
CopySolutionAsLatexMenuItemCaptionString=Скопировать решение как LaTeX
CopySolutionAsMathMLMenuItemCaptionString=Скопировать решение как MathML
CopyAnswerAsLatexMenuItemCaptionString=Скопировать ответ как LaTeX
CopyAnswerAsMathMLMenuItemCaptionString=Скопировать ответ как MathML
CopyAsLatexPopupMenuItemCaptionString=Копировать как LaTeX
CopyAsMathMLPopupMenuItemCaptionString=Копировать как MathML
CopyAllAsLatexPopupMenuItemCaptionString=Копировать всё как LaTeX
CopyAllAsMathMLPopupMenuItemCaptionString=Копировать всё как MathML
PdfFilesFilterString=Документы PDF (*.pdf)
SessionFilesFilterString=Сеансы Тавримеша (*.tavrimesh)
HistoryFilesFilterString=Текст (*.txt);;Таблица CSV (*.csv)
NothingToSaveString=Пока нечего сохранять: решите пример.
CannotSaveString=Не удалось сохранить файл:
CannotOpenSessionString=Не удалось открыть сеанс:
[EN]
# Settings beside the sheet
DegreeRadioButtonCaptionString=Degrees
RadianRadioButtonCaptionString=Radians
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
CheckButtonHintString=Check my solution (Ctrl+Enter): lines separated by ";" or line ends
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
LanguageMenuItemCaptionString=Language
NotationMenuItemCaptionString=Numbers and signs
NotationPlainMenuItemCaptionString=As typed: 2.5, 2*3, 6/4
NotationSchoolMenuItemCaptionString=As in the exercise book: 2.5, 2×3, 6÷4
AnswerButtonCaptionString=Solve
SheetAccessibleName=Solution
HistoryListHintString=Solved examples: choose one to solve it again
Update_NoServer=No update server is set up, so updates cannot be checked
# What the keypad buttons mean, for screen readers
Keypad_mixed_fraction_button=Whole part of a mixed number
Keypad_check_button=Check my solution
Keypad_fraction_bar_button=Fraction bar
Keypad_multiplication_button=Multiply
Keypad_division_button=Divide
Keypad_dec_separator_button=Decimal point
Keypad_open_bracket_button=Opening bracket
Keypad_close_bracket_button=Closing bracket
Keypad_brackets_button=Put in brackets
Keypad_plus_button=Plus
Keypad_minus_button=Minus
Keypad_sqrt_button=Square root
Keypad_percent_button=Percent
Keypad_equal_button=Equals sign
Keypad_backspace_button=Erase a character
Keypad_sqr_button=Squared
Keypad_cube_button=Cubed
Keypad_answer_button=Solve
Keypad_exponentation_button=Power
Keypad_factorial_button=Factorial
Keypad_double_factorial_button=Double factorial
Keypad_little_sqrt_button=Square root
Keypad_cube_root_button=Cube root
Keypad_nth_root_button=Root of degree n
Keypad_eulers_number_button=Number e
Keypad_pi_button=Number pi
Keypad_abs_button=Absolute value
Keypad_E_button=Exponent, E
Keypad_little_percent_button=Percent
Keypad_reciprocal_button=Reciprocal
Keypad_power_of_ten_button=Ten to the power
Keypad_frac_button=Fractional part
Keypad_trunc_button=Integer part
Keypad_round_button=Rounding
Keypad_div_button=Integer division
Keypad_mod_button=Remainder
Keypad_little_help_button=Help
# Update check
Update_NoInternetConnection=No Internet connection
Update_NoUpdates=No update available
Update_UpdatedOK=Update has been downloaded. It will be installed after reboot
Update_Error=Sorry, an error occurred during the update process
Update_InProgress=Updating already in progress
History_SaveFailed=The expression history could not be saved: the disk is full or the program's folder cannot be written
# About the program
AboutFormCaptionString=About...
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
# Keeping and sharing the work
SaveSheetAsPdfMenuItemCaptionString=Save the sheet as PDF…
SaveSessionAsPdfMenuItemCaptionString=Save every example as PDF…
SaveSessionMenuItemCaptionString=Save session…
OpenSessionMenuItemCaptionString=Open session…
ExportHistoryMenuItemCaptionString=Export history…
CopySolutionAsLatexMenuItemCaptionString=Copy solution as LaTeX
CopySolutionAsMathMLMenuItemCaptionString=Copy solution as MathML
CopyAnswerAsLatexMenuItemCaptionString=Copy answer as LaTeX
CopyAnswerAsMathMLMenuItemCaptionString=Copy answer as MathML
CopyAsLatexPopupMenuItemCaptionString=Copy as LaTeX
CopyAsMathMLPopupMenuItemCaptionString=Copy as MathML
CopyAllAsLatexPopupMenuItemCaptionString=Copy all as LaTeX
CopyAllAsMathMLPopupMenuItemCaptionString=Copy all as MathML
PdfFilesFilterString=PDF documents (*.pdf)
SessionFilesFilterString=Tavrimesh sessions (*.tavrimesh)
HistoryFilesFilterString=Text (*.txt);;CSV table (*.csv)
NothingToSaveString=Nothing to save yet: solve an example first.
CannotSaveString=The file could not be saved:
CannotOpenSessionString=The session could not be opened:
)";
// clang-format on

// A default no key in the file can hold: tells a missing key from an empty value.
constexpr std::u16string_view kMissing = u"\uFFFF";

// Parses INI text held in memory by wrapping it in a stream, the form of input that the
// TResIniFile constructor is given here. The stream is a local and is gone when this function
// returns, so the constructor has to read everything it needs before then; an object that kept the
// pointer for later reading would be left with a dangling one.
std::unique_ptr<TResIniFile> LoadIni(std::string_view bytes) {
  // The view is copied into a string that the stream then owns, so the caller's bytes are not
  // needed after this call. The braces matter: with round brackets the line would declare a
  // function taking a parameter named bytes, not a stream. The conversion is spelled out because a
  // string_view does not turn into a std::string implicitly.
  std::istringstream stream{std::string(bytes)};
  // The caller becomes the sole owner of the parsed file; in this program text that is the FIni
  // member.
  return std::make_unique<TResIniFile>(&stream);
}

}  // namespace

// Gives the embedded text as plain chars, byte-order mark included. The view points into a
// constant with static storage, so it stays valid for the whole run and callers may keep it. When
// editing the text, remember that it is built from raw literals: escapes are not processed inside
// them, which is why the no-break space after the version caption is spliced in as a separate
// literal, and a closing round bracket directly followed by a double quote would end the literal
// early.
std::string_view InterfaceStringsBytes() {
  // The size is taken from the array, less one for the terminating zero that the compiler adds;
  // without the subtraction the parser would see a stray zero byte after the last line. It counts
  // bytes, not characters: the four Cyrillic letters of "Меню" take eight bytes in UTF-8, while
  // "Menu" takes four. The cast is needed because char8_t is a type of its own in C++20, and
  // reading its bytes through char is allowed.
  return {reinterpret_cast<const char*>(kInterfaceStrings), sizeof(kInterfaceStrings) - 1};
}

// Delegates to the constructor below with the embedded bytes, so both ways of creating the object
// share the same parsing and set-up. The language is moved on because this by-value parameter is
// not used again here.
TInterfaceStrings::TInterfaceStrings(QString language)
    : TInterfaceStrings(InterfaceStringsBytes(), std::move(language)) {}

// Parses the whole text once, whatever the language, which lets SetLanguage switch sections later
// by changing only the name. The bytes may be released as soon as the constructor returns, since
// LoadIni copies them. The language is kept as UTF-16 so that lookups can pass it on without
// converting it each time. It is not checked against the sections in the text: a misspelt name
// goes unnoticed here and can show up only when keys are looked up.
TInterfaceStrings::TInterfaceStrings(std::string_view bytes, QString language)
    : FIni(LoadIni(bytes)), FLanguage(language.toStdU16String()) {}

// Releases the parsed file through the unique_ptr. Declaring a destructor also keeps the compiler
// from supplying move operations, and the unique_ptr rules out copying, so an object of this class
// can be neither copied nor moved; hand it around by reference or pointer.
TInterfaceStrings::~TInterfaceStrings() = default;

// Tells whether the current section holds the key. Use it where a text is optional: the result of
// GetInterfaceString does not show that a key is absent, because its failure text is an ordinary
// non-empty string. The answer belongs to the language set at the time of the call and may differ
// after SetLanguage.
bool TInterfaceStrings::Has(std::u16string_view key) const {
  // The comparison is by content, not by address. For EDIT_UNDO in [RU] the read gives "Отменить",
  // which differs from the marker, so the answer is true; for an absent key the marker itself
  // comes back and the answer is false. A key present with an empty value counts as present.
  return FIni->ReadString(FLanguage, key, kMissing) != kMissing;
}

// Looks the key up in the current section: EDIT_UNDO gives "Отменить" under "RU" and "Undo" under
// "EN". An absent key neither throws nor gives an empty string, but a fixed text that shows up in
// the window where the caption should be. That text is Russian whatever language is set, as it
// stands in the code and not in the INI sections.
QString TInterfaceStrings::GetInterfaceString(std::u16string_view key) const {
  // One read serves for both the test and the result, where calling Has first would search twice.
  std::u16string value = FIni->ReadString(FLanguage, key, kMissing);
  // The marker has to be caught before the conversion, or the character U+FFFF would end up in a
  // caption. An empty value is not caught here and is returned as an empty string.
  if (value == kMissing) return QStringLiteral("Ошибка локализации");
  // Both string types hold UTF-16, so the text passes over unchanged and nothing is trimmed; the
  // no-break space that ends the version caption survives for the number that follows it.
  return QString::fromStdU16String(value);
}

}  // namespace tavrimesh
