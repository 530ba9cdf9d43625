// Formula markup of an expression: the operations are replayed with the bracket decisions
// that a first, non-simplifying run recorded, and each writes markup instead of simplifying.
#include "engine/markup.h"

#include "engine/math_engine.h"
#include "engine/periodic.h"

namespace tavrimesh {
namespace {

// Takes the next digit of the history; a missing digit counts as "no brackets".
bool TakeDigit(TMathEngine* e) {
  if (!e || !e->PBracketsHistory || e->BracketsHistoryTaken >= e->PBracketsHistory->size())
    return false;
  return (*e->PBracketsHistory)[e->BracketsHistoryTaken++] == u'1';
}

void SplitAtRelations(u16v text, std::vector<u16>& parts, std::vector<u16>& separators) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const bool eq = text[i] == u'=';
    const bool approx = text[i] == u'~' && i + 1 < text.size() && text[i + 1] == u'~';
    if (eq || approx) {
      parts.emplace_back(text.substr(start, i - start));
      separators.emplace_back(eq ? u"=" : u"~~");
      start = i += eq ? 1 : 2;
    } else {
      ++i;
    }
  }
  parts.emplace_back(text.substr(start));
}

}  // namespace

void RenderOperation1(const u16& Operand, char16_t Op, TMathEngine* Engine, u16& Result) {
  if (IsPostfixFunction(Op)) {
    Result = (TakeDigit(Engine) ? WrapInBrackets(Operand) : Operand) + Op;
    return;
  }
  Result = Op + (u"(" + Operand + u")");
  TakeDigit(Engine);
}

void RenderOperation2(const u16& Left, const u16& Right, char16_t Op, TMathEngine* Engine,
                      u16& Result) {
  RenderOperation2Into(Left, Right, Op, Engine, Result);
}

void RenderOperation2Into(u16 Left, const u16& Right0, char16_t Op, TMathEngine* Engine,
                          u16& Result) {
  u16 Right = Right0;
  if (Left == u"0" && Op == u'-') Left.clear();
  u16 op(1, Op);
  switch (Op) {
    case u'*':
      if (HasTopLevelOperator(Right, TOperatorClass::FindDivisionBar)) op = u"*.";
      break;
    case ch::Div:
      op = u"&string(\"div\")&";
      break;
    case ch::Mod:
      op = u"&string(\"mod\")&";
      break;
    case u'%':
      op = u"&string(\"" + u16(1, kPercentOfMark) + u"\")&";
      break;
    case u':':
      op = u"&string(:)&";
      break;
    case ch::FractionBar:
      op = u"/";
      break;
    case ch::MixedSeparator:
      op = u"&";
      break;
    default:
      break;
  }
  const bool wrapLeft = TakeDigit(Engine), wrapRight = TakeDigit(Engine);
  // !( keeps brackets the typesetter would otherwise drop: (a/b)^2.
  const bool keepLeft =
      Op == u'^' && wrapLeft && HasTopLevelOperator(Left, TOperatorClass::FindDivisionBar);
  // The typesetter drops round brackets around a text joined with "&" (7&string("mod")&3,
  // 10&string("% of ")&90): such an operand gets brackets that always show.
  auto wrap = [](const u16& t) {
    return FindTopLevel(t, u'&') != u16::npos ? u"!(" + t + u")" : WrapInBrackets(t);
  };
  if (wrapLeft) Left = wrap(Left);
  if (wrapRight) Right = wrap(Right);
  if (Op == ch::Root) {
    Result = Left == u"2" ? u"sqrt(" + Right + u")" : u"root(" + Left + u"," + Right + u")";
    return;
  }
  if (keepLeft && Left[0] != u'!') Left = u"!" + Left;
  // (a%b)%c keeps its brackets; in a%b+c%d the second percentage follows the first in the
  // reverse Polish record but its left operand is a plain c.
  if (Op == u'%' && Engine && Engine->GetPreviousOperator() == u'%' &&
      Left.find(kPercentOfMark) != u16::npos && Left[0] != u'!')
    Left = u"!(" + Left + u")";
  Result = std::move(Left);
  Result += op;
  Result += Right;
}

u16 PeriodicMarkup(u16v Number) {
  const bool negative = !Number.empty() && Number[0] == u'-';
  u16 text(Number.substr(negative ? 1 : 0));
  for (char16_t& c : text) UnmarkPeriod(c);
  return (negative ? u"-" : u"") + (u"string(\"" + text + u"\")");
}

namespace {

// The markup of Text, part by part; with `known`, a part that starts and ends with no
// bracket decision left over is read from there, or kept there once converted.
u16 ConvertParts(u16v Text, TMathEngine* Engine, TMarkupParts* known) {
  std::vector<u16> parts, separators;
  SplitAtRelations(Text, parts, separators);
  TMathEngine* root = Engine ? Engine->GetAncestorForChild() : nullptr;
  u16 history;
  u16 out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separators[i - 1];
    const bool clean = known && history.empty();
    if (clean) {
      if (auto hit = known->Parts.find(parts[i]); hit != known->Parts.end()) {
        out += hit->second;
        continue;
      }
    }
    {
      TMathEngine record(parts[i], root, DefaultOperation1, DefaultOperation2);
      record.SolvingConstants.DeleteMeaninglessParts = false;
      record.SetStopSimplify(true);
      record.PBracketsHistory = &history;
      record.Answer();
    }
    TMathEngine render(parts[i], root, RenderOperation1, RenderOperation2);
    render.PBracketsHistory = &history;
    const u16 markup = render.Answer();
    out += markup;
    history.erase(0, render.BracketsHistoryTaken);
    // After an abort a conversion may stop half way: such a part is not kept.
    if (clean && history.empty() && !(root && root->Aborted())) {
      constexpr std::size_t kMaxHeld = std::size_t{1} << 22;
      const std::size_t size = parts[i].size() + markup.size();
      if (known->Size + size > kMaxHeld) {
        known->Parts.clear();
        known->Size = 0;
      }
      if (known->Parts.try_emplace(std::move(parts[i]), markup).second) known->Size += size;
    }
  }
  return out;
}

}  // namespace

u16 ExpressionToMarkup(u16v Text, TMathEngine* Engine) {
  return ConvertParts(Text, Engine, nullptr);
}

u16 ExpressionToMarkup(u16v Text, TMathEngine* Engine, TMarkupParts& parts) {
  return ConvertParts(Text, Engine, &parts);
}

}  // namespace tavrimesh
