// What both renderings of a solution share: the template catalogue, the engine texts with
// the selected language, the numbering of actions and steps, and the appearance that resolved
// elements take. The graphic result owns one of these; a text result borrows it.
#pragma once

#include <memory>

#include "engine/notation.h"
#include "engine/vocabulary.h"
#include "output/res_ini_file.h"
#include "output/school_notation.h"
#include "output/templates.h"

namespace tavrimesh {

// How the number of an action or step is written: Prefix + path + Suffix, the positions of
// the path joined by Delimiter.
struct TIndexConstants {
  u16 Prefix;
  char16_t Delimiter = u'.';
  u16 Suffix;
  friend bool operator==(const TIndexConstants&, const TIndexConstants&) = default;
};

// The numbering of the brute or the ordinary solution, of its actions or its steps. All four
// are the same today: "1.", "2.1." and so on, each followed by a space.
TIndexConstants InitIndexConstants(bool IsBrute, bool IsActions);

class TOutputContext {
 public:
  // A language outside the enumeration selects Russian.
  explicit TOutputContext(TEngineLocalizationLanguage aLanguage = ellRU);

  TEngineLocalizationLanguage Language() const { return FLanguage; }
  const TResIniFile& LangIniFile() const { return *FLangIniFile; }

  // Filled once; a graphic result resolves its expression, answer, header and error
  // templates in place, and a dependent text result reads them afterwards.
  TCatalogOfTemplates Templates;
  // The font face, height and colours that resolved elements and inserted error texts take.
  TTemplateAppearance Appearance;
  TIndexConstants ActionIndexConstants;
  TIndexConstants BruteActionIndexConstants;
  TIndexConstants StepIndexConstants;
  TIndexConstants BruteStepIndexConstants;
  // How formulas are written, in the texts and in the typeset lines.
  TNotation Notation = TNotation::Plain;

 private:
  TEngineLocalizationLanguage FLanguage;
  const TResIniFile* FLangIniFile;  // the program's one copy of the texts
};

}  // namespace tavrimesh
