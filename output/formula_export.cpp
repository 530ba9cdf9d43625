/*
 * Writes a tree of formula boxes as LaTeX or as MathML text. Two writers walk the same tree in the
 * same way: Row follows the Next links and Box chooses the output by the box's dynamic type,
 * calling Row again for child rows. Both look up signs in one shared table. The functions at the
 * end wrap the writers: some first build a temporary tree from markup, others join several display
 * lines into a one-column table.
 */
#include "output/formula_export.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "output/expr_big_boxes.h"
#include "output/expr_builder.h"
#include "output/expr_classes_array.h"

namespace tavrimesh {

namespace {

// Gives null for a null box as well as for another type. It also matches classes derived from T,
// so callers must ask for a derived class before its base.
template <class T>
T* As(TExprClass* b) {
  return dynamic_cast<T*>(b);
}

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// Empty text fails the test, so callers never wrap nothing in a letter or digit command.
bool AllOf(u16v s, bool (*test)(char16_t)) {
  if (s.empty()) return false;
  for (char16_t c : s)
    if (!test(c)) return false;
  return true;
}

std::string Utf8(char16_t c) { return ToUtf8(u16v(&c, 1)); }

// ---- Signs and symbols -----------------------------------------------------------------

struct TSymbol {
  // The code a box carries. Values below 0x20 stand for composite signs and are not characters to
  // print.
  char16_t Code;
  // Either a command or the plain character; characters special to TeX are stored already escaped.
  const char* Latex;
  char16_t Unicode;  // the character MathML shows
};

// Signs, with the small codes the builder gives its composite signs.
constexpr TSymbol kSigns[] = {
    {u'+', "+", u'+'},
    {0x2212, "-", 0x2212},
    {5, "\\pm", 0x00B1},
    {6, "\\mp", 0x2213},
    {0x00B1, "\\pm", 0x00B1},
    {0x2213, "\\mp", 0x2213},
    {0x00B7, "\\cdot", 0x00B7},
    {0x00D7, "\\times", 0x00D7},
    {0x00F7, "\\div", 0x00F7},
    {u'/', "/", u'/'},
    {0x2260, "\\neq", 0x2260},
    {0x2265, "\\geq", 0x2265},
    {0x2264, "\\leq", 0x2264},
    {2, "\\gg", 0x226B},
    {1, "\\ll", 0x226A},
    {0x2192, "\\to", 0x2192},
    {0x2248, "\\approx", 0x2248},
    {0x2261, "\\equiv", 0x2261},
    {4, "\\gtrsim", 0x2273},
    {3, "\\lesssim", 0x2272},
    {7, "\\simeq", 0x2243},
    {u'<', "<", u'<'},
    {u'=', "=", u'='},
    {u'>', ">", u'>'},
    {u'~', "\\sim", 0x223C},
    {10, "\\parallel", 0x2225},
    {11, "\\perp", 0x22A5},
    {12, "\\angle", 0x2220},
    {u':', ":", u':'},
    {0x2026, "\\ldots", 0x2026},
    {0x221E, "\\infty", 0x221E},
    {0x2202, "\\partial", 0x2202},
    {0x2207, "\\nabla", 0x2207},
    {0x0127, "\\hbar", 0x0127},
    {u',', ",", u','},
    {u'!', "!", u'!'},
    {u'*', "\\ast", 0x2217},
    {u'|', "|", u'|'},
    {u'(', "(", u'('},
    {u')', ")", u')'},
    {u'[', "[", u'['},
    {u']', "]", u']'},
    {u'{', "\\{", u'{'},
    {u'}', "\\}", u'}'},
    {u'#', "\\#", u'#'},
    {u'$', "\\$", u'$'},
    {u'%', "\\%", u'%'},
    {u'&', "\\&", u'&'},
    {u'_', "\\_", u'_'},
    {u'\\', "\\backslash", u'\\'},
    {u'^', "\\wedge", u'^'},
    {u'.', ".", u'.'},
    {u';', ";", u';'},
    {u'?', "?", u'?'},
    {u'\'', "'", 0x2032},
    {u'"', "\\text{\"}", u'"'},
    {u'@', "@", u'@'},
    {u'`', "\\text{`}", u'`'},
    {0x2032, "\\prime", 0x2032},
    {0x00AE, "\\text{\u00AE}", 0x00AE},
};

// Null means the character has no entry, which LatexUpright also uses to tell signs from ordinary
// text.
const TSymbol* FindSymbol(char16_t c) {
  for (const TSymbol& s : kSigns)
    if (s.Code == c) return &s;
  return nullptr;
}

// Greek letters by their position from U+0391 (capitals) and U+03B1 (small).
const char* const kGreekSmall[] = {"\\alpha",   "\\beta", "\\gamma",    "\\delta", "\\epsilon",
                                   "\\zeta",    "\\eta",  "\\theta",    "\\iota",  "\\kappa",
                                   "\\lambda",  "\\mu",   "\\nu",       "\\xi",    "o",
                                   "\\pi",      "\\rho",  "\\varsigma", "\\sigma", "\\tau",
                                   "\\upsilon", "\\phi",  "\\chi",      "\\psi",   "\\omega"};
// Capitals that look like Latin letters have no command of their own.
const char* const kGreekCapital[] = {
    "\\mathrm{A}", "\\mathrm{B}", "\\Gamma",     "\\Delta",     "\\mathrm{E}", "\\mathrm{Z}",
    "\\mathrm{H}", "\\Theta",     "\\mathrm{I}", "\\mathrm{K}", "\\Lambda",    "\\mathrm{M}",
    "\\mathrm{N}", "\\Xi",        "\\mathrm{O}", "\\Pi",        "\\mathrm{P}", "",
    "\\Sigma",     "\\mathrm{T}", "\\Upsilon",   "\\Phi",       "\\mathrm{X}", "\\Psi",
    "\\Omega"};

// U+03A2 is an unassigned gap among the capitals; the capital table holds an empty string there so
// that the later positions still match.
bool IsGreek(char16_t c) {
  return (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) || (c >= 0x03B1 && c <= 0x03C9);
}

// ---- LaTeX text ------------------------------------------------------------------------

// Text for \text{...} and its relatives.
std::string LatexTextEscape(u16v text) {
  // One pass over the input, so the backslashes and braces added by a replacement are not escaped
  // again.
  std::string out;
  for (char16_t c : text) {
    switch (c) {
      case u'\\':
        // The empty braces end the command; without them TeX would swallow a following space or
        // read a following letter as part of the name.
        out += "\\textbackslash{}";
        break;
      case u'{':
        out += "\\{";
        break;
      case u'}':
        out += "\\}";
        break;
      case u'$':
        out += "\\$";
        break;
      case u'&':
        out += "\\&";
        break;
      case u'#':
        out += "\\#";
        break;
      case u'^':
        out += "\\textasciicircum{}";
        break;
      case u'_':
        out += "\\_";
        break;
      case u'%':
        out += "\\%";
        break;
      case u'~':
        out += "\\textasciitilde{}";
        break;
      case u'<':
        out += "\\textless{}";
        break;
      case u'>':
        out += "\\textgreater{}";
        break;
      case 0x00A0:
        out += "~";
        break;  // a tie: the space that does not break
      default:
        // Control characters are dropped.
        if (c >= 0x20) out += Utf8(c);
    }
  }
  return out;
}

std::string LatexText(u16v text, TFontStyles style) {
  std::string body = LatexTextEscape(text);
  // The combined case has to come first, or bold italic text would be caught by the bold test and
  // lose its slant.
  if ((style & fsBold) && (style & fsItalic)) return "\\textbf{\\textit{" + body + "}}";
  if (style & fsBold) return "\\textbf{" + body + "}";
  if (style & fsItalic) return "\\textit{" + body + "}";
  return "\\text{" + body + "}";
}

// One character in math mode.
std::string LatexChar(char16_t c) {
  if (IsAsciiLetter(c) || IsDigit(c)) return std::string(1, static_cast<char>(c));
  // The offset from U+0391 is the table position: U+03A3 gives 18, which is \Sigma.
  if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) return kGreekCapital[c - 0x0391];
  if (c >= 0x03B1 && c <= 0x03C9) return kGreekSmall[c - 0x03B1];
  if (c == 0x019B) return "\\bar{\\lambda}";
  // The table is asked before the control character test below, because composite signs have codes
  // under 0x20: code 5 must give \pm, not nothing.
  if (const TSymbol* s = FindSymbol(c)) return s->Latex;
  if (c < 0x20) return "";
  // Math mode ignores a plain space, so it is written as a control space.
  if (c == u' ') return "\\ ";
  return "\\text{" + LatexTextEscape(u16v(&c, 1)) + "}";
}

// Upright text in math mode: names upright, digits and signs as they are, anything else
// (words, other scripts) as text.
std::string LatexUpright(u16v text) {
  // Letters placed bare in math mode would be set as a product of italic variables.
  if (AllOf(text, IsAsciiLetter)) return "\\mathrm{" + ToUtf8(text) + "}";
  // Stays true when the text consists of digits and known signs. A single letter among them, as in
  // "x1", sends the whole text to \text.
  bool plain = !text.empty();
  for (char16_t c : text)
    if (!IsDigit(c) && !FindSymbol(c)) plain = false;
  if (plain) {
    // A command followed by a letter or digit needs a space between them.
    std::string out;
    bool afterCommand = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char16_t c = text[i];
      // A decimal comma (2,5): braced, or TeX spaces it as punctuation.
      const bool decimalComma =
          c == u',' && i > 0 && i + 1 < text.size() && IsDigit(text[i - 1]) && IsDigit(text[i + 1]);
      const std::string piece = decimalComma ? "{,}" : LatexChar(c);
      if (afterCommand) out += ' ';
      out += piece;
      // True when the piece is a command whose name ends in a letter. So "±5" becomes "\pm 5",
      // while "%5" becomes "\%5", as a command made of one symbol ends by itself.
      afterCommand = piece.size() > 1 && piece[0] == '\\' &&
                     std::isalpha(static_cast<unsigned char>(piece.back()));
    }
    return out;
  }
  return "\\text{" + LatexTextEscape(text) + "}";
}

std::string LatexItalic(u16v text) {
  // Math mode already sets a single letter in italics. Longer names need \mathit to be spaced as
  // one word, and anything with digits or other scripts goes through text mode.
  if (text.size() == 1 && IsAsciiLetter(text[0])) return ToUtf8(text);
  if (AllOf(text, IsAsciiLetter)) return "\\mathit{" + ToUtf8(text) + "}";
  return "\\textit{" + LatexTextEscape(text) + "}";
}

// The operator names LaTeX has commands for.
const char* const kLatexOperators[] = {
    "sin",  "cos",  "tan",  "cot", "sec", "csc", "arcsin", "arccos", "arctan", "sinh",
    "cosh", "tanh", "coth", "ln",  "lg",  "log", "exp",    "max",    "min",    "lim",
    "det",  "gcd",  "deg",  "dim", "ker", "arg", "inf",    "sup",    "hom",    "Pr"};

// Known names become their own command ("sin" gives \sin), other names of ASCII letters use
// \operatorname ("tg" gives \operatorname{tg}).
std::string LatexOperatorName(u16v name) {
  const std::string utf8 = ToUtf8(name);
  for (const char* op : kLatexOperators)
    if (utf8 == op) return "\\" + utf8;
  if (AllOf(name, IsAsciiLetter)) return "\\operatorname{" + utf8 + "}";
  // \operatorname expects math content, so names with other characters are set as text inside
  // \mathop; \nolimits keeps their scripts at the side instead of above and below.
  return "\\mathop{\\text{" + LatexTextEscape(name) + "}}\\nolimits";
}

// ---- LaTeX -----------------------------------------------------------------------------

class TLatexWriter {
 public:
  // Parts are separated by a space, which math mode ignores but which ends a command before a
  // following letter. Boxes that yield nothing are skipped, so they leave no double spaces, and a
  // null row gives an empty string.
  std::string Row(TExprClass* row) {
    std::string out;
    for (TExprClass* b = row; b; b = b->Next()) {
      std::string part = Box(b);
      if (part.empty()) continue;
      if (!out.empty()) out += ' ';
      out += part;
    }
    return out;
  }

 private:
  // Braces make the row a single argument; an empty row still yields "{}", so a command such as
  // \frac does not take whatever follows it.
  std::string Group(TExprClass* row) { return "{" + Row(row) + "}"; }

  // A base for a power or an index: a single letter or digit needs no braces, nor does an
  // operator name (sin² x).
  std::string Base(TExprClass* row) {
    // A row of several boxes must be braced, or the power would attach to its last symbol alone.
    if (row && !row->Next()) {
      // Left unbraced so that the scripts belong to the operator: sin with superscript 2 gives
      // \sin^{2}.
      if (As<TExprFuncName>(row)) return LatexOperatorName(As<TExprSimple>(row)->S);
      if (auto* v = As<TExprVar>(row); v && v->S.size() == 1 && IsAsciiLetter(v->S[0]))
        return Box(row);
    }
    return Group(row);
  }

  // A null row leaves its script out; with both present the result has the form _{i}^{2}, which
  // TeX stacks on one base.
  std::string Scripts(TExprClass* sub, TExprClass* sup) {
    std::string out;
    if (sub) out += "_" + Group(sub);
    if (sup) out += "^" + Group(sup);
    return out;
  }

  static const char* LeftBracket(TExprBracket b) {
    switch (b) {
      case ebRound:
        return "\\left(";
      case ebSquare:
        return "\\left[";
      case ebFigure:
        return "\\left\\{";
      case ebModule:
        return "\\left|";
      case ebNone:
        break;
    }
    // TeX demands that \left and \right come in pairs, so a missing side is written as the
    // invisible delimiter. A left figure bracket alone becomes \left\{ ... \right.
    return "\\left.";
  }
  static const char* RightBracket(TExprBracket b) {
    switch (b) {
      case ebRound:
        return "\\right)";
      case ebSquare:
        return "\\right]";
      case ebFigure:
        return "\\right\\}";
      case ebModule:
        return "\\right|";
      case ebNone:
        break;
    }
    return "\\right.";
  }

  // The boxes of a row, each one cell: stacked rows, matrix cells, cases.
  static std::vector<TExprClass*> Items(TExprClass* row) {
    // The pointers are borrowed; the boxes stay owned by their row.
    std::vector<TExprClass*> items;
    for (TExprClass* b = row; b; b = b->Next()) items.push_back(b);
    return items;
  }

  std::string Accent(TExprCap& cap) {
    TExprClass* son = cap.Son();
    const std::string body = Row(son);
    // Marks of fixed width suit a single symbol; a longer body takes the stretching variants, so
    // "x" gets \bar and "AB" gets \overline.
    const bool narrow =
        son && !son->Next() &&
        (As<TExprExtSymbol>(son) || (As<TExprSimple>(son) && As<TExprSimple>(son)->S.size() == 1) ||
         (As<TExprNumber>(son) && As<TExprNumber>(son)->SM.size() == 1));
    switch (cap.Style) {
      case ecVector:
        return (narrow ? "\\vec{" : "\\overrightarrow{") + body + "}";
      case ecCap:
        return (narrow ? "\\hat{" : "\\widehat{") + body + "}";
      case ecTilde:
        return (narrow ? "\\tilde{" : "\\widetilde{") + body + "}";
      case ecLine:
        return (narrow ? "\\bar{" : "\\overline{") + body + "}";
      case ecPoints:
        // With no dots the body is returned unaccented.
        if (cap.N <= 0) return body;
        if (cap.N == 1) return "\\dot{" + body + "}";
        if (cap.N == 2) return "\\ddot{" + body + "}";
        // From three dots on, the accent is a text of N full stops set above the body: N = 3 gives
        // \overset{\text{...}}{x}.
        return "\\overset{\\text{" + std::string(static_cast<std::size_t>(cap.N), '.') + "}}{" +
               body + "}";
    }
    return body;
  }

  std::string Number(TExprNumber& n) {
    // A decimal comma (2,5) is braced, or TeX spaces it as punctuation.
    std::string mantissa;
    // The comma is an ASCII byte, which never occurs inside a longer UTF-8 sequence, so going byte
    // by byte is enough.
    for (char c : ToUtf8(n.SM)) mantissa += c == ',' ? std::string("{,}") : std::string(1, c);
    if (n.SE.empty()) return mantissa;
    const std::string power = "10^{" + ToUtf8(n.SE) + "}";
    // A mantissa of exactly 1 is left out: SM "1" with SE "5" gives 10^{5}, while "2,5" with "-3"
    // gives 2{,}5 \cdot 10^{-3}.
    return n.SM == u"1" ? power : mantissa + " \\cdot " + power;
  }

  std::string BigOperator(TExprGroupOp& op) {
    // The sum is the default; the type tests below replace it for the other operators.
    std::string symbol = "\\sum";
    if (As<TExprProd>(&op))
      symbol = "\\prod";
    else if (As<TExprCirc>(&op))
      symbol = "\\oint";
    else if (auto* i = As<TExprIntegral>(&op)) {
      static const char* const kIntegrals[] = {"\\int", "\\iint", "\\iiint", "\\iiiint"};
      // K counts the integral signs. Values below 1 are raised to 1, so K = 0 still reads the
      // first entry; K = 3 reads position 2, \iiint, and from 5 on the dotted form is used.
      symbol = i->K <= 4 ? kIntegrals[std::max(i->K, 1) - 1] : "\\int\\cdots\\int";
    }
    // The limits stand centred under and over the symbol.
    if (op.Twin(1) || op.Twin(2)) symbol += "\\limits" + Scripts(op.Twin(1), op.Twin(2));
    const std::string body = Row(op.Son());
    return body.empty() ? symbol : symbol + " " + body;
  }

  // The cells are joined with "&" and the rows with "\\". The column specification must bring its
  // own braces; it is empty for cases, which takes none.
  std::string Array(const std::vector<std::vector<TExprClass*>>& rows, const std::string& columns,
                    const char* env) {
    std::string out = std::string("\\begin{") + env + "}" + columns + " ";
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (r) out += " \\\\ ";
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        if (c) out += " & ";
        // A null cell prints nothing, but its "&" has been written already, so later cells stay in
        // their columns.
        if (rows[r][c]) out += Box(rows[r][c]);
      }
    }
    return out + " \\end{" + env + "}";
  }

 public:
  // The order of the tests matters, as As also matches derived classes. TExprBracketed must
  // precede TExprChain, the special symbols must precede TExprExtSymbol, and the named text kinds
  // must precede TExprSimple. A new box type has to be tested before its base.
  std::string Box(TExprClass* b) {
    if (auto* op = As<TExprGroupOp>(b)) return BigOperator(*op);
    if (auto* i = As<TExprIndex>(b)) return Base(i->Son()) + Scripts(i->Twin(1), i->Twin(2));
    if (auto* lim = As<TExprLim>(b)) return "\\lim_" + Group(lim->Son());
    // The invisible left delimiter pairs with the bar, so TeX stretches the bar to the height of
    // the body; Daughter becomes its subscript.
    if (auto* at = As<TExprAtValue>(b))
      return "\\left. " + Row(at->Son()) + " \\right|_" + Group(at->Daughter());
    if (auto* stand = As<TExprStand>(b)) {
      std::vector<std::vector<TExprClass*>> rows;
      // Each box of the inner row becomes a table row with one cell.
      for (TExprClass* item : Items(stand->Son())) rows.push_back({item});
      if (rows.empty()) return "{}";
      const char* align = stand->Alg == ehLeft ? "{l}" : stand->Alg == ehRight ? "{r}" : "{c}";
      return Array(rows, align, "array");
    }
    if (auto* m = As<TExprMatrix>(b)) {
      std::vector<TExprClass*> items = Items(m->Son());
      // Must come before the casts below: a negative count converted to size_t would ask for an
      // enormous vector.
      if (m->HS <= 0 || m->VS <= 0) return "{}";
      std::vector<std::vector<TExprClass*>> rows(static_cast<std::size_t>(m->VS));
      for (int r = 0; r < m->VS; ++r)
        for (int c = 0; c < m->HS; ++c) {
          // Cells are stored row by row: with HS = 3, row 1 and column 2 give position 5. The
          // product is formed in size_t, so it cannot overflow int.
          const std::size_t k = static_cast<std::size_t>(r) * static_cast<std::size_t>(m->HS) +
                                static_cast<std::size_t>(c);
          // When the row runs out of boxes, the remaining cells are null and print empty.
          rows[static_cast<std::size_t>(r)].push_back(k < items.size() ? items[k] : nullptr);
        }
      return Array(rows, "{" + std::string(static_cast<std::size_t>(m->HS), 'c') + "}", "array");
    }
    if (auto* cases = As<TExprCase>(b)) {
      std::vector<TExprClass*> items = Items(cases->Son());
      std::vector<std::vector<TExprClass*>> rows;
      // Boxes are taken in pairs, two cells to a line. With an odd count the last line has one
      // cell: five boxes give three lines.
      for (std::size_t k = 0; k < items.size(); k += 2) {
        rows.push_back({items[k]});
        if (k + 1 < items.size()) rows.back().push_back(items[k + 1]);
      }
      if (rows.empty()) return "{}";
      return Array(rows, "", "cases");
    }
    if (auto* r = As<TExprRatio>(b)) return "\\frac" + Group(r->Son()) + Group(r->Daughter());
    if (auto* root = As<TExprRoot>(b)) {
      // The braces around the index protect it: a "]" inside it would otherwise end the optional
      // argument early.
      if (root->Daughter()) return "\\sqrt[" + Group(root->Daughter()) + "]" + Group(root->Son());
      return "\\sqrt" + Group(root->Son());
    }
    if (auto* f = As<TExprCommonFunc>(b)) {
      // A name made of one TExprFuncName becomes an operator command; any other name, such as one
      // with a power, is written as an ordinary row.
      std::string name = f->Son() && !f->Son()->Next() && As<TExprFuncName>(f->Son())
                             ? LatexOperatorName(As<TExprSimple>(f->Son())->S)
                             : Row(f->Son());
      const std::string argument = Row(f->Daughter());
      return argument.empty() ? name : name + " " + argument;
    }
    if (auto* br = As<TExprBracketed>(b)) {
      const std::string body = Row(br->Son());
      // Some brackets show only on demand, so the box itself is asked. With both sides ebNone the
      // delimiters would be invisible, and the body alone is enough.
      if (!br->BracketsVisible() || (br->Left == ebNone && br->Right == ebNone)) return body;
      return std::string(LeftBracket(br->Left)) + " " + body + " " + RightBracket(br->Right);
    }
    if (auto* chain = As<TExprChain>(b)) return Row(chain->Son());
    if (auto* cap = As<TExprCap>(b)) return Accent(*cap);
    if (auto* n = As<TExprNumber>(b)) return Number(*n);
    if (As<TExprPlank>(b)) return "\\hbar";
    // This box carries the code of a plain lambda and draws its bar itself, so the general symbol
    // path would lose the bar.
    if (As<TExprLambda>(b)) return "\\bar{\\lambda}";
    // The stored code is that of a capital delta, which the box draws upside down; read as a
    // symbol it would come out as \Delta.
    if (As<TExprNabla>(b)) return "\\nabla";
    if (As<TExprComma>(b)) return ",";
    if (auto* s = As<TExprExtSymbol>(b)) return LatexChar(s->Symbol);
    if (As<TExprAsterix>(b)) return "\\ast";
    if (auto* name = As<TExprFuncName>(b)) return LatexOperatorName(name->S);
    if (auto* text = As<TExprCustomText>(b)) return LatexText(text->S, text->FontStyle());
    if (auto* v = As<TExprVar>(b)) return LatexItalic(v->S);
    if (auto* s = As<TExprSimple>(b)) return LatexUpright(s->S);
    if (auto* space = As<TExprSpace>(b)) {
      // Widths are approximated by TeX's fixed spaces: 3 units give \, and 9 give \; while 24 give
      // \quad and 25 give \qquad. Any negative width becomes one \!.
      if (space->N < 0) return "\\!";
      if (space->N == 0) return "";
      if (space->N <= 3) return "\\,";
      if (space->N <= 9) return "\\;";
      return space->N <= 24 ? "\\quad" : "\\qquad";
    }
    if (auto* strokes = As<TExprStrokes>(b)) {
      std::string out;
      for (int i = 0; i < strokes->N; ++i) out += "\\prime";
      return out;
    }
    // Not an empty string, so Row keeps it as a place for neighbouring scripts or operators.
    if (As<TExprEmpty>(b)) return "{}";
    // Any other box: its child rows in order.
    std::string out;
    // The role names are ignored; the children's texts are joined in the order in which the box
    // reports them.
    b->ForEachChild([&](const char*, TExprClass* child) {
      std::string part = Row(child);
      if (!part.empty()) out += (out.empty() ? "" : " ") + part;
    });
    return out;
  }
};

// ---- MathML ----------------------------------------------------------------------------

std::string XmlEscape(u16v text) {
  // The input is read once, so the ampersands of the inserted entities are not escaped a second
  // time.
  std::string out;
  for (char16_t c : text) {
    switch (c) {
      case u'&':
        out += "&amp;";
        break;
      case u'<':
        out += "&lt;";
        break;
      case u'>':
        out += "&gt;";
        break;
      case u'"':
        out += "&quot;";
        break;
      default:
        // XML 1.0 has no place for other control characters.
        if (c >= 0x20 || c == u'\t') out += Utf8(c);
    }
  }
  return out;
}

// The content is inserted as it stands, so plain text must pass through XmlEscape first. The
// attribute string has to begin with its own space.
std::string Element(const char* tag, const std::string& content, const char* attributes = "") {
  return std::string("<") + tag + attributes + ">" + content + "</" + tag + ">";
}

// Spaces at the ends of token content are dropped by MathML: text keeps them as no-break
// spaces.
std::string MathText(u16v text, const char* variant) {
  // Works on a copy, and replaces the inner spaces too, so runs of several blanks survive as well.
  u16 kept(text);
  for (char16_t& c : kept)
    if (c == u' ') c = 0x00A0;
  return Element("mtext", XmlEscape(kept), variant);
}

class TMathMLWriter {
 public:
  // The row as one element.
  std::string Row(TExprClass* row) {
    std::vector<std::string> parts;
    for (TExprClass* b = row; b; b = b->Next()) {
      std::string part = Box(b);
      if (!part.empty()) parts.push_back(std::move(part));
    }
    // One part is returned bare; none or several are wrapped in an mrow. The result is therefore
    // exactly one element, which mfrac, msub and similar tags rely on because they tell their
    // children apart by position.
    if (parts.size() == 1) return parts[0];
    std::string out;
    for (const std::string& p : parts) out += p;
    return Element("mrow", out);
  }

  // One box as one element, or "" when it shows nothing.
  std::string Box(TExprClass* b) {
    // The order of the type tests matters here as in the LaTeX writer: derived classes come before
    // their bases.
    if (auto* op = As<TExprGroupOp>(b)) return BigOperator(*op);
    if (auto* i = As<TExprIndex>(b)) return Scripts(Row(i->Son()), i->Twin(1), i->Twin(2));
    if (auto* lim = As<TExprLim>(b))
      return Element("munder", Element("mo", "lim") + Row(lim->Son()));
    // The bar sits in one mrow with the body so that it stretches to the body's height, and the
    // whole mrow is the base of the subscript.
    if (auto* at = As<TExprAtValue>(b))
      return Element("msub",
                     Element("mrow", Row(at->Son()) + Element("mo", "|", " stretchy=\"true\"")) +
                         Row(at->Daughter()));
    if (auto* stand = As<TExprStand>(b)) {
      // Centring is the default of mtable, so it needs no attribute.
      const char* align = stand->Alg == ehLeft    ? " columnalign=\"left\""
                          : stand->Alg == ehRight ? " columnalign=\"right\""
                                                  : "";
      std::string rows;
      for (TExprClass* item = stand->Son(); item; item = item->Next())
        rows += Element("mtr", Element("mtd", Box(item)));
      return Element("mtable", rows, align);
    }
    if (auto* m = As<TExprMatrix>(b)) {
      std::string rows;
      TExprClass* item = m->Son();
      // Without columns no rows are written. Cells are taken in row order directly from the linked
      // row, and missing ones become empty mtd elements that keep the grid complete.
      for (int r = 0; r < m->VS && m->HS > 0; ++r) {
        std::string cells;
        for (int c = 0; c < m->HS; ++c) {
          cells += Element("mtd", item ? Box(item) : "");
          if (item) item = item->Next();
        }
        rows += Element("mtr", cells);
      }
      return Element("mtable", rows);
    }
    if (auto* cases = As<TExprCase>(b)) {
      std::string rows;
      // Moves on by two boxes, a line's pair of cells, and stops cleanly when an odd last box has
      // no partner.
      for (TExprClass* item = cases->Son(); item;
           item = item->Next() ? item->Next()->Next() : nullptr) {
        std::string cells = Element("mtd", Box(item));
        if (item->Next()) cells += Element("mtd", Box(item->Next()));
        rows += Element("mtr", cells);
      }
      return Element("mrow",
                     Element("mo", "{") + Element("mtable", rows, " columnalign=\"left left\""));
    }
    if (auto* r = As<TExprRatio>(b)) return Element("mfrac", Row(r->Son()) + Row(r->Daughter()));
    if (auto* root = As<TExprRoot>(b)) {
      // mroot takes the radicand first and the index second, the reverse of the LaTeX order.
      if (root->Daughter()) return Element("mroot", Row(root->Son()) + Row(root->Daughter()));
      return Element("msqrt", Row(root->Son()));
    }
    // U+2061 is the invisible function application operator: it marks the argument as belonging to
    // the name without printing anything.
    if (auto* f = As<TExprCommonFunc>(b))
      return Element("mrow", Row(f->Son()) + Element("mo", "\u2061") + Row(f->Daughter()));
    if (auto* br = As<TExprBracketed>(b)) {
      const std::string body = Row(br->Son());
      if (!br->BracketsVisible() || (br->Left == ebNone && br->Right == ebNone)) return body;
      return Element("mrow", Fence(br->Left, true) + body + Fence(br->Right, false));
    }
    if (auto* chain = As<TExprChain>(b)) return Row(chain->Son());
    if (auto* cap = As<TExprCap>(b)) return Accent(*cap);
    if (auto* n = As<TExprNumber>(b)) return Number(*n);
    if (As<TExprPlank>(b)) return Element("mi", "\u0127");
    if (As<TExprLambda>(b)) return Element("mi", "\u019B");
    if (As<TExprNabla>(b)) return Element("mo", "\u2207");
    if (As<TExprComma>(b)) return Element("mo", ",", " separator=\"true\"");
    // Asked before the general symbol case, because Symbol drops codes below 0x20 and composite
    // signs would vanish; here code 5 becomes "±".
    if (auto* sign = As<TExprSign>(b)) {
      const char16_t shown = SignCharacter(sign->Symbol);
      return Element("mo", XmlEscape(u16v(&shown, 1)));
    }
    if (auto* s = As<TExprExtSymbol>(b)) return Symbol(s->Symbol);
    if (As<TExprAsterix>(b)) return Element("mo", "\u2217");
    if (auto* name = As<TExprFuncName>(b)) return Element("mi", XmlEscape(name->S));
    if (auto* text = As<TExprCustomText>(b)) {
      const TFontStyles style = text->FontStyle();
      // Both bits are tested together first; otherwise bold italic would be reported as bold.
      const char* variant = (style & fsBold) && (style & fsItalic) ? " mathvariant=\"bold-italic\""
                            : (style & fsBold)                     ? " mathvariant=\"bold\""
                            : (style & fsItalic)                   ? " mathvariant=\"italic\""
                                                                   : "";
      return MathText(text->S, variant);
    }
    if (auto* v = As<TExprVar>(b)) {
      // An mi with one letter is italic by default, but one with several letters is upright and
      // needs the explicit variant below.
      if (v->S.size() == 1 && IsAsciiLetter(v->S[0])) return Element("mi", XmlEscape(v->S));
      if (AllOf(v->S, IsAsciiLetter))
        return Element("mi", XmlEscape(v->S), " mathvariant=\"italic\"");
      return MathText(v->S, " mathvariant=\"italic\"");
    }
    if (auto* s = As<TExprSimple>(b)) return Upright(s->S);
    if (auto* space = As<TExprSpace>(b)) {
      if (space->N == 0) return "";
      // One unit is a line width, about a twentieth of the font height.
      char width[32];
      // Dividing by 20.0 keeps the fraction: 10 units give 0.50em and -5 give -0.25em. The output
      // is bounded by the buffer size.
      std::snprintf(width, sizeof width, "%.2fem", space->N / 20.0);
      return std::string("<mspace width=\"") + width + "\"/>";
    }
    if (auto* strokes = As<TExprStrokes>(b)) {
      std::string primes;
      // The primes are gathered into one operator, so they are spaced as a single mark.
      for (int i = 0; i < strokes->N; ++i) primes += "\u2032";
      return primes.empty() ? "" : Element("mo", primes);
    }
    // An empty mrow still counts as a child, so an empty box keeps its position inside a parent
    // element.
    if (As<TExprEmpty>(b)) return "<mrow/>";
    std::string out;
    b->ForEachChild([&](const char*, TExprClass* child) { out += Row(child); });
    return out.empty() ? "" : Element("mrow", out);
  }

 private:
  // Turns a box code into a printable character: 2 gives U+226B, and a character without an entry
  // stays itself. An unknown code below 0x20 becomes "?", as XML 1.0 cannot carry most control
  // characters.
  static char16_t SignCharacter(char16_t code) {
    if (const TSymbol* s = FindSymbol(code)) return s->Unicode;
    return code < 0x20 ? u'?' : code;
  }

  static std::string Symbol(char16_t c) {
    // The normal variant is needed because a single character in mi would be shown italic.
    // Infinity is treated as an identifier here, before the sign table could make it an operator.
    if (IsGreek(c) || IsAsciiLetter(c) || c == 0x221E)
      return Element("mi", Utf8(c), " mathvariant=\"normal\"");
    if (IsDigit(c)) return Element("mn", Utf8(c));
    if (c < 0x20) return "";
    const char16_t shown = SignCharacter(c);
    return Element("mo", XmlEscape(u16v(&shown, 1)));
  }

  static std::string Upright(u16v text) {
    if (AllOf(text, IsAsciiLetter))
      return Element("mi", XmlEscape(text), " mathvariant=\"normal\"");
    // Applies to pure digits: "12" becomes a number, while a mixed text such as "2,5" falls
    // through to mtext.
    if (AllOf(text, IsDigit)) return Element("mn", XmlEscape(text));
    if (text.size() == 1) return Symbol(text[0]);
    return MathText(text, "");
  }

  static std::string Fence(TExprBracket b, bool left) {
    const char* c = "";
    switch (b) {
      case ebRound:
        c = left ? "(" : ")";
        break;
      case ebSquare:
        c = left ? "[" : "]";
        break;
      case ebFigure:
        c = left ? "{" : "}";
        break;
      case ebModule:
        c = "|";
        break;
      case ebNone:
        // A missing side is left out altogether; unlike \left and \right, MathML fences need no
        // partner.
        return "";
    }
    return Element("mo", c, " fence=\"true\" stretchy=\"true\"");
  }

  std::string Scripts(const std::string& base, TExprClass* sub, TExprClass* sup) {
    const std::string b = base.empty() ? "<mrow/>" : base;
    // One msubsup stacks both scripts on the same base, where nested msub and msup would shift the
    // second one. The children must come in the order base, subscript, superscript.
    if (sub && sup) return Element("msubsup", b + Row(sub) + Row(sup));
    if (sub) return Element("msub", b + Row(sub));
    if (sup) return Element("msup", b + Row(sup));
    return b;
  }

  std::string Number(TExprNumber& n) {
    u16 mantissa = n.SM;
    std::string sign;
    // The hyphen in front of the mantissa is taken off and shown as a separate operator with the
    // true minus sign U+2212.
    if (!mantissa.empty() && mantissa[0] == u'-') {
      sign = Element("mo", "\u2212");
      mantissa.erase(0, 1);
    }
    std::string out;
    if (n.SE.empty()) {
      out = Element("mn", XmlEscape(mantissa));
    } else {
      u16 exponent = n.SE;
      std::string e;
      // The exponent's minus is replaced in the same way; the mrow keeps sign and digits together
      // as the single second child of msup.
      if (!exponent.empty() && exponent[0] == u'-')
        e = Element("mrow",
                    Element("mo", "\u2212") + Element("mn", XmlEscape(u16v(exponent).substr(1))));
      else
        e = Element("mn", XmlEscape(exponent));
      const std::string power = Element("msup", Element("mn", "10") + e);
      // The sign is already removed, so a mantissa of "-1" with exponent "5" shows as a minus and
      // 10 to the power 5, without "1·".
      out = mantissa == u"1" ? power
                             : Element("mn", XmlEscape(mantissa)) + Element("mo", "\u00B7") + power;
    }
    // A plain unsigned number is already one element and returns bare; all other forms hold
    // several and need the mrow to count as one child.
    if (sign.empty() && out.starts_with("<mn>") && n.SE.empty()) return out;
    return Element("mrow", sign + out);
  }

  std::string BigOperator(TExprGroupOp& op) {
    std::string symbol = "\u2211";
    if (As<TExprProd>(&op))
      symbol = "\u220F";
    else if (As<TExprCirc>(&op))
      symbol = "\u222E";
    else if (auto* i = As<TExprIntegral>(&op)) {
      static const char* const kIntegrals[] = {"\u222B", "\u222C", "\u222D", "\u2A0C"};
      if (i->K <= 4) {
        // K = 1 to 4 have characters of their own and smaller values are treated as 1; for larger
        // K the simple integral sign is repeated K times.
        symbol = kIntegrals[std::max(i->K, 1) - 1];
      } else {
        symbol.clear();
        for (int k = 0; k < i->K; ++k) symbol += "\u222B";
      }
    }
    // With movablelimits off, the limits stay above and below the symbol even where the formula is
    // set in inline style.
    std::string head = Element("mo", symbol, " largeop=\"true\" movablelimits=\"false\"");
    TExprClass* lower = op.Twin(1);
    TExprClass* upper = op.Twin(2);
    if (lower && upper)
      head = Element("munderover", head + Row(lower) + Row(upper));
    else if (lower)
      head = Element("munder", head + Row(lower));
    else if (upper)
      head = Element("mover", head + Row(upper));
    return Element("mrow", head + Row(op.Son()));
  }

  std::string Accent(TExprCap& cap) {
    std::string mark;
    switch (cap.Style) {
      case ecVector:
        mark = "\u2192";
        break;
      case ecCap:
        mark = "^";
        break;
      case ecTilde:
        mark = "~";
        break;
      case ecLine:
        mark = "\u00AF";
        break;
      case ecPoints:
        // One dot character for each of the N dots; with N = 0 the mark stays empty and the body
        // is returned without an accent below.
        for (int i = 0; i < cap.N; ++i) mark += "\u02D9";
        break;
    }
    const std::string body = Row(cap.Son());
    if (mark.empty()) return body;
    return Element("mover", (body.empty() ? "<mrow/>" : body) + Element("mo", mark),
                   " accent=\"true\"");
  }
};

}  // namespace

// Reads the row without taking ownership; a null row gives an empty string.
std::string FormulaToLatex(TExprClass* row) { return TLatexWriter().Row(row); }

std::string FormulaToMathMLContent(TExprClass* row) {
  std::string content = TMathMLWriter().Row(row);
  return content.empty() ? "<mrow/>" : content;
}

std::string FormulaToMathML(TExprClass* row) {
  return "<math xmlns=\"http://www.w3.org/1998/Math/MathML\" display=\"block\">" +
         FormulaToMathMLContent(row) + "</math>";
}

// The built tree is a temporary that lives until the end of the full expression, so the text is
// complete before the boxes are freed.
std::string MarkupToLatex(u16v markup) { return FormulaToLatex(BuildFormula(markup).get()); }

std::string MarkupToMathML(u16v markup) { return FormulaToMathML(BuildFormula(markup).get()); }

std::string LinesToLatex(const TExprClassesArray& lines) {
  if (lines.Count() == 1) return FormulaToLatex(lines.Line(0));
  std::string out = "\\begin{array}{l} ";
  for (int i = 0; i < lines.Count(); ++i) {
    if (i) out += " \\\\ ";
    out += FormulaToLatex(lines.Line(i));
  }
  return out + " \\end{array}";
}

std::string LinesToMathML(const TExprClassesArray& lines) {
  std::string content;
  if (lines.Count() == 1) {
    content = FormulaToMathMLContent(lines.Line(0));
  } else {
    std::string rows;
    // Uses the content form of each line, because the surrounding math element is opened once for
    // the whole table.
    for (int i = 0; i < lines.Count(); ++i)
      rows += "<mtr><mtd>" + FormulaToMathMLContent(lines.Line(i)) + "</mtd></mtr>";
    content = "<mtable columnalign=\"left\">" + rows + "</mtable>";
  }
  return "<math xmlns=\"http://www.w3.org/1998/Math/MathML\" display=\"block\">" + content +
         "</math>";
}

}  // namespace tavrimesh
