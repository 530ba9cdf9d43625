// Formulas that exercise the typesetter's layouts, for pictures and their test.
#pragma once

#include <vector>

namespace tavrimesh {

struct TSampleFormula {
  const char* Name;
  const char* Markup;
};

const std::vector<TSampleFormula>& SampleFormulas();

}  // namespace tavrimesh
