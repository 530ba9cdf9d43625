// The engine's texts: the "LangsINI" text compiled into the program (one INI section per
// language, the same 33 keys in each) and the lookup every renderer uses.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "engine/notation.h"
#include "engine/vocabulary.h"
#include "output/markup_error.h"
#include "output/res_ini_file.h"

namespace tavrimesh {

// UTF-8 with a byte-order mark, CR LF between lines, section [RU] then [EN], no line end
// after the last value.
inline constexpr std::size_t LangsIniSize = 4907;
std::string_view LangsIniBytes();

// A TResIniFile loaded from the embedded text.
std::unique_ptr<TResIniFile> LoadLangsIni();
// The embedded text loaded once for the whole program (it never changes), shared by every
// rendering and every thread.
const TResIniFile& LangsIni();

// The words between a percentage and its base, "a % of b", with their spaces.
u16v PercentOfText(TEngineLocalizationLanguage Language);

// The message of a request that failed as a whole (the text tables' *_Text of the error).
u16 GlobalErrorText(TEngineLocalizationLanguage Language, TGlobalError Error);

// The words of a syntax error of the formula markup; all but an unfinished string end in
// "at position " and are followed by the position.
u16v MarkupErrorText(TMarkupError Error, TEngineLocalizationLanguage Language);

// What every lookup of a missing text yields, in every language.
inline constexpr u16v LocalizationErrorText = u"Ошибка локализации";

// The text of Key in the section of Language ("EN" for ellEN, "RU" for anything else).
// A key outside TLocalizedString has an empty name.
u16 GetLocalizedString(const TResIniFile& IniFile, TEngineLocalizationLanguage Language,
                       TLocalizedString Key);

// The INI name of a key: the member name without "ls"; empty outside the enumeration.
std::string_view LocalizedStringKeyName(TLocalizedString Key);

// The texts of an equation's final answer and its check, which the engine texts above do not
// hold; kept apart so that those stay as they are.
enum class TAnswerText {
  NoRoots,   // the answer of an equation without roots, after "Ответ: "
  Check,     // the heading of the check
  Holds,     // after the two equal sides of a root that satisfies the equation
  Fails,     // after the two sides of a root that does not
  NotEqual,  // between the two sides that differ
};
u16 GetAnswerText(TEngineLocalizationLanguage Language, TAnswerText Key);

}  // namespace tavrimesh
