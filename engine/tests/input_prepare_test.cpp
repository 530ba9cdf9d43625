#include "engine/input_prepare.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/names.h"

namespace tavrimesh {
namespace {

// Internal text written readably: "{sin}(x)" is the sine character followed by (x). Any name
// of the name table may stand in braces; {e} is the constant e, {E}, {E+} and {E-} are the
// exponent marks.
u16 I(std::string_view readable) {
  u16 text = FromUtf8(readable), out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t close = text[i] == u'{' ? text.find(u'}', i) : u16::npos;
    if (close == u16::npos) {
      out += text[i];
      continue;
    }
    const u16v name = u16v(text).substr(i + 1, close - i - 1);
    char16_t c = ch::None;
    if (name == u"e")
      c = ch::E;
    else if (name == u"E")
      c = ch::ExponentMark;
    else if (name == u"E+")
      c = ch::ExponentPlusMark;
    else if (name == u"E-")
      c = ch::ExponentMinusMark;
    for (const TNamePair& pair : NameTable)
      if (c == ch::None && pair.Name == name) c = pair.Char;
    EXPECT_NE(c, ch::None) << "no such name in a test text: " << ToUtf8(name);
    out += c;
    i = close;
  }
  return out;
}

struct PrepareCase {
  const char* input;
  const char* start;       // StartExpression
  const char* normalised;  // readable internal text, see I()
  TMathEngineError error;
  bool equation;
};

void CheckPrepare(const PrepareCase& c, bool rootEngine) {
  SCOPED_TRACE(std::string(c.input) + (rootEngine ? " (root)" : " (child)"));
  const TPreparedInput r = PrepareInput(FromUtf8(c.input), rootEngine);
  EXPECT_EQ(ToUtf8(r.StartExpression), c.start);
  EXPECT_EQ(r.Normalised, I(c.normalised)) << ToUtf8(TranslateNames(r.Normalised, true));
  EXPECT_EQ(NameOf(r.Error), NameOf(c.error));
  EXPECT_EQ(r.IsEquation, c.equation);
}

TEST(PrepareInput, UserTexts) {
  const PrepareCase cases[] = {
      {"2+2=", "2+2", "2+2", meNoError, false},  // a trailing = is ignored
      {"x+1=3", "x+1=3", "x+1-3", meNoError, true},
      {"x+1=2*x-3", "x+1=2*x-3", "x+1-2*x+3", meNoError, true},
      {"x=-3", "x=-3", "x+3", meNoError, true},
      {"2x=(x-1)*2+1", "2x=(x-1)*2+1", "2*x-(x-1)*2-1", meNoError, true},
      {"x^2=1E-5", "x^2=1E-5", "x^2-1{E}{E-}5", meNoError, true},
      {"2 1//3", "2 1//3", "2{ }1{//}3", meNoError, false},  // a mixed number keeps its space
      {"(a) (1//2)", "(a) (1//2)", "(a){ }(1{//}2)", meNoError, false},
      {"2  +3", "2+3", "2+3", meNoError, false},
      {" 2   1//3 ", "2 1//3", "2{ }1{//}3", meNoError, false},
      {"2 1/3", "2 1/3", "2{ }1/3", meNoError, false},
      {"2,5", "2.5", "2.5", meNoError, false},
      {"[1+2]*{3}", "(1+2)*(3)", "(1+2)*(3)", meNoError, false},
      {"2*х", "2*x", "2*x", meNoError, false},                // Cyrillic х
      {"Ре+ТАК", "Pe+TAK", "P*{e}+T*A*K", meNoError, false},  // Cyrillic capitals
      {"SIN(30)", "SIN(30)", "{sin}(30)", meNoError, false},
      {"sin(30)", "sin(30)", "{sin}(30)", meNoError, false},
      {"2Pi", "2Pi", "2*{pi}", meNoError, false},
      {"sec(60)+ceil(x)", "sec(60)+ceil(x)", "{sec}(60)+{ceil}(x)", meNoError, false},
      {"1.5e3", "1.5e3", "1.5{E}3", meNoError, false},
      {"2.5e-3+1E+2", "2.5e-3+1E+2", "2.5{E}{E-}3+1{E}{E+}2", meNoError, false},
      {"2e", "2e", "2*{e}", meNoError, false},
      {"1e2.5", "1e2.5", "1*{e}*2.5", meNoError, false},
      {"e^x", "e^x", "{e}^x", meNoError, false},
      {"x2", "x2", "x2", meNoError, false},
      {"-x+(-2)", "-x+(-2)", "0-x+(0-2)", meNoError, false},
      {"2*-3", "2*-3", "2*-3", meNoError, false},  // left to the evaluation
      {"+3", "+3", "+3", meNoError, false},
      {"2root9+7div2+7mod2", "2root9+7div2+7mod2", "2{root}9+7{div}2+7{mod}2", meNoError, false},
      {"3!2+abs(-1)", "3!2+abs(-1)", "3!*2+{abs}(0-1)", meNoError, false},
      {"50%200", "50%200", "50%200", meNoError, false},
      // Input errors.
      {"(2+3", "(2+3", "", meBracketsError, false},
      {"2+3)", "2+3)", "", meBracketsError, false},
      {")2(", ")2(", "", meBracketsError, false},
      {"()", "()", "", meBracketsError, false},
      {"(2+3#", "(2+3#", "", meNotAllowedChar, false},  // the character wins
      {"#", "#", "", meNotAllowedChar, false},
      {"2*ж", "2*ж", "", meNotAllowedChar, false},
      {"2~3", "2~3", "", meNotAllowedChar, false},
      {"1//2\u00A52", "1//2\u00A52", "", meNotAllowedChar, false},  // internal characters typed
      {"arcsin(1)", "arcsin(1)", "{arcsin}(1)", meHaveUndoneFunction, false},
      {"asin(1)", "asin(1)", "{arcsin}(1)", meHaveUndoneFunction, false},
      {"sinh(1)", "sinh(1)", "{sinh}(1)", meHaveUndoneFunction, false},
      {"ln(2)+1", "ln(2)+1", "{ln}(2)+1", meHaveUndoneFunction, false},
      {"5!!", "5!!", "5{!!}", meHaveUndoneFunction, false},
      {"log(2;8)", "log(2;8)", "(2){log}(8)", meHaveUndoneFunction, false},
      {"LOG(2;8)", "LOG(2;8)", "(2){log}(8)", meHaveUndoneFunction, false},
      // No ";" after the comma became a point: a wrong log, then reported as not computed.
      {"log(2,8)", "log(2.8)", "{log}(2.8)", meHaveUndoneFunction, false},
      // Nothing to prepare.
      {"", "", "", meNoError, false},
      {"=", "", "", meNoError, false},
      {"==", "=", "", meNoError, true},  // both sides empty
      {"   ", "", "", meNoError, false},
  };
  for (const auto& c : cases) CheckPrepare(c, true);
}

// Texts an engine writes for its child engines skip the space deletion and the character
// check.
TEST(PrepareInput, ChildEngineTexts) {
  const PrepareCase cases[] = {
      {"2 1//3", "2 1//3", "2{ }1{//}3", meNoError, false},
      {"2 +3", "2 +3", "2{ }+3", meNoError, false},
      {"2#3", "2#3", "2#3", meNoError, false},
      {"(2+3#", "(2+3#", "", meBracketsError, false},
      {"arcsin(x)", "arcsin(x)", "{arcsin}(x)", meHaveUndoneFunction, false},
  };
  for (const auto& c : cases) CheckPrepare(c, false);
}

TEST(PrepareInput, ReadyForConversionOnlyWithTextAndNoError) {
  EXPECT_TRUE(PrepareInput(u"2+2", true).ReadyForConversion());
  EXPECT_FALSE(PrepareInput(u"  ", true).ReadyForConversion());
  EXPECT_FALSE(PrepareInput(u"(2", true).ReadyForConversion());
  EXPECT_FALSE(PrepareInput(u"sinh(1)", true).ReadyForConversion());
}

TEST(InputChecks, Brackets) {
  struct Case {
    const char16_t* text;
    TMathEngineError error;
  };
  const Case cases[] = {
      {u"", meNoError},          {u"((a)+(b))", meNoError},   {u"( )", meNoError},
      {u"(", meBracketsError},   {u")", meBracketsError},     {u"(()", meBracketsError},
      {u"a)(", meBracketsError}, {u"(a)()", meBracketsError},
  };
  for (const auto& c : cases) EXPECT_EQ(BracketsCheck(c.text), c.error) << ToUtf8(c.text);
}

TEST(InputChecks, AllowedCharacters) {
  const u16 allowed =
      u" !%()*+-./0123456789:;=^ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  ASSERT_EQ(allowed.size(), 76u);
  EXPECT_EQ(FindUnallowedChars(allowed), meNoError);
  for (const u16& bad : {u16(u","), u16(u"~"), u16(u"|"), u16(u"["), u16(u"\u0436"), u16(u"\u00A5"),
                         u16(u"\u0001"), u16(u"\t"), u16(u"\xD83D\xDE00"), u16(1, u'\0')})
    EXPECT_EQ(FindUnallowedChars(u"2+" + bad), meNotAllowedChar) << ToUtf8(bad);
}

// A point glued to a letter, a bracket or another point made an operand that is neither a
// number nor a name (.m5 was a variable; (2).5 answered 0.5, the 2 left on the stack); a
// stray ";" did the same.
TEST(InputChecks, DecimalPointsStandInNumbers) {
  for (const char* valid : {".5", "5.", "-.5", "2*.5", ".5 2", "0.(3)", "2.1(6)+1", "1.5e-3",
                            "2.5e3x", "sin.5", "x=.5", "(.5)^2", "2root.25"}) {
    EXPECT_EQ(NameOf(PrepareInput(FromUtf8(valid), true).Error), NameOf(meNoError)) << valid;
  }
  for (const char* invalid : {".m5", "2.m", "x.5", "x2.5", "pi.5", "e.5", "..5", ".", "x+.",
                              "1.2.3", "(2).5", "(3).(2)", "3!.5", "2.(x)", "2.sin(30)", "x=2.y"}) {
    EXPECT_EQ(NameOf(PrepareInput(FromUtf8(invalid), true).Error), NameOf(meNotAllowedChar))
        << invalid;
  }
  // Child texts are the engine's own.
  EXPECT_EQ(PrepareInput(u"x.5", false).Error, meNoError);
  // So is a ";" outside a logarithm, glued to its neighbours.
  for (const char* stray : {"2;3", "x+;0", "2+(3;4)", "10*k=;0*k"}) {
    EXPECT_EQ(NameOf(PrepareInput(FromUtf8(stray), true).Error), NameOf(meNotAllowedChar)) << stray;
  }
}

TEST(InputChecks, SpacesOnlyBetweenWholePartAndFraction) {
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {
      {"2 1//3", "2 1//3"},  {"(a) (1//2)", "(a) (1//2)"},
      {"2  1//3", "2 1//3"}, {" 2", "2"},
      {"2 ", "2"},           {"x 1//2", "x1//2"},
      {"2 x", "2x"},         {"2 + 3", "2+3"},
      {"( )", "()"},         {" ", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ToUtf8(DeleteNonFractionSpaces(FromUtf8(c.text))), c.result) << c.text;
}

TEST(Normalisation, Logarithms) {
  struct Case {
    const char* text;
    const char* result;  // readable internal text
    TMathEngineError error;
  };
  const Case cases[] = {
      {"log(2;8)", "(2){log}(8)", meNoError},
      {"1+Log(x+1;(y;z))*2", "1+(x+1){log}((y;z))*2", meNoError},
      {"log(2;log(3;9))", "(2){log}((3){log}(9))", meNoError},
      {"log(log(2;4);16)", "((2){log}(4)){log}(16)", meNoError},
      {"log(2;8)+log(2,8)", "(2){log}(8)+log(2,8)", meWrongLogInput},  // no top-level ;
      {"log((2;8))", "log((2;8))", meWrongLogInput},
      {"log(2;8", "log(2;8", meWrongLogInput},  // not closed
      {"log2;8)", "log2;8)", meWrongLogInput},  // no bracket after log
      {"xlog", "xlog", meWrongLogInput},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TMathEngineError error = meNoError;
    EXPECT_EQ(ConvertLogarithms(FromUtf8(c.text), error), I(c.result));
    EXPECT_EQ(error, c.error);
  }
  // After an earlier error nothing is converted.
  TMathEngineError error = meBracketsError;
  EXPECT_EQ(ConvertLogarithms(u"log(2;8)", error), u"log(2;8)");
  EXPECT_EQ(error, meBracketsError);
}

TEST(Normalisation, Exponents) {
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {
      {"1.5e3", "1.5{E}3"},
      {"1E-5", "1{E}{E-}5"},
      {"1e+5", "1{E}{E+}5"},
      {"2e", "2{e}"},
      {"e2", "{e}2"},
      {"1e2.5", "1{e}2.5"},
      {"1e-2.5", "1{e}-2.5"},
      {"1e5e3", "1{E}5{e}3"},
      {"1e-5e3", "1{E}{E-}5{e}3"},
      {"1e5+2e3", "1{E}5+2{E}3"},
      {"xe2", "x{e}2"},
      {"p0E+1", "p0{e}+1"},  // digits that end a name are no mantissa
      {"e2e5", "{e}2{E}5"},  // but e is no name
      {"x2.5e3", "x2.5{e}3"},
      {"2*3E+1", "2*3{E}{E+}1"},
      {"1e-", "1{e}-"},
      {"1e+x", "1{e}+x"},
      {"E", "{e}"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MarkExponents(FromUtf8(c.text)), I(c.result)) << c.text;
}

TEST(Normalisation, ImplicitMultiplication) {
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {
      {"2x", "2*x"},
      {"xy", "x*y"},
      {"2(x+1)", "2*(x+1)"},
      {"(a)(b)", "(a)*(b)"},
      {"(a)2", "(a)*2"},
      {"2{pi}", "2*{pi}"},
      {"{pi}{e}", "{pi}*{e}"},
      {"{pi}x", "{pi}*x"},
      {"3!2", "3!*2"},
      {"3{!!}x", "3{!!}*x"},
      {"2{sin}(x)", "2*{sin}(x)"},
      {"x{ln}(x)", "x*{ln}(x)"},
      {"(x){floor}(x)", "(x)*{floor}(x)"},
      {"x2", "x2"},
      {"2{root}9", "2{root}9"},
      {"2{E}3x", "2{E}3*x"},
      {"2.5", "2.5"},
      {"x!", "x!"},
      {"2{ }1{//}3", "2{ }1{//}3"},
      {"", ""},
      {"xyz", "x*y*z"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(InsertImplicitMultiplication(I(c.text)), I(c.result)) << c.text;
}

TEST(Normalisation, UnaryMinusAndRightSide) {
  struct Case {
    const char* text;
    const char* result;
    bool equation;
  };
  const Case minus[] = {
      {"-x+(-2)", "0-x+(0-2)", false}, {"((-2))", "((0-2))", false}, {"+3", "+3", false},
      {"2*-3", "2*-3", false},         {"-", "0-", false},           {"", "", false},
  };
  for (const auto& c : minus) EXPECT_EQ(ToUtf8(CompleteUnaryMinus(FromUtf8(c.text))), c.result);
  const Case sides[] = {
      {"x+1", "x+1", false},
      {"x+1=3", "x+1-3", true},
      {"x+1=2*x-3", "x+1-2*x+3", true},
      {"x=-3+x", "x+3-x", true},
      {"x=(1+x)*2-(3-x)", "x-(1+x)*2+(3-x)", true},
      {"x=1E-5", "x-1E-5", true},  // the minus of an exponent splits nothing
      {"=x", "-x", true},
      {"=-x", "x", true},
      {"x=", "x", true},
      {"x=1=2", "x-1=2", true},  // only the first = separates the sides
      {"(x=1)", "x-1", true},    // printed as an expression: the outer brackets go
  };
  for (const auto& c : sides) {
    bool equation = false;
    EXPECT_EQ(ToUtf8(MoveRightSideToLeft(FromUtf8(c.text), equation)), c.result) << c.text;
    EXPECT_EQ(equation, c.equation) << c.text;
  }
}

TEST(Normalisation, UndoneFunctions) {
  for (char16_t c :
       {ch::ArcSin,  ch::ArcCos,  ch::ArcTan, ch::ArcCtg,         ch::Ln,      ch::Lg,
        ch::Sinh,    ch::Cosh,    ch::Tanh,   ch::Ctgh,           ch::ArcSinh, ch::ArcCosh,
        ch::ArcTanh, ch::ArcCtgh, ch::ArcSec, ch::ArcCsc,         ch::Sech,    ch::ArcSech,
        ch::Csch,    ch::ArcCsch, ch::Log,    ch::DoubleFactorial})
    EXPECT_EQ(FindUndoneFunctions(u16(u"1+") + c + u"(x)"), meHaveUndoneFunction) << int(c);
  for (char16_t c :
       {ch::Sin,  ch::Cos,   ch::Tan,         ch::Ctg,           ch::Sec,       ch::Csc,
        ch::Abs,  ch::Trunc, ch::Frac,        ch::Round,         ch::Floor,     ch::Ceil,
        ch::Root, ch::Div,   ch::Mod,         ch::Percent,       ch::Factorial, u'^',
        ch::Pi,   ch::E,     ch::FractionBar, ch::MixedSeparator})
    EXPECT_EQ(FindUndoneFunctions(u16(u"1+") + c + u"(x)"), meNoError) << int(c);
}

TEST(Names, EveryCharacterReadsBackFromItsWrittenName) {
  for (const TNamePair& pair : NameTable) {
    const u16 written = TranslateNames(u16(1, pair.Char), true);
    EXPECT_EQ(TranslateNames(written, false), u16(1, pair.Char)) << ToUtf8(pair.Name);
    // Every name reads as its character, in capitals too.
    u16 upper(pair.Name);
    for (char16_t& c : upper)
      if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    EXPECT_EQ(TranslateNames(upper, false), u16(1, pair.Char)) << ToUtf8(pair.Name);
  }
}

TEST(Names, Translation) {
  struct Case {
    const char* names;
    const char* chars;  // readable internal text
  };
  // Both ways.
  const Case both[] = {
      {"arcsin(x)", "{arcsin}(x)"},
      {"1//2", "1{//}2"},
      {"2 1//3", "2{ }1{//}3"},
      {"arcsinh(x)+sinh(x)+sin(x)", "{arcsinh}(x)+{sinh}(x)+{sin}(x)"},
      {"arcctgh(x)*ctgh(x)*ctg(x)", "{arcctgh}(x)*{ctgh}(x)*{ctg}(x)"},
      {"2*pi+5!!+3!", "2*{pi}+5{!!}+3!"},
      {"(2)log(8)+2root9", "(2){log}(8)+2{root}9"},
  };
  for (const auto& c : both) {
    EXPECT_EQ(TranslateNames(FromUtf8(c.names), false), I(c.chars)) << c.names;
    EXPECT_EQ(ToUtf8(TranslateNames(I(c.chars), true)), c.names) << c.names;
  }
  // Names to characters only.
  const Case read[] = {
      {"asin(x)+ASINH(x)+Acosh(x)", "{arcsin}(x)+{arcsinh}(x)+{arccosh}(x)"},
      {"SIN(x)", "{sin}(x)"},
      {"x///2", "x{//}/2"},
      {"a  b", "a{ }{ }b"},
      {"asec(x)+arcsech(x)", "{arcsec}(x)+{arcsech}(x)"},
  };
  for (const auto& c : read) EXPECT_EQ(TranslateNames(FromUtf8(c.names), false), I(c.chars));
  // The constant e is written "e"; other characters stay.
  EXPECT_EQ(ToUtf8(TranslateNames(I("2*{e}^x+{E}"), true)), ToUtf8(u"2*e^x+\u00AA"));
}

// What the engine writes reads back the same, the constant e included; the capital E of an
// exponent stays.
TEST(Names, EngineTextsReadBack) {
  for (const char* chars : {"{e}-{sin}(x)*{e}", "3*{e}-{floor}(x)*{sec}(x)", "1E-5*{e}^2"}) {
    EXPECT_EQ(EncodeAnswer(TranslateNames(I(chars), true)), I(chars)) << chars;
  }
}

// Arbitrary texts from the characters that steer the preparation: nothing may hang or read out
// of bounds, and a text that passes leaves no name, no letter e and no unbalanced bracket.
TEST(PrepareInput, ArbitraryTexts) {
  const u16 alphabet = u"log(;)eE1.+-=!/ 2x[]{},sinhpi#\u0445\u0436\u00A5\u0001";
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 20000; ++round) {
    u16 text;
    for (std::uint32_t n = next() >> 27; n > 0; --n)
      text += alphabet[(next() >> 8) % alphabet.size()];
    for (bool root : {true, false}) {
      const TPreparedInput r = PrepareInput(text, root);
      if (!root || !r.ReadyForConversion()) continue;
      SCOPED_TRACE(ToUtf8(text));
      const u16 lower = TranslateNames(r.Normalised, true);
      EXPECT_EQ(r.Normalised.find_first_of(u"eE "), u16::npos);
      EXPECT_EQ(lower.find(u"log"), u16::npos);
      // Balanced, though "( )" still becomes "()": the bracket check runs before the spaces go.
      int depth = 0, lowest = 0;
      for (char16_t c : r.Normalised) lowest = std::min(lowest, depth += (c == u'(') - (c == u')'));
      EXPECT_EQ(depth, 0);
      EXPECT_EQ(lowest, 0);
    }
  }
}

}  // namespace
}  // namespace tavrimesh
