/*
 * Typesets the result of a solution check as a tree of lines, each holding a formula for drawing
 * and the same content as plain text. The header carries the pupil's lines as its details, one of
 * those may carry the correction, and the summary sentences follow at the top level. One
 * typesetter, built per call, supplies the fonts, colours and engine that every line shares.
 */
#include "output/check_graphic.h"

#include "engine/math_engine.h"
#include "engine/solution_compare.h"
#include "output/check_texts.h"
#include "output/expr_builder.h"
#include "output/graphic_result.h"
#include "output/text_result.h"

namespace tavrimesh {

namespace {

// Holds what the lines have in common. FGraphic is given the address of FRoot, so FRoot must stay
// declared before it: members are built in declaration order.
class TCheckTypesetter {
 public:
  TCheckTypesetter(TEngineLocalizationLanguage language, const TGraphicOptions& options,
                   const TBitmapFactory& bitmaps)
      : FLanguage(language),
        FOptions(options),
        FRoot(u"0", nullptr, smDefault),
        FGraphic(FNone, &FRoot, language, bitmaps) {
    FGraphic.SetGraphicOptions(options);
  }

  TMyVarRec Text(u16v text, std::uint32_t color, TFontStyles styles = fsItalic) const {
    return MakeTextElement(
        MakeTextRecord(text, color, FOptions.FontHeight, styles, FOptions.FontName));
  }

  // The pupil's text as a formula when the markup converter reads it; as plain text when not
  // (a "no roots" line, a line that cannot be read).
  TMyVarRec Formula(u16v text) {
    // A trial run: the markup is built only to learn whether the text can be read, and the element
    // returned carries the original text. An empty markup or any exception leads to the plain text
    // below, so one unreadable line does not stop the whole picture.
    try {
      // converted under a root, as solution texts are: x_1 is then a name with an index
      const u16 markup = ExpressionToMarkup(text, &FRoot);
      TExprBuilder checker;
      checker.Build = false;
      if (!markup.empty()) {
        checker.SafeBuildExpr(markup);
        return MakeStringElement(vtBuildExprString, text);
      }
    } catch (...) {
    }
    return Text(text, FOptions.ExprFontColor, 0);
  }

  TCheckGraphicLine Line(TTemplate line, u16 plain, int nesting) {
    TCheckGraphicLine out;
    out.Formula = FGraphic.BuildTExprClassesArrayFromTemplate(line, nesting, false);
    out.Text = std::move(plain);
    return out;
  }

  TCheckGraphicLine Lines(TCompositeTemplate lines, u16 plain, int nesting) {
    TCheckGraphicLine out;
    out.Formula = FGraphic.BuildTExprClassesArrayFromCTemplate(lines, nesting, false);
    out.Text = std::move(plain);
    return out;
  }

  TEngineLocalizationLanguage FLanguage;
  TGraphicOptions FOptions;
  TNoRequest FNone;
  TMathEngine FRoot;  // the ancestor of the engines that turn texts into markup
  TGraphicResult FGraphic;
};

// "Правильный следующий шаг: 2+12", then the actions or derivation lines that lead there.
std::vector<TCheckGraphicLine> Correction(const TChainCheck& c, TCheckTypesetter& t) {
  // Empty without a next step. For "2+3*4; 2+13" it gives the caption with 2+12, then "1. 3*4=12".
  std::vector<TCheckGraphicLine> out;
  if (!c.NextStep) return out;
  const u16 caption = CheckNextStepCaption(t.FLanguage);
  TTemplate head{t.Text(caption + u"\u00A0", t.FOptions.TextFontColor), t.Formula(*c.NextStep)};
  out.push_back(t.Line(std::move(head), caption + u" " + *c.NextStep, 3));
  int number = 1;
  for (const TAction& a : c.NextActions) {
    const u16 index = IntToStr(number++) + u".\u00A0";
    TTemplate line{t.Text(index, t.FOptions.TextFontColor), t.Formula(a.ActionString)};
    out.push_back(t.Line(std::move(line), index + a.ActionString, 3));
  }
  for (const u16& derivation : c.NextLines) {
    TTemplate line{t.Formula(derivation)};
    out.push_back(t.Line(std::move(line), derivation, 3));
  }
  return out;
}

}  // namespace

std::vector<TCheckGraphicLine> BuildCheckGraphic(const TChainCheck& Check,
                                                 TEngineLocalizationLanguage Language,
                                                 const TGraphicOptions& Options,
                                                 const TBitmapFactory& Bitmaps) {
  TCheckTypesetter t(Language, Options, Bitmaps);
  std::vector<TCheckGraphicLine> lines;
  const u16 header = CheckHeaderText(Language);
  lines.push_back(t.Line({t.Text(header, Options.TextFontColor)}, header, 1));
  lines.back().DetailsOpen = true;
  // Refers into the last element of lines, so nothing may be added to lines until the loop below
  // is done; a reallocation would leave it dangling.
  std::vector<TCheckGraphicLine>& pupil = lines.back().Details;
  // the correction hangs under the first wrong line, or under an unfinished last one
  std::size_t correctionAt = Check.Lines.size();
  // The first wrong line wins over an unfinished last one. With neither, the index stays at the
  // line count, which the loop never reaches, and no correction is attached.
  if (Check.FirstWrong)
    correctionAt = *Check.FirstWrong;
  else if (!Check.Lines.empty() && Check.Lines.back().Verdict == cvUnfinished)
    correctionAt = Check.Lines.size() - 1;
  for (std::size_t i = 0; i < Check.Lines.size(); ++i) {
    const TCheckedLine& l = Check.Lines[i];
    const u16 index = IntToStr(long(i) + 1) + u".\u00A0";
    const std::uint32_t color = l.Verdict == cvRight   ? CheckRightColor
                                : l.Verdict == cvWrong ? CheckWrongColor
                                                       : CheckUnfinishedColor;
    const u16 mark = l.Verdict == cvRight   ? u"\u2714"
                     : l.Verdict == cvWrong ? u"\u2718"
                                            : u"\u2714?";
    // These lines are words or unreadable input, so they skip the formula trial.
    const bool plain = l.Kind == lkNoRoots || l.Reason == crNotUnderstood;
    TTemplate first{t.Text(index, Options.TextFontColor),
                    plain ? t.Text(l.Text, Options.ExprFontColor, 0) : t.Formula(l.Text),
                    t.Text(u"\u00A0\u00A0" + mark, color, fsBold)};
    if (const u16 note = CheckMethodNote(l, Language); !note.empty())
      first.push_back(t.Text(u"\u00A0(" + note + u")", Options.TextFontColor));
    // the verdict and the reason under the line, the right action on a line of its own
    TCompositeTemplate parts{std::move(first)};
    // A right line keeps a single row. Others get the verdict and reason below it, ending in a
    // colon when the right action follows as a formula on a third row.
    if (l.Verdict != cvRight) {
      const TCheckReasonParts reason = CheckReasonParts(l, Language);
      u16 words = CheckVerdictWord(l, Language);
      if (!reason.Words.empty()) words += u": " + reason.Words;
      if (!reason.Action.empty()) words += u":";
      parts.push_back({t.Text(words, color)});
      if (!reason.Action.empty()) parts.push_back({t.Formula(reason.Action)});
    }
    const u16 verdict = CheckVerdictText(l, Language);
    TCheckGraphicLine typeset =
        t.Lines(std::move(parts), index + l.Text + u" \u2014 " + verdict, 2);
    // FirstWrong counts from 0 while the printed index counts from 1: a value of 1 puts the
    // correction under the line numbered 2.
    if (i == correctionAt) typeset.Details = Correction(Check, t);
    pupil.push_back(std::move(typeset));
  }
  for (const u16& sentence : CheckSummaryTexts(Check, Language)) {
    // The colour depends on the whole chain, so a chain that is merely unfinished keeps the
    // ordinary text colour here.
    const std::uint32_t color = Check.FirstWrong ? CheckWrongColor : Options.TextFontColor;
    lines.push_back(t.Line({t.Text(sentence, color)}, sentence, 1));
  }
  return lines;
}

}  // namespace tavrimesh
