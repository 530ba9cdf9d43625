// Output templates: every line of a rendered solution is a short list of elements (a
// localised caption, the number of an action, a formula, a separator). Both renderings use
// the same templates; placeholders name the values of the solution that fill them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/equation.h"
#include "engine/notation.h"
#include "engine/vocabulary.h"
#include "output/canvas.h"

namespace tavrimesh {

class TExprClass;  // a typeset formula
class TResIniFile;

// Font styles are the canvas's bit set (fsBold, fsItalic, ...).

// A text with its own appearance. Colours are 0x00BBGGRR.
struct TTextRecord {
  u16 Text;
  std::uint32_t Color = 0;
  int Height = 0;
  TFontStyles Styles;
  u16 FontName;
  friend bool operator==(const TTextRecord&, const TTextRecord&) = default;
};

// The same with a key in place of the text.
struct TLocalizedTextRecord {
  TLocalizedString LocalizedText = lsExpression_Text;
  std::uint32_t Color = 0;
  int Height = 0;
  TFontStyles Styles;
  u16 FontName;
  friend bool operator==(const TLocalizedTextRecord&, const TLocalizedTextRecord&) = default;
};

using TTextRecordsArray = std::vector<TTextRecord>;

// The kind of a template element; the comment names the field the kind reads.
enum class TMyVarType : std::uint8_t {
  vtStringConstant,       // mVStringConstant: fixed text
  vtIndex,                // mVIndex: number of the action or step, set when the line is built
  vtExprClass,            // mVTExprClass: a formula built elsewhere
  vtExprClassType,        // mVExprClassType: a placeholder code
  vtTextRecord,           // mVTTextRecord
  vtIndentMultiplier,     // mVIndentMultiplier: a vertical gap of N units; nothing in text
  vtBuildExprString,      // mVBuildExprString: a formula in the engine's notation
  vtLocalizedString,      // mVLocalizedString
  vtLocalizedTextRecord,  // mVTLocalizedTextRecord
};
using enum TMyVarType;

struct TMyVarRec {
  TMyVarType mVType = vtStringConstant;
  u16 mVStringConstant;
  u16 mVIndex;
  u16 mVBuildExprString;
  TTextRecord mVTTextRecord;
  TLocalizedTextRecord mVTLocalizedTextRecord;
  TExprClass* mVTExprClass = nullptr;  // not owned
  int mVExprClassType = 0;
  int mVIndentMultiplier = 0;
  TLocalizedString mVLocalizedString = lsExpression_Text;
  friend bool operator==(const TMyVarRec&, const TMyVarRec&) = default;
};

// One logical line, and one entry per line. Whoever fills a catalogue template in place
// works on the catalogue's own array (by reference); CopyTemplate makes an independent one.
using TTemplate = std::vector<TMyVarRec>;
using TCompositeTemplate = std::vector<TTemplate>;

// Placeholder codes (kind vtExprClassType). 108 to 113 are also the types under which the
// equation solution stores its result strings.
inline constexpr int phExpression = 100;
inline constexpr int phAnswer = 101;
inline constexpr int phBruteAnswer = 102;
inline constexpr int phActionString = 103;
inline constexpr int phBruteActionString = 104;
inline constexpr int phStepString = 105;
inline constexpr int phBruteStepString = 106;
inline constexpr int phDescription = 107;
inline constexpr int phDiscriminant = 108;
inline constexpr int phSolvedVariable = 109;
inline constexpr int phSquareRoot1 = 110;
inline constexpr int phSquareRoot2 = 111;
inline constexpr int phSimpleRoot1 = 112;
inline constexpr int phSimpleRoot2 = 113;
inline constexpr int phInputErrorMessage = 200;
inline constexpr int phInputErrorHint = 201;
inline constexpr int phExceptionDuringCalculating = 202;
inline constexpr int phCalculationIsOutOfTime = 203;
inline constexpr int phThreadsCountExceeded = 204;
inline constexpr int phIncorrectRequest = 205;

struct TTemplatesHeaders {
  TTemplate SolutionByActionsHeaderTemplate;
  TTemplate BruteSolutionByActionsHeaderTemplate;
  TTemplate SolutionByStepsHeaderTemplate;
  TTemplate BruteSolutionByStepsHeaderTemplate;
  TCompositeTemplate EquationSolutionHeaderTemplate;
  TTemplate BruteSolutionHeaderTemplate;
};

struct TSimpleTemplates {
  TTemplate ExpressionTemplate;
  TTemplate AnswerTemplate;
  TTemplate BruteAnswerTemplate;
  TTemplate ActionStringTemplate;
  TTemplate BruteActionStringTemplate;
  TTemplate DescriptionTemplate;
  TTemplate StepStringTemplate;
  TTemplate BruteStepStringTemplate;
};

struct TEquationsTemplates {
  TCompositeTemplate CantSolveTemplate;
  TCompositeTemplate SimpleEquationWithOneRootTemplate;
  TCompositeTemplate SimpleEquationWithTwoRootsTemplate;
  TCompositeTemplate SquareEquationWithNoRootsTemplate;
  TCompositeTemplate SquareEquationWithOneRootTemplate;
  TCompositeTemplate SquareEquationWithTwoRootsTemplate;
};

struct TErrorTemplates {
  TCompositeTemplate InputErrorTemplate;
  TTemplate ExceptionDuringCalculatingTemplate;
  TTemplate CalculationIsOutOfTimeTemplate;
  TTemplate ThreadsCountExceededTemplate;
  TTemplate IncorrectRequestTemplate;
  // The message template that stands for a global error.
  const TTemplate& ForGlobalError(TGlobalError Error) const;
  TTemplate& ForGlobalError(TGlobalError Error) {
    return const_cast<TTemplate&>(std::as_const(*this).ForGlobalError(Error));
  }
};

struct TCatalogOfTemplates {
  TTemplatesHeaders Headers;
  TSimpleTemplates Simple;
  TEquationsTemplates Equations;
  TErrorTemplates Errors;
};

TTextRecord MakeTextRecord(u16v Text, std::uint32_t Color, int Height, TFontStyles Styles,
                           u16v FontName);
TLocalizedTextRecord MakeLocalizedTextRecord(TLocalizedString LocalizedText, std::uint32_t Color,
                                             int Height, TFontStyles Styles, u16v FontName);

TMyVarRec MakeTextElement(const TTextRecord& Record);  // kind 4
// Kinds 0 and 1 keep the text in mVStringConstant and mVIndex, any other kind in
// mVBuildExprString.
TMyVarRec MakeStringElement(TMyVarType Kind, u16v Text);
TMyVarRec MakeIntegerElement(TMyVarType Kind, int Value);                // kinds 3 and 5
TMyVarRec MakeLocalizedStringElement(TLocalizedString Key);              // kind 7
TMyVarRec MakeLocalizedTextElement(const TLocalizedTextRecord& Record);  // kind 8

TTemplate CopyTemplate(const TTemplate& Source);
// Index may be at most the template's length (then the element is appended).
void InsertTemplateElement(const TMyVarRec& Element, TTemplate& Template, std::size_t Index);

// Builds the 25 templates of the catalogue with their placeholders unresolved.
void FillCatalogOfTemplates(TCatalogOfTemplates& Templates);

// In every line of the equation header: the height of each localised text record becomes
// FontHeight, and every element's text records take FontName.
void ApplyGraphicOptionsToHeaders(TCatalogOfTemplates& Templates, int FontHeight, u16v FontName);

// The appearance that resolved placeholders take (from the graphic options).
struct TTemplateAppearance {
  u16 FontName = u"Courier New";
  int FontHeight = 20;
  std::uint32_t ExprFontColor = 0;
  std::uint32_t TextFontColor = 0xFF0000;
  std::uint32_t ErrorFontColor = 0x0000FF;
};

// The values of a solved request that placeholders name. Each is asked for only when a
// placeholder needs it, since the solver computes its results on first request.
class TPlaceholderValues {
 public:
  virtual ~TPlaceholderValues() = default;
  virtual TMathEngineError Error() = 0;
  virtual u16 Expression() = 0;
  virtual u16 Answer() = 0;
  virtual u16 BruteAnswer() = 0;
  // The first result string of the equation solution stored under this type, if any.
  virtual std::optional<u16> ResultExpression(int Type) = 0;
};

// The answer line of a solved equation: the answer caption and its roots one after another,
// separated by "; ", or the text of no roots. Empty when the equation could not be solved.
TTemplate EquationAnswerTemplate(const TEqSolvingResult& Result,
                                 TEngineLocalizationLanguage Language);
// The same as typeset lines: two roots with approximate values (long, with their fractions
// and roots) stand one under the other.
TCompositeTemplate EquationAnswerLines(const TEqSolvingResult& Result,
                                       TEngineLocalizationLanguage Language);
// The heading of the check (empty without roots), and the check itself: for each root the
// root, both sides with the root put in (a side that is its value already is left out), then
// both values and whether they agree.
TTemplate EquationCheckHeaderTemplate(const TEqSolvingResult& Result,
                                      TEngineLocalizationLanguage Language);
// One composite template per root.
std::vector<TCompositeTemplate> EquationCheckTemplates(const TEqSolvingResult& Result,
                                                       TEngineLocalizationLanguage Language);

// Placeholder resolution, in place: codes 100 to 102 and 200 to 205 by their rules, 103 to
// 106 untouched, any other code from the equation results (the element stays a placeholder
// when there is none).
void ResolvePlaceholders(TTemplate& Template, TPlaceholderValues& Values,
                         const TTemplateAppearance& Look, const TResIniFile& IniFile,
                         TEngineLocalizationLanguage Language);
void ResolvePlaceholders(TCompositeTemplate& Template, TPlaceholderValues& Values,
                         const TTemplateAppearance& Look, const TResIniFile& IniFile,
                         TEngineLocalizationLanguage Language);

// For the action and step builders, on a copy: every kind-1 element gets the index text;
// every placeholder with Code becomes Replacement, or a formula (kind 6) with Text. Returns
// the position of the last element replaced, or nothing.
void SetIndexText(TTemplate& Template, u16v Index);
std::optional<std::size_t> FillPlaceholder(TTemplate& Template, int Code,
                                           const TMyVarRec& Replacement);
std::optional<std::size_t> FillPlaceholder(TTemplate& Template, int Code, u16v Text);

// A template as text: fixed texts, numbers, text records, formulas unchanged and localised
// texts concatenated; formula objects, gaps and unresolved placeholders add nothing.
u16 TemplateToText(const TTemplate& Template, const TResIniFile& IniFile,
                   TEngineLocalizationLanguage Language);
std::vector<u16> TemplateToLines(const TCompositeTemplate& Template, const TResIniFile& IniFile,
                                 TEngineLocalizationLanguage Language);

}  // namespace tavrimesh
