// Not built yet: these passes leave their summand unchanged.
#include "engine/expression.h"

namespace tavrimesh {

void TSummand::DegreesMultiplicationInInvolution() {}
void TSummand::InvoluteMultipliers() {}
void TSummand::MultsWithSameBaseMultDiv() {}

}  // namespace tavrimesh
