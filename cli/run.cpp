#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

#include "cli/options.h"
#include "cli/solve.h"

namespace tavrimesh::cli {

namespace {

// What the worker and the waiting thread share; the worker may outlive the wait.
struct TShared {
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
  TSolveResult result;
  std::unique_ptr<TMathEngine> engine;
  std::string pngError;  // what went wrong writing the picture, if one was asked for
};

}  // namespace

int Run(const TCliOptions& options, std::ostream& out, TAfterSolve afterSolve) {
  auto shared = std::make_shared<TShared>();
  const u16 expression = FromUtf8(options.expression);
  std::thread worker([shared, expression, options, afterSolve] {
    TSolveResult r;
    try {
      {
        auto engine = MakeRequestEngine(expression, options.mode, options.angle);
        std::lock_guard g(shared->lock);
        shared->engine = std::move(engine);
      }
      r = Solve(*shared->engine);
    } catch (...) {
      r = TSolveResult{};
      r.globalError = geExceptionDuringCalculating;
    }
    std::string pngError;
    if (afterSolve) {
      try {
        pngError = afterSolve(shared->engine.get(), r.globalError ? &*r.globalError : nullptr,
                              options);
      } catch (...) {
        pngError = "cannot draw the picture";
      }
    }
    std::lock_guard g(shared->lock);
    shared->pngError = std::move(pngError);
    shared->result = std::move(r);
    shared->finished = true;
    shared->done.notify_all();
  });

  std::unique_lock g(shared->lock);
  const auto limit = std::chrono::duration<double>(options.timeoutSeconds);
  bool finished = shared->done.wait_for(g, limit, [&] { return shared->finished; });
  if (!finished) {
    // Time-out: abort, give the worker a second to notice, and report the time-out whether
    // it has returned or not.
    if (shared->engine) shared->engine->Abort();
    const bool returned =
        shared->done.wait_for(g, std::chrono::seconds(1), [&] { return shared->finished; });
    TSolveResult timedOut;
    timedOut.globalError = geCalculationIsOutOfTime;
    out << (options.json ? ToJson(timedOut) : ToText(timedOut, options.lang, options.notation));
    out.flush();
    std::fflush(nullptr);
    if (returned) {
      g.unlock();
      worker.join();
      return 3;
    }
    std::_Exit(3);  // the worker cannot be stopped; leave without waiting for it
  }
  TSolveResult result = std::move(shared->result);
  const std::string pngError = shared->pngError;
  g.unlock();
  worker.join();
  out << (options.json ? ToJson(options.notation == TNotation::School
                                  ? InSchoolNotation(result, options.lang)
                                  : result)
                    : ToText(result, options.lang, options.notation));
  if (!pngError.empty()) {
    out.flush();
    std::cerr << "tavrimesh-cli: " << pngError << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tavrimesh::cli
