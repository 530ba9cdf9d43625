// The graphic result on an offscreen canvas, per school problem: everything the window's
// calculation worker does for a new expression (solving, the text result, every typeset part
// of the sheet), and the typesetting alone over an expression already solved.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/problems.h"
#include "engine/math_engine.h"
#include "output/output_context.h"
#include "output/qt/qt_canvas.h"
#include "output/text_result.h"
#include "sheet/calc_render.h"
#include "sheet/calc_request.h"

namespace tavrimesh::bench {
namespace {

// The options of the window's first request with its default settings: 17-pixel cells on a
// page of 30 by 40 cells.
const TGraphicOptions& WindowOptions() {
  static const TGraphicOptions options = SheetGraphicOptions(17, 30, 40);
  return options;
}

// One expression solved the way the window's worker solves it.
struct TSolved {
  std::unique_ptr<TMathEngine> Engine;
  std::unique_ptr<TOutputContext> Context;
  std::unique_ptr<TTextResult> Text;

  explicit TSolved(const u16& input)
      : Engine(std::make_unique<TMathEngine>(input, nullptr, smDefault)),
        Context(std::make_unique<TOutputContext>(ellRU)) {
    Engine->SolvingConstants.AngleUnit = degree;
    Engine->SolvingConstants.LongDivisionKind = ldkRus;
    SolveForSheet(*Engine);
    Text = std::make_unique<TTextResult>(*Engine, *Context, true);
  }
  PRendering Render() const {
    return BuildRendering(Engine.get(), Text.get(), WindowOptions(), false);
  }
};

void SolveAndRender(benchmark::State& state, std::string text) {
  const u16 input = FromUtf8(text);
  for (auto _ : state) {
    TSolved solved(input);
    PRendering r = solved.Render();
    benchmark::DoNotOptimize(r.get());
  }
}

// A new rendering over a solved expression is what the window makes when only the cell or
// page size changes. The first one still asks the engine for the steps it computes on first
// read; it is made before the timing, so only the typesetting is measured.
void RenderOnly(benchmark::State& state, std::string text) {
  const TSolved solved(FromUtf8(text));
  solved.Render();
  for (auto _ : state) {
    PRendering r = solved.Render();
    benchmark::DoNotOptimize(r.get());
  }
}

// The first renderings of a process are slower for a while (the faces open, the heap grows):
// half a second of them before the timing, so that the first rows do not pay for it.
void WarmUp() {
  const std::vector<TProblem> problems = Problems();
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < end)
    for (const TProblem& p : problems) TSolved(FromUtf8(p.text)).Render();
}

void Register() {
  for (const TProblem& p : Problems()) {
    benchmark::RegisterBenchmark(("graphic/" + p.kind + "/" + p.text).c_str(), SolveAndRender,
                                 p.text);
    benchmark::RegisterBenchmark(("graphic-only/" + p.kind + "/" + p.text).c_str(), RenderOnly,
                                 p.text);
  }
}

}  // namespace
}  // namespace tavrimesh::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  tavrimesh::RegisterBundledFonts();
  tavrimesh::bench::Register();
  tavrimesh::bench::WarmUp();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
