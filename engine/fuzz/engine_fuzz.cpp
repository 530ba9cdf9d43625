// Fuzz target: any text a user may type goes through the whole request path (construction,
// every result) without crashing, hanging or undefined behaviour. Exceptions are fine: the
// request worker reports them as a calculation error.
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "engine/equation.h"
#include "engine/fuzz/watchdog.h"
#include "engine/math_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavrimesh;
  if (size == 0) return 0;
  try {
    auto engine = MakeFuzzEngine(data, size);
    TFuzzWatchdog watchdog(*engine, std::chrono::milliseconds(2000));
    engine->Expression();
    engine->Answer();
    engine->BruteAnswer();
    engine->Actions();
    engine->Steps();
    engine->BruteActions();
    engine->BruteSteps();
    if (engine->IsEquation) engine->Solution();
    ExpressionToMarkup(engine->Expression(), engine.get());
  } catch (...) {
  }
  return 0;
}
