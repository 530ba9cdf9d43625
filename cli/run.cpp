#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <mutex>
#include <thread>

#include "cli/options.h"
#include "cli/solve.h"
#include "output/solution_export.h"

namespace tavrimesh::cli {

namespace {

// What the worker and the waiting thread share; the worker may outlive the wait.
struct TShared {
  std::mutex lock;
  TSolveResult result;
  std::unique_ptr<TMathEngine> engine;
  std::string pngError;  // what went wrong writing the picture, if one was asked for
  std::string exported;  // the LaTeX or MathML of the solution, when asked for
};

std::atomic<bool> gWorkerAbandoned{false};

// Solves one expression in a worker and waits at most options.timeoutSeconds for it.
// Returns kExitTimeOut for a calculation that ran out of time (`result` then holds the
// time-out), else kExitResult.
int SolveInTime(const TCliOptions& options, TAfterSolve afterSolve, TSolveResult& result,
                std::string& pngError, std::string& exported) {
  auto shared = std::make_shared<TShared>();
  const u16 expression = FromUtf8(options.expression);
  auto work = [shared, expression, options, afterSolve] {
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
    std::string exported;
    if (options.latex || options.mathml) {
      const TFormulaLanguage language =
          options.latex ? TFormulaLanguage::Latex : TFormulaLanguage::MathML;
      try {
        exported =
            ExportSolution(r.globalError ? nullptr : shared->engine.get(), options.lang, language);
      } catch (...) {
        exported = ExportSolution(nullptr, options.lang, language);
      }
    }
    std::string pngError;
    if (afterSolve) {
      try {
        pngError =
            afterSolve(shared->engine.get(), r.globalError ? &*r.globalError : nullptr, options);
      } catch (...) {
        pngError = "cannot draw the picture";
      }
    }
    std::lock_guard g(shared->lock);
    shared->pngError = std::move(pngError);
    shared->exported = std::move(exported);
    shared->result = std::move(r);
  };
  auto abort = [shared] {
    std::lock_guard g(shared->lock);
    if (shared->engine) shared->engine->Abort();
  };
  if (!RunInTime(options.timeoutSeconds, std::move(work), abort)) {
    result = TSolveResult{};
    result.globalError = geCalculationIsOutOfTime;
    return kExitTimeOut;
  }
  result = std::move(shared->result);
  pngError = shared->pngError;
  exported = shared->exported;
  return kExitResult;
}

// The result as --notation asks for it: the engine's plain texts, or the school signs.
TSolveResult Shown(const TSolveResult& result, const TCliOptions& options) {
  return options.notation == TNotation::School ? InSchoolNotation(result, options.lang) : result;
}

}  // namespace

bool WorkerAbandoned() { return gWorkerAbandoned; }

bool RunInTime(double seconds, std::function<void()> work, const std::function<void()>& abort) {
  struct TDone {
    std::mutex lock;
    std::condition_variable cv;
    bool finished = false;
  };
  auto done = std::make_shared<TDone>();
  std::thread worker([done, work = std::move(work)] {
    work();
    std::lock_guard g(done->lock);
    done->finished = true;
    done->cv.notify_all();
  });
  std::unique_lock g(done->lock);
  const auto finished = [&] { return done->finished; };
  if (done->cv.wait_for(g, std::chrono::duration<double>(seconds), finished)) {
    g.unlock();
    worker.join();
    return true;
  }
  // Time-out: abort, and give the work a second to notice.
  g.unlock();
  abort();
  g.lock();
  const bool returned = done->cv.wait_for(g, std::chrono::seconds(1), finished);
  g.unlock();
  if (returned) {
    worker.join();
  } else {
    // It cannot be stopped; it owns what it touches, and the process leaves without
    // waiting for it.
    worker.detach();
    gWorkerAbandoned = true;
  }
  return false;
}

int Run(const TCliOptions& options, std::ostream& out, TAfterSolve afterSolve) {
  TSolveResult result;
  std::string pngError, exported;
  const int status = SolveInTime(options, afterSolve, result, pngError, exported);
  if (options.latex || options.mathml)
    out << exported;
  else if (options.json)
    out << ToJson(Shown(result, options));
  else
    out << ToText(result, options.lang, options.notation);
  out.flush();
  if (status == kExitResult && !pngError.empty()) {
    std::cerr << "tavrimesh-cli: " << pngError << "\n";
    return kExitPicture;
  }
  return status;
}

int RunBatch(const TCliOptions& options, std::istream& in, std::ostream& out,
             std::vector<std::string>* expressions, TAfterSolve afterSolve) {
  int status = kExitResult;
  bool first = true;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a file from another system
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    if (expressions) expressions->push_back(line);
    TCliOptions one = options;
    one.expression = line;
    one.batch = false;
    TSolveResult result;
    std::string pngError, exported;
    if (SolveInTime(one, afterSolve, result, pngError, exported) == kExitTimeOut)
      status = kExitTimeOut;
    else if (!pngError.empty() && status == kExitResult) {
      std::cerr << "tavrimesh-cli: " << pngError << "\n";
      status = kExitPicture;
    }
    if (options.latex || options.mathml)
      out << (first ? "" : "\n") << exported;
    else if (options.json)
      out << ToJson(Shown(result, options), number);
    else
      out << ToLine(Shown(result, options), options.lang, line);
    first = false;
    // Each result as soon as it is known, for a reader at the other end of a pipe.
    out.flush();
  }
  return status;
}

}  // namespace tavrimesh::cli
