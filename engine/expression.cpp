#include "engine/expression.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "engine/input_prepare.h"
#include "engine/notation.h"

namespace tavrimesh {

// ---------------------------------------------------------------------------------------
// TSummand

TSummand::TSummand(u16v s, TExpression* p) : Parent(p) {
  if (s.empty()) {
    FSign = u'\0';  // a summand without sign and without factors
    return;
  }
  Parse(s[0], s.substr(1));
}

TSummand::TSummand(char16_t sign, u16v rest, TExpression* p) : Parent(p) { Parse(sign, rest); }

void TSummand::Parse(char16_t sign, u16v rest) {
  SetSign(sign);
  // Split at every * / : outside brackets; the first factor gets an implied '*'.
  int total = 0;
  for (char16_t c : rest) total += (c == u'(') - (c == u')');
  std::vector<std::size_t> splits;
  if (total == 0) {
    int balance = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
      const char16_t c = rest[i];
      if (balance == 0 && (c == u'*' || c == u'/' || c == u':')) splits.push_back(i);
      balance += (c == u'(') - (c == u')');
    }
  }
  if (rest.empty()) return;
  FMultipliers.reserve(splits.size() + 1);
  // A summand that begins with a divisor (+/2) has no leading product factor.
  if (std::size_t first = splits.empty() ? rest.size() : splits.front(); first > 0)
    FMultipliers.emplace_back(u'*', rest.substr(0, first));
  for (std::size_t k = 0; k < splits.size(); ++k) {
    const std::size_t at = splits[k], end = k + 1 < splits.size() ? splits[k + 1] : rest.size();
    FMultipliers.emplace_back(rest[at], rest.substr(at + 1, end - at - 1));
  }
}

TSummand::TSummand(const TSummand& s, TExpression* p) : TSummand(s) { Parent = p; }

void TSummand::SetSign(char16_t c) {
  if (c != u'+' && c != u'-') throw std::invalid_argument("Wrong Summand sign");
  FSign = c;
}

u16 TSummand::GetString() const {
  u16 out;
  AppendString(out);
  return out;
}

void TSummand::AppendString(u16& out, bool withPlus) const {
  const std::size_t start = out.size();
  if (FSign) out += FSign;
  for (std::size_t i = 0; i < FMultipliers.size(); ++i) {
    const std::size_t at = out.size();
    FMultipliers[i].AppendString(out);
    // A percentage is as low as a sum: in a summand it keeps its brackets, 27+(10%90) and
    // 2*(10%90). An expression of it alone drops them again.
    const TMultiplier& m = FMultipliers[i];
    if (m.Func == ch::Percent && m.Degree == u16v(u"1")) {
      out.insert(at + 1, 1, u'(');
      out += u')';
    }
    if (i == 0 && out[at] == u'*') out.erase(at, 1);
  }
  if (!withPlus && out.size() > start && out[start] == u'+') out.erase(start, 1);
}

u16 TSummand::TextWithoutPlus() const {
  u16 t;
  AppendString(t, false);
  return t;
}

namespace {

void AppendLength(u16& out, std::size_t n) {
  if (n < 0xFFFFu) {
    out += static_cast<char16_t>(n);
  } else {
    out += u'\uFFFF';
    out += static_cast<char16_t>(n & 0xFFFFu);
    out += static_cast<char16_t>((n >> 16) & 0xFFFFu);
    out += static_cast<char16_t>(n >> 32);
  }
}

}  // namespace

void AppendLengthPrefixed(u16& out, u16v text) {
  AppendLength(out, text.size());
  out += text;
}

namespace {

// The common fractions take one tag: empty, a plain 1, a plain text.
void AppendField(u16& out, const TFraction& f) {
  if (f.Simple && f.WholePart.empty() && f.Denomenator.empty()) {
    if (f.Numerator.empty()) {
      out += u'e';
    } else if (f.Numerator.size() == 1 && f.Numerator[0] == u'1') {
      out += u'1';
    } else {
      out += u'p';
      AppendLengthPrefixed(out, f.Numerator);
    }
    return;
  }
  out += f.Simple ? u'S' : u'F';
  AppendLengthPrefixed(out, f.WholePart);
  AppendLengthPrefixed(out, f.Numerator);
  AppendLengthPrefixed(out, f.Denomenator);
}

}  // namespace

void TSummand::AppendStructure(u16& out) const {
  std::size_t size = 2;
  for (const TMultiplier& m : FMultipliers)
    size += 20 + m.Base.Numerator.size() + m.Base.WholePart.size() + m.Base.Denomenator.size() +
            m.Base2.Numerator.size() + m.Degree.Numerator.size();
  out.reserve(out.size() + size);
  out += FSign ? FSign : u'0';
  AppendLength(out, FMultipliers.size());
  for (const TMultiplier& m : FMultipliers) {
    out += m.Sign().FSign;
    out += m.Func;
    AppendField(out, m.Base);
    AppendField(out, m.Base2);
    AppendField(out, m.Degree);
  }
}

bool SameStructure(const TSummand& a, const TSummand& b) {
  if (a.Sign() != b.Sign() || a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i) {
    const TMultiplier &x = a[i], &y = b[i];
    if (x.Sign().FSign != y.Sign().FSign || x.Func != y.Func || !(x.Base == y.Base) ||
        !(x.Base2 == y.Base2) || !(x.Degree == y.Degree))
      return false;
  }
  return true;
}

TChildMemo::TSummandFacts& ParsedFacts(TChildMemo& memo, const u16& constants,
                                       TParsedSummand& parsed) {
  for (const auto& [c, facts] : parsed.Facts)
    if (c == constants) return *facts;
  u16 key = constants;
  parsed.Summand.AppendStructure(key);
  TChildMemo::TSummandFacts& facts = memo.Summands[std::move(key)];
  parsed.Facts.emplace_back(constants, &facts);
  return facts;
}

TChildMemo::TSummandFacts& SummandFacts(TChildMemo& memo, const u16& constants, const TSummand& s) {
  if (s.Origin && SameStructure(s, s.Origin->Summand))
    return ParsedFacts(memo, constants, *s.Origin);
  u16 key = constants;
  s.AppendStructure(key);
  return memo.Summands[std::move(key)];
}

void TSummand::InsertMultiplier(u16v s, int index) { InsertMultiplier(TMultiplier(s), index); }
void TSummand::InsertMultiplier(const TMultiplier& m, int index) {
  auto i =
      std::clamp<std::size_t>(static_cast<std::size_t>(std::max(index, 0)), 0, FMultipliers.size());
  FMultipliers.insert(FMultipliers.begin() + static_cast<std::ptrdiff_t>(i), m);
}
void TSummand::DelMultiplier(int index) {
  if (index < 0 || index >= Count()) throw std::out_of_range("DelMultiplier");
  FMultipliers.erase(FMultipliers.begin() + index);
}

TMathEngine* TSummand::ParentMathEngine() const { return Parent ? Parent->Parent : nullptr; }
TMathEngineError TSummand::ErrorCode() const { return Parent ? Parent->Error() : meNoError; }
void TSummand::SetErrorCode(TMathEngineError e) {
  if (Parent) Parent->SetError(e);
}
TSolvingConstants TSummand::SolvingConstants() const {
  return Parent ? Parent->SolvingConstants() : DefaultSolvingConstants;
}
TSolvingProcess TSummand::SolvingProcess() const {
  return Parent ? Parent->SolvingProcess() : DefaultSolvingProcess;
}
TMathEngine* TSummand::GetAncestorForChildFromParentMathEngine() const {
  TMathEngine* e = ParentMathEngine();
  return e ? e->GetAncestorForChild() : nullptr;
}

void TSummand::AddAction(TSolvingTask t, u16v s, u16v d, const TActionsArray& arr) {
  if (Parent) Parent->AddAction(t, s, d, arr);
}
void TSummand::AddAction(const TAction& a) {
  if (Parent) Parent->AddAction(a);
}
void TSummand::IncSimpCount(int b) {
  if (Parent) Parent->IncSimpCount(b);
}

bool TSummand::PassMayRun(TSolvingTask t) const {
  // Stopped() and SolvingConstants() read straight from the engine: every pass asks.
  const TMathEngine* e = ParentMathEngine();
  if (!e)
    return !DefaultSolvingProcess.StopSimplify() &&
           DefaultSolvingConstants.SolvingTasks.contains(t);
  return !e->StopSimplify() && e->SolvingConstants.SolvingTasks.contains(t);
}

void TSummand::RecordChange(TSolvingTask t, u16v before, u16v after, u16v separator,
                            u16v description, const TActionsArray& nested,
                            std::shared_ptr<const TArithmeticsInColumn> column) {
  if (Parent) {
    Parent->RecordChange(t, before, after, separator, description, nested, std::move(column));
  }
}

void TSummand::Fix() {
  bool haveProduct = std::any_of(FMultipliers.begin(), FMultipliers.end(),
                                 [](const TMultiplier& m) { return m.Sign() == u'*'; });
  if (!haveProduct) AddMultiplier(u"*1");
  ExpandMultipliers();
}

int TSummand::FindMultiplier(const TMultiplier& m) const {
  for (int i = 0; i < Count(); ++i) {
    const TMultiplier& x = FMultipliers[static_cast<std::size_t>(i)];
    if (x.Base == m.Base && x.Degree == m.Degree && x.Sign() == m.Sign()) return i;
  }
  return -1;
}

void TSummand::AlphSort() {
  // *-factors first, then divisors, each group in ascending text order.
  auto body = [](const TMultiplier& m) { return m.GetString().substr(1); };
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (std::size_t i = 0; i + 1 < FMultipliers.size(); ++i) {
      const TMultiplier& a = FMultipliers[i];
      const TMultiplier& b = FMultipliers[i + 1];
      bool swap =
          (a.Sign() == b.Sign() && body(a) > body(b)) || (a.Sign().IsDivisor() && b.Sign() == u'*');
      if (swap) {
        std::swap(FMultipliers[i], FMultipliers[i + 1]);
        swapped = true;
      }
    }
  }
}

bool TSummand::AnalyzeSummand(TNumFraction& NF, long double& ext, TStringList& MultList) const {
  MultList.clear();
  const TSolvingConstants sc = SolvingConstants();
  bool found = false;
  NF = {1, 1};
  ext = 1;
  for (const TMultiplier& m : FMultipliers) {
    const bool plain = m.Func == ch::None && m.Degree == u"1";
    if (sc.MaxAccuracy) {
      TNumFraction n;
      long double ignored;
      const bool numericBase = m.Base.Simple && TryStrToFloat(m.Base.Numerator, ignored);
      if (plain && FractionToNumFraction(m.Base, sc.NumberConstants, n)) {
        if (found) return false;
        found = true;
        if (m.Sign().IsDivisor()) InvertNumFraction(n);
        // A zero divisor is no coefficient; division by zero is caught before it gets here.
        if (n.Denomenator == 0) return false;
        NF = n;
      } else if (numericBase) {
        return false;  // a number that cannot be a coefficient
      } else {
        MultList.push_back(m.GetString());
      }
    } else {
      long double v;
      if (plain && m.Base.Simple && TryStrToFloat(m.Base.Numerator, v)) {
        if (found) return false;
        found = true;
        // A divisor coefficient counts as its reciprocal, as in exact mode: x/2 is 0.5*x.
        if (m.Sign().IsDivisor()) {
          if (v == 0) return false;
          v = 1 / v;
        }
        ext = v;
      } else {
        MultList.push_back(m.GetString());
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// TExpression

namespace {

// Calls f(sign, rest) for every summand text of s, as the parser splits it.
template <class F>
void ForEachSummandText(u16v s, F&& f) {
  if (s.empty()) return;
  // Split at every + and - outside brackets (not the - of an exponent after e or E).
  int total = 0;
  for (char16_t c : s) total += (c == u'(') - (c == u')');
  std::size_t start = 0;
  auto add = [&](std::size_t end) {
    const u16v part = s.substr(start, end - start);
    if (start == 0 && (part.empty() || part[0] != u'-'))
      f(u'+', part);
    else
      f(part[0], part.substr(1));
  };
  if (total == 0) {
    int balance = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      char16_t c = s[i];
      if (balance == 0 && i >= 1 && (c == u'+' || c == u'-') &&
          !(c == u'-' && (s[i - 1] == u'e' || s[i - 1] == u'E'))) {
        add(i);
        start = i;
      }
      balance += (c == u'(') - (c == u')');
    }
  }
  add(s.size());
}

// A summand's memo key: its sign and the rest of its text. In the text they stand together,
// except for the first summand's implied plus, which is put together in `implied`.
u16v SummandKey(u16v text, char16_t sign, u16v rest, u16& implied) {
  if (rest.data() == text.data()) {
    implied.clear();
    implied.reserve(rest.size() + 1);
    implied += sign;
    implied += rest;
    return implied;
  }
  return text.substr(static_cast<std::size_t>(rest.data() - text.data()) - 1, rest.size() + 1);
}

}  // namespace

TExpression::TExpression(u16v s, TMathEngine* a) : Parent(a) {
  if (s.empty()) return;
  std::size_t parts = 1;
  for (char16_t c : s) parts += c == u'+' || c == u'-';
  FSummands.reserve(parts);
  ForEachSummandText(
      s, [this](char16_t sign, u16v rest) { FSummands.emplace_back(sign, rest, this); });
}

TExpression::TExpression(u16v s, TMathEngine* a, TChildMemo& memo, u16* printed) : Parent(a) {
  if (printed) printed->clear();
  if (s.empty()) return;
  std::size_t parts = 1;
  for (char16_t c : s) parts += c == u'+' || c == u'-';
  FSummands.reserve(parts);
  u16 implied;
  ForEachSummandText(s, [&](char16_t sign, u16v rest) {
    const u16v key = SummandKey(s, sign, rest, implied);
    auto it = memo.ParsedSummands.find(key);
    if (it == memo.ParsedSummands.end()) {
      auto parsed = std::make_unique<TParsedSummand>();
      parsed->Summand = TSummand(sign, rest, nullptr);
      u16 text = parsed->Summand.GetString();
      if (text != key) parsed->Printed = std::move(text);
      it = memo.ParsedSummands.emplace(u16(key), std::move(parsed)).first;
    }
    const TParsedSummand& parsed = *it->second;
    if (printed) {
      const u16& text = parsed.Printed.empty() ? it->first : parsed.Printed;
      const bool plus = FSummands.empty() && !text.empty() && text[0] == u'+';
      printed->append(text, plus ? 1 : 0);
    }
    FSummands.emplace_back(parsed.Summand, this);
    FSummands.back().Origin = it->second.get();
  });
  if (printed) FinishText(*printed);
}

namespace {

bool IsQuiet(TParsedSummand& p) {
  if (p.Quiet < 0) {
    const TSummand& s = p.Summand;
    auto plainZero = [](const TMultiplier& m) { return m.Func == ch::None && m.Base == u"0"; };
    bool zero = false;
    for (const TMultiplier& m : s.Multipliers()) zero = zero || plainZero(m);
    TSummand cleaned(s);
    cleaned.DeleteMeaninglessParts();
    p.Quiet = !zero && cleaned.Count() == s.Count() && ExpandSummandsPassesOver(s) ? 1 : 0;
  }
  return p.Quiet > 0;
}

}  // namespace

namespace {

// The summand passes FullProcess runs now (the fraction passes not while fractions are
// locked), as a mask of the memo's facts.
std::uint32_t PassesNow(const TMathEngine& engine) {
  std::uint32_t passes = (1u << 14) - 1;
  if (engine.LockFractions) passes &= ~(7u << 6);
  return passes;
}

// One summand's part in KnownToStayAsItIs: false when it is not known to stay; else its
// printed form, and its group (-1: none) or that its analysis is not known.
struct TSettledSummand {
  const u16* Form = nullptr;
  int Group = -1;
  bool Analysed = true;
};
bool SettledSummand(u16v key, TChildMemo& memo, const u16& constants, std::uint32_t passes,
                    TSettledSummand& out) {
  auto it = memo.ParsedSummands.find(key);
  if (it == memo.ParsedSummands.end() || !IsQuiet(*it->second)) return false;
  TParsedSummand& parsed = *it->second;
  const TChildMemo::TSummandFacts& facts = ParsedFacts(memo, constants, parsed);
  if ((facts.Unchanged & passes) != passes) return false;
  out.Analysed = facts.Analysis != nullptr;
  out.Group = facts.Analysis && facts.Analysis->Ok ? facts.Analysis->Group : -1;
  out.Form = parsed.Printed.empty() ? &it->first : &parsed.Printed;
  return true;
}

bool KnownToStayAsItIs(u16v text, TMathEngine& engine, TChildMemo& memo, u16& printed,
                       TSettledSum* settled) {
  const TSolvingConstants& sc = engine.SolvingConstants;
  if (text.empty() || !sc.DeleteMeaninglessParts || sc.evOptions.contains(evAlphSort)) return false;
  const std::uint32_t passes = PassesNow(engine);
  u16 constants;
  AppendConstantsKey(constants, sc);
  printed.clear();
  std::vector<int> groups;
  u16 implied;
  bool known = true, analysed = true;
  std::size_t count = 0;
  ForEachSummandText(text, [&](char16_t sign, u16v rest) {
    if (!known) return;
    TSettledSummand s;
    if (!SettledSummand(SummandKey(text, sign, rest, implied), memo, constants, passes, s)) {
      known = false;
      return;
    }
    analysed = analysed && s.Analysed;
    if (s.Group >= 0) groups.push_back(s.Group);
    const u16& form = *s.Form;
    printed.append(form, count == 0 && form[0] == u'+' ? 1 : 0);
    ++count;
  });
  // The like terms are looked for in a sum only.
  if (!known || (count >= 2 && !analysed)) return false;
  std::sort(groups.begin(), groups.end());
  if (std::adjacent_find(groups.begin(), groups.end()) != groups.end()) return false;
  TExpression::FinishText(printed);
  if (settled) {
    settled->Groups = std::move(groups);
    settled->Count = count;
    settled->Analysed = analysed;
    settled->Passes = passes;
  }
  return true;
}

}  // namespace

bool KnownToStayAsItIs(u16v text, TMathEngine& engine, TChildMemo& memo, u16& printed) {
  return KnownToStayAsItIs(text, engine, memo, printed, nullptr);
}

bool SettlesAsItStands(u16v text, TMathEngine& engine, TChildMemo& memo, TSettledSum& settled) {
  u16 printed;
  TSettledSum s;
  if (!KnownToStayAsItIs(text, engine, memo, printed, &s) || printed != text) return false;
  settled = std::move(s);
  return true;
}

bool AppendSettled(u16& text, u16v appended, TMathEngine& engine, TChildMemo& memo,
                   TSettledSum& settled) {
  const TSolvingConstants& sc = engine.SolvingConstants;
  const std::uint32_t passes = PassesNow(engine);
  if (text.empty() || appended.size() < 2 || (appended[0] != u'+' && appended[0] != u'-') ||
      !sc.DeleteMeaninglessParts || sc.evOptions.contains(evAlphSort) ||
      (settled.Passes & passes) != passes)
    return false;
  // The whole text splits before the appended part as ForEachSummandText would: its
  // brackets balance, and a minus after e or E is no split there.
  if (appended[0] == u'-' && (text.back() == u'e' || text.back() == u'E')) return false;
  int balance = 0;
  for (char16_t c : appended) balance += (c == u'(') - (c == u')');
  if (balance != 0) return false;
  u16 constants;
  AppendConstantsKey(constants, sc);
  std::vector<TSettledSummand> parts;
  std::size_t start = 0;
  auto add = [&](std::size_t end) {
    TSettledSummand s;
    if (!SettledSummand(appended.substr(start, end - start), memo, constants, passes, s))
      return false;
    parts.push_back(s);
    return true;
  };
  for (std::size_t i = 1; i < appended.size(); ++i) {
    const char16_t c = appended[i];
    if (balance == 0 && (c == u'+' || c == u'-') &&
        !(c == u'-' && (appended[i - 1] == u'e' || appended[i - 1] == u'E'))) {
      if (!add(i)) return false;
      start = i;
    }
    balance += (c == u'(') - (c == u')');
  }
  if (!add(appended.size())) return false;
  bool analysed = settled.Analysed;
  std::vector<int> groups = settled.Groups;
  for (const TSettledSummand& s : parts) {
    analysed = analysed && s.Analysed;
    if (s.Group < 0) continue;
    const auto at = std::lower_bound(groups.begin(), groups.end(), s.Group);
    if (at != groups.end() && *at == s.Group) return false;  // like terms
    groups.insert(at, s.Group);
  }
  if (!analysed) return false;  // a sum of two summands at least
  // The text is pushed as an operand without looking for the marks of decimal exponents,
  // which the engine writes out in every other operand.
  for (const TSettledSummand& s : parts)
    for (char16_t c : *s.Form)
      if (c == ch::ExponentMark || c == ch::ExponentMinusMark || c == ch::ExponentPlusMark)
        return false;
  for (const TSettledSummand& s : parts) text += *s.Form;
  settled.Groups = std::move(groups);
  settled.Count += parts.size();
  settled.Analysed = analysed;
  settled.Passes = passes;
  return true;
}

TExpression::TExpression(const TExpression& e, TMathEngine* a) : Parent(a), FSummands(e.FSummands) {
  Adopt();
}
TExpression::TExpression(const TExpression& e) : TExpression(e, e.Parent) {}
TExpression::TExpression(TExpression&& e) noexcept
    : Parent(e.Parent), FSummands(std::move(e.FSummands)) {
  Adopt();
}
TExpression& TExpression::operator=(TExpression&& e) noexcept {
  if (this != &e) {
    Parent = e.Parent;
    FSummands = std::move(e.FSummands);
    Adopt();
  }
  return *this;
}
TExpression& TExpression::operator=(const TExpression& e) {
  if (this != &e) {
    Parent = e.Parent;
    FSummands = e.FSummands;
    Adopt();
  }
  return *this;
}
void TExpression::Adopt() {
  for (TSummand& s : FSummands) s.Parent = this;
}

u16 TExpression::GetString() const {
  u16 out;
  for (std::size_t i = 0; i < FSummands.size(); ++i) FSummands[i].AppendString(out, i > 0);
  FinishText(out);
  return out;
}

void TExpression::FinishText(u16& out) {
  // The percentage is missing from the "All" class: (a+b)%(c+d) keeps its brackets.
  if (EnclosedInOneBracketPair(out) && !HasTopLevelOperator(out, TOperatorClass::All))
    out = out.substr(1, out.size() - 2);
}

void TExpression::AddSummand(u16v s) { FSummands.emplace_back(s, this); }
void TExpression::AddSummand(const TSummand& s) { FSummands.emplace_back(s, this); }
void TExpression::InsertSummand(u16v s, int index) { InsertSummand(TSummand(s), index); }
void TExpression::InsertSummand(const TSummand& s, int index) {
  auto i =
      std::clamp<std::size_t>(static_cast<std::size_t>(std::max(index, 0)), 0, FSummands.size());
  FSummands.insert(FSummands.begin() + static_cast<std::ptrdiff_t>(i), TSummand(s, this));
}
void TExpression::DelSummand(int index) {
  if (index < 0 || index >= Count()) throw std::out_of_range("DelSummand");
  FSummands.erase(FSummands.begin() + index);
}
void TExpression::SetSummand(int i, const TSummand& s) {
  FSummands.at(static_cast<std::size_t>(i)) = TSummand(s, this);
}

TMathEngineError TExpression::Error() const { return Parent ? Parent->Error() : meNoError; }
void TExpression::SetError(TMathEngineError e) {
  if (Parent) Parent->SetError(e);
}
int TExpression::SimpCount() const { return Parent ? Parent->SimpCount : -1; }
void TExpression::SetSimpCount(int v) {
  if (Parent) Parent->SimpCount = v;
}
TSolvingConstants TExpression::SolvingConstants() const {
  return Parent ? Parent->SolvingConstants : DefaultSolvingConstants;
}
TSolvingProcess TExpression::SolvingProcess() const {
  return Parent ? Parent->SolvingProcess() : DefaultSolvingProcess;
}

void TExpression::AddAction(TSolvingTask t, u16v s, u16v d, const TActionsArray& arr) {
  if (Parent) Parent->AddAction(static_cast<std::uint8_t>(t), s, d, arr);
}
void TExpression::AddAction(const TAction& a) {
  if (Parent) Parent->AddAction(a);
}
void TExpression::IncSimpCount(int b) {
  if (Parent) Parent->IncSimpCount(b);
  if (b > 0) CallIncSimpCountFlag = true;
}

bool TExpression::PassMayRun(TSolvingTask t) const {
  return !SolvingProcess().StopSimplify() && SolvingConstants().SolvingTasks.contains(t);
}

void TExpression::RecordChange(TSolvingTask t, u16v before, u16v after, u16v separator,
                               u16v description, const TActionsArray& nested,
                               std::shared_ptr<const TArithmeticsInColumn> column) {
  IncSimpCount(1);
  if (!Parent || !Parent->OnlyOneStep()) return;
  u16 text;
  if (Parent->SolvingProcess().ActionsRead())
    text = DecodeForDisplay(u16(before) + u16(separator) + u16(after));
  if (column) {
    TAction a = MakeColumnAction(t, text, std::move(column));
    a.Description = u16(description);
    a.NestedActions = nested;
    AddAction(a);
  } else {
    AddAction(t, text, description, nested);
  }
  if (SolvingConstants().sdOptions.contains(OptionOfTask(t))) Parent->SetStopSimplify(true);
}

namespace {

// A number factor that no summand pass changes: a whole number or a decimal in its written
// form, or in exact arithmetic a fraction of whole numbers in lowest terms that the number
// limits write as it stands (1¥3, as FractionsViewTransformation and NumFractionsReduction
// find it).
bool SettledNumber(const TFraction& b, const TSolvingConstants& sc) {
  const std::optional<long long> n = ShortNatural(b.Numerator, 9);
  if (b.Simple) {
    if (!b.WholePart.empty() || !b.Denomenator.empty()) return false;
    if (n) return true;
    return b.Numerator[0] != u'-' && IsWrittenDecimal(b, sc.NumberConstants.MaxFracLen);
  }
  const std::optional<long long> d = ShortNatural(b.Denomenator, 9);
  if (!sc.MaxAccuracy || !b.WholePart.empty() || !n || !d || *d < 2 || std::gcd(*n, *d) != 1)
    return false;
  TNumFraction value;
  return FractionToNumFraction(b, sc.NumberConstants, value) &&
         NumFractionToFraction(value, sc.NumberConstants) == b;
}

}  // namespace

// A product of distinct letters (other than e and E) and at most one settled number, every
// factor multiplied, without a function or an exponent: 3*x*y, 0.25, 1¥3*x. No summand pass
// changes it: there is no bracket to open, no function, root, exponent or mixed number, no
// fraction to reduce or to write otherwise, no second number to multiply with, no divisor to
// cancel and no base twice. So the passes are not run on it.
bool NoSummandPassChanges(const TSummand& s, const TSolvingConstants& sc) {
  std::uint64_t letters = 0;
  bool number = false;
  for (const TMultiplier& m : s.Multipliers()) {
    const TFraction& b = m.Base;
    const TFraction& d = m.Degree;
    if (b.Numerator.empty() || m.Func != ch::None || m.Sign().IsDivisor() || !m.Base2.IsEmpty() ||
        !d.Simple || !d.WholePart.empty() || !d.Denomenator.empty() || d.Numerator.size() != 1 ||
        d.Numerator[0] != u'1')
      return false;
    const char16_t c = b.Numerator[0];
    const bool lower = c >= u'a' && c <= u'z', upper = c >= u'A' && c <= u'Z';
    if (lower || upper) {
      if (!b.Simple || b.Numerator.size() != 1 || c == u'e' || c == u'E') return false;
      const std::uint64_t bit = std::uint64_t{1} << (lower ? c - u'a' : 26 + (c - u'A'));
      if (letters & bit) return false;
      letters |= bit;
      continue;
    }
    if (number || !SettledNumber(b, sc)) return false;
    number = true;
  }
  return true;
}

namespace {

using TFacts = TChildMemo::TSummandFacts;

// Runs the summand passes of FullProcess. A summand pass reads nothing but its summand, the
// solving constants and the one-step flag (its child solvers get the same constants), so
// when it has once left a summand as it was, with nothing counted, recorded, stopped or
// failed, it does so again on every summand of the same structure, step by step or not (the
// flag tells only how a change found is recorded): such runs are kept in the calculation's
// memo and skipped.
class TSummandPasses {
 public:
  TSummandPasses(TExpression& e, TChildMemo* memo)
      : FExpression(e), FMemo(e.Parent ? memo : nullptr) {
    if (!FMemo) return;
    AppendConstantsKey(FConstants, e.Parent->SolvingConstants);
  }
  // The summands are about to be visited after passes over the whole expression; with
  // `asParsed`, every summand is as its Origin.
  void Restart(bool asParsed) {
    FFacts.clear();
    FPlainKnown = false;
    FChanged = false;
    if (!FMemo || !asParsed) return;
    for (int i = 0; i < FExpression.Count(); ++i) {
      TParsedSummand* origin = FExpression[i].Origin;
      FFacts.push_back(origin ? &ParsedFacts(*FMemo, FConstants, *origin) : nullptr);
    }
  }
  // Per summand position its facts, or null; for the summands as the passes left them.
  const std::vector<TFacts*>* Facts() const { return FMemo ? &FFacts : nullptr; }
  // Whether a summand may have changed in the sweeps since Restart (without a memo: always).
  bool Changed() const { return FChanged; }
  void Run(int pass, void (TSummand::*run)()) {
    TExpression& e = FExpression;
    const int n = e.Count();
    if (!FMemo) {
      FChanged = true;
      // A summand that no pass changes stays so for the rest of the sweep.
      if (!FPlainKnown) {
        FPlain = 0;
        const TSolvingConstants& sc =
            e.Parent ? e.Parent->SolvingConstants : DefaultSolvingConstants;
        for (int i = 0; i < n && i < 64; ++i)
          if (NoSummandPassChanges(e[i], sc)) FPlain |= std::uint64_t{1} << i;
        FPlainKnown = true;
      }
      for (int i = 0; i < n && i < e.Count(); ++i)
        if (i >= 64 || !(FPlain >> i & 1)) (e[i].*run)();
      if (e.Count() != n) FPlainKnown = false;
      return;
    }
    TMathEngine& engine = *e.Parent;
    const std::uint32_t bit = 1u << pass;
    if (FFacts.size() != static_cast<std::size_t>(n))
      FFacts.assign(static_cast<std::size_t>(n), nullptr);
    for (int i = 0; i < n && i < e.Count(); ++i) {
      TSummand& s = e[i];
      // A stopped pass returns at once.
      if (engine.StopSimplify()) {
        (s.*run)();
        FFacts[static_cast<std::size_t>(i)] = nullptr;
        FChanged = true;
        continue;
      }
      TFacts*& facts = FFacts[static_cast<std::size_t>(i)];
      if (!facts) facts = &SummandFacts(*FMemo, FConstants, s);
      if (facts->Unchanged & bit) continue;
      const int count = engine.SimpCount;
      const std::size_t actions = engine.RecordedActionCount();
      const TMathEngineError error = engine.Error();
      const bool lock = engine.LockFractions;
      (s.*run)();
      if (e.Count() != n) {
        FFacts.clear();
        FChanged = true;
        return Finish(i + 1, n, run);
      }
      TFacts* after = &SummandFacts(*FMemo, FConstants, s);
      if (after == facts && engine.SimpCount == count && engine.RecordedActionCount() == actions &&
          engine.Error() == error && error == meNoError && engine.LockFractions == lock &&
          !engine.StopSimplify() && engine.ChildMemo() == FMemo)
        facts->Unchanged |= bit;
      FChanged = FChanged || after != facts;
      facts = after;
    }
  }

 private:
  // The rest of a sweep whose summands no longer stand where they stood.
  void Finish(int from, int n, void (TSummand::*run)()) {
    for (int i = from; i < n && i < FExpression.Count(); ++i) (FExpression[i].*run)();
  }
  TExpression& FExpression;
  TChildMemo* FMemo;
  u16 FConstants;  // the start of the memo keys
  bool FChanged = true;
  std::vector<TFacts*> FFacts;  // per summand position, null when not looked up
  // Without a memo, per summand position of this sweep (the first 64): no pass changes it.
  std::uint64_t FPlain = 0;
  bool FPlainKnown = false;
};

}  // namespace

void TExpression::FullProcess(u16* text, bool asParsed) {
  CallIncSimpCountFlag = true;
  u16 before = text && !text->empty() ? std::move(*text) : GetString();
  TChildMemo* memo = Parent && KeepsSummandFacts(before) ? Parent->ChildMemo() : nullptr;
  if (!memo) asParsed = false;
  TSummandPasses passes(*this, memo);
  std::vector<int> sizes;
  // Every change that the clean-up makes takes a factor or a summand away.
  auto size = [this] {
    std::size_t n = FSummands.size();
    for (const TSummand& s : FSummands) n += static_cast<std::size_t>(s.Count());
    return n;
  };
  while (CallIncSimpCountFlag) {
    CallIncSimpCountFlag = false;
    if (asParsed)
      for (const TSummand& s : FSummands) sizes.push_back(s.Count());
    // Without the memo the summand passes tell nothing of their changes: the text decides.
    std::size_t sizeBefore = memo ? size() : 0;
    DeleteMeaninglessParts();
    bool cleaned = memo && size() != sizeBefore;
    const int count = SimpCount();
    ExpandSummands();
    if (asParsed) {
      asParsed = SimpCount() == count && sizes.size() == FSummands.size() && Parent;
      for (std::size_t i = 0; asParsed && i < sizes.size(); ++i)
        if (FSummands[i].Count() != sizes[i]) FSummands[i].Origin = nullptr;
    }
    passes.Restart(asParsed);
    asParsed = false;
    passes.Run(0, &TSummand::ExpandMultipliers);
    passes.Run(1, &TSummand::SimplifyFuncArguments);
    passes.Run(2, &TSummand::CalculateFunctions);
    passes.Run(3, &TSummand::TakeFactorsOutOfRoots);
    passes.Run(4, &TSummand::DegreesMultiplicationInInvolution);
    passes.Run(5, &TSummand::MixedNumbersToCommonFractions);
    if (Parent && !Parent->LockFractions) passes.Run(6, &TSummand::SimplifyComplexFractions);
    if (Parent && !Parent->LockFractions) passes.Run(7, &TSummand::FractionsViewTransformation);
    if (Parent && !Parent->LockFractions) passes.Run(8, &TSummand::NumFractionsReduction);
    passes.Run(9, &TSummand::NumbersMultDiv);
    passes.Run(10, &TSummand::EquivMultsReduction);
    passes.Run(11, &TSummand::InvoluteMultipliers);
    passes.Run(12, &TSummand::PolynomialsMultDiv);
    passes.Run(13, &TSummand::MultsWithSameBaseMultDiv);
    const int simplified = SimpCount();
    SimpNullSummands();
    CollectingTerms(memo, SimpCount() == simplified ? passes.Facts() : nullptr);
    sizeBefore = memo ? size() : 0;
    DeleteMeaninglessParts();
    cleaned = cleaned || (memo && size() != sizeBefore);
    const bool sorted = SolvingConstants().evOptions.contains(evAlphSort);
    if (sorted) AlphSort();
    // Nothing counted, cleaned, sorted or changed in a summand: the text is as it was.
    if (!CallIncSimpCountFlag && !cleaned && !sorted && !passes.Changed() && Parent) break;
    // A round that leaves the expression as it found it has reached a fixed point: passes
    // that undo each other's work would otherwise go round for ever.
    u16 after = GetString();
    if (after == before) break;
    before = std::move(after);
  }
  if (text) *text = std::move(before);
}

// ---------------------------------------------------------------------------------------
// Variables, degrees, ordering

namespace {

u16 NegatedText(const TFraction& degree) {
  TExpression e(degree.ToString());
  for (int i = 0; i < e.Count(); ++i) e[i].ChangeSign();
  return e.GetString();
}

// A letter of a name: ASCII or beyond the notation's own characters (which all lie below
// U+00C0). An e or E between digits is a decimal exponent.
bool HoldsName(u16v t) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char16_t c = t[i];
    const bool ascii = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (!ascii && c < 0xC0) continue;
    const bool exponent = (c == u'e' || c == u'E') && i > 0 &&
                          ((t[i - 1] >= u'0' && t[i - 1] <= u'9') || t[i - 1] == u'.');
    if (!exponent) return true;
  }
  return false;
}

// A factor without a name in it (a number, a fraction, a constant, a function of numbers)
// is never an unknown: 5//6*x is solved for x, not for 5//6.
bool IsConstantFactor(const TMultiplier& m) {
  return !HoldsName(m.Base.ToString()) && !HoldsName(m.Base2.ToString());
}

u16 ValueOf(const u16& line) {
  auto eq = line.find(u'=');
  return eq == u16::npos ? u16() : line.substr(eq + 1);
}
u16 NameOf(const u16& line) {
  auto eq = line.find(u'=');
  return eq == u16::npos ? line : line.substr(0, eq);
}

// A whole number as the engine prints it, of at most 9 digits: no leading zero, no "-0".
bool SmallIntegerText(u16v t, long long& value) {
  const bool negative = !t.empty() && t[0] == u'-';
  const u16v digits = t.substr(negative);
  if (digits.empty() || digits.size() > 9 || (digits[0] == u'0' && (digits.size() > 1 || negative)))
    return false;
  long long v = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
  }
  value = negative ? -v : v;
  return true;
}

// CompareExpressions of two texts. The exponents of school work are whole numbers: the
// difference of two such numbers is collected into one number, whose sign decides.
int CompareValueTexts(u16v a, u16v b) {
  long long ia = 0, ib = 0;
  if (SmallIntegerText(a, ia) && SmallIntegerText(b, ib)) return ia > ib ? -1 : (ia < ib ? 1 : 0);
  return CompareExpressions(TExpression(a), TExpression(b));
}

// Negative when a sorts before b.
// With namesDecideTies, lines of one value are ordered by name (variables: x^2-a^2 lists a
// before x); otherwise equal texts keep their order (summand indices stay in place).
int CompareLines(const u16& a, const u16& b, bool namesDecideTies) {
  const u16 va = ValueOf(a), vb = ValueOf(b);
  int c = 0;
  if (va == vb) {
    c = namesDecideTies ? 0 : Incomparable;
  } else {
    c = CompareValueTexts(va, vb);
  }
  if (c == 0) {
    const u16 na = NameOf(a), nb = NameOf(b);
    return na < nb ? -1 : (na > nb ? 1 : 0);
  }
  if (c == Incomparable) return 0;
  return c;  // -1: a is larger and comes first
}

}  // namespace

void SortNameValueLines(TStringList& lines, bool namesDecideTies) {
  // Insertion sort: the order is not a strict weak ordering (incomparable values compare
  // equal), which the standard sorts do not allow.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    for (std::size_t j = i; j > 0 && CompareLines(lines[j - 1], lines[j], namesDecideTies) > 0; --j)
      std::swap(lines[j - 1], lines[j]);
  }
}

TStringList TExpression::GetVarList(bool DeleteDuplicates) const {
  TStringList out;
  for (const TSummand& s : FSummands) {
    for (const TMultiplier& m : s.Multipliers()) {
      if (IsConstantFactor(m)) continue;
      u16 name;
      if (m.Func == ch::None) {
        name = m.Base.ToString();
      } else {
        TMultiplier plain(m);
        plain.Degree = TFraction(u"1");
        name = plain.GetString().substr(1);
      }
      const u16 exponent = m.Sign().IsDivisor() ? NegatedText(m.Degree) : m.Degree.ToString();
      out.push_back(name + u"=" + exponent);
    }
  }
  if (DeleteDuplicates) {
    TStringList unique;
    for (const u16& line : out) {
      bool seen = std::any_of(unique.begin(), unique.end(),
                              [&](const u16& u) { return NameOf(u) == NameOf(line); });
      if (!seen) unique.push_back(line);
    }
    out = std::move(unique);
  }
  SortNameValueLines(out, true);
  return out;
}

TStringList TExpression::GetVarDegrees(u16v Variable, bool DeleteDuplicates) const {
  TStringList out;
  for (int i = 0; i < Count(); ++i) {
    u16 exponent = u"0";
    for (const TMultiplier& m : FSummands[static_cast<std::size_t>(i)].Multipliers()) {
      const u16 name =
          m.Func == ch::None ? m.Base.ToString() : m.Func + (u"(" + m.Base.ToString() + u")");
      if (name != Variable) continue;
      exponent = m.Sign().IsDivisor() ? NegatedText(m.Degree) : m.Degree.ToString();
    }
    out.push_back(IntToStr(i) + u"=" + exponent);
  }
  if (DeleteDuplicates) {
    TStringList unique;
    for (const u16& line : out) {
      bool seen = std::any_of(unique.begin(), unique.end(),
                              [&](const u16& u) { return ValueOf(u) == ValueOf(line); });
      if (!seen) unique.push_back(line);
    }
    out = std::move(unique);
  }
  SortNameValueLines(out, false);
  return out;
}

bool TExpression::DegreeSort(u16v OldestVariable) {
  const TStringList order = GetVarDegrees(OldestVariable, false);
  std::vector<TSummand> sorted;
  sorted.reserve(FSummands.size());
  for (const u16& line : order) {
    long long index = 0;
    if (TryStrToInt64(NameOf(line), index) && index >= 0 && index < Count())
      sorted.push_back(FSummands[static_cast<std::size_t>(index)]);
  }
  if (sorted.size() == FSummands.size()) {
    FSummands = std::move(sorted);
    Adopt();
  }
  return true;
}

void TExpression::AlphSort() {
  for (TSummand& s : FSummands) s.AlphSort();
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (std::size_t i = 0; i + 1 < FSummands.size(); ++i) {
      const TSummand& a = FSummands[i];
      const TSummand& b = FSummands[i + 1];
      const u16 ta = a.GetString().substr(a.Sign() ? 1 : 0);
      const u16 tb = b.GetString().substr(b.Sign() ? 1 : 0);
      bool swap = (a.Sign() == b.Sign() && tb < ta) || (a.Sign() == u'-' && b.Sign() == u'+');
      if (swap) {
        std::swap(FSummands[i], FSummands[i + 1]);
        swapped = true;
      }
    }
  }
}

int CompareExpressions(const TExpression& E1, const TExpression& E2) {
  TExpression d(E1, nullptr);
  for (int i = 0; i < E2.Count(); ++i) {
    TSummand s(E2[i], &d);
    s.ChangeSign();
    d.AddSummand(s);
  }
  d.SimpNullSummands();
  d.CollectingTerms();
  auto verdict = [&d](int bothSigns) {
    const u16 t = d.GetString();
    if (t == u"0" || t == u"-0") return 0;
    bool plus = false, minus = false;
    for (int i = 0; i < d.Count(); ++i) (d[i].Sign() == u'-' ? minus : plus) = true;
    if (!plus) return 1;
    if (!minus) return -1;
    return bothSigns;
  };
  int v = verdict(2);
  if (v != 2) return v;
  for (int i = 0; i < d.Count(); ++i) {
    long double ignored;
    const u16 t = d[i].GetString();
    if (t.size() > 1 && TryStrToFloat(u16v(t).substr(1), ignored)) d.SetSummand(i, TSummand(u"+0"));
  }
  d.SimpNullSummands();
  return verdict(Incomparable);
}

int CompareLeadingDegrees(const TExpression& E1, const TExpression& E2, u16v Variable) {
  const TStringList a = E1.GetVarDegrees(Variable, false);
  const TStringList b = E2.GetVarDegrees(Variable, false);
  if (a.empty() || b.empty()) return Incomparable;
  return CompareValueTexts(ValueOf(a.front()), ValueOf(b.front()));
}

TExpression MultiplyExpressions(const TExpression& E1, const TExpression& E2) {
  TExpression r(u"", E2.Parent);
  for (int i = 0; i < E1.Count(); ++i) {
    for (int k = 0; k < E2.Count(); ++k) {
      TSummand s(u"", nullptr);
      s.SetSign(E1[i].Sign() == E2[k].Sign() ? u'+' : u'-');
      for (const TMultiplier& m : E1[i].Multipliers()) s.AddMultiplier(m);
      for (const TMultiplier& m : E2[k].Multipliers()) s.AddMultiplier(m);
      r.AddSummand(s);
    }
  }
  return r;
}

namespace {

TChildMemo::TAssembled FormOf(char16_t sign, u16v rest) {
  TSummand s(sign, rest, nullptr);
  s.DeleteMeaninglessParts();
  TChildMemo::TAssembled a{s.GetString(),
                           s.Count() == 1 && s[0].Func == ch::None && s[0].Base == u"0"};
  a.NoFactorOne =
      std::none_of(s.Multipliers().begin(), s.Multipliers().end(),
                   [](const TMultiplier& m) { return m.Func == ch::None && m.Base == u"1"; });
  return a;
}

}  // namespace

TChildMemo::TAssembled& AssembledSummand(TChildMemo& memo, u16v key) {
  auto it = memo.AssembledSummands.find(key);
  if (it == memo.AssembledSummands.end())
    it = memo.AssembledSummands.emplace(u16(key), FormOf(key[0], key.substr(1))).first;
  return it->second;
}

bool IsStableSummand(TChildMemo& memo, TChildMemo::TAssembled& a) {
  if (a.Stable >= 0) return a.Stable > 0;
  const u16& t = a.Text;
  bool ok = !a.Zero && t.size() >= 2 && (t[0] == u'+' || t[0] == u'-');
  bool plain = a.NoFactorOne && ok && t[0] == u'+';
  int balance = 0;
  for (std::size_t i = 0; ok && i < t.size(); ++i) {
    const char16_t c = t[i];
    if (i >= 1 && balance == 0 && (c == u'+' || c == u'-') &&
        !(c == u'-' && (t[i - 1] == u'e' || t[i - 1] == u'E')))
      ok = false;
    if (c == ch::ExponentMark || c == ch::ExponentMinusMark || c == ch::ExponentPlusMark)
      ok = false;
    if (balance == 0 && (c == u'%' || c == ch::FractionBar)) plain = false;
    balance += (c == u'(') - (c == u')');
  }
  ok = ok && balance == 0;
  if (ok) {
    const TChildMemo::TAssembled& again = AssembledSummand(memo, t);
    ok = again.Text == t && !again.Zero;
  }
  a.Stable = ok ? 1 : 0;
  a.Product = ok && plain;
  return ok;
}

u16 WithoutMeaninglessParts(u16v text, TChildMemo* memo, bool* stable, bool* product) {
  using TAssembled = TChildMemo::TAssembled;
  std::vector<TAssembled> own;  // without a memo
  std::vector<TAssembled*> parts;
  ForEachSummandText(text, [&](char16_t sign, u16v rest) {
    if (!memo) {
      own.push_back(FormOf(sign, rest));
      return;
    }
    u16 implied;
    parts.push_back(&AssembledSummand(*memo, SummandKey(text, sign, rest, implied)));
  });
  for (TAssembled& a : own) parts.push_back(&a);
  // 0+x -> x, as TExpression::DeleteMeaninglessParts
  for (std::size_t i = 0; i < parts.size() && parts.size() > 1;) {
    if (parts[i]->Zero)
      parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
  u16 out;
  out.reserve(text.size() + 2);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const u16& t = parts[i]->Text;
    out.append(t, i == 0 && !t.empty() && t[0] == u'+' ? 1 : 0);
  }
  bool joined = memo && !parts.empty();
  for (std::size_t i = 0; joined && i < parts.size(); ++i)
    joined = IsStableSummand(*memo, *parts[i]) &&
             (i == 0 || SplitsBetween(parts[i - 1]->Text, parts[i]->Text));
  if (EnclosedInOneBracketPair(out) && !HasTopLevelOperator(out, u"All", 1)) {
    out = out.substr(1, out.size() - 2);
    joined = false;
  }
  if (stable) *stable = joined;
  if (product) *product = joined && parts.size() == 1 && parts[0]->Product;
  return out;
}

}  // namespace tavrimesh
