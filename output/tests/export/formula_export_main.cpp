// formula-export [--mathml]: reads formula markup, one formula a line, and prints each as
// LaTeX (or MathML), one a line; a line that does not parse prints "!" and its message.
#include <iostream>
#include <string>

#include "output/expr_builder.h"
#include "output/formula_export.h"

int main(int argc, char** argv) {
  const bool mathml = argc > 1 && std::string(argv[1]) == "--mathml";
  for (std::string line; std::getline(std::cin, line);) {
    try {
      const auto markup = tavrimesh::FromUtf8(line);
      std::cout << (mathml ? tavrimesh::MarkupToMathML(markup) : tavrimesh::MarkupToLatex(markup))
                << "\n";
    } catch (const tavrimesh::EIncorrectExpr& e) {
      std::cout << "! " << e.what() << "\n";
    }
  }
}
