#include "output/qt/sample_formulas.h"

namespace tavrimesh {

const std::vector<TSampleFormula>& SampleFormulas() {
  static const std::vector<TSampleFormula> samples = {
      {"fraction_in_fraction", "(1+1/x)/(1-1/(x^2))=x/(x-1)"},
      {"mixed_fractions", "2&1/3+3/4=37/12"},
      {"nested_radicals", "sqrt(2+sqrt(2+sqrt(2)))"},
      {"root_with_index", "root(3,x^2+1)*root(n,a/b)"},
      {"sized_brackets", "(1+(a+b)/(c-d))^2"},
      {"power_of_fraction", "!(a/b)^n=a^n/b^n"},
      {"long_sum", "1+2*x+3*x^2+4*x^3+5*x^4+6*x^5+7*x^6"},
      {"trigonometry", "sin(x)^2+cos(x)^2=1"},
      {"quadratic", "x1=(-b+-sqrt(b^2-4*a*c))/(2*a)"},
      {"functions", "f(x+1)-log(2,x)+abs(x-1)*3!"},
      {"brackets_kinds", "[a,b]*{x}*|y-1|"},
      {"relations", "a<>b, c>=d, e<=f, g~~h, x->0"},
      {"greek_and_signs", "alpha+beta+-Gamma*.pi"},
      {"exponent_numbers", "#1E20*1.5E-7=#1.5E13"},
      {"indices_and_primes", "a_n^2+y``-f2(x)"},
  };
  return samples;
}

}  // namespace tavrimesh
