// Not built yet: these passes leave their summand unchanged.
#include "engine/expression.h"

namespace tavrimesh {

void TSummand::ExpandMultipliers() {}
void TSummand::PolynomialsMultDiv() {}
void TExpression::ExpandSummands() {}

}  // namespace tavrimesh
