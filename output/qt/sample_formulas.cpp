/*
 * Supplies a fixed table of named formula markups, built on the first call and handed out by
 * reference. Callers go through it in order, turning each markup into a formula and using the name
 * for the picture's file, so the order here is also the order on a sheet that stacks the pictures.
 */
#include "output/qt/sample_formulas.h"

namespace tavrimesh {

const std::vector<TSampleFormula>& SampleFormulas() {
  // A local static is initialised once, even with several threads calling, and lives until the
  // program ends, so the returned reference stays valid. Each name becomes a PNG file name: it
  // must be unique, or a later picture replaces an earlier one, and must hold only characters a
  // file name allows.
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
      {"sums_and_products", "summa(1/k^2,k=1,inf)=pi^2/6&space(20)&prod(1-1/p^2,p)"},
      {"large_operators", "summa(x^k/(k!),k=0,n)+prod(!(1+1/n)^n,n=1,N)"},
      {"integrals", "int(f(x)*diff(x),a,b)+intm(2,f*diff(S),D)+circ(E*.diff(l),L)"},
      {"large_integrals", "int(1/(1+x^2)*diff(x),0,inf)=pi/2&space(20)&circ(f(z)/(z-a)*diff(z),C)"},
      {"triple_integral", "intm(3,rho*diff(V),Omega)"},
      {"limits", "lim(x->0,sin(x)/x)=1&space(20)&lim(n->inf,!(1+1/n)^n)=e"},
      {"derivatives", "diffrf(f,x)+pdiffr(x,2)&space(10)&diffn(x,n)&space(10)&strokes(y,3)"},
      {"at_value", "at(x^2+1,x=2)=5&space(20)&at(diffrf(y,x),x=0)"},
      {"accents", "line(AB)+vect(a)+cap(x)+tilde(n)+points(x,2)+vect(sin(x))+line(a_1)"},
      {"stands", "standl(x,x+1,x+22)&space(20)&standc(x,x+1,x+22)&space(20)&standr(x,x+1,x+22)"},
      {"system", "system(2*x+y=5,x-y=1)"},
      {"matrix", "[matrix(3,2,a11,a12,a13,a21,a22,a23)]*!(matrix(1,3,x,y,z))"},
      {"cases", "|x|=case(x,x>=0,-x,x<0)"},
      {"named_symbols",
       "plank*omega+plambda-nabla*phi&space(10)&a&parallel&b&space(10)&angle(ABC)"},
      {"geometry", "AB&perpendicular&CD&space(10)&angle(\"ABC\")=90"},
  };
  return samples;
}

}  // namespace tavrimesh
