// Fuzz target: whatever the engine makes of a text, the graphic result typesets every part
// of it and draws the full solution, its text twin linked as the calculation worker links it.
// Exceptions are fine (the worker reports them as a calculation error); a crash, a sanitizer
// report or a hang is a finding.
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "engine/fuzz/watchdog.h"
#include "output/graphic_result.h"
#include "output/recording_bitmap.h"
#include "output/text_result.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavrimesh;
  if (size == 0) return 0;
  try {
    auto engine = MakeFuzzEngine(data, size);
    TFuzzWatchdog watchdog(*engine, std::chrono::milliseconds(2000));
    TRecordingBitmapFactory bitmaps;
    TGraphicResult gr(*engine, data[0] / 18 % 2 ? ellEN : ellRU, bitmaps);
    TTextResult text(*engine, gr, false);
    gr.LinkToTextData = &text;
    gr.Expression();
    if (engine->Error() < meNotAllowedChar) {
      gr.Answer();
      gr.SolutionByActions();
      gr.SolutionBySteps();
      gr.BruteAnswer();
      gr.BruteSolutionByActions();
      gr.BruteSolutionBySteps();
      if (engine->IsEquation) gr.EquationSolution();
      gr.BruteSolutionHeader();
    }
    TRecordingBitmap picture(0, 0);
    gr.DrawFullSolutionOnBitmap(picture);
    gr.GetGlobalErrorMsg(geExceptionDuringCalculating);
  } catch (...) {
  }
  return 0;
}
