// Fuzz target: any text either builds (and then measures and draws) or raises EIncorrectExpr.
// Any other exception, a crash or a sanitizer report is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "output/expr_builder.h"
#include "output/formula_text.h"
#include "output/recording_canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavrimesh;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    TExprBuilder builder;
    PExpr formula = builder.SafeBuildExpr(FromUtf8(bytes));
    if (!formula) return 0;
    TRecordingCanvas canvas;
    formula->SetCanvas(&canvas);
    formula->Draw(0, 0, ehLeft, evTop);
  } catch (const EIncorrectExpr&) {
  }
  return 0;
}
