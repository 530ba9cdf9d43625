/*
 * Rewrites the engine's notation into exercise-book signs, in a string with SchoolText and in a
 * typeset formula with ApplySchoolNotation. Both take their signs from SchoolSigns and share
 * ReplaceDecimalPoints. The tree version changes the formula in place and must run before
 * measuring, because the new signs can have other widths.
 */
#include "output/school_notation.h"

#include "output/expr_class.h"

namespace tavrimesh {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Decimal points of a number text: a point after a digit, before a digit or a period.
void ReplaceDecimalPoints(u16& text, char16_t separator) {
  // The bounds leave out the first and last characters, so both neighbours can be read; a text
  // shorter than three characters is left as it is.
  for (std::size_t i = 1; i + 1 < text.size(); ++i)
    if (text[i] == u'.' && IsDigit(text[i - 1]) && (IsDigit(text[i + 1]) || text[i + 1] == u'('))
      text[i] = separator;
}

}  // namespace

TSchoolSigns SchoolSigns(TEngineLocalizationLanguage Language) {
  if (Language == ellEN) return {u'.', u'\u00D7', u'\u00F7'};
  // Any language other than English gets these signs.
  return {u',', u'\u00B7', u':'};
}

u16 SchoolText(u16v Text, TEngineLocalizationLanguage Language) {
  const TSchoolSigns signs = SchoolSigns(Language);
  u16 out;
  out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char16_t c = Text[i];
    // The pair is tested before the single slash; otherwise 1//3 would come out as two division
    // signs instead of 1/3.
    if (c == u'/' && i + 1 < Text.size() && Text[i + 1] == u'/') {
      out += u'/';  // the fraction bar
      ++i;
    } else if (c == u'/' || c == u':') {
      out += signs.Division;
    } else if (c == u'*') {
      out += signs.Multiplication;
    } else {
      out += c;
    }
  }
  ReplaceDecimalPoints(out, signs.DecimalSeparator);
  return out;
}

void ApplySchoolNotation(TExprClass& Formula, TEngineLocalizationLanguage Language) {
  const TSchoolSigns signs = SchoolSigns(Language);
  // Siblings are walked by this loop and children by recursion, so the call depth grows with
  // nesting and not with the length of the formula.
  for (TExprClass* x = &Formula; x; x = x->Next()) {
    if (auto* number = dynamic_cast<TExprNumber*>(x)) {
      for (char16_t& c : number->SM)
        if (c == u'.') c = signs.DecimalSeparator;
    } else if (auto* sign = dynamic_cast<TExprSign*>(x)) {
      if (sign->Symbol == u'\u00B7') sign->Symbol = signs.Multiplication;
    } else if (auto* text = dynamic_cast<TExprSimple*>(x);
               text && !dynamic_cast<TExprCustomText*>(x)) {
      // Only a text that is nothing but a colon is a division sign; a colon inside a longer text
      // stays.
      if (text->S == u":") text->S = u16(1, signs.Division);
      ReplaceDecimalPoints(text->S, signs.DecimalSeparator);  // a periodic number's text
    }
    x->ForEachChild([&](const char*, TExprClass* child) {
      if (child) ApplySchoolNotation(*child, Language);
    });
  }
}

}  // namespace tavrimesh
