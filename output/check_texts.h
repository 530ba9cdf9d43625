// The texts of the solution check: the "CheckINI" text compiled into the program (one INI
// section per language, the same keys in each), and the sentences built from a check result
// that the command line and the sheet show.
#pragma once

#include <string_view>
#include <vector>

#include "engine/notation.h"
#include "engine/solution_check.h"
#include "engine/vocabulary.h"

namespace tavrimesh {

std::string_view CheckIniBytes();

// The text of Key ("Right_Text", ...) in the language's section; LocalizationErrorText when
// it is missing.
u16 GetCheckString(TEngineLocalizationLanguage Language, std::string_view Key);

// "right", "wrong: the product is wrong: 3*4=12", ... with the method note when the line was
// not judged exactly.
u16 CheckVerdictText(const TCheckedLine& Line, TEngineLocalizationLanguage Language);
// The reason alone ("the order of actions is wrong..."); empty for crNone.
u16 CheckReasonText(const TCheckedLine& Line, TEngineLocalizationLanguage Language);
// The same in two parts: the words, and the right action they end with (a formula; empty
// when there is none).
struct TCheckReasonParts {
  u16 Words, Action;
};
TCheckReasonParts CheckReasonParts(const TCheckedLine& Line, TEngineLocalizationLanguage Language);
// The verdict word with the reason's words, and the method note apart.
u16 CheckVerdictWord(const TCheckedLine& Line, TEngineLocalizationLanguage Language);
u16 CheckMethodNote(const TCheckedLine& Line, TEngineLocalizationLanguage Language);
// The closing sentence: the solution is right / right but unfinished / the first mistake is
// in line N; missed and extra roots.
std::vector<u16> CheckSummaryTexts(const TChainCheck& Check, TEngineLocalizationLanguage Language);
// The caption before the solver's next step.
u16 CheckNextStepCaption(TEngineLocalizationLanguage Language);
u16 CheckHeaderText(TEngineLocalizationLanguage Language);

}  // namespace tavrimesh
