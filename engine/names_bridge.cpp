// Interim preparation and name decoding until the full input normalisation is wired in.
#include "engine/expression.h"
#include "engine/math_engine.h"

namespace tavrimesh {

// Writes internal characters out as readable names through a small local table, passing characters
// without an entry through unchanged, and sets up an engine's starting fields straight from the
// given text.
u16 TranslateToText(u16v text) {
  static constexpr struct {
    char16_t c;
    const char16_t* name;
  } kNames[] = {
      {ch::FractionBar, u"//"}, {ch::MixedSeparator, u" "}, {ch::Pi, u"pi"}, {ch::E, u"e"},
      {ch::Sin, u"sin"}, {ch::Cos, u"cos"}, {ch::Tan, u"tan"}, {ch::Ctg, u"ctg"},
      {ch::Root, u"root"}, {ch::Log, u"log"}, {ch::Div, u"div"}, {ch::Mod, u"mod"},
      {ch::DoubleFactorial, u"!!"},
  };
  u16 out;
  for (char16_t c : text) {
    const char16_t* name = nullptr;
    // The scan runs on after a match; each character has one entry, so table order does not
    // matter.
    for (const auto& n : kNames)
      if (n.c == c) name = n.name;
    if (name) out += name;
    else out += c;
  }
  return out;
}

u16 DecodeForDisplay(u16v text) { return TranslateToText(text); }

void TMathEngine::Prepare(u16v s) {
  StartExpression = u16(s);
  // One equals sign anywhere is enough, even inside brackets.
  IsEquation = s.find(u'=') != u16v::npos;
  FReversePolishNotation = u16(s);
}

}  // namespace tavrimesh
