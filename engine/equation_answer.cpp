#include "engine/equation_answer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/math_engine.h"
#include "engine/names.h"

namespace tavrimesh {
namespace {

bool IsLatinLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool IsUnsignedNumber(u16v text) {
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char16_t c) { return (c >= u'0' && c <= u'9') || c == u'.'; });
}

// A root that is more than a number, written with letters (a root sign, pi, a function).
bool IsIrrational(u16v exact) { return std::any_of(exact.begin(), exact.end(), IsLatinLetter); }

// `text` with every occurrence of the variable `name` replaced by `value` (all in the
// engine's own notation, where function names and constants are single characters).
u16 Substitute(u16v text, u16v name, u16v value) {
  u16 out;
  for (std::size_t i = 0; i < text.size();) {
    const bool here = text.substr(i, name.size()) == name &&
                      (i == 0 || !IsLatinLetter(text[i - 1])) &&
                      (i + name.size() >= text.size() || !IsLatinLetter(text[i + name.size()]));
    if (here) {
      out += value;
      i += name.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

// The engine's displayed expression, "=" and each step, then "~~" and the approximate value
// when it differs from the exact one.
u16 Derivation(TMathEngine& e) {
  u16 out = e.Expression();
  for (const TStep& s : e.Steps()) out += u"=" + s.StepString;
  if (e.Answer() != e.BruteAnswer()) out += u"~~" + e.BruteAnswer();
  return out;
}

// Both sides agree: the same exact text, or approximate values equal up to rounding.
bool SameValue(TMathEngine& left, TMathEngine& right) {
  if (left.Error() != meNoError || right.Error() != meNoError) return false;
  if (left.Answer() == right.Answer()) return true;
  long double l = 0, r = 0;
  if (!TryStrToFloat(left.BruteAnswer(), l) || !TryStrToFloat(right.BruteAnswer(), r))
    return false;
  const long double scale = std::max({1.0L, std::fabs(l), std::fabs(r)});
  return std::fabs(l - r) <= 1e-9L * scale;
}

bool IsRootType(std::uint8_t t) {
  return t == reSquareRoot1 || t == reSquareRoot2 || t == reSimpleRoot1 || t == reSimpleRoot2;
}

}  // namespace

u16 LastStage(u16v derivation) {
  u16v exact = derivation.substr(0, std::min(derivation.find(u"~~"), derivation.size()));
  const std::size_t eq = exact.rfind(u'=');
  return u16(eq == u16v::npos ? exact : exact.substr(eq + 1));
}

std::vector<TAnswerRoot> AnswerRoots(const TEqSolvingResult& Result) {
  std::vector<TAnswerRoot> roots;
  for (const TResultExpression& r : Result.ResultExpressions.FResultExpressionsArray) {
    if (!IsRootType(r.reType)) continue;
    const u16v text = r.reString;
    const std::size_t eq = text.find(u'=');
    if (eq == u16v::npos) continue;
    TAnswerRoot root;
    root.Name = text.substr(0, eq);
    const u16v derivation = text.substr(eq + 1);
    root.Exact = LastStage(derivation);
    const std::size_t approx = derivation.find(u"~~");
    if (approx != u16v::npos && IsIrrational(root.Exact))
      root.Approximate = derivation.substr(approx + 2);
    roots.push_back(std::move(root));
  }
  return roots;
}

std::vector<u16> FinalRoots(const TEqSolvingResult& Result) {
  std::vector<u16> roots;
  for (TAnswerRoot& r : AnswerRoots(Result)) roots.push_back(std::move(r.Exact));
  return roots;
}

bool HasEquationAnswer(const TEqSolvingResult& Result) {
  return Result.EquationType == etSimple || Result.EquationType == etSquare;
}

bool EquationChecked(const TEqSolvingResult& Result) {
  for (const TResultExpression& r : Result.ResultExpressions.FResultExpressionsArray)
    if (r.reType == reCheckHolds && r.reString != u"1") return false;
  return true;
}

void AddEquationAnswer(TMathEngine& engine, TEqSolvingResult& result) {
  if (!HasEquationAnswer(result)) return;
  const std::vector<TAnswerRoot> roots = AnswerRoots(result);
  TResultExpressionsArray& out = result.ResultExpressions;
  for (const TAnswerRoot& r : roots) {
    u16 line = r.Name + u"=" + r.Exact;
    if (!r.Approximate.empty()) line += u"~~" + r.Approximate;
    out.AddResultExpression(reAnswerRoot, line);
  }

  u16 variable;
  if (!out.FindResultExpression(reVariable, variable)) return;
  // The equation as the pupil typed it, with its multiplication signs written out.
  const u16 typed = TranslateNames(engine.Expression(), false);
  const std::size_t eq = typed.find(u'=');
  if (eq == u16::npos) return;
  const u16 name = TranslateNames(variable, false);
  for (const TAnswerRoot& r : roots) {
    u16 value = TranslateNames(r.Exact, false);
    if (!IsUnsignedNumber(value)) value = WrapInBrackets(value);
    const u16 put = Substitute(typed, name, value);
    const std::size_t at = put.find(u'=');
    auto side = [&](u16v text) {
      return std::make_unique<TMathEngine>(TranslateNames(text, true),
                                           engine.GetAncestorForChild(), engine.SolvingConstants);
    };
    std::unique_ptr<TMathEngine> left = side(u16v(put).substr(0, at));
    std::unique_ptr<TMathEngine> right = side(u16v(put).substr(at + 1));
    out.AddResultExpression(reCheckRoot, r.Name + u"=" + r.Exact);
    out.AddResultExpression(reCheckLeft, Derivation(*left));
    out.AddResultExpression(reCheckRight, Derivation(*right));
    out.AddResultExpression(reCheckHolds, SameValue(*left, *right) ? u"1" : u"0");
  }
}

}  // namespace tavrimesh
