// Fuzz target: whatever the engine makes of a text, the text result writes it out in both
// languages, with and without nested actions. Exceptions are fine (the request worker reports
// them as a calculation error); a crash, a sanitizer report or a hang is a finding.
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "engine/fuzz/watchdog.h"
#include "output/output_context.h"
#include "output/text_result.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavrimesh;
  if (size == 0) return 0;
  try {
    auto engine = MakeFuzzEngine(data, size);
    TFuzzWatchdog watchdog(*engine, std::chrono::milliseconds(2000));
    TOutputContext context(data[0] / 18 % 2 ? ellEN : ellRU);
    TTextResult text(*engine, context, true);
    text.GetFullSolution();
    TStringList lines;
    text.WriteBruteSolutionOnStringList(lines, false, 2);
    text.SolutionByActions().WriteOnStringList(lines, text, true, 1);
    text.SolutionBySteps().WriteOnStringList(lines, text, false, 0);
    text.GetAction(TNestingOrder{0, 0}, false);
    text.GetComposingAction(TNestingOrder{0, 0}, true);
  } catch (...) {
  }
  return 0;
}
