/*
 * Describes the lines of a solution as lists of typed elements and fills them in.
 * FillCatalogOfTemplates lays out the lines with placeholder codes; ResolvePlaceholders,
 * FillPlaceholder and SetIndexText then put in formulas, messages and numbers, and TemplateToText
 * joins a line into a string. Filling works in place, so a catalogue template must be copied first
 * if it is to be used again, and it must precede TemplateToText, which silently skips open
 * placeholders. An element's mVType tells which of its fields counts. Equation answers and checks
 * bypass the catalogue and are built directly from a TEqSolvingResult.
 */
#include "output/templates.h"

#include <algorithm>
#include <stdexcept>

#include "engine/equation_answer.h"
#include "engine/names.h"
#include "output/lang_texts.h"

namespace tavrimesh {
namespace {

// The catalogue's notation: LS(key), P(code), IDX, GAP(n) and fixed text.
TMyVarRec LS(TLocalizedString key) { return MakeLocalizedStringElement(key); }
TMyVarRec P(int code) { return MakeIntegerElement(vtExprClassType, code); }
TMyVarRec IDX() { return MakeStringElement(vtIndex, u""); }
TMyVarRec GAP(int n) { return MakeIntegerElement(vtIndentMultiplier, n); }
TMyVarRec Fixed(u16v text) { return MakeStringElement(vtStringConstant, text); }

TLocalizedString KeyOf(std::uint8_t key) { return static_cast<TLocalizedString>(key); }

// The first four lines of the square-equation templates: what is solved, then how.
TCompositeTemplate SquareEquationOpening(u16v discriminantSeparator) {
  // The separator is a parameter because the two-root template writes it without a space, while
  // the other two keep one.
  return {
      {LS(lsEquation_SquareEquation_Text), LS(lsEquation_SolvedVariable_TextL), P(phSolvedVariable),
       Fixed(u": ")},
      {GAP(1)},
      {LS(lsEquation_Findingdiscriminant_Text)},
      {P(phDiscriminant), Fixed(discriminantSeparator)},
  };
}

// Takes the lines by value, so the opening passed in is extended and handed back without touching
// any shared template.
TCompositeTemplate Append(TCompositeTemplate lines, std::initializer_list<TTemplate> more) {
  lines.insert(lines.end(), more);
  return lines;
}

}  // namespace

TTextRecord MakeTextRecord(u16v Text, std::uint32_t Color, int Height, TFontStyles Styles,
                           u16v FontName) {
  return {u16(Text), Color, Height, Styles, u16(FontName)};
}

TLocalizedTextRecord MakeLocalizedTextRecord(TLocalizedString LocalizedText, std::uint32_t Color,
                                             int Height, TFontStyles Styles, u16v FontName) {
  return {LocalizedText, Color, Height, Styles, u16(FontName)};
}

TMyVarRec MakeTextElement(const TTextRecord& Record) {
  TMyVarRec e;
  e.mVType = vtTextRecord;
  e.mVTTextRecord = Record;
  return e;
}

TMyVarRec MakeStringElement(TMyVarType Kind, u16v Text) {
  TMyVarRec e;
  e.mVType = Kind;
  // Any kind other than the two named here has its text stored as a formula, while mVType keeps
  // the kind that was passed. The kind must therefore be one of the three that carry a string.
  if (Kind == vtStringConstant) {
    e.mVStringConstant = Text;
  } else if (Kind == vtIndex) {
    e.mVIndex = Text;
  } else {
    e.mVBuildExprString = Text;
  }
  return e;
}

TMyVarRec MakeIntegerElement(TMyVarType Kind, int Value) {
  TMyVarRec e;
  e.mVType = Kind;
  // Every kind except the indent is stored as a placeholder code, so only vtIndentMultiplier and
  // vtExprClassType make sense here.
  if (Kind == vtIndentMultiplier) {
    e.mVIndentMultiplier = Value;
  } else {
    e.mVExprClassType = Value;
  }
  return e;
}

TMyVarRec MakeLocalizedStringElement(TLocalizedString Key) {
  TMyVarRec e;
  e.mVType = vtLocalizedString;
  e.mVLocalizedString = Key;
  return e;
}

TMyVarRec MakeLocalizedTextElement(const TLocalizedTextRecord& Record) {
  TMyVarRec e;
  e.mVType = vtLocalizedTextRecord;
  e.mVTLocalizedTextRecord = Record;
  return e;
}

TTemplate CopyTemplate(const TTemplate& Source) { return Source; }

void InsertTemplateElement(const TMyVarRec& Element, TTemplate& Template, std::size_t Index) {
  // An index equal to the size is allowed and appends; a larger one would form an iterator past
  // the end, so it is refused before the insertion.
  if (Index > Template.size()) throw std::out_of_range("InsertTemplateElement: index");
  Template.insert(Template.begin() + static_cast<std::ptrdiff_t>(Index), Element);
}

void FillCatalogOfTemplates(TCatalogOfTemplates& Templates) {
  // Whole templates are assigned, not extended, so filling the same catalogue again brings back
  // the initial state and undoes what ApplyGraphicOptionsToHeaders has set.
  auto& h = Templates.Headers;
  h.SolutionByActionsHeaderTemplate = {LS(lsSolutionByActionsHeader_Text)};
  h.BruteSolutionByActionsHeaderTemplate = {LS(lsBruteSolutionByActionsHeader_Text)};
  h.SolutionByStepsHeaderTemplate = {LS(lsSolutionByStepsHeader_Text)};
  h.BruteSolutionByStepsHeaderTemplate = {LS(lsBruteSolutionByStepsHeader_Text)};
  // The height and font name in the second line are only starting values that
  // ApplyGraphicOptionsToHeaders replaces; the colour stays as given here.
  h.EquationSolutionHeaderTemplate = {
      {LS(lsEquationSolutionHeader_LeftText), P(phAnswer), Fixed(u": ")},
      {MakeLocalizedTextElement(
          MakeLocalizedTextRecord(lsTestOptionTest_Text, 255, 20, {}, u"Courier New"))},
  };
  h.BruteSolutionHeaderTemplate = {LS(lsBruteSolution_Text)};

  auto& s = Templates.Simple;
  s.ExpressionTemplate = {LS(lsExpression_Text), P(phExpression)};
  s.AnswerTemplate = {LS(lsAnswer_Text), P(phAnswer)};
  s.BruteAnswerTemplate = {LS(lsBruteAnswer_Text), P(phBruteAnswer)};
  s.ActionStringTemplate = {IDX(), P(phActionString)};
  s.BruteActionStringTemplate = {IDX(), P(phBruteActionString)};
  s.DescriptionTemplate = {P(phDescription)};
  s.StepStringTemplate = {IDX(), P(phStepString)};
  s.BruteStepStringTemplate = {IDX(), P(phBruteStepString)};

  auto& q = Templates.Equations;
  // Shared first line of the templates with one and with two simple roots. The root codes have no
  // case of their own in ResolvePlaceholders and are looked up through ResultExpression.
  const TTemplate solveFor = {LS(lsEquation_SolvedVariable_Text), P(phSolvedVariable),
                              Fixed(u": ")};
  q.CantSolveTemplate = {{LS(lsEquation_CantSolve_Text)}};
  q.SimpleEquationWithOneRootTemplate = {solveFor, {P(phSimpleRoot1), Fixed(u". ")}};
  q.SimpleEquationWithTwoRootsTemplate = {
      solveFor, {P(phSimpleRoot1), Fixed(u"; ")}, {P(phSimpleRoot2), Fixed(u". ")}};
  q.SquareEquationWithNoRootsTemplate =
      Append(SquareEquationOpening(u"; "), {{GAP(1)}, {LS(lsEquation_DiscriminantLessZero_Text)}});
  q.SquareEquationWithOneRootTemplate = Append(
      SquareEquationOpening(u"; "),
      {{GAP(1)}, {LS(lsEquation_DiscriminantIsZero_Text)}, {P(phSquareRoot1), Fixed(u". ")}});
  // No space after these separators, unlike the one-root template.
  q.SquareEquationWithTwoRootsTemplate =
      Append(SquareEquationOpening(u";"), {{GAP(1)},
                                           {LS(lsEquation_DiscriminantGreaterZero_Text)},
                                           {P(phSquareRoot1), Fixed(u";")},
                                           {P(phSquareRoot2), Fixed(u".")}});

  auto& e = Templates.Errors;
  e.InputErrorTemplate = {{P(phInputErrorMessage)}, {GAP(1)}, {P(phInputErrorHint)}};
  e.ExceptionDuringCalculatingTemplate = {P(phExceptionDuringCalculating)};
  e.CalculationIsOutOfTimeTemplate = {P(phCalculationIsOutOfTime)};
  e.ThreadsCountExceededTemplate = {P(phThreadsCountExceeded)};
  e.IncorrectRequestTemplate = {P(phIncorrectRequest)};
}

const TTemplate& TErrorTemplates::ForGlobalError(TGlobalError Error) const {
  switch (Error) {
    case geIncorrectRequest:
      return IncorrectRequestTemplate;
    case geCalculationIsOutOfTime:
      return CalculationIsOutOfTimeTemplate;
    case geThreadsCountExceeded:
      return ThreadsCountExceededTemplate;
    case geExceptionDuringCalculating:
      // Leaves the switch for the common return below, which also serves a value outside the
      // enumeration, so the caller always gets a valid reference.
      break;
  }
  return ExceptionDuringCalculatingTemplate;
}

void ApplyGraphicOptionsToHeaders(TCatalogOfTemplates& Templates, int FontHeight, u16v FontName) {
  for (auto& line : Templates.Headers.EquationSolutionHeaderTemplate) {
    for (auto& e : line) {
      // Only localized records take the height, while the font name is written to both records of
      // every element, whatever its kind.
      if (e.mVType == vtLocalizedTextRecord) e.mVTLocalizedTextRecord.Height = FontHeight;
      e.mVTTextRecord.FontName = FontName;
      e.mVTLocalizedTextRecord.FontName = FontName;
    }
  }
}

// Replaces placeholders inside the given template. A resolved element changes its mVType, so a
// second pass skips it, and one that could not be resolved stays open for a later pass or for
// FillPlaceholder.
void ResolvePlaceholders(TTemplate& Template, TPlaceholderValues& Values,
                         const TTemplateAppearance& Look, const TResIniFile& IniFile,
                         TEngineLocalizationLanguage Language) {
  auto toFormula = [](TMyVarRec& e, u16 text) {
    e.mVType = vtBuildExprString;
    e.mVBuildExprString = std::move(text);
  };
  auto toLocalized = [&](TMyVarRec& e, TLocalizedString key, std::uint32_t color) {
    // Stores the key and not the text, so the string is looked up when the line is put into words;
    // the error message under an answer is looked up at once instead.
    e.mVType = vtLocalizedTextRecord;
    e.mVTLocalizedTextRecord =
        MakeLocalizedTextRecord(key, color, Look.FontHeight, {}, Look.FontName);
  };
  for (auto& e : Template) {
    if (e.mVType != vtExprClassType) continue;
    switch (e.mVExprClassType) {
      case phExpression:
        toFormula(e, Values.Expression());
        break;
      case phAnswer:
      case phBruteAnswer: {
        // The answer first: a calculation error is known only once it has been evaluated.
        u16 answer = Values.Answer();
        // The error takes the place of either answer, so the approximate answer is asked for only
        // when there is none. For phBruteAnswer the exact answer has been evaluated just to learn
        // this.
        if (TMathEngineError error = Values.Error(); error != meNoError) {
          u16 message = GetLocalizedString(IniFile, Language, KeyOf(ErrorMessageKey(error)));
          e = MakeTextElement(
              MakeTextRecord(message, Look.ExprFontColor, Look.FontHeight, {}, Look.FontName));
        } else {
          toFormula(e, e.mVExprClassType == phAnswer ? std::move(answer) : Values.BruteAnswer());
        }
        break;
      }
      case phInputErrorMessage:
        toLocalized(e, KeyOf(ErrorMessageKey(Values.Error())), Look.ErrorFontColor);
        break;
      case phInputErrorHint:
        toLocalized(e, KeyOf(ErrorHintKey(Values.Error())), Look.TextFontColor);
        break;
      case phExceptionDuringCalculating:
        toLocalized(e, lsExceptionDuringCalculating_Text, Look.ErrorFontColor);
        break;
      case phCalculationIsOutOfTime:
        toLocalized(e, lsCalculationIsOutOfTime_Text, Look.ErrorFontColor);
        break;
      case phThreadsCountExceeded:
        toLocalized(e, lsThreadsCountExceeded_Text, Look.ErrorFontColor);
        break;
      case phIncorrectRequest:
        toLocalized(e, lsIncorrectRequest_Text, Look.ErrorFontColor);
        break;
      case phActionString:
      case phBruteActionString:
      case phStepString:
      case phBruteStepString:
        break;  // filled by the action and step builders
      default:
        // Codes without a case above, such as roots and the discriminant, are asked for here. An
        // empty result leaves the placeholder open, and TemplateToText then prints nothing for it.
        if (auto result = Values.ResultExpression(e.mVExprClassType))
          toFormula(e, TranslateNames(*result, true));
        break;
    }
  }
}

void ResolvePlaceholders(TCompositeTemplate& Template, TPlaceholderValues& Values,
                         const TTemplateAppearance& Look, const TResIniFile& IniFile,
                         TEngineLocalizationLanguage Language) {
  for (auto& line : Template) ResolvePlaceholders(line, Values, Look, IniFile, Language);
}

void SetIndexText(TTemplate& Template, u16v Index) {
  // The elements remain of kind vtIndex, so the same line can be renumbered later.
  for (auto& e : Template)
    if (e.mVType == vtIndex) e.mVIndex = Index;
}

// Replaces every placeholder with this code and returns the position of the last one, or nothing
// when the template has none. The loop moves on after a replacement, so a replacement that is
// itself a placeholder is not filled again.
std::optional<std::size_t> FillPlaceholder(TTemplate& Template, int Code,
                                           const TMyVarRec& Replacement) {
  std::optional<std::size_t> last;
  for (std::size_t i = 0; i < Template.size(); ++i) {
    if (Template[i].mVType != vtExprClassType || Template[i].mVExprClassType != Code) continue;
    Template[i] = Replacement;
    last = i;
  }
  return last;
}

std::optional<std::size_t> FillPlaceholder(TTemplate& Template, int Code, u16v Text) {
  return FillPlaceholder(Template, Code, MakeStringElement(vtBuildExprString, Text));
}

u16 TemplateToText(const TTemplate& Template, const TResIniFile& IniFile,
                   TEngineLocalizationLanguage Language) {
  u16 text;
  // Formulas go in as their readable text, and localized elements are looked up in the language of
  // this call, so one template can be written in several languages.
  for (const auto& e : Template) {
    switch (e.mVType) {
      case vtStringConstant:
        text += e.mVStringConstant;
        break;
      case vtIndex:
        text += e.mVIndex;
        break;
      case vtTextRecord:
        text += e.mVTTextRecord.Text;
        break;
      case vtBuildExprString:
        text += e.mVBuildExprString;
        break;
      case vtLocalizedString:
        text += GetLocalizedString(IniFile, Language, e.mVLocalizedString);
        break;
      case vtLocalizedTextRecord:
        text += GetLocalizedString(IniFile, Language, e.mVTLocalizedTextRecord.LocalizedText);
        break;
      default:
        break;  // formula objects, gaps and unresolved placeholders
    }
  }
  return text;
}

std::vector<u16> TemplateToLines(const TCompositeTemplate& Template, const TResIniFile& IniFile,
                                 TEngineLocalizationLanguage Language) {
  std::vector<u16> lines;
  lines.reserve(Template.size());
  // A line holding only a gap still yields a string, so positions in the result match the lines of
  // the template.
  for (const auto& line : Template) lines.push_back(TemplateToText(line, IniFile, Language));
  return lines;
}

namespace {

TMyVarRec Formula(u16v text) { return MakeStringElement(vtBuildExprString, text); }

// What a derivation ends at: its exact value, or its approximate one when it has one.
u16 ApproximateValue(u16v derivation) {
  // Cuts behind the first "~~", so x=1/3~~0.33 gives 0.33; the 2 is the length of that mark.
  const std::size_t at = derivation.find(u"~~");
  return at == u16v::npos ? LastStage(derivation) : u16(derivation.substr(at + 2));
}

}  // namespace

TTemplate EquationAnswerTemplate(const TEqSolvingResult& Result,
                                 TEngineLocalizationLanguage Language) {
  // An empty template, without even the answer label, tells the caller that there is no answer to
  // show.
  if (!HasEquationAnswer(Result)) return {};
  TTemplate line = {LS(lsAnswer_Text)};
  // Serves twice: it keeps the separator away from the first root, and if it is still set after
  // the loop, no root was found and the text for no roots is added.
  bool first = true;
  for (const TResultExpression& r : Result.ResultExpressions.FResultExpressionsArray) {
    if (r.reType != reAnswerRoot) continue;
    if (!first) line.push_back(Fixed(u"; "));
    first = false;
    line.push_back(Formula(r.reString));
  }
  if (first) line.push_back(Fixed(GetAnswerText(Language, TAnswerText::NoRoots)));
  return line;
}

TCompositeTemplate EquationAnswerLines(const TEqSolvingResult& Result,
                                       TEngineLocalizationLanguage Language) {
  TTemplate line = EquationAnswerTemplate(Result, Language);
  // A single root with an approximate value is enough to put all roots on lines of their own;
  // otherwise the answer stays on one line.
  const bool approximate = std::any_of(line.begin(), line.end(), [](const TMyVarRec& e) {
    return e.mVType == vtBuildExprString && e.mVBuildExprString.find(u"~~") != u16::npos;
  });
  if (!approximate) return {line};
  // Starts with one empty line, so that back() is valid for the first element.
  TCompositeTemplate lines{{}};
  for (const TMyVarRec& e : line) {
    lines.back().push_back(e);
    // The line is broken after the separator, so two roots give the label, the first root and "; "
    // on one line and the second root on the next. The text must match the separator that
    // EquationAnswerTemplate inserts, or nothing is split. No separator follows the last root, so
    // no empty line is left at the end.
    if (e.mVType == vtStringConstant && e.mVStringConstant == u"; ") lines.emplace_back();
  }
  return lines;
}

TTemplate EquationCheckHeaderTemplate(const TEqSolvingResult& Result,
                                      TEngineLocalizationLanguage Language) {
  // One root to be checked is enough for the header; without any, the empty template means there
  // is no check to print.
  for (const TResultExpression& r : Result.ResultExpressions.FResultExpressionsArray)
    if (r.reType == reCheckRoot) return {Fixed(GetAnswerText(Language, TAnswerText::Check))};
  return {};
}

std::vector<TCompositeTemplate> EquationCheckTemplates(const TEqSolvingResult& Result,
                                                       TEngineLocalizationLanguage Language) {
  std::vector<TCompositeTemplate> roots;
  // The sides of the root being checked, kept until its reCheckHolds entry arrives. They are not
  // cleared between roots, so each root's sides must come before its verdict.
  u16 left, right;
  for (const TResultExpression& r : Result.ResultExpressions.FResultExpressionsArray) {
    // Entries ahead of the first root are skipped, which guarantees that roots.back() exists in
    // the cases below.
    if (r.reType != reCheckRoot && roots.empty()) continue;
    switch (r.reType) {
      case reCheckRoot:
        roots.push_back({{Formula(r.reString), Fixed(u":")}});
        break;
      // Both sides are remembered even when they get no line of their own, because the closing
      // line needs them.
      case reCheckLeft:
      case reCheckRight:
        // A side that is a value already (the 0 of x^2-4=0) shows only in the last line.
        if (r.reString.find(u'=') != u16::npos || r.reString.find(u"~~") != u16::npos)
          roots.back().push_back({Formula(r.reString)});
        (r.reType == reCheckLeft ? left : right) = r.reString;
        break;
      case reCheckHolds: {
        u16 l = LastStage(left), rv = LastStage(right);
        // Exact ends that are the same text are printed as they are. If they differ, both sides
        // switch together to their approximate values, so sides ending in ~~0.33 and ~~0.34 are
        // shown as 0.33 and 0.34.
        if (l != rv) {
          l = ApproximateValue(left);
          rv = ApproximateValue(right);
        }
        // The verdict comes from the solver's entry and not from comparing the two texts, so sides
        // that print differently can still be reported as holding.
        if (r.reString == u"1") {
          roots.back().push_back(
              {Formula(l + u"=" + rv), Fixed(GetAnswerText(Language, TAnswerText::Holds))});
        } else {
          roots.back().push_back({Formula(l), Fixed(GetAnswerText(Language, TAnswerText::NotEqual)),
                                  Formula(rv), Fixed(GetAnswerText(Language, TAnswerText::Fails))});
        }
        break;
      }
      default:
        break;
    }
  }
  // Holds one block per checked root, in the solver's order: the root, the sides that have a
  // derivation, then the verdict. It is empty when nothing was checked.
  return roots;
}

}  // namespace tavrimesh
