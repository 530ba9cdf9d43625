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

struct GoldenCase {
  const char* id;
  const char* markup;
};

const GoldenCase kCases[] = {
    {"side_by_side", "2*x"},            // a number and an italic x, no sign
    {"dot_after_var", "x*2"},           // x, a dot, 2
    {"dot_between_numbers", "2*3"},
    {"no_sign_stops", "2x"},            // the grammar has no implicit product: x is ignored
    {"one_fraction", "a/b/c"},          // a over b and c side by side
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
};

std::filesystem::path GoldenPath(const char* id) {
  return std::filesystem::path(__FILE__).parent_path() / "golden" / (std::string(id) + ".txt");
}

TEST(FormulaGolden, BoxTreesMatchTheirDumps) {
  const bool update = std::getenv("TAVRIMESH_UPDATE_GOLDEN") != nullptr;
  for (const GoldenCase& c : kCases) {
    SCOPED_TRACE(c.markup);
    TRecordingCanvas canvas;
    PExpr e = BuildFormula(FromUtf8(c.markup));
    e->SetCanvas(&canvas);
    std::string dump = std::string(c.markup) + "\n" + DumpExpr(e.get());
    auto path = GoldenPath(c.id);
    if (update) {
      std::filesystem::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << dump;
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << path << " (run with TAVRIMESH_UPDATE_GOLDEN=1)";
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(expected.str(), dump) << "golden file " << path;
  }
}

}  // namespace
}  // namespace tavrimesh
