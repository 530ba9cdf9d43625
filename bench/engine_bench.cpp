// Engine benchmarks: the answer alone, and the full solution as the request worker builds
// it, for every school problem and every series item; and how fast an abort is obeyed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "bench/problems.h"
#include "engine/equation.h"
#include "engine/math_engine.h"

namespace tavrimesh::bench {
namespace {

void AnswerOnly(benchmark::State& state, std::string text) {
  const u16 input = FromUtf8(text);
  for (auto _ : state) {
    TMathEngine e(input, nullptr, smDefault);
    benchmark::DoNotOptimize(e.Answer());
  }
}

// Characters of the worked solution: the texts of every action, nested ones included.
std::size_t WrittenSize(const TActionsArray& actions) {
  std::size_t n = 0;
  for (const TAction& a : actions)
    n += a.ActionString.size() + a.Description.size() + WrittenSize(a.NestedActions);
  return n;
}

void FullSolution(benchmark::State& state, std::string text) {
  const u16 input = FromUtf8(text);
  std::size_t written = 0;
  for (auto _ : state) {
    TMathEngine e(input, nullptr, smDefault);
    e.Expression();
    e.Answer();
    if (e.Error() < meNotAllowedChar) {
      e.Actions();
      e.Steps();
      e.BruteAnswer();
      e.BruteActions();
      if (e.IsEquation) e.Solution();
      written = e.Expression().size() + e.Answer().size() + e.BruteAnswer().size() +
                WrittenSize(e.Actions()) + WrittenSize(e.BruteActions());
      for (const TStep& s : e.Steps()) written += s.StepString.size();
    }
    benchmark::DoNotOptimize(e.SimpCount);
  }
  // What the solution writes bounds how fast its time can grow: the report sets the time
  // against this size too.
  state.counters["written"] = static_cast<double>(written);
}

// From Abort to the calculation's return, in microseconds, after the worker has run for
// `delay`: 5 ms for the series' largest items, 100 us for the school problems (most of
// which are done by then: their whole solution takes less).
void AbortLatency(benchmark::State& state, std::string text, std::chrono::microseconds delay) {
  const u16 input = FromUtf8(text);
  for (auto _ : state) {
    TMathEngine e(input, nullptr, smDefault);
    std::chrono::steady_clock::time_point aborted;
    std::thread worker([&] {
      e.Answer();
      e.Steps();
      e.BruteSteps();
    });
    std::this_thread::sleep_for(delay);
    aborted = std::chrono::steady_clock::now();
    e.Abort();
    worker.join();
    const auto us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - aborted);
    state.SetIterationTime(us.count() / 1e6);
  }
}

int Register() {
  for (const TProblem& p : Problems()) {
    benchmark::RegisterBenchmark(("answer/" + p.kind + "/" + p.text).c_str(), AnswerOnly, p.text);
    benchmark::RegisterBenchmark(("full/" + p.kind + "/" + p.text).c_str(), FullSolution, p.text);
    benchmark::RegisterBenchmark(("abort/" + p.kind + "/" + p.text).c_str(), AbortLatency, p.text,
                                 std::chrono::microseconds(100))
        ->UseManualTime()
        ->Iterations(5);
  }
  for (const TSeries& s : AllSeries()) {
    for (int n : s.sizes)
      benchmark::RegisterBenchmark(
          (std::string("series/") + s.name + "/" + std::to_string(n)).c_str(), FullSolution,
          s.make(n));
    benchmark::RegisterBenchmark(
        (std::string("abort/") + s.name + "/" + std::to_string(s.sizes.back())).c_str(),
        AbortLatency, s.make(s.sizes.back()), std::chrono::milliseconds(5))
        ->UseManualTime()
        ->Iterations(5);
  }
  return 0;
}
const int registered = Register();

}  // namespace
}  // namespace tavrimesh::bench

BENCHMARK_MAIN();
