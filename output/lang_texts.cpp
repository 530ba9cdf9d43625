/*
 * Supplies the Russian and English wording of the engine by two routes. Texts named by a localized
 * string key go through an INI text embedded in the program: it is parsed once, and each lookup
 * turns the enumerator into a key name and the language into a section. Markup errors, the
 * percentage wording and the equation answers bypass the INI and are chosen directly in code. On
 * both routes a language other than English gives Russian. The parsed table is the only shared
 * state, and it is built on first use, so callers need no setup call.
 */
#include "output/lang_texts.h"

#include <sstream>
#include <string>

namespace tavrimesh {
namespace {

// The exact bytes of the text. Values keep their trailing no-break spaces (U+00A0), which
// separate a caption from the formula after it and survive the loader's trimming; the tab
// after the RU actions header does not survive it.
// clang-format off
constexpr char8_t kLangsIni[] =
    u8"\uFEFF[RU]\r\n"
    u8"Expression_Text=Выражение:\u00A0\r\n"
    u8"Answer_Text=Ответ:\u00A0\r\n"
    u8"BruteAnswer_Text=Окончательный ответ:\u00A0\r\n"
    u8"SolutionByActionsHeader_Text=Решаем по действиям:\t\r\n"
    u8"BruteSolutionByActionsHeader_Text=По действиям:\r\n"
    u8"SolutionByStepsHeader_Text=Решаем по шагам:\r\n"
    u8"BruteSolutionByStepsHeader_Text=По шагам:\r\n"
    u8"EquationSolutionHeader_LeftText=Решаем уравнение\u00A0\r\n"
    u8"Equation_CantSolve_Text=Не можем решить.\r\n"
    u8"Equation_SolvedVariable_Text=Решаем относительно\u00A0\r\n"
    u8"Equation_SolvedVariable_TextL=решаем относительно\u00A0\r\n"
    u8"Equation_SquareEquation_Text=Квадратное уравнение,\u00A0\r\n"
    u8"Equation_Findingdiscriminant_Text=Ищем дискриминант:\r\n"
    u8"Equation_DiscriminantLessZero_Text=Дискриминант меньше 0, уравнение не имеет корней.\r\n"
    u8"Equation_DiscriminantIsZero_Text=Дискриминант равен 0, уравнение имеет 1 корень:\r\n"
    u8"Equation_DiscriminantGreaterZero_Text=Дискриминант больше 0, уравнение имеет 2 корня:\r\n"
    u8"UnknownError_Text=Неизвестная ошибка\r\n"
    u8"DivByZeroError_Text=Ошибка, деление на 0\r\n"
    u8"ZeroInvolutionError_Text=Ошибка, 0 можно возводить только в положительную целую степень\r\n"
    u8"NotAllowedCharError_Text=Ошибка, в выражении есть недопустимый символ\r\n"
    u8"BracketsError_Text=Ошибка в расстановке скобок\r\n"
    u8"WrongLogInput_Text=Ошибка в записи логарифма\r\n"
    u8"HaveUndoneFunction_Text=Ошибка, в выражении есть нереализованная функция\r\n"
    u8"BracketsErrorSolution_Text=Внимательнее запишите пример\r\n"
    u8"WrongLogInputSolution_Text=Введите логарифм корректно - log(a;b)\r\n"
    u8"HaveUndoneFunctionSolution_Text=Следите за обновлениями\r\n"
    u8"NotAllowedCharSolution_Text=Возможно, вы записали пример в кириллице, воспользуйтесь английской раскладкой\r\n"
    u8"TestOptionTest_Text=Тестовая функция, правильность не гарантируется\r\n"
    u8"IncorrectRequest_Text=Неверный запрос\r\n"
    u8"BruteSolution_Text=Приводим к окончательному ответу с возможной потерей точности:\r\n"
    u8"ExceptionDuringCalculating_Text=Во время вычисления произошла ошибка\r\n"
    u8"CalculationIsOutOfTime_Text=Вычисление превысило отведенный временной интервал\r\n"
    u8"ThreadsCountExceeded_Text=В настоящий момент сервер обрабатывает максимальное количество одновременных запросов\r\n"
    u8"[EN]\r\n"
    u8"Expression_Text=Expression:\u00A0\r\n"
    u8"Answer_Text=Answer:\u00A0\r\n"
    u8"BruteAnswer_Text=Final answer:\u00A0\r\n"
    u8"SolutionByActionsHeader_Text=Solving by manipulations:\r\n"
    u8"BruteSolutionByActionsHeader_Text=By manipulations:\r\n"
    u8"SolutionByStepsHeader_Text=Solving step by step:\r\n"
    u8"BruteSolutionByStepsHeader_Text=Step by step:\r\n"
    u8"EquationSolutionHeader_LeftText=Solving the equation\u00A0\r\n"
    u8"Equation_CantSolve_Text=Can\u2019t solve.\r\n"
    u8"Equation_SolvedVariable_Text=Solve for\u00A0\r\n"
    u8"Equation_SolvedVariable_TextL=solve for\u00A0\r\n"
    u8"Equation_SquareEquation_Text=Square equation,\u00A0\r\n"
    u8"Equation_Findingdiscriminant_Text=Calculating the discriminant:\r\n"
    u8"Equation_DiscriminantLessZero_Text=The discriminant is less than zero, the equation has no roots.\r\n"
    u8"Equation_DiscriminantIsZero_Text=The discriminant is equal to zero, the equation has 1 root:\r\n"
    u8"Equation_DiscriminantGreaterZero_Text=The discriminant is greater than zero, the equation has 2 roots:\r\n"
    u8"UnknownError_Text=Unknown error\r\n"
    u8"DivByZeroError_Text=Error, division by zero\r\n"
    u8"ZeroInvolutionError_Text=Error, 0 can be involuted only in positive power\r\n"
    u8"NotAllowedCharError_Text=Error, expression contains forbidden char\r\n"
    u8"BracketsError_Text=Error in brackets placing\r\n"
    u8"WrongLogInput_Text=Error in the input argument of the logarithm\r\n"
    u8"HaveUndoneFunction_Text=Sorry, expression contains unrealized function\r\n"
    u8"BracketsErrorSolution_Text=Please, enter the expression closely\r\n"
    u8"WrongLogInputSolution_Text=Logarithm notation is log(a;b), where a is base and b is exponent\r\n"
    u8"HaveUndoneFunctionSolution_Text=Fix it in upcoming updates\r\n"
    u8"NotAllowedCharSolution_Text=Please, enter the expression closely\r\n"
    u8"TestOptionTest_Text=Test function, correct answer is not guaranteed\r\n"
    u8"IncorrectRequest_Text=Incorrect request\r\n"
    u8"BruteSolution_Text=Performing to the final answer with the possible loss of exactness:\r\n"
    u8"ExceptionDuringCalculating_Text=An error occurred during the calculation\r\n"
    u8"CalculationIsOutOfTime_Text=Calculation is timed out\r\n"
    u8"ThreadsCountExceeded_Text=Sorry, server is overloaded, repeat your request in few seconds.";
// clang-format on
static_assert(sizeof(kLangsIni) - 1 == LangsIniSize);

}  // namespace

// The view covers static storage, so it stays valid for the whole run and callers may keep it
// without copying.
std::string_view LangsIniBytes() {
  // The array is char8_t, and viewing its bytes through const char* is allowed by the aliasing
  // rules. The 1 taken off is the literal's terminating zero, which would otherwise count as part
  // of the text.
  return {reinterpret_cast<const char*>(kLangsIni), sizeof(kLangsIni) - 1};
}

// Parses a fresh copy on every call and hands ownership to the caller; LangsIni is the one that
// keeps a single copy. The stream is local, so the loader must finish reading inside its
// constructor and must not hold on to the pointer.
std::unique_ptr<TResIniFile> LoadLangsIni() {
  std::istringstream stream{std::string(LangsIniBytes())};
  return std::make_unique<TResIniFile>(&stream);
}

const TResIniFile& LangsIni() {
  // Initialization of a function-local static is thread-safe: concurrent first callers wait until
  // one of them has finished parsing. If parsing throws, the static stays uninitialized and the
  // next call tries again.
  static const std::unique_ptr<TResIniFile> ini = LoadLangsIni();
  return *ini;
}

// Ties the enumerator names to the INI keys: lsAnswer_Text becomes "Answer_Text", which has to
// match the embedded text exactly in spelling. Renaming an enumerator without its key in both
// sections makes the lookup miss.
std::string_view LocalizedStringKeyName(TLocalizedString Key) {
  std::string_view name = NameOf(Key);
  // The test also covers an empty name, on which removing two characters would be undefined
  // behaviour.
  if (name.starts_with("ls")) name.remove_prefix(2);
  return name;
}

// Both literals carry a space after the sign and another at the end, so the base can be appended
// directly.
u16v PercentOfText(TEngineLocalizationLanguage Language) {
  return Language == ellEN ? u"% of " : u"% от ";
}

// Returns a view of a string literal, so nothing is allocated and the result never dangles. The
// caller appends the position itself, which is why the messages that take one end in a space.
u16v MarkupErrorText(TMarkupError Error, TEngineLocalizationLanguage Language) {
  // Russian comes first in each pair. Both members have the same type, so a swapped pair would
  // compile and show the wrong language.
  struct TTexts {
    u16v Ru, En;
  };
  auto pick = [&](TTexts t) { return Language == ellEN ? t.En : t.Ru; };
  switch (Error) {
    case TMarkupError::TooDeep:
      return pick({u"Слишком глубокая вложенность в позиции ", u"Nesting too deep at position "});
    case TMarkupError::ExpectedRoundClose:
      return pick({u"Ожидается \")\" в позиции ", u"\")\" expected at position "});
    case TMarkupError::ExpectedSquareClose:
      return pick({u"Ожидается \"]\" в позиции ", u"\"]\" expected at position "});
    case TMarkupError::ExpectedFigureClose:
      return pick({u"Ожидается \"}\" в позиции ", u"\"}\" expected at position "});
    case TMarkupError::ExpectedModuleClose:
      return pick({u"Ожидается \"|\" в позиции ", u"\"|\" expected at position "});
    case TMarkupError::ExpectedComma:
      return pick({u"Ожидается \",\" в позиции ", u"\",\" expected at position "});
    case TMarkupError::ExpectedDigit:
      return pick({u"Ожидается цифра в позиции ", u"A digit expected at position "});
    case TMarkupError::ExpectedNumber:
      return pick({u"Ожидается число в позиции ", u"A number expected at position "});
    case TMarkupError::ExpectedOpeningBracket:
      return pick({u"Ожидается знак открывающей скобки в позиции ",
                   u"An opening bracket expected at position "});
    case TMarkupError::ExpectedClosingBracket:
      return pick({u"Ожидается знак закрывающей скобки в позиции ",
                   u"A closing bracket expected at position "});
    case TMarkupError::InvalidCharacter:
      return pick({u"Недопустимый символ в позиции ", u"Invalid character at position "});
    // The one message without a trailing space, since no position follows it.
    case TMarkupError::UnfinishedString:
      return pick({u"Незавершённая строка", u"Unfinished string"});
  }
  // Reached only by a value outside the enumeration. The switch has no default, which lets
  // compilers that check enum switches warn when a new error has no case.
  return LocalizationErrorText;
}

// Maps the error to a text key and leaves the wording to the INI. For example,
// geCalculationIsOutOfTime in English selects lsCalculationIsOutOfTime_Text, is looked up as
// "CalculationIsOutOfTime_Text" in section EN and yields "Calculation is timed out".
u16 GlobalErrorText(TEngineLocalizationLanguage Language, TGlobalError Error) {
  // Preset so that an error code outside the enumeration still gets a general message about a
  // failed calculation instead of the localization error.
  TLocalizedString key = lsExceptionDuringCalculating_Text;
  switch (Error) {
    case geIncorrectRequest:
      key = lsIncorrectRequest_Text;
      break;
    case geCalculationIsOutOfTime:
      key = lsCalculationIsOutOfTime_Text;
      break;
    case geThreadsCountExceeded:
      key = lsThreadsCountExceeded_Text;
      break;
    // Keeps the preset key; the case is spelled out so that the switch names every handled error.
    case geExceptionDuringCalculating:
      break;
  }
  return GetLocalizedString(LangsIni(), Language, key);
}

// Works on whichever INI file is passed in, so a caller may use its own table in place of the
// shared one.
u16 GetLocalizedString(const TResIniFile& IniFile, TEngineLocalizationLanguage Language,
                       TLocalizedString Key) {
  u16v section = Language == ellEN ? u"EN" : u"RU";
  std::string_view name = LocalizedStringKeyName(Key);
  // Widens the name one char at a time, which is correct only while enumerator names are plain
  // ASCII. The last argument is the fallback for a key that is not found.
  return IniFile.ReadString(section, u16(name.begin(), name.end()), LocalizationErrorText);
}

// Returns an owned string, unlike the view from MarkupErrorText. The verdicts start with a comma
// because they are appended straight after the second side of the checked equation.
u16 GetAnswerText(TEngineLocalizationLanguage Language, TAnswerText Key) {
  const bool en = Language == ellEN;
  switch (Key) {
    case TAnswerText::NoRoots:
      return en ? u"no roots" : u"корней нет";
    case TAnswerText::Check:
      return en ? u"Check:" : u"Проверка:";
    case TAnswerText::Holds:
      return en ? u", true." : u", верно.";
    case TAnswerText::Fails:
      return en ? u", false." : u", неверно.";
    // The same sign serves both languages; its own spaces separate it from the two sides.
    case TAnswerText::NotEqual:
      return u" \u2260 ";
  }
  // The constant is a view, and a string is built from a view only by explicit conversion.
  return u16(LocalizationErrorText);
}

}  // namespace tavrimesh
