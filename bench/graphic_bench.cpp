// The graphic result on an offscreen canvas, per school problem: everything the window's
// calculation worker does for a new expression (solving, the text result, every typeset part
// of the sheet), and the typesetting alone over an expression already solved.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <memory>

#include "app/calc_render.h"
#include "app/calc_request.h"
#include "bench/problems.h"
#include "engine/math_engine.h"
#include "output/output_context.h"
#include "output/qt/qt_canvas.h"
#include "output/text_result.h"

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
    TMathEngine& e = *Engine;
    e.SolvingConstants.AngleUnit = degree;
    e.SolvingConstants.LongDivisionKind = ldkRus;
    e.Expression();
    if (e.Error() == meNoError) {
      e.Answer();
      e.Actions();
      e.BruteAnswer();
      e.BruteActions();
      if (e.IsEquation) e.Solution();
    }
    Text = std::make_unique<TTextResult>(e, *Context, true);
  }
  PRendering Render() const { return BuildRendering(Engine.get(), Text.get(), WindowOptions(), false); }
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

void Register() {
  for (const TProblem& p : Problems()) {
    benchmark::RegisterBenchmark(("graphic/" + p.kind + "/" + p.text).c_str(), SolveAndRender, p.text);
    benchmark::RegisterBenchmark(("graphic-only/" + p.kind + "/" + p.text).c_str(), RenderOnly, p.text);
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
  // The first rendering in the process also opens the faces: made once before the timing, so
  // that no row pays for it.
  tavrimesh::bench::TSolved(tavrimesh::FromUtf8("1//2+1//3")).Render();
  tavrimesh::bench::Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
