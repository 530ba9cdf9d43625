// Keywords of the larger constructions: limits, derivatives, values at a point, accents, big
// operators, stacked rows, systems, matrices, cases and angles.
#include <algorithm>

#include "output/expr_big_boxes.h"
#include "output/expr_builder.h"

namespace tavrimesh {

namespace {
// Bit 1 of TPart::Shape. LIM and STROKES report it; the other constructions here return shape 0,
// so an enclosing Base wrap does not take them for compound boxes.
constexpr int kCompound = 1;
// A derivative's order is parsed once for each copy; an order that holds such a derivative
// doubles the work again, so only a few may nest.
constexpr int kMaxRepeatNesting = 8;
}  // namespace

// Counts nested double parses for as long as it lives. Past the limit the constructor takes its
// increment back before raising TooDeep, because a destructor does not run for an object whose
// constructor threw. At the limit of 8 the innermost order is parsed 2^8 = 256 times.
struct TRepeatGuard {
  TExprBuilder& B;
  explicit TRepeatGuard(TExprBuilder& b) : B(b) {
    if (++B.FRepeats > kMaxRepeatNesting) {
      --B.FRepeats;
      B.Error(TMarkupError::TooDeep);
    }
  }
  ~TRepeatGuard() { --B.FRepeats; }
};

// Each item is chained into one box, so the boxes of the row match the items: "a+b,c" gives a
// chain and then c. The first character that is not a comma ends the list and is left for the
// caller to check.
PExpr TExprBuilder::ParseItems() {
  PExpr row = ParseList(TListWrap::Chain, false).Row;
  while (Cur() == u',') {
    ++P;
    Append(row, ParseList(TListWrap::Chain, false).Row);
  }
  return row;
}

// Runs with the opening bracket already read; a recognised keyword consumes its text up to and
// including the closing one. For an unknown keyword nothing is read, so the caller can try other
// meanings at the same position. While Build is false, Make yields null but the same parsing steps
// run, so syntax errors still surface.
std::optional<TExprBuilder::TPart> TExprBuilder::ParseConstruction(const u16& keyword,
                                                                   bool forced) {
  auto close = [&](PExpr box, int shape) {
    Expect(u')');
    return TPart{std::move(box), shape};
  };
  if (keyword == u"LIM") {
    // The condition comes first in the markup and is built into the TExprLim box that stands
    // before f.
    PExpr condition = ParseList(TListWrap::Chain, false).Row;
    ExpectComma();
    PExpr f = ParseList(TListWrap::Argument, false).Row;
    if (forced) f = ForceArgument(std::move(f));
    return close(Make<TExprCommonFunc>(Make<TExprLim>(std::move(condition)), std::move(f)),
                 kCompound);
  }
  if (keyword == u"DIFF" || keyword == u"PDIFF" || keyword == u"DIFFN" || keyword == u"PDIFFN" ||
      keyword == u"DIFFR" || keyword == u"PDIFFR" || keyword == u"DIFFRF" || keyword == u"PDIFFRF")
    return ParseDerivative(keyword);
  if (keyword == u"STROKES") {
    // The strokes are attached like a power, hence the Base wrap. Without a count, n stays 1.
    PExpr x = ParseList(TListWrap::Base, false).Row;
    int n = 1;
    if (Cur() == u',') {
      ++P;
      n = ReadInteger();
    }
    return close(AttachSuper(std::move(x), Make<TExprStrokes>(n)), kCompound);
  }
  if (keyword == u"AT") {
    PExpr f = ParseList(TListWrap::Argument, false).Row;
    ExpectComma();
    PExpr condition = ParseList(TListWrap::Chain, false).Row;
    return close(Make<TExprAtValue>(std::move(f), std::move(condition)), 0);
  }
  if (keyword == u"LINE" || keyword == u"VECT" || keyword == u"CAP" || keyword == u"TILDE") {
    const TExprCapStyle style = keyword == u"LINE"   ? ecLine
                                : keyword == u"VECT" ? ecVector
                                : keyword == u"CAP"  ? ecCap
                                                     : ecTilde;
    PExpr x = ParseList(TListWrap::Chain, false).Row;
    if (!Build) return close(nullptr, 0);
    // The accent goes over a function's name, and over the base of an index without a power.
    TExprParent* owner = dynamic_cast<TExprCommonFunc*>(x.get());
    // x was parsed as a chain, so several boxes arrive as one TExprChain; neither cast matches
    // then and the accent covers the whole row.
    if (auto* index = dynamic_cast<TExprIndex*>(x.get()); index && !index->Twin(2)) owner = index;
    if (owner && owner->Son()) {
      // owner points into x, which keeps owning the outer box. The son is taken out, capped and
      // put back in its old place, so x itself is the result.
      owner->SetSon(Make<TExprCap>(owner->CutOffSon(), style, 1));
      return close(std::move(x), 0);
    }
    return close(Make<TExprCap>(std::move(x), style, 1), 0);
  }
  if (keyword == u"POINTS") {
    PExpr x = ParseList(TListWrap::Chain, false).Row;
    int n = 1;
    if (Cur() == u',') {
      ++P;
      n = ReadInteger();
    }
    return close(Make<TExprCap>(std::move(x), ecPoints, n), 0);
  }
  if (keyword == u"STANDL" || keyword == u"STANDC" || keyword == u"STANDR") {
    const TExprHorAlign align = keyword == u"STANDL"   ? ehLeft
                                : keyword == u"STANDC" ? ehCenter
                                                       : ehRight;
    PExpr rows = ParseItems();
    return close(Make<TExprStand>(std::move(rows), align), 0);
  }
  if (keyword == u"SYSTEM") {
    PExpr rows = ParseItems();
    PExpr stand = Make<TExprStand>(std::move(rows), ehLeft);
    // The stand gets a figure bracket on its left and none on its right.
    return close(Make<TExprBracketed>(std::move(stand), ebFigure, ebNone), 0);
  }
  if (keyword == u"CASE") {
    PExpr items = ParseItems();
    return close(Make<TExprCase>(std::move(items)), 0);
  }
  if (keyword == u"MATRIX") {
    const int h = std::clamp(ReadInteger(), 0, MaxRepeatCount);
    ExpectComma();
    const int v = std::clamp(ReadInteger(), 0, MaxRepeatCount);
    PExpr items;
    // Exactly h * v items are read, each after its comma: MATRIX(2,2,a,b,c,d) reads four. The
    // product is taken in long long so that it cannot overflow int; if either count is 0, no item
    // is read and the matrix gets a null row.
    for (long long i = 0, n = 1LL * h * v; i < n; ++i) {
      ExpectComma();
      Append(items, ParseList(TListWrap::Chain, false).Row);
    }
    return close(Make<TExprMatrix>(std::move(items), h, v), 0);
  }
  if (keyword == u"SUMMA" || keyword == u"PROD" || keyword == u"CIRC" || keyword == u"INT" ||
      keyword == u"INTM")
    return ParseBigOperator(keyword, forced);
  if (keyword == u"ANGLE") {
    u16 text = ReadString();  // consumes the closing bracket
    PExpr row = Make<TExprSign>(12);
    Append(row, Make<TExprSimple>(std::move(text)));
    return TPart{std::move(row), 0};
  }
  return std::nullopt;
}

// DIFF(x[,n]) -> d xⁿ; DIFFN(x[,n]) -> dⁿ x; DIFFR(x[,n]) -> dⁿ/(d xⁿ);
// DIFFRF(f,x[,n]) -> dⁿf/(d xⁿ); with a leading P the same with ∂.
TExprBuilder::TPart TExprBuilder::ParseDerivative(const u16& keyword) {
  const bool partial = keyword[0] == u'P';
  const u16 kind = keyword.substr(partial ? 1 : 0);
  // Makes a new box at each call, because a box has one owner and the fraction forms need a d
  // above and another below the line.
  auto d = [&] { return partial ? Make<TExprExtSymbol>(0x2202) : Make<TExprVar>(u"d"); };
  PExpr f;
  if (kind == u"DIFFRF") {
    f = ParseList(TListWrap::Base, false).Row;
    ExpectComma();
  }
  PExpr x = ParseList(TListWrap::Base, false).Row;
  PExpr order, copy;
  if (Cur() == u',') {
    ++P;
    const int start = P;
    if (kind == u"DIFFR" || kind == u"DIFFRF") {
      // The order stands twice, over the d and over x: parsed once for each copy.
      TRepeatGuard guard(*this);
      order = ParseList(TListWrap::Chain, false).Row;
      // Boxes are moved, not copied, so going back to the start of the order and parsing it again
      // is what yields a second, independent tree. Both parses read the same text, and P ends up
      // behind it.
      P = start;
      copy = ParseList(TListWrap::Chain, false).Row;
    } else {
      order = ParseList(kind == u"DIFFN" ? TListWrap::Base : TListWrap::Chain, false).Row;
    }
  }
  Expect(u')');
  // In a checking pass all boxes are null, and numerator->Next() below would dereference one. The
  // closing bracket has been checked by this point.
  if (!Build) return {nullptr, 0};
  auto power = [&](PExpr base, PExpr n) {
    return n ? AttachSuper(std::move(base), std::move(n)) : std::move(base);
  };
  if (kind == u"DIFF" || kind == u"DIFFN") {
    PExpr row = Make<TExprSpace>(4);
    if (kind == u"DIFF") {
      Append(row, d());
      Append(row, power(std::move(x), std::move(order)));
    } else {
      Append(row, power(d(), std::move(order)));
      Append(row, std::move(x));
    }
    return {std::move(row), 0};
  }
  PExpr numerator = power(d(), std::move(order));
  Append(numerator, std::move(f));
  PExpr denominator = d();
  Append(denominator, power(std::move(x), std::move(copy)));
  // DIFFR has no f, so its numerator is a single box and needs no chain. The denominator holds at
  // least d and x, and is chained unconditionally.
  if (numerator->Next()) numerator = Make<TExprChain>(std::move(numerator));
  denominator = Make<TExprChain>(std::move(denominator));
  return {Make<TExprRatio>(std::move(numerator), std::move(denominator)), 0};
}

// SUMMA, PROD, CIRC, INT (f[, lower[, upper]]) and INTM (k, f[, lower[, upper]]).
TExprBuilder::TPart TExprBuilder::ParseBigOperator(const u16& keyword, bool forced) {
  int k = 1;
  // INTM alone starts with a count; for the other operators k stays 1, and the integral box is the
  // one that receives it.
  if (keyword == u"INTM") {
    k = ReadInteger();
    ExpectComma();
  }
  PExpr f = ParseList(TListWrap::Argument, false).Row;
  if (forced) f = ForceArgument(std::move(f));
  PExpr lower, upper;
  if (Cur() == u',') {
    ++P;
    lower = ParseList(TListWrap::Chain, false).Row;
    // An upper limit can be given only after a lower one. A limit left out reaches the box as
    // null.
    if (Cur() == u',') {
      ++P;
      upper = ParseList(TListWrap::Chain, false).Row;
    }
  }
  Expect(u')');
  PExpr box;
  if (keyword == u"SUMMA")
    box = Make<TExprSumma>(std::move(f), std::move(lower), std::move(upper));
  else if (keyword == u"PROD")
    box = Make<TExprProd>(std::move(f), std::move(lower), std::move(upper));
  else if (keyword == u"CIRC")
    box = Make<TExprCirc>(std::move(f), std::move(lower), std::move(upper));
  else
    box = Make<TExprIntegral>(std::move(f), std::move(lower), std::move(upper), k);
  return {std::move(box), 0};
}

}  // namespace tavrimesh
