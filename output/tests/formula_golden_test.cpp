// Box-tree dumps of typical and tricky markup, measured on the recording canvas and
// compared with tests/golden/<id>.txt byte for byte. TAVRIMESH_UPDATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "output/expr_builder.h"
#include "output/formula_text.h"
#include "output/recording_canvas.h"

namespace tavrimesh {
namespace {

// The id becomes the file name, so it must be unique and valid as one. The markup is stored as the
// first line of the dump, so editing it makes the comparison fail until the file is rewritten.
struct GoldenCase {
  const char* id;
  const char* markup;
};

// Many neighbours differ in one detail so that a change in a single typesetting rule shows up in
// few files: "sin(x)" against "sin(-x)", or "(a+b)/(c+d)" with and without "!". A new row needs
// its golden file before a normal run can pass. In "string_doubled_quote" the C++ escapes come off
// first, then each doubled quote counts as one, which leaves the text say "hi".
const GoldenCase kCases[] = {
    {"side_by_side", "2*x"},   // a number and an italic x, no sign
    {"dot_after_var", "x*2"},  // x, a dot, 2
    {"dot_between_numbers", "2*3"},
    {"no_sign_stops", "2x"},    // the grammar has no implicit product: x is ignored
    {"one_fraction", "a/b/c"},  // a over b and c side by side
    {"fraction_loses_brackets", "(a+b)/(c+d)"},
    {"fraction_keeps_shown_brackets", "!(a+b)/(c+d)"},
    {"exponent_without_brackets", "x^(n+1)"},
    {"base_keeps_brackets", "(x+1)^2"},
    {"product_base_gets_brackets", "(2*x)^2"},
    {"power_of_power", "(x^2)^3"},
    {"sine_squared", "sin(x)^2"},
    {"var_auto_index", "x1"},
    {"func_auto_index", "f2(x)"},
    {"greek_small", "alpha"},
    {"greek_capital", "Alpha"},
    {"plus_minus", "a+-b"},
    {"plus_unary_plus", "a++b"},
    {"minus_unary_minus", "a--b"},
    {"wide_numerator", "(a+b+c)/d"},
    {"exp_number", "#1E20"},
    {"plain_number", "0.125"},
    {"multi_letter_name_plain_arg", "sin(x)"},
    {"multi_letter_name_signed_arg", "sin(-x)"},
    {"multi_letter_name_two_args", "max(a,b)"},
    {"one_letter_name", "f(x)"},
    {"forced_argument", "sin!(x)"},
    {"greek_function", "phi(t)"},
    {"sqrt", "sqrt(x+1)"},
    {"root_with_index", "root(3,x/2)"},
    {"sqr_of_sum", "sqr(a+b)"},
    {"pow_of_fraction", "pow(a/b,n)"},
    {"abs", "abs(x-1)"},
    {"log", "log(2,x+1)"},
    {"ind", "ind(a,n+1)"},
    {"func_keyword", "func(g,x,y)"},
    {"space", "a&space(10)&b"},
    {"string_doubled_quote", "string(\"say \"\"hi\"\"\")"},
    {"string_raw", "string(div)"},
    {"fact", "fact(n+1)"},
    {"factorial_of_product", "(2*n)!"},
    {"brackets_keyword", "brackets([,),0<x<=1)"},
    {"num", "num(0.00012345)"},
    {"symbol", "symbol(8734)"},
    {"comma_keyword", "a&comma(3)&b"},
    {"square_brackets_list", "[1,2]"},
    {"figure_brackets", "{x}"},
    {"module_bars", "|x|"},
    {"relations", "a<>b>=c<=d~~e==f"},
    {"composite_relations", "a>>b<<c>~d<~e=~f"},
    {"mult_signs", "a*+b/+c*.d**e//f"},
    {"names", "inf&nil&const&minus&empty&comma"},
    {"ellipsis", "a1+...+an"},
    {"vector", "_a"},
    {"strokes", "y``+y`=0"},
    {"nested_fraction", "(1+1/x)/(1-1/(x^2))"},
    {"mixed_list", "x=1,y=2"},
    {"summa", "summa(1/k^2,k=1,inf)"},
    {"summa_without_limits", "summa(a)"},
    {"summa_forced_brackets", "summa!(k)"},
    {"prod_lower_limit_only", "prod(1-1/p^2,p)"},
    {"circ", "circ(E*.diff(l),L)"},
    {"integral", "int(f(x)*diff(x),a,b)"},
    {"integral_tall", "int(1/(1+x^2),0,inf)"},
    {"triple_integral", "intm(3,rho*diff(V),Omega)"},
    {"lim", "lim(x->0,sin(x)/x)"},
    {"lim_row_argument", "lim(n->inf,2*n)"},
    {"diff", "diff(x)"},
    {"diff_order", "diff(x,2)"},
    {"pdiff", "pdiff(t)"},
    {"diffn", "diffn(x,n)"},
    {"pdiffn", "pdiffn(x,2)"},
    {"diffr", "diffr(x,2)"},
    {"pdiffr", "pdiffr(x)"},
    {"diffrf", "diffrf(f,x,n+1)"},
    {"pdiffrf", "pdiffrf(u,t)"},
    {"strokes_keyword", "strokes(y,3)"},
    {"at", "at(x^2+1,x=2)"},
    {"accents", "line(AB)&vect(a)&cap(x)&tilde(n)"},
    {"accent_over_function_name", "vect(sin(x))"},
    {"accent_over_index_base", "line(a_1)"},
    {"accent_over_power", "tilde(a^2)"},
    {"points", "points(x,2)"},
    {"stands", "standl(x,x+1)&standc(x,x+1)&standr(x,x+1)"},
    {"system", "system(2*x+y=5,x-y=1)"},
    {"matrix", "matrix(3,2,a,b,c,1,2,3)"},
    {"empty_matrix", "matrix(0,3)"},
    {"case", "case(x,x>=0,-x,x<0)"},
    {"case_value_without_condition", "case(1/x,x>0,0)"},
    {"angle_keyword", "angle(ABC)"},
    {"named_symbols", "plank&plambda&nabla&asterix&parallel&perpendicular&angle&const"},
    {"greek_names",
     "alpha&beta&gamma&delta&epsilon&zeta&eta&theta&iota&kappa&lambda&mu&nu&xi&omicron&pi&"
     "rho&sigma&tau&upsilon&phi&chi&psi&omega&Rho&Sigma&OMEGA"},
};

std::filesystem::path GoldenPath(const char* id) {
  // The folder is found from the path of this source as the compiler was given it, so "abs" leads
  // to golden/abs.txt beside the source. If that path is relative, it depends on the working
  // directory of the run.
  return std::filesystem::path(__FILE__).parent_path() / "golden" / (std::string(id) + ".txt");
}

TEST(FormulaGolden, BoxTreesMatchTheirDumps) {
  // Only the presence of the variable counts: setting it to 0 also rewrites the files.
  const bool update = std::getenv("TAVRIMESH_UPDATE_GOLDEN") != nullptr;
  for (const GoldenCase& c : kCases) {
    SCOPED_TRACE(c.markup);
    // A new canvas for each case, declared before the tree that keeps its address.
    TRecordingCanvas canvas;
    PExpr e = BuildFormula(FromUtf8(c.markup));
    e->SetCanvas(&canvas);
    std::string dump = std::string(c.markup) + "\n" + DumpExpr(e.get());
    auto path = GoldenPath(c.id);
    if (update) {
      std::filesystem::create_directories(path.parent_path());
      // Binary mode keeps line ends as "\n" on every platform, which the byte comparison relies
      // on. The temporary stream closes at the end of the statement, so the file is complete
      // before the next case.
      std::ofstream(path, std::ios::binary) << dump;
      // Nothing is compared while updating; a second run without the variable does the checking.
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    // A missing file ends the whole test at this case, leaving later rows unchecked, whereas a
    // mismatch below is recorded and the loop goes on.
    ASSERT_TRUE(in) << "missing " << path << " (run with TAVRIMESH_UPDATE_GOLDEN=1)";
    std::stringstream expected;
    // Copies the file whole, line ends included; an empty file leaves an empty string and so fails
    // the comparison.
    expected << in.rdbuf();
    EXPECT_EQ(expected.str(), dump) << "golden file " << path;
  }
}

}  // namespace
}  // namespace tavrimesh
