/*
 * Turns a line of formula markup into a linked tree of TExpr boxes by recursive descent.
 * Preprocess first folds multi-character signs into single control codes, so the parser decides by
 * one character at a time. Control then runs from ParseList down through ParseRelation, ParseSum,
 * ParseProduct and ParseFactor to ParsePrimary, which comes back to ParseList for whatever stands
 * in brackets. These methods share the text S, the position P and the flags Build and PostSymbols,
 * so one builder handles one formula at a time. Each level returns a row of boxes with shape bits,
 * from which its caller decides whether brackets are needed. Errors leave as EIncorrectExpr.
 */
#include "output/expr_builder.h"

#include <algorithm>
#include <array>

#include "output/formula_text.h"
#include "output/lang_texts.h"

namespace tavrimesh {

namespace {

// Bits of TPart::Shape. kCompound marks a part that needs brackets when it becomes the base of a
// power or index; kSigned marks one that begins with its own sign. ParseSum brackets a term only
// when both are set.
constexpr int kCompound = 1, kSigned = 2;

// Control characters of the pre-processed text.
constexpr char16_t cNotEqual = 1, cGreaterEqual = 2, cLessEqual = 3, cMuchGreater = 4,
                   cMuchLess = 5, cArrow = 6, cApprox = 7, cPlusMinus = 8, cMinusPlus = 9,
                   cIdentical = 10, cDivSign = 11, cCrossSign = 12, cEllipsis = 13,
                   cGreaterSim = 14, cLessSim = 15, cSlashSign = 16, cShownBracket = 17,
                   cDotSign = 18, cSideBySide = 19, cSimEqual = 20;

struct TPair {
  char16_t a, b, code;
};
// No two entries share both characters, so their order does not matter. An entry that begins with
// a non-ASCII character would not fit the kPairStarts table.
constexpr std::array<TPair, 19> kPairs{{{u'<', u'>', cNotEqual},
                                        {u'>', u'=', cGreaterEqual},
                                        {u'<', u'=', cLessEqual},
                                        {u'>', u'>', cMuchGreater},
                                        {u'<', u'<', cMuchLess},
                                        {u'-', u'>', cArrow},
                                        {u'~', u'~', cApprox},
                                        {u'+', u'-', cPlusMinus},
                                        {u'-', u'+', cMinusPlus},
                                        {u'=', u'=', cIdentical},
                                        {u'/', u'+', cDivSign},
                                        {u'*', u'+', cCrossSign},
                                        {u'>', u'~', cGreaterSim},
                                        {u'<', u'~', cLessSim},
                                        {u'/', u'/', cSlashSign},
                                        {u'!', u'(', cShownBracket},
                                        {u'*', u'.', cDotSign},
                                        {u'*', u'*', cSideBySide},
                                        {u'=', u'~', cSimEqual}}};

// The order follows the Unicode Greek block, since GreekLetter computes the character from the
// index; moving an entry changes the letter shown.
const char16_t* const kGreek[] = {u"ALPHA", u"BETA",    u"GAMMA",   u"DELTA", u"EPSILON", u"ZETA",
                                  u"ETA",   u"THETA",   u"IOTA",    u"KAPPA", u"LAMBDA",  u"MU",
                                  u"NU",    u"XI",      u"OMICRON", u"PI",    u"RHO",     u"SIGMA",
                                  u"TAU",   u"UPSILON", u"PHI",     u"CHI",   u"PSI",     u"OMEGA"};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
// Latin letters and the Russian alphabet, whose U+0401 and U+0451 lie outside the contiguous
// range. The underscore is left out because it is the index operator.
bool IsIdentStart(char16_t c) {
  return IsAsciiLetter(c) || c == 0x0401 || c == 0x0451 || (c >= 0x0410 && c <= 0x044F);
}
bool IsIdentChar(char16_t c) { return IsIdentStart(c) || IsDigit(c); }

// Changes ASCII letters only, which is enough for comparing with the keywords; Cyrillic letters
// pass through as they are.
u16 Upper(u16v s) {
  u16 r(s);
  for (char16_t& c : r)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return r;
}

// The Greek letter a name stands for, or 0: capital unless the name begins with a small
// ASCII letter.
char16_t GreekLetter(const u16& name) {
  // Compared letter by letter with the capital names: most names are no Greek letter.
  auto matches = [&name](u16v greek) {
    if (greek.size() != name.size()) return false;
    for (std::size_t k = 0; k < greek.size(); ++k) {
      const char16_t c = name[k];
      if ((c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c) != greek[k]) return false;
    }
    return true;
  };
  // The shortest names, such as MU, have two letters and the longest, such as EPSILON, seven.
  if (name.size() < 2 || name.size() > 7) return 0;
  for (int i = 0; i < 24; ++i) {
    if (!matches(kGreek[i])) continue;
    // The block has a gap after RHO. RHO has index 16 and gives 0x03A1; SIGMA has index 17 and
    // gives 0x0391 + 17 + 1 = 0x03A3.
    char16_t capital = static_cast<char16_t>(0x0391 + i + (i >= 17 ? 1 : 0));  // no U+03A2
    // The first letter alone decides: "sigma" gives 0x03A3 + 32 = 0x03C3, while "Sigma" and
    // "SIGMA" both give 0x03A3.
    bool small = name[0] >= u'a' && name[0] <= u'z';
    return small ? static_cast<char16_t>(capital + 32) : capital;
  }
  return 0;
}

// "x12" -> "x" and "12".
void SplitTrailingDigits(const u16& name, u16& base, u16& digits) {
  // Stops at the first character, so base is not empty for a non-empty name. Digits in the middle
  // stay: "a1b2" splits into "a1b" and "2".
  std::size_t n = name.size();
  while (n > 1 && IsDigit(name[n - 1])) --n;
  // name must not be the same object as base, or the digits would be lost before the next line
  // reads them.
  base = name.substr(0, n);
  digits = name.substr(n);
}

u16 Utf16(int v) { return FromUtf8(std::to_string(v)); }

u16 MarkupErrorMessage(TMarkupError error, int position, TEngineLocalizationLanguage language) {
  u16 text(MarkupErrorText(error, language));
  // An unfinished string is noticed only at the end of the text, so it is thrown with position 0
  // and its message carries no number.
  if (error != TMarkupError::UnfinishedString) text += Utf16(position);
  return text;
}

}  // namespace

// The text of what() is fixed to ellRU when the error is made. The code and position are kept as
// well, so that Message can compose the text again in another language.
EIncorrectExpr::EIncorrectExpr(TMarkupError error, int position)
    : std::runtime_error(ToUtf8(MarkupErrorMessage(error, position, ellRU))),
      FError(error),
      FPosition(position) {}

u16 EIncorrectExpr::Message(TEngineLocalizationLanguage Language) const {
  return MarkupErrorMessage(FError, FPosition, Language);
}

// Bounds the recursion so that deep nesting ends in a TooDeep error instead of exhausting the
// stack. ParseList and ParseFactor each hold a guard, so one pair of brackets uses up two levels.
struct TNestingGuard {
  TExprBuilder& B;
  explicit TNestingGuard(TExprBuilder& b) : B(b) {
    if (++B.FDepth > TExprBuilder::MaxNesting) {
      // A destructor does not run for an object whose constructor threw, so the count is taken
      // back by hand before the error leaves.
      --B.FDepth;
      B.Error(TMarkupError::TooDeep);
    }
  }
  ~TNestingGuard() { --B.FDepth; }
};

// The characters a pair of kPairs begins with.
constexpr std::array<bool, 128> kPairStarts = [] {
  std::array<bool, 128> starts{};
  for (const TPair& p : kPairs) starts[p.a] = true;
  return starts;
}();

// Scans from left to right and takes a pair as soon as it meets one: "a<=b" becomes three
// characters, and "a+-b" reads as a plus-minus sign, not as a plus followed by a negative b. Apart
// from " & ", spaces are kept.
u16 TExprBuilder::Preprocess(u16v s) {
  u16 out;
  // Replacements only shorten the text; the extra place is for the space that the callers append.
  out.reserve(s.size() + 1);
  for (std::size_t i = 0; i < s.size();) {
    const char16_t c = s[i];
    if (c == u'.' && s.substr(i, 3) == u"...") {
      out += cEllipsis;
      i += 3;
      continue;
    }
    if (c == u' ' && s.substr(i, 3) == u" & ") {
      out += u'&';
      i += 3;
      continue;
    }
    bool paired = false;
    // Most characters begin no pair, so the table spares them the search. The size test must come
    // before the lookup, since Cyrillic text has codes above 127.
    if (i + 1 < s.size() && c < kPairStarts.size() && kPairStarts[c])
      for (const TPair& p : kPairs)
        if (s[i] == p.a && s[i + 1] == p.b) {
          out += p.code;
          i += 2;
          paired = true;
          break;
        }
    if (!paired) out += s[i++];
  }
  return out;
}

// Parses and builds in a single pass, so an error may come when part of the tree already exists;
// the owning pointers release it. Empty markup fails with InvalidCharacter, because a primary is
// required.
PExpr TExprBuilder::BuildExpr(u16v expr) {
  S = Preprocess(expr) + u" ";
  Build = true;
  // Positions count from 1 in the preprocessed text, so the character at P is S[P - 1].
  P = 1;
  FDepth = FRepeats = 0;
  // Set on each call because an error thrown while an index was being read leaves it false.
  PostSymbols = true;
  return ParseList(TListWrap::Chain, true).Row;
}

// Runs the grammar twice over the same text. The first pass has Build off, so the box helpers
// return null and only the syntax is tested; a faulty formula throws before the building pass
// starts. Code in the grammar must therefore cope with null rows and move P the same way in both
// passes.
PExpr TExprBuilder::SafeBuildExpr(u16v expr) {
  S = Preprocess(expr) + u" ";
  Build = false;
  P = 1;
  FDepth = FRepeats = 0;
  PostSymbols = true;
  ParseList(TListWrap::Chain, true);
  Build = true;
  P = 1;
  return ParseList(TListWrap::Chain, true).Row;
}

PExpr BuildFormula(u16v markup) {
  TExprBuilder builder;
  return builder.BuildExpr(markup);
}

// ---- Reading ---------------------------------------------------------------------------

char16_t TExprBuilder::Cur() const {
  // Gives 0 past the end, a value that no grammar rule accepts, so callers can look ahead without
  // testing the length.
  return P >= 1 && static_cast<std::size_t>(P) <= S.size() ? S[P - 1] : 0;
}

void TExprBuilder::Error(TMarkupError error) const { throw EIncorrectExpr(error, P); }

void TExprBuilder::Expect(char16_t c) {
  if (Cur() != c) {
    // Error always throws, so the cases do not run into one another.
    switch (c) {
      case u']':
        Error(TMarkupError::ExpectedSquareClose);
      case u'}':
        Error(TMarkupError::ExpectedFigureClose);
      case u'|':
        Error(TMarkupError::ExpectedModuleClose);
      default:
        Error(TMarkupError::ExpectedRoundClose);
    }
  }
  ++P;
}

void TExprBuilder::ExpectComma() {
  if (Cur() != u',') Error(TMarkupError::ExpectedComma);
  ++P;
}

// With no number at P it returns 0 and does not move, so an omitted parameter counts as 0.
int TExprBuilder::ReadInteger() {
  int v = 0;
  std::size_t n = formula::ScanInteger(u16v(S).substr(P - 1), v);
  P += static_cast<int>(n);
  return n ? v : 0;
}

// Reads the argument of STRING in one of two forms and consumes the closing bracket in both.
// Unquoted text ends at the first ")"; quoted text may contain brackets, and "a""b" in quotes
// gives a"b.
u16 TExprBuilder::ReadString() {
  u16 text;
  const int end = static_cast<int>(S.size());
  if (Cur() == u'"') {
    ++P;
    for (;;) {
      if (P > end) throw EIncorrectExpr(TMarkupError::UnfinishedString, 0);
      char16_t c = Cur();
      ++P;
      if (c != u'"') {
        text += c;
      } else if (Cur() == u'"' && P <= end) {
        text += u'"';  // a doubled quote stands for one
        ++P;
      } else {
        break;
      }
    }
    Expect(u')');
    return text;
  }
  for (;;) {
    if (P > end) throw EIncorrectExpr(TMarkupError::UnfinishedString, 0);
    char16_t c = Cur();
    ++P;
    if (c == u')') return text;
    text += c;
  }
}

// ---- Rows ------------------------------------------------------------------------------

void TExprBuilder::Append(PExpr& row, PExpr value) {
  // A null value is skipped, which lets the grammar run unchanged when nothing is being built.
  if (!value) return;
  if (!row)
    row = std::move(value);
  else
    row->AddNext(std::move(value));
}

// Keeps the tail in last so that a long row is not walked again for each addition. last must be
// the true end of row, so nothing else may extend the row in between.
void TExprBuilder::Append(PExpr& row, TExprClass*& last, PExpr value) {
  if (!value) return;
  // Taken before the move, which empties value. The value may itself be a row of several boxes, so
  // its own end becomes the new tail.
  TExprClass* end = value->Last();
  if (!row)
    row = std::move(value);
  else
    row->AddNext(std::move(value), last);
  last = end;
}

// Multiplies row by value, trying the forms without a sign first: at the end of the row, then
// inside it, and last with a dot in between. The order of factors may therefore differ from the
// markup.
void TExprBuilder::JoinProduct(PExpr& row, PExpr value) {
  if (!Build || !value) return;
  if (!row) {
    row = std::move(value);
    return;
  }
  TExprClass* L = row->Last();
  TExprClass* F = row.get();
  TExprClass* E = value->Last();
  const int valueType = value->FTType();
  // 2*x -> "2x", a*b -> "ab"
  if ((L->FTType() & ftMayPrecedeFactor) && (valueType & ftMayFollowFactor)) {
    row->AddNext(std::move(value));
    return;
  }
  // The last test already demands that E may precede a factor, so the first one comes down to F
  // being unable to follow one. Only then is a place inside the row looked for.
  if (!((E->FTType() & ftMayPrecedeFactor) && (F->FTType() & ftMayFollowFactor)) &&
      (valueType & ftMayFollowFactor) && (E->FTType() & ftMayPrecedeFactor)) {
    // The factor may stand inside the row, where a box that may precede it is followed by
    // one that may follow it.
    for (TExprClass* X = row.get(); X->Next(); X = X->Next()) {
      if ((X->FTType() & ftMayPrecedeFactor) && (X->Next()->FTType() & ftMayFollowFactor)) {
        // Splices value in between X and its successor: for a row A, B the result is A, value, B.
        // The remainder must be cut off and hung on the end of value before value is given to X,
        // as each box owns the next.
        PExpr rest = X->CutOff();
        TExprClass* last = value->Last();
        last->SetNext(std::move(rest));
        X->SetNext(std::move(value));
        return;
      }
    }
  }
  // No neighbours fit together without a sign, so a middle dot keeps the factors apart.
  row->AddNext(Make<TExprSign>(0x00B7));
  row->AddNext(std::move(value));
}

// Closes a finished list in the box that its context asks for. Where brackets or an enclosing box
// make it a unit, shape is reset to 0, so that outer levels add no second pair. The row must not
// be null while building.
PExpr TExprBuilder::Wrap(TListWrap wrap, PExpr row, int& shape) {
  // Leaves before shape is touched, so shapes in the checking pass can differ from the real ones;
  // ParseSum tests Build before it acts on them.
  if (!Build) return nullptr;
  const bool several = row->Next() != nullptr;
  switch (wrap) {
    case TListWrap::Chain:
      return several ? Make<TExprChain>(std::move(row)) : std::move(row);
    case TListWrap::Round:
      shape = 0;
      return Make<TExprRound>(std::move(row));
    case TListWrap::Argument:
      if (!several) return row;
      shape = 0;
      return Make<TExprArgument>(std::move(row));
    case TListWrap::Base: {
      if (several) {
        shape = 0;
        return Make<TExprBase>(std::move(row));
      }
      // One box can still be compound: in SQR(a/b) the ratio is a single box, yet it needs
      // brackets before the 2 is attached.
      if (shape & kCompound) {
        shape = 0;
        return Make<TExprBracketed>(std::move(row), ebRound, ebRound);
      }
      return row;
    }
    case TListWrap::Module:
      shape = 0;
      return Make<TExprBracketed>(std::move(row), ebModule, ebModule);
    case TListWrap::Square:
      shape = 0;
      return Make<TExprBracketed>(std::move(row), ebSquare, ebSquare);
    case TListWrap::Figure:
      shape = 0;
      return Make<TExprBracketed>(std::move(row), ebFigure, ebFigure);
    default:
      return row;
  }
}

// ---- Grammar ---------------------------------------------------------------------------

TExprBuilder::TPart TExprBuilder::ParseList(TListWrap wrap, bool commas) {
  // Reads relations joined by "&", which puts them side by side, or by commas. With commas false a
  // comma ends the list and stays unread, which is how POW, ROOT and the like find the border
  // between their arguments.
  TNestingGuard guard(*this);
  TPart first = ParseRelation();
  PExpr row = std::move(first.Row);
  TExprClass* last = row ? row->Last() : nullptr;
  int shape = first.Shape, items = 1;
  for (;;) {
    if (Cur() == u'&') {
      ++P;
    } else if (Cur() == u',' && commas) {
      ++P;
      Append(row, last, Make<TExprComma>());
      Append(row, last, Make<TExprSpace>(7));
      while (Cur() == u' ') ++P;
    } else {
      break;
    }
    Append(row, last, ParseRelation().Row);
    ++items;
  }
  // A list of several items counts as compound whatever its first item was; a single item keeps
  // its own shape.
  if (items > 1) shape = kCompound;
  PExpr wrapped = Wrap(wrap, std::move(row), shape);
  return {std::move(wrapped), shape};
}

TExprBuilder::TPart TExprBuilder::ParseRelation() {
  TPart part = ParseSum();
  TExprClass* last = part.Row ? part.Row->Last() : nullptr;
  for (;;) {
    char16_t sign;
    switch (Cur()) {
      case cNotEqual:
        sign = 0x2260;
        break;
      case cGreaterEqual:
        sign = 0x2265;
        break;
      case cLessEqual:
        sign = 0x2264;
        break;
      case cMuchGreater:
        // Sign values are not the control codes of the text: cMuchGreater is 4 there, but its sign
        // is 2.
        sign = 2;
        break;
      case cMuchLess:
        sign = 1;
        break;
      case cArrow:
        sign = 0x2192;
        break;
      case cApprox:
        sign = 0x2248;
        break;
      case cIdentical:
        sign = 0x2261;
        break;
      case cGreaterSim:
        sign = 4;
        break;
      case cLessSim:
        sign = 3;
        break;
      case cSimEqual:
        sign = 7;
        break;
      case u'<':
      case u'=':
      case u'>':
      case u'~':
        sign = Cur();
        break;
      default:
        return part;
    }
    ++P;
    Append(part.Row, last, Make<TExprSign>(sign));
    Append(part.Row, last, ParseSum().Row);
    // The whole is compound now, while kSigned depends only on how the leftmost operand begins.
    part.Shape = kCompound | (part.Shape & kSigned);
  }
}

TExprBuilder::TPart TExprBuilder::ParseSum() {
  TPart part = ParseProduct();
  TExprClass* last = part.Row ? part.Row->Last() : nullptr;
  for (;;) {
    char16_t sign;
    switch (Cur()) {
      case u'+':
        sign = u'+';
        break;
      case u'-':
        sign = 0x2212;
        break;
      case cPlusMinus:
        sign = 5;
        break;
      case cMinusPlus:
        sign = 6;
        break;
      default:
        return part;
    }
    ++P;
    // The term is read before its sign is appended, so that it can still be bracketed on its own:
    // "a++b" is shown as a+(+b).
    TPart term = ParseProduct();
    // a+(+b): a term that begins with its own sign goes in brackets
    if ((term.Shape & (kCompound | kSigned)) == (kCompound | kSigned) && Build)
      term.Row = Make<TExprRound>(std::move(term.Row));
    Append(part.Row, last, Make<TExprSign>(sign));
    Append(part.Row, last, std::move(term.Row));
    part.Shape = kCompound | (part.Shape & kSigned);
  }
}

namespace {
// Numerator and denominator lose brackets that are there only to group.
void LoseRemovableBrackets(TExprClass* box) {
  auto* b = dynamic_cast<TExprBracketed*>(box);
  // The box must stand alone and carry both flags; brackets that do more than group are kept. A
  // null box fails the cast and is ignored.
  if (b && !box->Next() &&
      (b->FTType() & (ftRemovableBrackets | ftBracketed)) == (ftRemovableBrackets | ftBracketed))
    b->RemoveBrackets();
}
}  // namespace

// Gathers factors into a numerator and a denominator. Each "/" sends just the next factor below
// the line, and other operators go on above it: a/b/c becomes a over bc, and a/b*c becomes ac over
// b.
TExprBuilder::TPart TExprBuilder::ParseProduct() {
  TPart first = ParseFactor();
  PExpr numerator = std::move(first.Row), denominator;
  int shape = first.Shape;
  bool several = false, hasDenominator = false;
  for (;;) {
    const char16_t c = Cur();
    char16_t sign = 0;
    switch (c) {
      case u'*':
      case u'/':
      case cSideBySide:
        break;
      case cDivSign:
        sign = 0x00F7;
        break;
      case cCrossSign:
        sign = 0x00D7;
        break;
      case cSlashSign:
        sign = u'/';
        break;
      case cDotSign:
        sign = 0x00B7;
        break;
      default:
        // A break would leave only the switch, not the loop.
        goto done;
    }
    ++P;
    {
      PExpr factor = ParseFactor().Row;
      if (c == u'*') {
        JoinProduct(numerator, std::move(factor));
      } else if (c == u'/') {
        JoinProduct(denominator, std::move(factor));
        hasDenominator = true;
      } else {
        // "**" has no sign of its own, so its factor simply follows. These operators keep the
        // order as written, unlike "*", which may rearrange factors in JoinProduct.
        if (sign) Append(numerator, Make<TExprSign>(sign));
        Append(numerator, std::move(factor));
      }
    }
    several = true;
  }
done:
  if (!hasDenominator) {
    // A lone factor keeps its shape. A product stays signed if its first factor was, so in
    // "c++a*b" the whole of +ab goes into brackets.
    if (several) shape = kCompound | (shape & kSigned);
    return {std::move(numerator), shape};
  }
  if (!Build) return {nullptr, kCompound};
  // A ratio takes one box above and one below, so rows of several are chained first.
  if (numerator->Next()) numerator = Make<TExprChain>(std::move(numerator));
  if (denominator->Next()) denominator = Make<TExprChain>(std::move(denominator));
  LoseRemovableBrackets(numerator.get());
  LoseRemovableBrackets(denominator.get());
  return {Make<TExprRatio>(std::move(numerator), std::move(denominator)), kCompound};
}

// Reads a primary and then any postfixes, each applied to everything before it. The exponent is
// itself a full factor, so x^y^2 means x^(y^2).
TExprBuilder::TPart TExprBuilder::ParseFactor() {
  TNestingGuard guard(*this);
  TPart part = ParsePrimary();
  while (PostSymbols) {
    const char16_t c = Cur();
    if (c == u'!') {
      ++P;
      part.Row = BaseForPostfix(std::move(part.Row));
      Append(part.Row, Make<TExprSimple>(u"!"));
      part.Shape = kCompound;
    } else if (c == u'^') {
      ++P;
      PExpr exponent = ParseFactor().Row;
      // x^(n+1): the exponent needs no brackets
      if (auto* a = dynamic_cast<TExprArgument*>(exponent.get()); a && !exponent->Next())
        a->RemoveBrackets();
      part.Row = AttachSuper(BaseForPostfix(std::move(part.Row)), std::move(exponent));
      part.Shape = kCompound;
    } else if (c == u'_') {
      ++P;
      const bool saved = PostSymbols;
      // Keeps the index from taking the postfixes that follow it: in x_n^2 the index is n alone,
      // and the power then applies to the indexed x.
      PostSymbols = false;
      PExpr index = ParseFactor().Row;
      PostSymbols = saved;
      // An index leaves the shape unchanged, so SQR(x_1) needs no brackets, whereas a power marks
      // its result as compound.
      part.Row = AttachSub(BaseForPostfix(std::move(part.Row)), std::move(index));
    } else if (c == 0x0060) {
      // A run of strokes becomes one superscript: two of them give a single TExprStrokes(2).
      int n = 0;
      while (Cur() == 0x0060) ++n, ++P;
      part.Row = AttachSuper(BaseForPostfix(std::move(part.Row)), Make<TExprStrokes>(n));
      part.Shape = kCompound;
    } else {
      break;
    }
  }
  return part;
}

// A base made of several boxes, or an argument whose brackets would hide, shows round
// brackets under a power, an index or "!": (x!)², (2x)².
PExpr TExprBuilder::BaseForPostfix(PExpr base) {
  if (!Build || !base) return base;
  if (base->Next()) return Make<TExprBase>(std::move(base));
  if (auto* a = dynamic_cast<TExprArgument*>(base.get()); a && a->Son() && a->Son()->Next())
    a->SetBrackets();
  return base;
}

// Adds a superscript in the place where it is read best. For a function it goes to the name box,
// and the recursion handles a name that already has an index: LOG(b,x)^2 fills the free upper
// place beside b.
PExpr TExprBuilder::AttachSuper(PExpr base, PExpr sup) {
  if (!Build || !base) return nullptr;
  if (auto* f = dynamic_cast<TExprCommonFunc*>(base.get())) {
    // sin(x)^2 -> sin² x
    f->SetSon(AttachSuper(f->CutOffSon(), std::move(sup)));
    return base;
  }
  if (auto* i = dynamic_cast<TExprIndex*>(base.get())) {
    // Twin 1 is the subscript and twin 2 the superscript, so x_1^2 and x^2_1 both end as one box
    // with both filled.
    if (!i->Twin(2)) {
      i->SetTwin(2, std::move(sup));
      return base;
    }
    // (x²)³: a second superscript beside the first would read as one number
    base = Make<TExprRound>(std::move(base));
  }
  return Make<TExprIndex>(std::move(base), nullptr, std::move(sup));
}

PExpr TExprBuilder::AttachSub(PExpr base, PExpr sub) {
  if (!Build || !base) return nullptr;
  if (auto* f = dynamic_cast<TExprCommonFunc*>(base.get())) {
    f->SetSon(AttachSub(f->CutOffSon(), std::move(sub)));
    return base;
  }
  // If the lower place is already taken, the whole indexed box becomes the base of a new one,
  // without brackets.
  if (auto* i = dynamic_cast<TExprIndex*>(base.get()); i && !i->Twin(1)) {
    i->SetTwin(1, std::move(sub));
    return base;
  }
  return Make<TExprIndex>(std::move(base), std::move(sub), nullptr);
}

TExprBuilder::TPart TExprBuilder::ParsePrimary() {
  const char16_t c = Cur();
  if (IsDigit(c) || c == u'#') {
    const bool expForm = c == u'#';
    if (expForm) {
      ++P;
      // The digit is required here because the scan below does not check whether it read anything.
      if (!IsDigit(Cur())) Error(TMarkupError::ExpectedDigit);
    }
    long double value = 0;
    P += static_cast<int>(formula::ScanNumber(u16v(S).substr(P - 1), value));
    return {Make<TExprNumber>(value, expForm), 0};
  }
  if (IsIdentStart(c)) return ParseIdentifier();
  auto bracketed = [&](TListWrap wrap, bool commas, char16_t close) {
    ++P;
    TPart inner = ParseList(wrap, commas);
    Expect(close);
    return inner;
  };
  // Puts a sign before a whole factor, so -x^2 is the negative of x^2. A minus keeps the factor's
  // shape; the other signs mark the part as compound and signed, which makes ParseSum bracket it.
  auto signedFactor = [&](char16_t sign, bool keepShape) {
    ++P;
    TPart factor = ParseFactor();
    PExpr row = Make<TExprSign>(sign, true);
    Append(row, std::move(factor.Row));
    return TPart{std::move(row), keepShape ? factor.Shape : kCompound | kSigned};
  };
  switch (c) {
    case u'(': {
      // Commas are not accepted in plain brackets, so "(a,b)" ends in ExpectedRoundClose. The
      // other kinds below allow them.
      TPart inner = bracketed(TListWrap::Argument, false, u')');
      if (dynamic_cast<TExprArgument*>(inner.Row.get())) inner.Shape = 0;
      return inner;
    }
    case cShownBracket:
      return bracketed(TListWrap::Round, false, u')');
    case u'[':
      return bracketed(TListWrap::Square, true, u']');
    case u'{':
      return bracketed(TListWrap::Figure, true, u'}');
    case u'|':
      // The same character opens and closes. Where an operand is due it opens, and after one it
      // closes, so "|a*|b||" nests as intended.
      return bracketed(TListWrap::Module, true, u'|');
    case u'+':
      return signedFactor(u'+', false);
    case u'-':
      return signedFactor(0x2212, true);
    case cPlusMinus:
      return signedFactor(5, false);
    case cMinusPlus:
      return signedFactor(6, false);
    case cEllipsis:
      ++P;
      return {Make<TExprExtSymbol>(0x2026), 0};
    case u'_': {
      ++P;
      PExpr factor = ParseFactor().Row;
      return {Make<TExprCap>(std::move(factor), ecVector, 1), 0};
    }
    default:
      Error(TMarkupError::InvalidCharacter);
  }
}

TExprBuilder::TPart TExprBuilder::ParseIdentifier() {
  const int start = P;
  while (IsIdentChar(Cur())) ++P;
  // P has stopped behind the name: for "sin(x)" start is 1 and P is 4, which gives substr(0, 3).
  u16 name = S.substr(start - 1, P - start);
  // A name directly before "(" is always a call, so a product needs its sign: x*(a+b). With "!("
  // the argument is to show its brackets even where they could be left out.
  if (Cur() == u'(' || Cur() == cShownBracket) {
    const bool forced = Cur() == cShownBracket;
    ++P;
    return ParseFunction(name, forced);
  }
  return ParseName(name);
}

// Greek names come first, then keywords in any letter case; the rest become a variable if they
// begin with a Latin letter and plain text otherwise. CONST yields a row of two boxes, so callers
// must not count on a single one.
PExpr TExprBuilder::NameBox(const u16& name) {
  if (!Build) return nullptr;
  if (char16_t greek = GreekLetter(name)) return Make<TExprExtSymbol>(greek);
  const u16 upper = Upper(name);
  if (upper == u"PLAMBDA") return Make<TExprLambda>();
  if (upper == u"NABLA") return Make<TExprNabla>();
  if (upper == u"INF") return Make<TExprExtSymbol>(0x221E);
  if (upper == u"PLANK") return Make<TExprPlank>();
  if (upper == u"NIL") return Make<TExprClass>();
  if (upper == u"COMMA") return Make<TExprComma>();
  if (upper == u"CONST") return MakeRow(Make<TExprSimple>(name), Make<TExprSpace>(3));
  if (upper == u"ASTERIX") return Make<TExprAsterix>();
  if (upper == u"MINUS") return Make<TExprExtSymbol>(0x2212);
  if (upper == u"PARALLEL") return Make<TExprSign>(10);
  if (upper == u"PERPENDICULAR") return Make<TExprSign>(11);
  if (upper == u"ANGLE") return Make<TExprSign>(12);
  if (upper == u"EMPTY") return Make<TExprEmpty>();
  if (IsAsciiLetter(name[0])) return Make<TExprVar>(name);
  return Make<TExprSimple>(name);
}

TExprBuilder::TPart TExprBuilder::ParseName(const u16& name) {
  u16 base = name, digits;
  if (VarAutoIndex) SplitTrailingDigits(name, base, digits);
  PExpr box = NameBox(base);
  if (!Build || digits.empty()) return {std::move(box), 0};
  // x1 -> x with the index 1
  long double value = 0;
  formula::ScanNumber(digits, value);
  // The index belongs to the first box only. For "const1" the row is the word and a space; the
  // space is cut off, the word gets its index, and the space is hung on again.
  PExpr rest = box->CutOff();
  box = AttachSub(std::move(box), Make<TExprNumber>(value, false));
  box->SetNext(std::move(rest));
  return {std::move(box), 0};
}

// Makes the brackets of an argument visible. A single box that Wrap left without a TExprArgument
// gets a round pair instead.
PExpr TExprBuilder::ForceArgument(PExpr argument) {
  if (!Build || !argument) return argument;
  if (auto* a = dynamic_cast<TExprArgument*>(argument.get())) {
    a->SetBrackets();
    return argument;
  }
  return Make<TExprRound>(std::move(argument));
}

// Starts behind the opening bracket, and every branch must consume the closing one. Keywords are
// compared in capitals, while name keeps its spelling for display.
TExprBuilder::TPart TExprBuilder::ParseFunction(const u16& name, bool forced) {
  const u16 keyword = Upper(name);
  // Arguments are evaluated before the call, so a list parsed inside the call to close is read
  // before the bracket is expected.
  auto close = [&](PExpr box, int shape) {
    Expect(u')');
    return TPart{std::move(box), shape};
  };
  if (keyword == u"SQRT") {
    PExpr x = ParseList(TListWrap::Chain, false).Row;
    return close(Make<TExprRoot>(std::move(x), nullptr), 0);
  }
  if (keyword == u"SQR") {
    PExpr x = ParseList(TListWrap::Base, false).Row;
    return close(AttachSuper(std::move(x), Make<TExprNumber>(2, false)), kCompound);
  }
  if (keyword == u"ROOT") {
    PExpr n = ParseList(TListWrap::Chain, false).Row;
    ExpectComma();
    PExpr x = ParseList(TListWrap::Chain, false).Row;
    // The markup gives the degree first, ROOT(n,x), but the box takes the radicand first.
    return close(Make<TExprRoot>(std::move(x), std::move(n)), 0);
  }
  if (keyword == u"POW") {
    PExpr x = ParseList(TListWrap::Base, false).Row;
    ExpectComma();
    PExpr y = ParseList(TListWrap::Chain, false).Row;
    return close(AttachSuper(std::move(x), std::move(y)), kCompound);
  }
  if (keyword == u"ABS") return close(ParseList(TListWrap::Module, false).Row, 0);
  if (keyword == u"LOG") {
    PExpr b = ParseList(TListWrap::Chain, false).Row;
    ExpectComma();
    PExpr x = ParseList(TListWrap::Argument, false).Row;
    if (forced) x = ForceArgument(std::move(x));
    PExpr nameBox = Make<TExprIndex>(Make<TExprFuncName>(name), std::move(b), nullptr);
    return close(Make<TExprCommonFunc>(std::move(nameBox), std::move(x)), 0);
  }
  if (keyword == u"IND") {
    PExpr x = ParseList(TListWrap::Base, false).Row;
    ExpectComma();
    PExpr i = ParseList(TListWrap::Chain, false).Row;
    return close(AttachSub(std::move(x), std::move(i)), 0);
  }
  if (keyword == u"FUNC") {
    PExpr nameBox = ParseList(TListWrap::Chain, false).Row;
    ExpectComma();
    PExpr args = ParseList(TListWrap::None, false).Row;
    // Commas are joined here rather than by ParseList, which would also add a space after each.
    while (Cur() == u',') {
      ++P;
      Append(args, Make<TExprComma>());
      Append(args, ParseList(TListWrap::None, false).Row);
    }
    PExpr argument = Make<TExprArgument>(std::move(args));
    if (forced) argument = ForceArgument(std::move(argument));
    return close(Make<TExprCommonFunc>(std::move(nameBox), std::move(argument)), 0);
  }
  if (keyword == u"SPACE") {
    int n = ReadInteger();
    return close(Make<TExprSpace>(n), 0);
  }
  if (keyword == u"STRING") {
    u16 text = ReadString();  // consumes the closing bracket
    return {Make<TExprSimple>(std::move(text)), 0};
  }
  if (keyword == u"FACT") {
    PExpr x = ParseList(TListWrap::Base, false).Row;
    Append(x, Make<TExprSimple>(u"!"));
    return close(std::move(x), kCompound);
  }
  if (keyword == u"BRACKETS") {
    // Returns ebNone for "0", so one side can stay open: BRACKETS({,0,x) draws a figure bracket on
    // the left only.
    auto kind = [](char16_t c, bool left) {
      switch (c) {
        case u'(':
        case u')':
          return (c == u'(') == left ? ebRound : ebNone;
        case u'[':
        case u']':
          return (c == u'[') == left ? ebSquare : ebNone;
        case u'{':
        case u'}':
          return (c == u'{') == left ? ebFigure : ebNone;
        case u'|':
          return ebModule;
        default:
          return ebNone;
      }
    };
    auto valid = [](char16_t c, u16v set) { return c != 0 && set.find(c) != u16v::npos; };
    if (!valid(Cur(), u"([{|0")) Error(TMarkupError::ExpectedOpeningBracket);
    TExprBracket left = kind(Cur(), true);
    ++P;
    ExpectComma();
    if (!valid(Cur(), u")]}|0")) Error(TMarkupError::ExpectedClosingBracket);
    TExprBracket right = kind(Cur(), false);
    ++P;
    ExpectComma();
    PExpr x = ParseList(TListWrap::Chain, false).Row;
    return close(Make<TExprBracketed>(std::move(x), left, right), 0);
  }
  if (keyword == u"NUM") {
    long double value = 0;
    const int start = P;
    const bool negative = Cur() == u'-';
    if (Cur() == u'-' || Cur() == u'+') ++P;
    std::size_t n = formula::ScanNumber(u16v(S).substr(P - 1), value);
    if (n == 0) {
      // Goes back before an optional sign, so the error points to where the number should begin.
      P = start;
      Error(TMarkupError::ExpectedNumber);
    }
    P += static_cast<int>(n);
    // Defaults for trailing parameters that are omitted. A place left blank between commas is read
    // as 0, not as its default.
    int precision = 4, digits = 4, maxDeg = 2;
    if (Cur() == u',') {
      ++P;
      precision = ReadInteger();
      if (Cur() == u',') {
        ++P;
        digits = ReadInteger();
        if (Cur() == u',') {
          ++P;
          maxDeg = ReadInteger();
        }
      }
    }
    return close(Make<TExprExpNumber>(negative ? -value : value, precision, digits, maxDeg), 0);
  }
  if (keyword == u"SYMBOL") {
    int code = 0;
    // Scanned directly instead of through ReadInteger, which cannot tell a missing number from 0.
    std::size_t n = formula::ScanInteger(u16v(S).substr(P - 1), code);
    if (n == 0) Error(TMarkupError::ExpectedNumber);
    P += static_cast<int>(n);
    return close(Make<TExprExtSymbol>(static_cast<char16_t>(code)), 0);
  }
  if (keyword == u"COMMA") {
    int n = ReadInteger();
    PExpr row = Make<TExprComma>();
    Append(row, Make<TExprSpace>(n));
    return close(std::move(row), 0);
  }
  // Tried after the keywords above, which therefore take precedence. A construction that returns a
  // part must have read its closing bracket, and one that declines must leave P where it was,
  // because the generic call reads on from there.
  if (auto construction = ParseConstruction(keyword, forced)) return std::move(*construction);
  return ParseGenericFunction(name, forced);
}

TExprBuilder::TPart TExprBuilder::ParseGenericFunction(const u16& name, bool forced) {
  // At least one argument is required: f() fails on the bracket with InvalidCharacter.
  PExpr args = ParseList(TListWrap::None, true).Row;
  Expect(u')');
  if (!Build) return {nullptr, 0};
  // Digits are split off only now, after the keywords were compared with the whole name.
  u16 base = name, digits;
  if (FuncAutoIndex) SplitTrailingDigits(name, base, digits);
  PExpr argument = Make<TExprArgument>(std::move(args));
  if (forced) argument = ForceArgument(std::move(argument));
  PExpr function;
  const u16 upper = Upper(base);
  if (char16_t greek = GreekLetter(base))
    function = Make<TExprCommonFunc>(Make<TExprExtSymbol>(greek), std::move(argument));
  else if (upper == u"PLAMBDA")
    function = Make<TExprCommonFunc>(Make<TExprLambda>(), std::move(argument));
  else if (upper == u"NABLA")
    function = Make<TExprCommonFunc>(Make<TExprNabla>(), std::move(argument));
  else
    function = Make<TExprFunc>(base, std::move(argument));
  if (!digits.empty()) {
    // f2(x) -> f with the index 2
    long double value = 0;
    formula::ScanNumber(digits, value);
    function = AttachSub(std::move(function), Make<TExprNumber>(value, false));
  }
  return {std::move(function), 0};
}

}  // namespace tavrimesh
