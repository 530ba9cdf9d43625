/*
 * Finds exact sine and cosine values for angles given in degrees, radians or grads. AngleInDegrees
 * turns an angle text into a fraction of degrees, with ReadAngle doing the parsing, and
 * TableAngles does the same for the tables' own texts on first use and keeps the result.
 * FindTableRow compares the two exactly, while FindNearTableRow starts from a rounded
 * floating-point angle. ReadTableValue turns the value text of a row into numbers. The cached
 * lists are indexed by table and row position, so they must stay parallel to FunctionTables.
 */
#include "engine/function_tables.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "engine/expression.h"
#include "engine/names.h"

namespace tavrimesh {
namespace {

// clang-format off
constexpr TAnglesAndValueRow SinTable[] = {
    {u"-180 0 180 360", u"-pi 0 pi 2*pi", u"-200 0 200 400", u"0"},
    {u"30 150", u"pi/6 5*pi/6", u"100/3 500/3", u"1//2"},
    {u"45 135", u"pi/4 3*pi/4", u"50 150", u"2root2/2"},
    {u"60 120", u"pi/3 2*pi/3", u"200/3 400/3", u"2root3/2"},
    {u"90", u"pi/2", u"100", u"1"},
    {u"-150 -30 210 330", u"-5*pi/6 -pi/6 7*pi/6 11*pi/6", u"-500/3 -100/3 700/3 1100/3", u"-1//2"},
    {u"-135 -45 225 315", u"-3*pi/4 -pi/4 5*pi/4 7*pi/4", u"-150 -50 250 350", u"-2root2/2"},
    {u"-120 -60 240 300", u"-2*pi/3 -pi/3 4*pi/3 5*pi/3", u"-400/3 -200/3 800/3 1000/3", u"-2root3/2"},
    {u"-90 270", u"-pi/2 3*pi/2", u"-100 300", u"-1"},
};

// TableAngles splits the lists at spaces, so an angle text must hold none itself. 30, pi/6 and
// 100/3 all come out as 30 degrees. FindNearTableRow searches only for angles from 0 up to 360, so
// a row needs its angles in that range as well as the negative ones.
constexpr TAnglesAndValueRow CosTable[] = {
    {u"0 360", u"0 2*pi", u"0 400", u"1"},
    {u"30 -30 330", u"pi/6 -pi/6 11*pi/6", u"100/3 -100/3 1100/3", u"2root3/2"},
    {u"45 -45 315", u"pi/4 -pi/4 7*pi/4", u"50 -50 350", u"2root2/2"},
    {u"60 -60 300", u"pi/3 -pi/3 5*pi/3", u"200/3 -200/3 1000/3", u"1//2"},
    {u"90 -90 270", u"pi/2 -pi/2 3*pi/2", u"100 -100 300", u"0"},
    {u"120 -120 240", u"2*pi/3 -2*pi/3 4*pi/3", u"400/3 -400/3 800/3", u"-1//2"},
    {u"135 -135 225", u"3*pi/4 -3*pi/4 5*pi/4", u"150 -150 250", u"-2root2/2"},
    {u"150 -150 210", u"5*pi/6 -5*pi/6 7*pi/6", u"500/3 -500/3 700/3", u"-2root3/2"},
    {u"180 -180", u"pi -pi", u"200 -200", u"-1"},
};
// clang-format on

// v := v * n / d, reduced; false when a part leaves the 64-bit range.
bool MultiplyBy(TNumFraction& v, std::int64_t n, std::int64_t d) {
  if (d == 0) return false;
  if (d < 0) {
    if (n == INT64_MIN || d == INT64_MIN) return false;
    n = -n;
    d = -d;
  }
  std::int64_t num, den;
  if (__builtin_mul_overflow(v.Numerator, n, &num) ||
      __builtin_mul_overflow(v.Denomenator, d, &den))
    return false;
  const bool negative = num < 0;
  if (negative) {
    if (num == INT64_MIN) return false;
    num = -num;
  }
  // After this loop a is the greatest common divisor. Lowest terms, a positive denominator and 0
  // stored as 0/1 give each angle one form, which the lookups need because they compare with ==.
  std::int64_t a = num, b = den;
  while (b != 0) a = std::exchange(b, a % b);
  if (a > 1) num /= a, den /= a;
  v = {negative ? -num : num, num == 0 ? 1 : den};
  return true;
}

// An angle as a rational multiple of pi^Pi: 30 is {30, 0}, (5//6)*pi is {5/6, 1}.
struct TAngle {
  // Starts at 1 because ReadAngle multiplies each factor into it. Pi counts factors of pi and
  // drops below zero when pi is a divisor.
  TNumFraction Value{1, 1};
  int Pi = 0;
};

// Reads a product of numbers and pi (with divisions, signs and bracketed products) into v.
bool ReadAngle(u16v text, TAngle& v, int depth) {
  if (depth > 3 || text.empty()) return false;
  const TExpression e(text);
  if (e.Count() != 1) return false;
  const TSummand& s = e[0];
  if (s.Sign() == u'-' && !MultiplyBy(v.Value, -1, 1)) return false;
  constexpr TNumberConstants nc{};
  for (const TMultiplier& m : s.Multipliers()) {
    if (m.Func != ch::None || m.Degree != u"1") return false;
    const bool divisor = m.Sign().IsDivisor();
    const u16 base = m.Base.ToString();
    TNumFraction f;
    if (base == u16(1, ch::Pi)) {
      v.Pi += divisor ? -1 : 1;
    } else if (FractionToNumFraction(m.Base, nc, f)) {
      // Dividing by f multiplies by its inverse, and MultiplyBy refuses a zero divisor. 5*pi/6
      // ends as 5/6 with Pi at 1.
      if (!(divisor ? MultiplyBy(v.Value, f.Denomenator, f.Numerator)
                    : MultiplyBy(v.Value, f.Numerator, f.Denomenator)))
        return false;
    } else if (IsBracketed(base)) {
      TAngle inner;
      if (!ReadAngle(u16v(base).substr(1, base.size() - 2), inner, depth + 1)) return false;
      const TNumFraction& q = inner.Value;
      if (!(divisor ? MultiplyBy(v.Value, q.Denomenator, q.Numerator)
                    : MultiplyBy(v.Value, q.Numerator, q.Denomenator)))
        return false;
      v.Pi += divisor ? -inner.Pi : inner.Pi;
    } else {
      return false;
    }
  }
  return true;
}

// The angles of one table row in degrees, read from its list for each unit (degrees,
// radians, grads, in that order).
struct TRowAngles {
  std::array<std::vector<TNumFraction>, 3> Degrees;
};

// The numbers must match the order of the units array in TableAngles, which fills the lists by the
// same index.
int UnitIndex(TAngleUnit unit) { return unit == degree ? 0 : unit == radian ? 1 : 2; }

// The table texts read once: per function, per row, the angles of each unit in degrees.
const std::vector<std::vector<TRowAngles>>& TableAngles() {
  static const std::vector<std::vector<TRowAngles>> angles = [] {
    std::vector<std::vector<TRowAngles>> out;
    const TAngleUnit units[] = {degree, radian, grad};
    for (const TFuncAndHerTable& entry : FunctionTables) {
      std::vector<TRowAngles>& rows = out.emplace_back();
      for (const TAnglesAndValueRow& row : entry.Table) {
        TRowAngles& r = rows.emplace_back();
        const u16v lists[] = {row.Degrees, row.Radians, row.Grads};
        for (int u = 0; u < 3; ++u) {
          for (std::size_t start = 0; start < lists[u].size();) {
            std::size_t end = std::min(lists[u].find(u' ', start), lists[u].size());
            TNumFraction d;
            // ReadAngle knows pi only as the single character ch::Pi, so the spelled-out names are
            // translated first. An angle that cannot be read is left out of the list.
            if (AngleInDegrees(TranslateNames(lists[u].substr(start, end - start), false), units[u],
                               d))
              r.Degrees[static_cast<std::size_t>(u)].push_back(d);
            start = end + 1;
          }
        }
      }
    }
    return out;
  }();
  return angles;
}

}  // namespace

bool AngleInDegrees(u16v Argument, TAngleUnit Unit, TNumFraction& Degrees) {
  TAngle a;
  if (!ReadAngle(Argument, a, 0)) return false;
  if (Unit == radian) {
    // pi/6 is 30 degrees; 0 needs no pi
    if (a.Value.Numerator == 0) a.Pi = 1;
    // Radians need exactly one factor of pi, so that it cancels against 180/pi: pi/6 gives 180/6 =
    // 30, while a plain 2 is refused.
    if (a.Pi != 1 || !MultiplyBy(a.Value, 180, 1)) return false;
  } else if (a.Pi != 0 || (Unit == grad && !MultiplyBy(a.Value, 9, 10))) {
    return false;
  }
  Degrees = a.Value;
  return true;
}

// Only angles listed for the same unit match, with no reduction by full turns, so 390 degrees
// finds nothing. The argument is read once a table for Func turns up. The returned row belongs to
// the table.
const TAnglesAndValueRow* FindTableRow(char16_t Func, u16v Argument, TAngleUnit Unit) {
  std::optional<TNumFraction> degrees;
  const auto& angles = TableAngles();
  for (std::size_t t = 0; t < FunctionTables.size(); ++t) {
    if (FunctionTables[t].Func != Func) continue;
    if (!degrees) {
      TNumFraction d;
      if (!AngleInDegrees(Argument, Unit, d)) return nullptr;
      degrees = d;
    }
    const auto& rows = angles[t];
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (const TNumFraction& a : rows[r].Degrees[static_cast<std::size_t>(UnitIndex(Unit))])
        if (a == *degrees) return &FunctionTables[t].Table[r];
  }
  return nullptr;
}

const TAnglesAndValueRow* FindNearTableRow(char16_t Func, long double Degrees) {
  // Angles computed from a rounded pi are off by some 1e-13 degrees; an angle a pupil types
  // differs from a table angle by far more than the margin.
  if (!std::isfinite(Degrees)) return nullptr;
  const long double steps = std::nearbyint(Degrees / 15);
  if (std::fabs(Degrees - steps * 15) > 1e-11L * std::max(1.0L, std::fabs(Degrees) / 360))
    return nullptr;
  // Keeps the cast and the product with 15 below well inside 64 bits.
  if (std::fabs(steps) > 1e15L) return nullptr;
  // The lists cover a full turn from 0 on; the value repeats with every turn.
  auto whole = static_cast<std::int64_t>(steps) * 15 % 360;
  // The remainder takes the sign of the dividend: -90 stays -90 and becomes 270 here.
  if (whole < 0) whole += 360;
  const auto& angles = TableAngles();
  for (std::size_t t = 0; t < FunctionTables.size(); ++t) {
    if (FunctionTables[t].Func != Func) continue;
    const auto& rows = angles[t];
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (const TNumFraction& a : rows[r].Degrees[0])
        if (a == TNumFraction{whole, 1}) return &FunctionTables[t].Table[r];
  }
  return nullptr;
}

// The value is Coefficient times the square root of Radicand. -2root3/2 gives -1/2 and 3, and 1//2
// gives 1/2 and 1. The outputs may be partly written when the result is false.
bool ReadTableValue(u16v Value, TNumFraction& Coefficient, std::int64_t& Radicand) {
  bool negative = !Value.empty() && Value[0] == u'-';
  if (negative) Value.remove_prefix(1);
  Radicand = 1;
  long long a = 0, b = 1;
  if (Value.starts_with(u"2root")) {
    // 2root3/2: the square root of 3, halved
    Value.remove_prefix(5);
    const std::size_t slash = Value.find(u'/');
    if (slash == u16v::npos || !TryStrToInt64(Value.substr(0, slash), a) ||
        !TryStrToInt64(Value.substr(slash + 1), b))
      return false;
    Radicand = a;
    a = 1;
  } else if (const std::size_t bar = Value.find(u"//"); bar != u16v::npos) {
    if (!TryStrToInt64(Value.substr(0, bar), a) || !TryStrToInt64(Value.substr(bar + 2), b))
      return false;
  } else if (!TryStrToInt64(Value, a)) {
    return false;
  }
  Coefficient = {negative ? -a : a, b};
  return b > 0 && Radicand > 0;
}

// The lookups search by Func, so the order of entries is free. A new function needs its table here
// and a larger array size, and TableAngles then picks it up.
const std::array<TFuncAndHerTable, 2> FunctionTables{{
    {ch::Sin, SinTable},
    {ch::Cos, CosTable},
}};

}  // namespace tavrimesh
