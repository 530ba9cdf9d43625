// Passes whose rules are not built yet: each leaves its expression unchanged.
#include "engine/expression.h"

namespace tavrimesh {

void TSummand::MixedNumbersToCommonFractions() {}
void TSummand::SimplifyComplexFractions() {}
void TSummand::FractionsViewTransformation() {}
void TSummand::NumFractionsReduction() {}
void TSummand::EquivMultsReduction() {}
void TSummand::NumbersMultDiv() {}
void TSummand::DegreesMultiplicationInInvolution() {}
void TSummand::InvoluteMultipliers() {}
void TSummand::MultsWithSameBaseMultDiv() {}
void TSummand::SimplifyFuncArguments() {}
void TSummand::CalculateFunctions() {}
void TSummand::ExpandMultipliers() {}
void TSummand::PolynomialsMultDiv() {}
void TExpression::ExpandSummands() {}

}  // namespace tavrimesh
