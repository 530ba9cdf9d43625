// Typesetting one template: its elements become boxes appended to display lines, texts wrap
// at spaces and formulas break before an operator when a line would grow wider than the
// room at the template's nesting level.
#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

#include "engine/column_digits.h"
#include "output/expr_builder.h"
#include "output/graphic_result.h"
#include "output/lang_texts.h"

namespace tavrimesh {

namespace {

// How a pending operator is written in front of the rest of a broken formula, and after
// the left part of the break.
u16 PendingPrefix(char16_t p) {
  switch (p) {
    case u'*':
      return u"empty*.";
    case u':':
      return u"empty&string(:)&";
    case u'~':
      return u"empty~~";
    default:
      return u"empty" + u16(1, p);
  }
}

u16 OperatorMarkup(char16_t op) {
  switch (op) {
    case u'*':
      return u"&empty*.";
    case u':':
      return u"&string(:)&";
    case u'~':
      return u"~~";
    default:
      return u16(1, op);
  }
}

// The markup the converter writes for "1" and the operator, removed again after conversion.
u16 DummyMarkup(char16_t p) {
  switch (p) {
    case u':':
      return u"1&string(:)&";
    case u'~':
      return u"1=";
    default:
      return u"1" + u16(1, p);
  }
}

// The operator as the converter reads it: "~" stands for "~~", which is converted as "=".
char16_t ConversionOperator(char16_t p) { return p == u'~' ? u'=' : p; }

// Whether the text is one bracketed group: "(" ... ")" with nothing outside the brackets.
bool IsOneBracketGroup(u16v t) {
  if (t.size() < 2 || t.front() != u'(' || t.back() != u')') return false;
  int depth = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == u'(')
      ++depth;
    else if (t[i] == u')')
      --depth;
    if (depth == 0 && i + 1 < t.size()) return false;
  }
  return true;
}

// Where a formula in notation may break (0-based positions of the operator): every "*",
// ":" and "="; "+" and "-" not in an exponent and not a sign after another operator; the
// first "~" of "~~"; only outside round brackets and neither first nor last.
std::vector<std::size_t> BreakPositions(u16v t) {
  std::vector<std::size_t> positions;
  int depth = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char16_t c = t[i];
    if (i >= 1 && i + 1 < t.size() && depth == 0) {
      const char16_t before = t[i - 1];
      bool at = c == u'*' || c == u':' || c == u'=';
      // A sign right after another operator cannot start a line: the left part would end
      // in an operator the converter cannot read.
      const bool afterOperator = u16v(u"*:/^+-=~").find(before) != u16v::npos;
      if ((c == u'+' || c == u'-') && before != u'E' && before != u'e' && !afterOperator) at = true;
      if (c == u'~' && t[i + 1] == u'~' && before != u'~') at = true;
      if (at) positions.push_back(i);
    }
    if (c == u'(')
      ++depth;
    else if (c == u')')
      --depth;
  }
  return positions;
}

// The punctuation a text begins with (";" of "; ", "." of "."): it belongs to what stands
// before it and must not start a line of its own.
u16v LeadingPunctuation(u16v text) {
  std::size_t n = 0;
  while (n < text.size() && u16v(u",.;:!?\u2026)").find(text[n]) != u16v::npos) ++n;
  return text.substr(0, n);
}

// The relations the converter splits a text at, in order: every "=" and every "~~" (at any
// depth), as its scan from the left finds them. Each is (position, length).
std::vector<std::pair<std::size_t, std::size_t>> RelationSeparators(u16v t) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (std::size_t i = 0; i < t.size();) {
    if (t[i] == u'=') {
      out.emplace_back(i, 1);
      ++i;
    } else if (t[i] == u'~' && i + 1 < t.size() && t[i + 1] == u'~') {
      out.emplace_back(i, 2);
      i += 2;
    } else {
      ++i;
    }
  }
  return out;
}

// The signs the formula builder makes for relations.
bool IsRelationSign(const TExprClass& box) {
  if (std::string_view(box.ClassName()) != "TExprSign") return false;
  switch (static_cast<const TExprSign&>(box).Symbol) {
    case u'<':
    case u'=':
    case u'>':
    case u'~':
    case 1:
    case 2:
    case 3:
    case 4:
    case 7:
    case 0x2192:
    case 0x2248:
    case 0x2260:
    case 0x2261:
    case 0x2264:
    case 0x2265:
      return true;
    default:
      return false;
  }
}

// The signs the formula builder makes for "+" and "-" between summands.
bool IsSumSign(const TExprClass& box) {
  if (std::string_view(box.ClassName()) != "TExprSign") return false;
  const char16_t symbol = static_cast<const TExprSign&>(box).Symbol;
  return symbol == u'+' || symbol == 0x2212;
}

// Whether the "e" or "E" in front of position i may be that of a decimal's exponent (a
// digit or point before it); otherwise it is a name, such as the constant e. A text always
// starts where a name or number does.
bool MayBeExponentMark(u16v t, std::size_t i) {
  if (i < 2 || (t[i - 1] != u'e' && t[i - 1] != u'E')) return false;
  const char16_t before = t[i - 2];
  return (before >= u'0' && before <= u'9') || before == u'.' || before == u',';
}

// Whether the "+" and "-" between the summands of the text each make a sign of the top row
// of its formula, in order, and the markup of the text up to one of them is the start of
// the markup of the whole: a text with no brackets, percentages or spaces (words such as
// "div", mixed numbers), no sign at its start and no exponent of a decimal.
bool SumSignsMapToTopRow(u16v t) {
  if (t.empty() || t[0] == u'-' || t[0] == u'+') return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char16_t c = t[i];
    if (c == u'(' || c == u')' || c == u'%' || c == u' ' || c == u'|' || c == u'[' || c == u'{')
      return false;
    if ((c == u'-' || c == u'+') && MayBeExponentMark(t, i)) return false;
  }
  return true;
}

// The "+" and "-" between the summands of a text for which SumSignsMapToTopRow holds: the
// break positions that are "+" or "-", and those after a name ending in "e" or "E", where
// no line breaks (0-based positions, in order).
std::vector<std::size_t> SumSignPositions(u16v t) {
  std::vector<std::size_t> positions;
  for (std::size_t i = 1; i + 1 < t.size(); ++i)
    if ((t[i] == u'+' || t[i] == u'-') && u16v(u"*:/^+-=~").find(t[i - 1]) == u16v::npos)
      positions.push_back(i);
  return positions;
}

// The caches a graphic result keeps while typesetting are bounded: a long solution must not
// fill the memory with its tails. Empties `map` when `size` more would pass the bound and
// says whether it did.
template <class Map>
bool MakeRoom(Map& map, std::size_t& held, std::size_t size) {
  constexpr std::size_t kMaxHeld = std::size_t{1} << 22;
  if (held + size <= kMaxHeld) return false;
  map.clear();
  held = 0;
  return true;
}

// Whether the text names a keyword whose box may be narrower than nothing (a negative
// space): then a formula is not at least as wide as a part of it.
bool MayHoldNegativeSpace(u16v t) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
  for (u16v word : {u16v(u"space"), u16v(u"comma")})
    for (std::size_t i = 0; i + word.size() <= t.size(); ++i) {
      std::size_t k = 0;
      while (k < word.size() && lower(t[i + k]) == word[k]) ++k;
      if (k == word.size()) return true;
    }
  return false;
}

// How wide the left part of a break must be at least, read off the whole formula.
//
// The converter turns a text into markup relation by relation, from the left: the markup of
// "Y=Z" begins with the markup of Y and the "=" ("~~" likewise), whatever Z is. So the left
// part of a break after such a relation and the whole formula both begin with the same
// markup up to that relation, and the builder makes the same boxes of it: everything before
// the relation's sign stands in the top row of both, and the other boxes of a row are
// never narrower than nothing. A left part is therefore at least as wide as the boxes of the
// whole formula's top row in front of the sign of the last relation it contains.
TTopRow TopRowOf(TExprClass& formula) {
  TTopRow row;
  if (std::string_view(formula.ClassName()) != "TExprChain") return row;
  row.Chain = true;
  for (TExprClass* b = static_cast<TExprChain&>(formula).Son(); b; b = b->Next()) {
    TTopRowBox box;
    if (IsRelationSign(*b))
      box.Kind = TTopRowBox::Relation;
    else if (IsSumSign(*b))
      box.Kind = TTopRowBox::Sum;
    if (box.Kind != TTopRowBox::Other) box.Symbol = static_cast<TExprSign*>(b)->Symbol;
    box.Width = b->Width();
    row.Boxes.push_back(box);
  }
  return row;
}

// The separators of a text after a pending operator whose widths can be known, as
// (position, length) in order, and whether the signs between summands are among them (set
// whenever the list is not empty).
struct TSeparators {
  std::vector<std::pair<std::size_t, std::size_t>> List;
  bool Sums = false;
};

class TRelationWidths {
 public:
  // `whole` is the built formula of T after the pending operator p, whose separators are
  // `s`; or the formula of the start of T up to `end`, the position of one of its
  // separators: the same start of the markup, so the same widths in front of the
  // separators before it.
  TRelationWidths(const u16& T, char16_t p, const TSeparators& s, TExprClass& whole,
                  std::size_t end = u16::npos)
      : TRelationWidths(T, p, s, TopRowOf(whole), end) {}
  // The same from the top row of that formula.
  TRelationWidths(const u16& T, char16_t p, const TSeparators& s, const TTopRow& whole,
                  std::size_t end = u16::npos) {
    FSeparators = s.List;
    std::erase_if(FSeparators, [&](const auto& at) { return at.first + at.second > end; });
    const bool sums = s.Sums;
    if (FSeparators.empty()) return;
    // The sign the builder makes for an operator of the text ("~" stands for "~~").
    auto sign = [](char16_t op) -> char16_t {
      return op == u'~' ? 0x2248 : op == u'-' ? 0x2212 : op;
    };
    std::vector<char16_t> expected;
    if (p == u'=' || p == u'~' || (sums && (p == u'+' || p == u'-'))) expected.push_back(sign(p));
    for (const auto& [at, length] : FSeparators) expected.push_back(sign(T[at]));
    if (!whole.Chain) return;
    std::vector<int> before;  // the width in front of each such sign of the top row
    std::size_t k = 0;
    int width = 0;
    for (const TTopRowBox& b : whole.Boxes) {
      if (b.Kind == TTopRowBox::Relation || (sums && b.Kind == TTopRowBox::Sum)) {
        if (k >= expected.size() || b.Symbol != expected[k]) return;
        before.push_back(width);
        ++k;
      }
      width += b.Width;
    }
    // Every relation must be a sign of the top row, in order: else which sign belongs to
    // which relation is not known.
    if (k != expected.size()) return;
    FBefore.assign(before.end() - static_cast<std::ptrdiff_t>(FSeparators.size()), before.end());
    FPending = p;
    FKnown = true;
  }

  // The separators whose widths can be known (none when nothing is known).
  static TSeparators Separators(const u16& T, char16_t p) {
    // The dummy "1:" of ":" is long enough to cut into the first relation; a bracketed text
    // after "*" gets brackets of its own. Both are left to the full search.
    if (p == u':' || MayHoldNegativeSpace(T) || (p == u'*' && IsOneBracketGroup(T))) return {};
    TSeparators out;
    out.List = RelationSeparators(T);
    // The same holds for the signs between summands (the converter reads a sum from the
    // left, a+b+c as (a+b)+c) where each makes a sign of the top row.
    out.Sums = SumSignsMapToTopRow(T);
    if (out.Sums) {
      // Both lists are in order and never share a position: merged, they are in order.
      const std::vector<std::size_t> sums = SumSignPositions(T);
      std::vector<std::pair<std::size_t, std::size_t>> merged;
      merged.reserve(out.List.size() + sums.size());
      std::size_t r = 0;
      for (std::size_t i : sums) {
        while (r < out.List.size() && out.List[r].first < i) merged.push_back(out.List[r++]);
        merged.emplace_back(i, 1);
      }
      merged.insert(merged.end(), out.List.begin() + static_cast<std::ptrdiff_t>(r),
                    out.List.end());
      out.List = std::move(merged);
    }
    return out;
  }

  // Whether the signs matched the separators (else nothing is known).
  bool Known() const { return FKnown; }
  // The width in front of the last separator (0 when nothing is known).
  int LastWidth() const { return FBefore.empty() ? 0 : FBefore.back(); }

  // At least how wide the left part of the break at i is (0 when nothing is known).
  int LeftAtLeast(const u16& T, std::size_t i) const {
    if (FBefore.empty()) return 0;  // nothing known
    // The separators end one after another: those that end by i are the first ones.
    const auto by = std::upper_bound(FSeparators.begin(), FSeparators.end(), i,
                                     [](std::size_t at, const auto& separator) {
                                       return at < separator.first + separator.second;
                                     });
    const int width = by == FSeparators.begin()
                          ? 0
                          : FBefore[static_cast<std::size_t>(by - FSeparators.begin() - 1)];
    if (width > 0 && FPending == u'*' && IsOneBracketGroup(u16v(T).substr(0, i))) return 0;
    return width;
  }

 private:
  std::vector<std::pair<std::size_t, std::size_t>> FSeparators;
  std::vector<int> FBefore;
  char16_t FPending = 0;
  bool FKnown = false;
};

}  // namespace

// The lines of one formula array while a template is typeset into it.
class TTemplateTypesetter {
 public:
  TTemplateTypesetter(TGraphicResult& gr, TExprClassesArray& Array, int MaxWidth)
      : FGr(gr),
        FOptions(gr.GraphicOptions()),
        FArray(Array),
        FMaxWidth(MaxWidth),
        FCanvas(gr.FWorkBitmap->Canvas()),
        F(FOptions.FontHeight) {}

  void Run(TTemplate& Template) {
    NewLine();
    for (std::size_t i = 0; i < Template.size(); ++i) {
      if (FGr.Aborted()) break;
      // A formula keeps room at the end of its last line for the punctuation after it.
      FReserve = i + 1 < Template.size() ? PunctuationWidth(Template[i + 1]) : 0;
      Element(Template[i]);
    }
    FReserve = 0;
    if (FHead) FArray.Add(std::move(FHead));
  }

 private:
  TFont LineFont(int height) const {
    TFont font;
    font.Name = FOptions.FontName;
    font.Height = height;
    return font;
  }

  // A new line starts empty; it joins the array as it is when nothing comes onto it.
  void NewLine() {
    if (FHead) FArray.Add(std::move(FHead));
    FHead = Box<TExprClass>();
    FHead->SetCanvas(&FCanvas);
    FHead->SetFont(LineFont(FOptions.FontHeight));
    FHasContent = false;
  }

  // Fills the new, empty line with a line typeset before; it must not change afterwards,
  // so a new line follows.
  void AddSharedLine(std::shared_ptr<TExprClass> line) {
    FHead.reset();
    FArray.AddShared(std::move(line));
    FHasContent = true;
  }

  long long LineWidth() const { return FHasContent ? FArray.LastLine()->Width() : 0; }

  // A box measured as it would stand in a line of that height.
  PExpr Prepared(PExpr box, int height) {
    box->SetFont(LineFont(height));  // before the canvas: the units are computed once
    box->SetCanvas(&FCanvas);
    return box;
  }

  bool FitsAfterLine(TExprClass& box, int reserve = 0) const {
    return LineWidth() + box.Width() + reserve <= FMaxWidth;
  }

  // Attaches the box after the line's content in the given colour; the whole line takes
  // the font height.
  void Append(PExpr box, TColor color, int height) {
    box->SetColor(color);
    if (!FHasContent) FArray.Add(Box<TExprChain>(std::move(FHead)));
    auto* chain = static_cast<TExprChain*>(FArray.LastLine());
    chain->BuildUpChain(std::move(box));
    chain->SetColor(color);
    chain->SetCanvas(&FCanvas);
    if (chain->Font() != LineFont(height)) chain->SetFont(LineFont(height));
    FHasContent = true;
  }

  void SetLineHeight(int height) { FArray.LastLine()->SetFont(LineFont(height)); }

  // The text record a text element becomes, or none for the other kinds.
  std::optional<TTextRecord> TextOf(const TMyVarRec& e) const {
    const TGraphicOptions& o = FOptions;
    switch (e.mVType) {
      case vtLocalizedString:
        return MakeTextRecord(
            GetLocalizedString(FGr.LangIniFile(), FGr.Language(), e.mVLocalizedString),
            o.TextFontColor, o.FontHeight, fsItalic, o.FontName);
      case vtStringConstant:
        return MakeTextRecord(e.mVStringConstant, o.TextFontColor, o.FontHeight, fsItalic,
                              o.FontName);
      case vtLocalizedTextRecord: {
        const TLocalizedTextRecord& r = e.mVTLocalizedTextRecord;
        return MakeTextRecord(
            GetLocalizedString(FGr.LangIniFile(), FGr.Language(), r.LocalizedText), r.Color,
            r.Height, r.Styles, r.FontName);
      }
      case vtTextRecord:
        return e.mVTTextRecord;
      default:
        return std::nullopt;
    }
  }

  int TextWidth(const TTextRecord& r, u16v text) {
    TFont font;
    font.Name = r.FontName;
    font.Height = r.Height;
    font.Style = r.Styles;
    FCanvas.SetFont(font);
    return FCanvas.TextWidth(text);
  }

  // The width of the punctuation a text element begins with (0 for other elements).
  int PunctuationWidth(const TMyVarRec& e) {
    const std::optional<TTextRecord> r = TextOf(e);
    if (!r) return 0;
    const u16v mark = LeadingPunctuation(r->Text);
    return mark.empty() ? 0 : TextWidth(*r, mark);
  }

  void Element(TMyVarRec& e) {
    const TGraphicOptions& o = FOptions;
    switch (e.mVType) {
      case vtLocalizedString:
      case vtStringConstant:
      case vtLocalizedTextRecord:
        e.mVTTextRecord = *TextOf(e);
        e.mVType = vtTextRecord;
        return Element(e);
      case vtTextRecord:
        return Text(e.mVTTextRecord);
      case vtIndex:
        return Number(e.mVIndex);
      case vtExprClass:
        if (e.mVTExprClass)
          Append(Prepared(PExpr(e.mVTExprClass), o.FontHeight), o.ExprFontColor, o.FontHeight);
        e.mVTExprClass = nullptr;  // the line owns it now
        return;
      case vtIndentMultiplier: {
        long long gap = static_cast<long long>(e.mVIndentMultiplier) * o.VerticalIndent;
        const int height = static_cast<int>(std::clamp<long long>(gap, 1, INT_MAX));
        Append(Prepared(BuildFormula(u"Empty"), height), o.ExprFontColor, height);
        return;
      }
      case vtBuildExprString:
        return Formula(e.mVBuildExprString);
      case vtExprClassType:
        return;  // unresolved: nothing to show
    }
  }

  void Text(const TTextRecord& record) {
    const u16v mark = LeadingPunctuation(record.Text);
    if (FHasContent && !mark.empty() && LineWidth() + TextWidth(record, record.Text) > FMaxWidth) {
      // The punctuation stays on the line it ends, even a little beyond the room; what
      // follows it wraps as usual.
      Append(
          Prepared(Box<TExprCustomText>(u16(mark), record.Styles, record.FontName), record.Height),
          record.Color, record.Height);
      F = record.Height;
      TTextRecord rest = record;
      rest.Text = record.Text.substr(mark.size());
      rest.Text.erase(0, std::min(rest.Text.find_first_not_of(u' '), rest.Text.size()));
      if (!rest.Text.empty()) Text(rest);
      return;
    }
    TTextRecordsArray pieces;
    const int first =
        FHasContent ? static_cast<int>(std::max<long long>(FMaxWidth - LineWidth(), 0)) : -1;
    FGr.WrapTextRecord(record, FMaxWidth, first, pieces);
    for (std::size_t j = 0; j < pieces.size(); ++j) {
      if (j > 0) NewLine();
      const TTextRecord& piece = pieces[j];
      if (piece.Text.empty()) continue;
      Append(Prepared(Box<TExprCustomText>(piece.Text, piece.Styles, piece.FontName), piece.Height),
             piece.Color, piece.Height);
      F = piece.Height;
    }
  }

  void Number(const u16& text) {
    PExpr number = Prepared(Box<TExprVar>(text), F);
    if (FitsAfterLine(*number)) {
      Append(std::move(number), FOptions.TextFontColor, F);
      return;
    }
    int height = FOptions.FontHeight;
    number->SetFont(LineFont(height));
    while (number->Width() > FMaxWidth && height > FOptions.MinFontHeight)
      number->SetFont(LineFont(--height));
    if (FHasContent) NewLine();
    Append(std::move(number), FOptions.TextFontColor, height);
    F = height;
  }

  // The markup of T, which follows the pending operator p (0 for none): a dummy "1" keeps
  // the text well-formed for the converter and is cut off again.
  u16 ConvertRest(const u16& T, char16_t p) {
    if (!p) return FGr.ToMarkup(T);
    u16 markup = FGr.ToMarkup(u"1" + u16(1, ConversionOperator(p)) + T);
    const u16 dummy = DummyMarkup(p);
    markup.erase(
        0, markup.starts_with(dummy) ? dummy.size() : std::min<std::size_t>(2, markup.size()));
    if (markup.starts_with(u".")) markup.erase(0, 1);
    if ((p == u'*' || p == u':') && IsOneBracketGroup(T)) {
      // The brackets must show, though the converter may have dropped them.
      if (markup.starts_with(u"(") && markup.ends_with(u")"))
        markup.insert(0, u"!");
      else
        markup = u"!(" + markup + u")";
    }
    return markup;
  }

  // The same behind an invisible box and the repeated operator.
  u16 Convert(const u16& T, char16_t p) {
    return p ? PendingPrefix(p) + ConvertRest(T, p) : ConvertRest(T, p);
  }

  // A formula of several boxes in a row stands in a chain of its own.
  PExpr BuildMarkup(const u16& markup) {
    PExpr formula = BuildFormula(markup);
    if (FGr.Notation == TNotation::School) ApplySchoolNotation(*formula, FGr.Language());
    if (formula->Next()) formula = Box<TExprChain>(std::move(formula));
    return Prepared(std::move(formula), F);
  }

  TGraphicResult::TRestKey RestKey(const u16& T, char16_t p) const {
    return {T, p, F, FReserve, FMaxWidth, FGr.Notation};
  }

  // The widths in front of the separators of T, read off a formula of its start alone when
  // that start is too wide for the line already (so is then the whole rest); none otherwise.
  // `positions` are T's break positions: a start ends at one of them.
  std::optional<TRelationWidths> StartWidths(const u16& T, char16_t p,
                                             const std::vector<std::size_t>& positions,
                                             const TSeparators& separators) {
    std::vector<std::size_t> ends;
    for (const auto& [at, length] : separators.List)
      if (std::binary_search(positions.begin(), positions.end(), at)) ends.push_back(at);
    const long long room = FMaxWidth - LineWidth();
    // Characters, doubled while the start is not wide enough: at first as many as the starts
    // measured before suggest, a power of two, so that the steps of a solution share starts.
    std::size_t reach = 256;
    if (FGr.FStartWidthPerChar > 0) {
      const long double needed = static_cast<long double>(room) * 5 / 4 / FGr.FStartWidthPerChar;
      for (reach = 32; reach < 256 && reach < needed;) reach *= 2;
    }
    for (std::size_t k = 0; k < ends.size();) {
      while (k + 1 < ends.size() && ends[k] < reach) ++k;
      const std::size_t end = ends[k];
      if (end >= T.size() / 2) return std::nullopt;  // hardly shorter than the whole
      TRelationWidths widths(T, p, separators, StartRow(Convert(T.substr(0, end), p)), end);
      if (!widths.Known()) return std::nullopt;
      if (widths.LastWidth() > 0)
        FGr.FStartWidthPerChar =
            static_cast<long double>(widths.LastWidth()) / static_cast<long double>(end);
      if (widths.LastWidth() > room) return widths;
      reach = 2 * end;
      ++k;
    }
    return std::nullopt;
  }

  // The top row of the formula of a start of a rest, built only the first time.
  const TTopRow& StartRow(u16 markup) {
    if (auto known = FGr.FStartRows.find({markup, F}); known != FGr.FStartRows.end())
      return known->second;
    TTopRow row = TopRowOf(*BuildMarkup(markup));
    const std::size_t size = markup.size() + row.Boxes.size() * sizeof(TTopRowBox);
    MakeRoom(FGr.FStartRows, FGr.FStartRowsSize, size);
    FGr.FStartRowsSize += size;
    return FGr.FStartRows.try_emplace({std::move(markup), F}, std::move(row)).first->second;
  }

  // Repeats the lines of a rest typeset before from a new line on (none when it was not).
  // Every line but the last, which what follows may still join, is built once and then
  // shared by all the arrays that repeat it.
  const TGraphicResult::TRestLines* RepeatRest(const TGraphicResult::TRestKey& key) {
    const auto hit = FGr.FRestLines.find(key);
    if (hit == FGr.FRestLines.end()) return nullptr;
    for (const TGraphicResult::TRestLines* lines = &hit->second;; lines = lines->Next) {
      if (lines->Next && lines->Built) {
        AddSharedLine(lines->Built);
      } else {
        Append(BuildMarkup(lines->Line), FOptions.ExprFontColor, F);
        if (lines->Next) lines->Built = FArray.SharedLastLine();
      }
      if (!lines->Next) return &hit->second;
      NewLine();
    }
  }

  // Keeps the lines each rest in `rests` began with (the last rest goes on with `after`).
  void RememberRests(std::vector<TGraphicResult::TRestKey>& rests, std::vector<u16>& lines,
                     const TGraphicResult::TRestLines* after) {
    for (std::size_t k = rests.size(); k-- > 0;) {
      const std::size_t size = rests[k].Text.size() + lines[k].size();
      // What follows this rest is gone with the others.
      if (MakeRoom(FGr.FRestLines, FGr.FRestLinesSize, size) && after) return;
      auto [at, added] =
          FGr.FRestLines.try_emplace(std::move(rests[k]), TGraphicResult::TRestLines{});
      if (added) {
        at->second = {std::move(lines[k]), after, nullptr};
        FGr.FRestLinesSize += size;
      }
      after = &at->second;
    }
  }

  // Whether the left part of a break with this markup was built before and is too wide
  // for the line.
  bool KnownTooWide(const u16& markup) const {
    const auto known = FGr.FLeftWidths.find({markup, F});
    return known != FGr.FLeftWidths.end() && LineWidth() + known->second > FMaxWidth;
  }

  void RememberWidth(u16 markup, int width) {
    const std::size_t size = markup.size();
    MakeRoom(FGr.FLeftWidths, FGr.FLeftWidthsSize, size);
    if (FGr.FLeftWidths.try_emplace({std::move(markup), F}, width).second)
      FGr.FLeftWidthsSize += size;
  }

  void Formula(const u16& notation) {
    const TColor color = FOptions.ExprFontColor;
    u16 T = notation;
    char16_t p = 0;
    // The continuation built for the last break, which is often the next whole rest.
    PExpr built;
    u16 builtMarkup;
    // The rests that started a new line, and the line each of them made.
    std::vector<TGraphicResult::TRestKey> rests;
    std::vector<u16> lines;
    // The continuation of a rest on a new line is built only once the rest is known to fit:
    // it is the whole rest itself, after "*" behind one more invisible box, exactly as wide.
    bool deferred = false;
    auto finish = [&](PExpr box, u16 markup, const TGraphicResult::TRestLines* after) {
      if (box) Append(std::move(box), color, F);
      if (!rests.empty()) {
        if (lines.size() < rests.size()) lines.push_back(std::move(markup));
        RememberRests(rests, lines, after);
      }
    };
    for (;;) {
      if (FGr.Aborted()) return;
      const auto positions = BreakPositions(T);
      const TSeparators separators = TRelationWidths::Separators(T, p);
      // A long rest too wide for the line already at its start is not built as a whole.
      std::optional<TRelationWidths> known;
      if (!built && !FGr.BuildEveryBreak) known = StartWidths(T, p, positions, separators);
      PExpr formula;
      if (!known) {
        const u16 whole = Convert(T, p);
        formula = built && builtMarkup == whole ? std::move(built) : BuildMarkup(whole);
        built.reset();
        if (FitsAfterLine(*formula, FReserve)) {
          if (std::exchange(deferred, false) && p == u'*') {
            u16 markup = u"empty" + OperatorMarkup(p) + ConvertRest(T, p);
            PExpr continuation = BuildMarkup(markup);
            if (continuation->Width() + FReserve <= FMaxWidth)
              return finish(std::move(continuation), std::move(markup), nullptr);
          }
          return finish(std::move(formula), whole, nullptr);
        }
        known.emplace(T, p, separators, *formula);
      }
      deferred = false;

      bool broken = false;
      for (auto it = positions.rbegin(); it != positions.rend() && !broken; ++it) {
        const std::size_t i = *it;
        const char16_t op = T[i];
        // Too wide already before its last relation: not built.
        if (!FGr.BuildEveryBreak && LineWidth() + known->LeftAtLeast(T, i) > FMaxWidth) continue;
        u16 leftMarkup = Convert(T.substr(0, i), p) + OperatorMarkup(op) + u"empty";
        if (!FGr.BuildEveryBreak && KnownTooWide(leftMarkup)) continue;
        PExpr left = BuildMarkup(leftMarkup);
        if (!FitsAfterLine(*left)) {
          if (!FGr.BuildEveryBreak) RememberWidth(std::move(leftMarkup), left->Width());
          continue;
        }
        if (!FGr.BuildEveryBreak) RememberWidth(leftMarkup, left->Width());
        Append(std::move(left), color, F);
        if (lines.size() < rests.size()) lines.push_back(std::move(leftMarkup));
        T = T.substr(op == u'~' ? i + 2 : i + 1);
        p = op;
        NewLine();
        broken = true;  // unless it fits now, the rest is broken again on this new line
        // Building every break is the slow way the quick one is checked against.
        if (!FGr.BuildEveryBreak) {
          TGraphicResult::TRestKey key = RestKey(T, p);
          if (const auto* repeated = RepeatRest(key)) return finish(nullptr, u16(), repeated);
          rests.push_back(std::move(key));
          deferred = true;
          break;
        }
        u16 markup = u"empty" + OperatorMarkup(p) + ConvertRest(T, p);
        PExpr continuation = BuildMarkup(markup);
        if (continuation->Width() + FReserve <= FMaxWidth)
          return finish(std::move(continuation), std::move(markup), nullptr);
        built = std::move(continuation);
        builtMarkup = std::move(markup);
      }
      if (broken) continue;

      // The font shrinks to make the line fit: such a rest is not kept.
      if (!formula) formula = BuildMarkup(Convert(T, p));
      Append(std::move(formula), color, F);
      int height = F;
      while (FArray.LastLine()->Width() > FMaxWidth && height > FOptions.MinFontHeight)
        SetLineHeight(--height);
      F = height;
      return;
    }
  }

  TGraphicResult& FGr;
  const TGraphicOptions& FOptions;
  TExprClassesArray& FArray;
  long long FMaxWidth;
  TCanvas& FCanvas;
  int F;        // the font height of the line being built
  PExpr FHead;  // the line begun last while it is empty
  bool FHasContent = false;
  int FReserve = 0;  // room kept for the punctuation after the element being typeset
};

std::size_t TGraphicResult::TRestKeyHash::operator()(const TRestKey& k) const {
  std::size_t h = std::hash<u16>()(k.Text);
  for (long long v :
       {static_cast<long long>(k.Pending), static_cast<long long>(k.FontHeight),
        static_cast<long long>(k.Reserve), k.MaxWidth, static_cast<long long>(k.Notation)})
    h = h * 1000003u ^ std::hash<long long>()(v);
  return h;
}

std::size_t TGraphicResult::TWidthKeyHash::operator()(const TWidthKey& k) const {
  return std::hash<u16>()(k.Markup) * 1000003u ^ std::hash<int>()(k.FontHeight);
}

int TGraphicResult::CalculateMaxWidth(int NestingLevel, bool UnderBruteSolutionHeader) const {
  const TGraphicOptions& o = FGraphicOptions;
  long long width = static_cast<long long>(o.MaxImageWidth) - o.OuterIndent;
  if (NestingLevel >= 2)
    width -=
        o.NestingIndentAfterHeader + static_cast<long long>(NestingLevel - 2) * o.NestingIntent;
  if (UnderBruteSolutionHeader) width -= o.NestingIndentAfterBruteSolutionHeader;
  return static_cast<int>(std::clamp<long long>(width, INT_MIN, INT_MAX));
}

std::unique_ptr<TExprClassesArray> TGraphicResult::BuildTExprClassesArrayFromTemplate(
    TTemplate& Template, int NestingLevel, bool UnderBruteSolutionHeader) {
  FillSomeExprClassesInTemplate(Template);
  auto array = std::make_unique<TExprClassesArray>();
  TTemplateTypesetter(*this, *array, CalculateMaxWidth(NestingLevel, UnderBruteSolutionHeader))
      .Run(Template);
  // Measured now, so that the lines keep their sizes without the work picture.
  array->Width();
  array->Height();
  array->SetCanvas(nullptr);
  return array;
}

std::unique_ptr<TExprClassesArray> TGraphicResult::BuildTExprClassesArrayFromCTemplate(
    TCompositeTemplate& CTemplate, int NestingLevel, bool UnderBruteSolutionHeader) {
  auto array = std::make_unique<TExprClassesArray>();
  for (TTemplate& line : CTemplate) {
    if (Aborted()) break;
    auto part = BuildTExprClassesArrayFromTemplate(line, NestingLevel, UnderBruteSolutionHeader);
    while (part->Count() > 0) {
      // Lines are taken from the end; put them back in order.
      std::vector<std::shared_ptr<TExprClass>> lines;
      while (part->Count() > 0) lines.push_back(part->TakeLastLine());
      for (auto it = lines.rbegin(); it != lines.rend(); ++it) array->AddShared(std::move(*it));
    }
  }
  return array;
}

void TGraphicResult::WrapTextRecord(const TTextRecord& Record, int MaxWidth, int FirstLineWidth,
                                    TTextRecordsArray& Pieces) {
  TCanvas& canvas = FWorkBitmap->Canvas();
  int height = Record.Height;
  auto width = [&](u16v text) {
    TFont font;
    font.Name = Record.FontName;
    font.Height = height;
    font.Style = Record.Styles;
    canvas.SetFont(font);
    return canvas.TextWidth(text);
  };
  auto piece = [&](u16 text) {
    TTextRecord r = Record;
    r.Text = std::move(text);
    r.Height = height;
    Pieces.push_back(std::move(r));
  };
  u16 rest = Record.Text;
  const std::size_t firstPiece = Pieces.size();
  while (!rest.empty()) {
    const bool onFirstLine = FirstLineWidth != -1 && Pieces.size() == firstPiece;
    const int limit = onFirstLine ? FirstLineWidth : MaxWidth;
    if (width(rest) <= limit) {
      piece(std::move(rest));
      return;
    }
    if (onFirstLine) {
      piece(u"");  // the text starts on the next line
      continue;
    }
    std::vector<u16> words;
    for (std::size_t at = 0; at < rest.size();) {
      const std::size_t end = std::min(rest.find(u' ', at), rest.size());
      if (end > at) words.push_back(rest.substr(at, end - at));
      at = end + 1;
    }
    u16 line;
    std::size_t taken = 0;
    for (; taken < words.size(); ++taken) {
      u16 longer = line.empty() ? words[taken] : line + u" " + words[taken];
      if (width(longer) > limit) break;
      line = std::move(longer);
    }
    if (taken == 0) {
      if (height > FGraphicOptions.MinFontHeight && height > 1) {
        --height;
        continue;
      }
      // The floor is reached: the word stands alone on its line, wider than the room.
      line = words.empty() ? u16() : words[0];
      taken = words.empty() ? 0 : 1;
      if (words.empty()) return;
    }
    piece(std::move(line));
    u16 remaining;
    for (std::size_t k = taken; k < words.size(); ++k) {
      if (!remaining.empty()) remaining += u' ';
      remaining += words[k];
    }
    rest = std::move(remaining);
  }
}

}  // namespace tavrimesh
