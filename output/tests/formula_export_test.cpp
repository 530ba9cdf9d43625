/*
 * Compares the exported LaTeX and MathML with exact strings. The markup functions build the tree
 * themselves, while the formula functions take a finished one; no canvas is attached in either
 * case. MarkupToMathML adds the outer math element, which FormulaToMathMLContent leaves out.
 */
#include "output/formula_export.h"

#include <gtest/gtest.h>

#include "output/expr_builder.h"

namespace tavrimesh {
namespace {

// What the typesetter decided (brackets shown or not, a dot or side by side, where a power
// goes) must come out the same in LaTeX and MathML.
TEST(FormulaExport, LatexFollowsTheTypesettersChoices) {
  struct Case {
    const char* markup;
    const char* latex;
  };
  // Each backslash is doubled for C++, so the four in the "case" row are LaTeX's two-character row
  // break. Near pairs mark where a choice flips: line(AB) gets \overline, but the single letter of
  // line(a) gets \bar.
  const Case cases[] = {
      {"2*x", "2 x"},
      {"x*2", "x \\cdot 2"},
      {"a/b/c", "\\frac{a}{b c}"},
      {"(a+b)/(c+d)", "\\frac{a + b}{c + d}"},  // grouping brackets dropped
      {"!(a+b)/(c+d)", "\\frac{\\left( a + b \\right)}{c + d}"},
      {"sin(x)", "\\sin x"},  // brackets only when needed
      {"sin(-x)", "\\sin \\left( - x \\right)"},
      {"sin(x)^2", "\\sin^{2} x"},
      {"tg(x)", "\\operatorname{tg} x"},
      {"(x+1)^2", "{\\left( x + 1 \\right)}^{2}"},
      {"x^(n+1)", "x^{n + 1}"},
      {"root(3,x/2)", "\\sqrt[{3}]{\\frac{x}{2}}"},
      {"a+-b<>c", "a \\pm b \\neq c"},
      {"a++b", "a + \\left( + b \\right)"},
      {"y``", "y^{\\prime\\prime}"},
      {"#1E20", "10^{20}"},
      {"num(0.00012345)", "1.234 \\cdot 10^{-4}"},
      {"Alpha&alpha", "\\mathrm{A} \\alpha"},
      {"line(AB)&line(a)", "\\overline{\\mathit{AB}} \\bar{a}"},
      {"string(\"50% {of} $x_1\")", "\\text{50\\% \\{of\\} \\$x\\_1}"},
      {"string(:)", ":"},
      {"case(x,x>=0,-x,x<0)", "\\begin{cases} x & x \\geq 0 \\\\ - x & x < 0 \\end{cases}"},
      {"matrix(2,1,a,b)", "\\begin{array}{cc} a & b \\end{array}"},
      {"summa(1/k^2,k=1,inf)", "\\sum\\limits_{k = 1}^{\\infty} \\frac{1}{k^{2}}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    EXPECT_EQ(MarkupToLatex(FromUtf8(c.markup)), c.latex);
  }
}

TEST(FormulaExport, TextKeepsItsStyleAndIsEscaped) {
  PExpr row = MakeRow(Box<TExprCustomText>(u"Ответ:\u00A0{x} & 5%", fsItalic, u"Verdana"),
                      Box<TExprCustomText>(u"a<b", fsBold, u"Verdana"));
  // The no-break space becomes "~", and the empty braces after \textless end the command name so
  // that the following b is not read as part of it.
  EXPECT_EQ(FormulaToLatex(row.get()),
            "\\textit{Ответ:~\\{x\\} \\& 5\\%} \\textbf{a\\textless{}b}");
  EXPECT_EQ(FormulaToMathMLContent(row.get()),
            "<mrow><mtext mathvariant=\"italic\">Ответ:\u00A0{x}\u00A0&amp;\u00A05%</mtext>"
            "<mtext mathvariant=\"bold\">a&lt;b</mtext></mrow>");
}

TEST(FormulaExport, MathMLHasOneElementPerScriptArgument) {
  struct Case {
    const char* markup;
    const char* mathml;
  };
  // Scripts, fractions and indexed roots tell their parts by place, so a part of several elements
  // needs an mrow: without it, the n+1 of "x^(n+1)" would give msup four children instead of two.
  // mroot puts the radicand first, the reverse of root(3,x).
  const Case cases[] = {
      {"x^(n+1)", "<msup><mi>x</mi><mrow><mi>n</mi><mo>+</mo><mn>1</mn></mrow></msup>"},
      {"x1", "<msub><mi>x</mi><mn>1</mn></msub>"},
      {"(a+b)/2", "<mfrac><mrow><mi>a</mi><mo>+</mo><mi>b</mi></mrow><mn>2</mn></mfrac>"},
      {"sqrt(x)", "<msqrt><mi>x</mi></msqrt>"},
      {"root(3,x)", "<mroot><mi>x</mi><mn>3</mn></mroot>"},
      {"a<b", "<mrow><mi>a</mi><mo>&lt;</mo><mi>b</mi></mrow>"},
      {"sin(x)", "<mrow><mi>sin</mi><mo>\u2061</mo><mi>x</mi></mrow>"},
      {"|x|",
       "<mrow><mo fence=\"true\" stretchy=\"true\">|</mo><mi>x</mi>"
       "<mo fence=\"true\" stretchy=\"true\">|</mo></mrow>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    EXPECT_EQ(MarkupToMathML(FromUtf8(c.markup)),
              std::string("<math xmlns=\"http://www.w3.org/1998/Math/MathML\" display=\"block\">") +
                  c.mathml + "</math>");
  }
  // Bad markup must reach the caller as the builder's exception, not as partial output.
  EXPECT_THROW(MarkupToLatex(u"[1,2"), EIncorrectExpr);
}

}  // namespace
}  // namespace tavrimesh
