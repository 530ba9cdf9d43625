// Not built yet: these passes leave their summand unchanged.
#include "engine/expression.h"

namespace tavrimesh {

void TSummand::MixedNumbersToCommonFractions() {}
void TSummand::SimplifyComplexFractions() {}
void TSummand::FractionsViewTransformation() {}
void TSummand::NumFractionsReduction() {}
void TSummand::EquivMultsReduction() {}

}  // namespace tavrimesh
