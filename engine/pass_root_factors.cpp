// Roots as the exercise book leaves them: the factors of the radicand that are whole powers
// of the index come out in front, 2root72 = 6*2root2, 3root54 = 3*3root2.
#include <stdexcept>

#include "engine/expression.h"

namespace tavrimesh {
namespace {

// The largest f with f^k dividing n (n > 0, k >= 2), and what is left under the root. Trial
// division, far enough for radicands of school size.
std::int64_t TakeOutPowers(std::int64_t& n, int k) {
  std::int64_t out = 1;
  for (std::int64_t p = 2; p <= 1000000; ++p) {
    std::int64_t pk = 1;
    bool within = true;
    for (int j = 0; j < k && within; ++j) {
      if (pk > n / p)
        within = false;
      else
        pk *= p;
    }
    if (!within) break;  // p^k > n: no larger p divides either
    while (n % pk == 0) {
      n /= pk;
      out *= p;
    }
  }
  return out;
}

}  // namespace

void TSummand::TakeFactorsOutOfRoots() {
  if (!PassMayRun(stCalculateFunctions)) return;
  const TSolvingConstants sc = SolvingConstants();
  if (!sc.MaxAccuracy) return;
  for (int i = 0; i < Count(); ++i) {
    const TMultiplier& m = FMultipliers[static_cast<std::size_t>(i)];
    if (m.Func != ch::Root || m.Degree.ToString() != u"1") continue;
    long long k = 0;
    if (!TryStrToInt64(m.Base.ToString(), k) || k < 2 || k > 10) continue;
    // The radicand p/q: a whole number or a common fraction of positive whole numbers.
    TNumFraction radicand;
    if (!FractionToNumFraction(m.Base2, sc.NumberConstants, radicand) || radicand.Numerator <= 0 ||
        radicand.Denomenator <= 0)
      continue;
    ReduceNumFraction(radicand);
    // p/q = p*q^(k-1) / q^k: the root of the denominator is then q.
    std::int64_t rest = radicand.Numerator, out = 1;
    try {
      for (long long j = 1; j < k; ++j) rest = CheckedMul(rest, radicand.Denomenator);
    } catch (const std::overflow_error&) {
      continue;
    }
    out = TakeOutPowers(rest, static_cast<int>(k));
    if (rest == 1 || Stopped()) continue;  // a whole root is the root pass's
    if (out == 1 && radicand.Denomenator == 1) continue;
    TNumFraction coefficient{out, radicand.Denomenator};
    ReduceNumFraction(coefficient);
    const TFraction written = NumFractionToFraction(coefficient, sc.NumberConstants);
    TMultiplier root = m;
    root.Base2 = TFraction(IntToStr(rest));
    const u16 before = m.GetString().substr(1);
    u16 after = root.GetString().substr(1);
    if (coefficient.Numerator != 1 || coefficient.Denomenator != 1) {
      const TMultiplier number(
          m.Sign(), written.Simple ? written.ToString() : WrapInBrackets(written.ToString()));
      after = number.GetString().substr(1) + u"*" + after;
      FMultipliers[static_cast<std::size_t>(i)] = root;
      InsertMultiplier(number, i);
      ++i;
    } else {
      FMultipliers[static_cast<std::size_t>(i)] = root;
    }
    RecordChange(stCalculateFunctions, before, after);
  }
}

}  // namespace tavrimesh
