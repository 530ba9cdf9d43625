// Not built yet: these passes leave their summand unchanged.
#include "engine/expression.h"

namespace tavrimesh {

void TSummand::NumbersMultDiv() {}

}  // namespace tavrimesh
