#include "app/calc_worker.h"

#include <utility>

#include "engine/math_engine.h"

namespace tavrimesh {

void TCalcWorker::TJobContext::Attach(TMathEngine& engine) {
  std::lock_guard g(FWorker.FLock);
  FWorker.FAttached = &engine;
  if (FWorker.FAbortRequested) engine.Abort();
}

void TCalcWorker::TJobContext::Detach() {
  std::lock_guard g(FWorker.FLock);
  FWorker.FAttached = nullptr;
}

bool TCalcWorker::TJobContext::AbortRequested() const {
  std::lock_guard g(FWorker.FLock);
  return FWorker.FAbortRequested;
}

TCalcWorker::TCalcWorker() : FThread([this] { Run(); }) {}

TCalcWorker::~TCalcWorker() {
  {
    std::lock_guard g(FLock);
    FStop = true;
    FHasPending = false;
    AbortLocked();
  }
  FWake.notify_all();
  FThread.join();
  // A job dropped unrun is destroyed here, on the owner's thread.
  FPending = nullptr;
}

void TCalcWorker::AbortLocked() {
  if (!FRunning) return;
  FAbortRequested = true;
  if (FAttached) FAttached->Abort();
}

void TCalcWorker::Submit(TJob job) {
  TJob dropped;
  {
    std::lock_guard g(FLock);
    AbortLocked();
    dropped = std::exchange(FPending, std::move(job));
    FHasPending = true;
  }
  FWake.notify_all();
  // `dropped` (and what it holds) goes here, outside the lock.
}

void TCalcWorker::AbortCurrent() {
  std::lock_guard g(FLock);
  AbortLocked();
}

void TCalcWorker::WaitIdle() {
  std::unique_lock g(FLock);
  FIdle.wait(g, [this] { return !FRunning && !FHasPending; });
}

void TCalcWorker::Run() {
  TJobContext context(*this);
  std::unique_lock g(FLock);
  for (;;) {
    FWake.wait(g, [this] { return FStop || FHasPending; });
    if (FStop) break;
    TJob job = std::move(FPending);
    FPending = nullptr;
    FHasPending = false;
    FRunning = true;
    FAbortRequested = false;
    FAttached = nullptr;
    g.unlock();
    try {
      job(context);
    } catch (...) {
      // A job reports its own failures; nothing may end the thread.
    }
    {
      // A job that forgot to detach: no abort may reach its engine once it is freed.
      std::lock_guard detach(FLock);
      FAttached = nullptr;
    }
    job = nullptr;  // its captures go before the next job starts
    g.lock();
    FRunning = false;
    if (!FHasPending) FIdle.notify_all();
  }
  FRunning = false;
  FIdle.notify_all();
}

}  // namespace tavrimesh
