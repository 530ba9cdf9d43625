/*
 * Runs markup through the builder and checks what comes out: the folded text, the errors and the
 * box tree. Folding character pairs into single codes comes first, so error positions count folded
 * characters, not typed ones. Trees are judged by their dumps or by the class and text of single
 * boxes. Sizes need a canvas, which is attached after building and declared ahead of the tree so
 * that it outlives it.
 */
#include "output/expr_builder.h"

#include <gtest/gtest.h>

#include <functional>

#include "output/formula_text.h"
#include "output/recording_canvas.h"

namespace tavrimesh {
namespace {

using tavrimesh::FromUtf8;
using tavrimesh::ToUtf8;

// The expected strings are cut after a code because a hex escape takes in every hex digit that
// follows: "\x01b" would be the single character 0x1B. Three dots fold into one code too, and the
// blanks around "&" disappear.
TEST(ExprBuilder, PreprocessingTurnsPairsIntoCodes) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"a<>b",
       u"a\x01"
       "b"},
      {u"a>=b<=c",
       u"a\x02"
       "b\x03"
       "c"},
      {u"x->0",
       u"x\x06"
       "0"},
      {u"a+-b-+c",
       u"a\x08"
       "b\x09"
       "c"},
      {u"1...n",
       u"1\x0D"
       "n"},
      {u"!(a)",
       u"\x11"
       "a)"},
      {u"a*.b**c",
       u"a\x12"
       "b\x13"
       "c"},
      {u"a & b", u"a&b"},
      {u"a/+b//c",
       u"a\x0B"
       "b\x10"
       "c"},
      {u"a=~b~~c",
       u"a\x14"
       "b\x07"
       "c"},
      {u"a>~b<~c",
       u"a\x0E"
       "b\x0F"
       "c"},
  };
  for (const Case& c : cases) EXPECT_EQ(TExprBuilder::Preprocess(c.in), c.out) << ToUtf8(c.in);
}

// Positions count from 1, and a missing closing sign is reported one past the end: "[1,2" has four
// characters and fails at 5. "brackets(" fills nine places, which puts the x of "brackets(x,),a)"
// at 10.
TEST(ExprBuilder, ErrorsNameTheirPositionInThePreprocessedText) {
  struct Case {
    const char* markup;
    const char* message;
  } cases[] = {
      {"[1,2", "Ожидается \"]\" в позиции 5"},
      {"{a", "Ожидается \"}\" в позиции 3"},
      {"(a", "Ожидается \")\" в позиции 3"},
      {"|a", "Ожидается \"|\" в позиции 3"},
      {"#x", "Ожидается цифра в позиции 2"},
      {")", "Недопустимый символ в позиции 1"},
      {"a+", "Недопустимый символ в позиции 3"},
      {"a<>*b", "Недопустимый символ в позиции 3"},  // "<>" is one character
      {"string(\"abc)", "Незавершённая строка"},
      {"string(abc", "Незавершённая строка"},
      {"brackets(x,),a)", "Ожидается знак открывающей скобки в позиции 10"},
      {"brackets((,x,a)", "Ожидается знак закрывающей скобки в позиции 12"},
      {"num(x)", "Ожидается число в позиции 5"},
      {"symbol()", "Ожидается число в позиции 8"},
      {"root(2 x)", "Ожидается \",\" в позиции 7"},
      {"sqrt(x", "Ожидается \")\" в позиции 7"},
      {"func(f)", "Ожидается \",\" в позиции 7"},
      {"(1,2)", "Ожидается \")\" в позиции 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    // Both entry points must raise the same error; a new builder for each run keeps the runs
    // independent.
    for (bool safe : {false, true}) {
      TExprBuilder b;
      try {
        if (safe)
          b.SafeBuildExpr(FromUtf8(c.markup));
        else
          b.BuildExpr(FromUtf8(c.markup));
        ADD_FAILURE() << "no error";
      } catch (const EIncorrectExpr& e) {
        EXPECT_EQ(ToUtf8(e.Message()), c.message);
        EXPECT_STREQ(e.what(), c.message);
      }
    }
  }
}

// The builder reports a code and a position; the words come in either language.
TEST(ExprBuilder, ErrorsAreCodesWithTheirWordsInBothLanguages) {
  // An error without a position, such as the unfinished string, reports 0, which no real position
  // can equal because counting starts at 1.
  struct Case {
    const char* markup;
    TMarkupError error;
    int position;
    const char* english;
  } cases[] = {
      {"[1,2", TMarkupError::ExpectedSquareClose, 5, "\"]\" expected at position 5"},
      {"#x", TMarkupError::ExpectedDigit, 2, "A digit expected at position 2"},
      {"a+", TMarkupError::InvalidCharacter, 3, "Invalid character at position 3"},
      {"string(abc", TMarkupError::UnfinishedString, 0, "Unfinished string"},
      {"num(x)", TMarkupError::ExpectedNumber, 5, "A number expected at position 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    try {
      TExprBuilder().BuildExpr(FromUtf8(c.markup));
      ADD_FAILURE() << "no error";
    } catch (const EIncorrectExpr& e) {
      EXPECT_EQ(e.Error(), c.error);
      EXPECT_EQ(e.Position(), c.position);
      EXPECT_EQ(ToUtf8(e.Message(ellEN)), c.english);
    }
  }
}

// The bracket string is also unclosed, so what matters there is that the failure arrives as an
// exception and not as an exhausted stack. The power chain lacks no bracket and is refused for its
// depth. Fifty closed levels must still build.
TEST(ExprBuilder, DeepNestingIsASyntaxErrorNotACrash) {
  std::string deep(5000, '(');
  EXPECT_THROW(BuildFormula(FromUtf8(deep + "x")), EIncorrectExpr);
  std::string powers;
  for (int i = 0; i < 5000; ++i) powers += "x^";
  EXPECT_THROW(BuildFormula(FromUtf8(powers + "x")), EIncorrectExpr);
  std::string fine(50, '(');
  EXPECT_NO_THROW(BuildFormula(FromUtf8(fine + "x" + std::string(50, ')'))));
}

TEST(ExprBuilder, SafeBuildGivesTheSameTree) {
  for (const char* markup : {"(a+b)/(c+d)", "sin(x)^2+f2(x)", "root(3,x/2)*pow(a,b)", "x1_2^3"}) {
    TRecordingCanvas c1, c2;
    TExprBuilder b;
    PExpr safe = b.SafeBuildExpr(FromUtf8(markup));
    PExpr plain = BuildFormula(FromUtf8(markup));
    safe->SetCanvas(&c1);
    plain->SetCanvas(&c2);
    EXPECT_EQ(DumpExpr(safe.get()), DumpExpr(plain.get())) << markup;
  }
}

// Neither the letter after the blank nor the unmatched bracket raises an error here, although a
// closing bracket at the very start does.
TEST(ExprBuilder, TextAfterTheTopLevelListIsIgnored) {
  TRecordingCanvas canvas;
  PExpr e = BuildFormula(u"a b)c");
  e->SetCanvas(&canvas);
  EXPECT_EQ(DumpExpr(e.get()), "TExprVar \"a\" 9x20 mid 10/-9\n");
}

TEST(ExprBuilder, StringKeepsDoubledQuotesAsOne) {
  PExpr e = BuildFormula(u"string(\"a\"\"b\")");
  auto* s = dynamic_cast<TExprSimple*>(e.get());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->S, u"a\"b");
}

TEST(ExprBuilder, AutoIndexFlagsCanBeSwitchedOff) {
  TExprBuilder b;
  // Set before building: with the flags off, digits stay part of the name instead of becoming an
  // index.
  b.VarAutoIndex = false;
  b.FuncAutoIndex = false;
  PExpr v = b.BuildExpr(u"x1");
  EXPECT_STREQ(v->ClassName(), "TExprVar");
  PExpr f = b.BuildExpr(u"f2(x)");
  auto* func = dynamic_cast<TExprCommonFunc*>(f.get());
  ASSERT_NE(func, nullptr);
  EXPECT_STREQ(func->Son()->ClassName(), "TExprFuncName");  // "f2" as written
}

// A sign at the start, after a bracket, after a relation or after another operator belongs
// to its operand and stands close to it; between two operands it has room on both sides.
// Each sign of the formula as its glyph and its width (on the recording canvas: "−" and "="
// are 11 wide, a binary sign gets 3 on each side).
TEST(ExprBuilder, UnarySignsStandCloseBinarySignsHaveRoom) {
  struct Case {
    const char* markup;
    const char* signs;
  } cases[] = {
      {"-5", "−11"},
      {"(-5)*3", "−11 ·17"},
      {"a-b", "−17"},
      {"x=-3", "=17 −11"},
      {"a--b", "−17 −11"},
      {"a*-b", "·17 −11"},
      {"x^-2", "−8"},  // the superscript's smaller font
      {"+5-(+5)", "+11 −17 +11"},
      {"a+-b", "±17"},
      {"-(a-b)/2", "−11 −17"},
  };
  for (const Case& c : cases) {
    TRecordingCanvas canvas;
    PExpr e = BuildFormula(FromUtf8(c.markup));
    e->SetCanvas(&canvas);
    std::string signs;
    // Goes down into a box before moving on to its neighbour, so signs are listed in reading
    // order: "-(a-b)/2" gives the outer minus, then the one in the numerator. The std::function
    // lets the lambda call itself.
    std::function<void(TExprClass*)> walk = [&](TExprClass* row) {
      for (TExprClass* b = row; b; b = b->Next()) {
        if (auto* sign = dynamic_cast<TExprSign*>(b)) {
          // The combined sign holds the code 5 rather than a printable character, so the glyph is
          // put in for the comparison.
          const char16_t shown = sign->Symbol == 5 ? u'±' : sign->Symbol;
          signs +=
              (signs.empty() ? "" : " ") + ToUtf8(u16v(&shown, 1)) + std::to_string(b->Width());
        }
        b->ForEachChild([&](const char*, TExprClass* child) { walk(child); });
      }
    };
    walk(e.get());
    EXPECT_EQ(signs, c.signs) << c.markup;
  }
}

}  // namespace
}  // namespace tavrimesh
