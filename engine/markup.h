// Formula markup of many texts of one solution: the markup of each part between relations
// is kept, since the texts of a solution share most of their parts.
#pragma once

#include <cstddef>
#include <unordered_map>

#include "engine/math_engine.h"

namespace tavrimesh {

// The markups of the parts converted so far; valid for the root engine it was used with.
class TMarkupParts {
 public:
  std::unordered_map<u16, u16> Parts;
  std::size_t Size = 0;  // characters held, kept within a bound
};

// ExpressionToMarkup(Text, Engine), reading the parts known in `parts` and adding the others.
u16 ExpressionToMarkup(u16v Text, TMathEngine* Engine, TMarkupParts& parts);

}  // namespace tavrimesh
