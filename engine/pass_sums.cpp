// Passes over sums: neutral parts, zero products, like terms.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>

#include "engine/expression.h"

namespace tavrimesh {
namespace {

bool IsPlainBase(const TMultiplier& m, u16v base) { return m.Func == ch::None && m.Base == base; }

}  // namespace

void TSummand::DeleteMeaninglessParts() {
  // x*1 -> x, x/1 -> x, 1*x -> x, 1/x stays, 1/x*y -> y/x
  for (int i = 0; i < Count();) {
    TMultiplier& m = FMultipliers[static_cast<std::size_t>(i)];
    if (Count() < 2 || !IsPlainBase(m, u"1")) {
      ++i;
      continue;
    }
    if (m.Sign().IsDivisor() || i > 0) {
      DelMultiplier(i);
      continue;
    }
    if (FMultipliers[1].Sign() == u'*') {
      DelMultiplier(0);
      continue;
    }
    int product = -1;
    for (int k = 1; k < Count() && product < 0; ++k)
      if (FMultipliers[static_cast<std::size_t>(k)].Sign() == u'*') product = k;
    if (product < 0) {
      ++i;  // 1/x keeps its 1
      continue;
    }
    FMultipliers[0] = FMultipliers[static_cast<std::size_t>(product)];
    DelMultiplier(product);
  }
}

void TExpression::DeleteMeaninglessParts() {
  if (!SolvingConstants().DeleteMeaninglessParts) return;
  for (TSummand& s : FSummands) s.DeleteMeaninglessParts();
  // 0+x -> x
  for (int i = 0; i < Count() && Count() > 1;) {
    const TSummand& s = FSummands[static_cast<std::size_t>(i)];
    if (s.Count() == 1 && IsPlainBase(s[0], u"0"))
      DelSummand(i);
    else
      ++i;
  }
}

bool SumOfUnlikePlainTerms(u16v text) {
  // Short texts only: longer ones go through the calculation's memo of summand facts.
  if (text.empty() || KeepsSummandFacts(text) || text[0] == u'+') return false;
  // Per summand the set of its letters: like terms have the same set, numbers the empty one.
  std::vector<std::uint64_t> seen;
  std::size_t i = text[0] == u'-' ? 1 : 0;
  while (true) {
    // One summand: factors joined by *, a whole number first if any, then letters.
    std::uint64_t letters = 0;
    int factors = 0;
    while (true) {
      const std::size_t start = i;
      while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') ++i;
      if (i > start) {
        // As numbers are written, no 0 (a zero product) and no factor 1.
        const std::size_t digits = i - start;
        if (factors > 0 || digits > 9 || text[start] == u'0' ||
            (digits == 1 && text[start] == u'1' && i < text.size() && text[i] == u'*'))
          return false;
      } else {
        if (i >= text.size()) return false;
        const char16_t c = text[i];
        const bool lower = c >= u'a' && c <= u'z', upper = c >= u'A' && c <= u'Z';
        // e and E may be the constant or mark an exponent.
        if ((!lower && !upper) || c == u'e' || c == u'E') return false;
        const std::uint64_t bit = std::uint64_t{1} << (lower ? c - u'a' : 26 + (c - u'A'));
        if (letters & bit) return false;  // x*x
        letters |= bit;
        ++i;
      }
      ++factors;
      if (i == text.size() || text[i] != u'*') break;
      ++i;
    }
    if (std::find(seen.begin(), seen.end(), letters) != seen.end()) return false;  // like terms
    seen.push_back(letters);
    if (i == text.size()) return true;
    if (text[i] != u'+' && text[i] != u'-') return false;
    ++i;
  }
}

void TExpression::SimpNullSummands() {
  // 5*x*0 -> 0
  if (!PassMayRun(stSimpNullSummands)) return;
  for (int i = 0; i < Count(); ++i) {
    const TSummand& s = FSummands[static_cast<std::size_t>(i)];
    if (s.Count() < 2) continue;
    bool zero = false;
    for (const TMultiplier& m : s.Multipliers()) zero = zero || IsPlainBase(m, u"0");
    if (!zero || SolvingProcess().StopSimplify()) continue;
    const u16 before = s.TextWithoutPlus();
    SetSummand(i, TSummand(u"+0"));
    RecordChange(stSimpNullSummands, before, u"0");
  }
}

namespace {

// The factor list of a summand in a form that ignores the order of the factors.
TStringList ComparableFactors(const TStringList& factors, TMathEngine* engine) {
  TStringList out;
  out.reserve(factors.size());
  for (const u16& f : factors)
    out.push_back(f.substr(0, 1) + CanonicalForm(u16v(f).substr(1), engine));
  std::sort(out.begin(), out.end());
  return out;
}

// A coefficient as the column layouts write it.
u16 CoefficientText(const TNumFraction& exact, long double approximate,
                    const TSolvingConstants& sc) {
  return sc.MaxAccuracy ? NumFractionToFraction(exact, sc.NumberConstants).ToString()
                        : FloatToStr(approximate);
}

u16 JoinFactors(const TStringList& factors) {
  u16 out;
  for (const u16& f : factors) out += f;
  return out;
}

}  // namespace

void TExpression::CollectingTerms() { CollectingTerms(nullptr, nullptr); }

void TExpression::CollectingTerms(TChildMemo* memo,
                                  const std::vector<TChildMemo::TSummandFacts*>* known) {
  // 2*x+3*x -> 5*x, x-x -> 0, 3+4 -> 7
  if (Count() < 2 || !PassMayRun(stCollectingTerms)) return;
  // The facts known per position, until the summand there changes.
  std::vector<TChildMemo::TSummandFacts*> facts;
  if (memo) facts.assign(FSummands.size(), nullptr);
  if (memo && known && known->size() == FSummands.size()) facts = *known;
  const TSolvingConstants sc = SolvingConstants();
  // Each summand is analysed once (and again only when it changes): canonical forms cost a
  // child engine each. The analysis reads only the summand and the constants, so the
  // calculation's memo keeps it per summand structure.
  if (!Parent) memo = nullptr;
  u16 constants;
  if (memo) AppendConstantsKey(constants, Parent->SolvingConstants);
  std::unordered_map<u16, int> ownGroups;  // without a memo
  auto analyse = [&](int i) -> std::shared_ptr<const TSummandAnalysis> {
    const TSummand& s = FSummands[static_cast<std::size_t>(i)];
    TChildMemo::TSummandFacts* none = nullptr;
    TChildMemo::TSummandFacts*& entry = memo ? facts[static_cast<std::size_t>(i)] : none;
    if (memo) {
      if (!entry) entry = &SummandFacts(*memo, constants, s);
      if (entry->Analysis) return entry->Analysis;
    }
    auto a = std::make_shared<TSummandAnalysis>();
    a->Ok = s.AnalyzeSummand(a->Coefficient, a->Approximate, a->Factors);
    if (a->Ok) {
      a->Comparable = ComparableFactors(a->Factors, Parent);
      u16 joined;
      for (const u16& f : a->Comparable) AppendLengthPrefixed(joined, f);
      auto& groups = memo ? memo->TermGroups : ownGroups;
      a->Group =
          groups.try_emplace(std::move(joined), static_cast<int>(groups.size())).first->second;
    }
    // Forms computed after an abort are only assembled texts.
    if (memo && Parent->ChildMemo() == memo) entry->Analysis = a;
    return a;
  };
  using Analysis = TSummandAnalysis;
  std::vector<std::shared_ptr<const Analysis>> cache(FSummands.size());
  auto analysis = [&](int i) -> const Analysis& {
    auto& slot = cache[static_cast<std::size_t>(i)];
    if (!slot) slot = analyse(i);
    return *slot;
  };
  std::vector<bool> removed(FSummands.size(), false);
  // The later summands that can pair, grouped by their comparable factor list in order: a
  // summand looks only at the summands of its own group, in the order a scan of every later
  // summand would meet them.
  const int n = Count();
  std::vector<std::pair<int, int>> members;  // (group, summand), in order
  members.reserve(static_cast<std::size_t>(n));
  for (int k = 1; k < n; ++k)
    if (const Analysis& a = analysis(k); a.Ok) members.emplace_back(a.Group, k);
  std::sort(members.begin(), members.end());
  for (int i = 0; i < n; ++i) {
    if (removed[static_cast<std::size_t>(i)]) continue;
    int from = i;  // the later summands up to here have been looked at
    for (;;) {
      if (SolvingProcess().StopSimplify()) break;
      const Analysis& ai = analysis(i);
      if (!ai.Ok) break;  // summand i pairs with nothing
      auto next = std::upper_bound(members.begin(), members.end(), std::pair(ai.Group, from));
      while (next != members.end() && next->first == ai.Group &&
             removed[static_cast<std::size_t>(next->second)])
        ++next;
      if (next == members.end() || next->first != ai.Group) break;
      const int k = next->second;
      from = k;
      TSummand& si = FSummands[static_cast<std::size_t>(i)];
      const TSummand& sk = FSummands[static_cast<std::size_t>(k)];
      const Analysis& ak = analysis(k);
      const TNumFraction a = ai.Coefficient, b = ak.Coefficient;
      const long double x = ai.Approximate, y = ak.Approximate;
      const TStringList fi = ai.Factors;
      const bool plusI = si.Sign() != u'-', plusK = sk.Sign() != u'-';
      const bool sameSign = plusI == plusK;
      u16 separator = u"=";
      u16 text;
      if (sc.MaxAccuracy) {
        TNumFraction r;
        bool negative = false;
        const bool ok = sameSign ? AddSubNumFractions(a, b, true, negative, r, sc.NumberConstants)
                        : plusI  ? AddSubNumFractions(a, b, false, negative, r, sc.NumberConstants)
                                 : AddSubNumFractions(b, a, false, negative, r, sc.NumberConstants);
        if (!ok) continue;
        ReduceNumFraction(r);
        if (r.Numerator == 0) {
          text = u"+0";
        } else {
          // Equal signs keep their sign (flipped only for negative coefficients);
          // mixed signs take the sign of the difference.
          const bool minus = sameSign ? (plusI == negative) : negative;
          text = (minus ? u"-" : u"+") + NumFractionToFraction(r, sc.NumberConstants).ToString() +
                 JoinFactors(fi);
        }
      } else {
        const long double g = sameSign ? x + y : (plusI ? x - y : y - x);
        if (g == 0) {
          text = u"+0";
        } else {
          const bool minus = sameSign ? (plusI == (g < 0)) : g < 0;
          const u16 stored = FloatToStr(std::fabs(g));
          text = (minus ? u"-" : u"+") + stored + JoinFactors(fi);
          long double back = 0;
          TryStrToFloat(stored, back);
          const long double G = sameSign ? back : (g < 0 ? -back : back);
          const bool exact = sameSign ? (x == G - y && y == G - x)
                             : plusI  ? (x == y + G && y == x - G)
                                      : (x == y - G && y == x + G);
          if (!exact) separator = u"~~";
        }
      }
      // The action's texts and column are written only where actions are recorded and read.
      const bool recording = Parent && Parent->SolvingProcess().ActionsRead();
      u16 before;
      if (recording) {
        TExpression pair(u"", nullptr);
        pair.AddSummand(si);
        pair.AddSummand(sk);
        before = pair.GetString();
      }
      // Two plain numbers are added or subtracted in a column.
      std::shared_ptr<const TArithmeticsInColumn> column;
      if (recording && fi.empty() && ak.Factors.empty()) {
        const u16 ti = CoefficientText(a, x, sc), tk = CoefficientText(b, y, sc);
        column = Attach(sameSign ? ColumnAddition(ti, tk)
                        : plusI  ? ColumnSubtraction(ti, tk)
                                 : ColumnSubtraction(tk, ti));
      }
      si = TSummand(text, this);
      cache[static_cast<std::size_t>(i)].reset();
      if (memo) facts[static_cast<std::size_t>(i)] = nullptr;
      removed[static_cast<std::size_t>(k)] = true;
      RecordChange(stCollectingTerms, before, si.TextWithoutPlus(), separator, {}, {},
                   std::move(column));
    }
  }
  for (int i = Count() - 1; i >= 0; --i)
    if (removed[static_cast<std::size_t>(i)]) DelSummand(i);
}

}  // namespace tavrimesh
