// The calculating thread, without Qt: these tests also run under ThreadSanitizer.
#include "app/calc_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/math_engine.h"

namespace tavrimesh {
namespace {

std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::u16string LongSum() {
  std::string sum;
  for (int i = 0; i < 3000; ++i) sum += "x" + std::to_string(i) + "+";
  return U16(sum + "1");
}

// Lets a job wait until the test has done what it must do meanwhile.
struct TGate {
  std::mutex Lock;
  std::condition_variable Wake;
  bool Open = false, Entered = false;
  void Enter() {
    std::unique_lock g(Lock);
    Entered = true;
    Wake.notify_all();
    Wake.wait(g, [this] { return Open; });
  }
  void WaitEntered() {
    std::unique_lock g(Lock);
    Wake.wait(g, [this] { return Entered; });
  }
  void Release() {
    std::lock_guard g(Lock);
    Open = true;
    Wake.notify_all();
  }
};

TEST(CalcWorker, ANewJobAbortsTheRunningOneAndReplacesAWaitingOne) {
  TCalcWorker worker;
  TGate gate;
  std::mutex lock;
  std::vector<std::string> ran;
  bool firstSawAbort = false;
  worker.Submit([&](TCalcWorker::TJobContext& job) {
    gate.Enter();
    std::lock_guard g(lock);
    ran.push_back("first");
    firstSawAbort = job.AbortRequested();
  });
  gate.WaitEntered();
  worker.Submit([&](TCalcWorker::TJobContext&) {
    std::lock_guard g(lock);
    ran.push_back("second");
  });
  worker.Submit([&](TCalcWorker::TJobContext& job) {
    std::lock_guard g(lock);
    ran.push_back(job.AbortRequested() ? "third, aborted" : "third");
  });
  gate.Release();
  worker.WaitIdle();
  std::lock_guard g(lock);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "third"}));
  EXPECT_TRUE(firstSawAbort);
}

// The interface thread aborts at any moment while jobs build engines, fail and free them:
// an abort must never reach an engine that is gone.
TEST(CalcWorker, AbortsNeverReachAFreedEngine) {
  TCalcWorker worker;
  std::atomic<int> done{0};
  constexpr int kJobs = 60;
  for (int i = 0; i < kJobs; ++i) {
    // "2*-3" throws while it is solved, which frees the engine at once.
    const std::u16string text = U16(i % 2 ? "2*-3" : "(1+2)*" + std::to_string(i));
    worker.Submit([&done, text](TCalcWorker::TJobContext& job) {
      auto engine = std::make_unique<TMathEngine>(text, nullptr, smDefault);
      job.Attach(*engine);
      try {
        engine->Answer();
        engine->Steps();
      } catch (...) {
        job.Detach();
        engine.reset();
      }
      if (engine) job.Detach();
      ++done;
    });
    // Aborts all through the job's life, its engine's end included.
    while (done.load() <= i) worker.AbortCurrent();
  }
  worker.WaitIdle();
  EXPECT_EQ(done.load(), kJobs);
}

TEST(CalcWorker, AnAbortBeforeTheEngineExistsStillReachesIt) {
  TCalcWorker worker;
  TGate gate;
  bool abortedAtAttach = false;
  worker.Submit([&](TCalcWorker::TJobContext& job) {
    gate.Enter();
    TMathEngine engine(LongSum(), nullptr, smDefault);
    job.Attach(engine);
    abortedAtAttach = engine.Aborted();
    job.Detach();
  });
  gate.WaitEntered();
  worker.AbortCurrent();
  gate.Release();
  worker.WaitIdle();
  EXPECT_TRUE(abortedAtAttach);
}

// Closing the window: the owner's destructor aborts the long calculation and returns once
// the thread has noticed, without a detached thread left behind.
TEST(CalcWorker, DestroyingTheWorkerEndsALongCalculation) {
  auto worker = std::make_unique<TCalcWorker>();
  TGate gate;
  std::atomic<bool> aborted{false};
  worker->Submit([&](TCalcWorker::TJobContext& job) {
    TMathEngine engine(LongSum(), nullptr, smDefault);
    job.Attach(engine);
    gate.Release();
    try {
      engine.Answer();
      engine.Steps();
    } catch (...) {
    }
    // Had the sum been solved before the abort came, wait for it.
    while (!job.AbortRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    aborted = engine.Aborted();
    job.Detach();
  });
  {
    std::unique_lock g(gate.Lock);
    gate.Wake.wait(g, [&] { return gate.Open; });
  }
  worker.reset();
  EXPECT_TRUE(aborted);
}

}  // namespace
}  // namespace tavrimesh
