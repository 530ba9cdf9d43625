// The one thread that runs calculations for the window's handler. It owns the thread, runs
// one job at a time, and holds the abort handle: the engine a running job has attached is
// aborted under the same lock that the job takes to detach it, so an abort never reaches an
// engine that is being destroyed. A job hands its results back only through what it posts
// itself (the handler posts a queued call to the interface thread). Destroying the worker
// aborts the running job, drops a waiting one and waits for the thread, which takes as long
// as the engine needs to notice the abort.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace tavrimesh {

class TMathEngine;

class TCalcWorker {
 public:
  // What a running job sees of the worker.
  class TJobContext {
   public:
    // From now until Detach an abort reaches `engine`; when the job was aborted already,
    // the engine is aborted at once. The engine must stay alive until Detach.
    void Attach(TMathEngine& engine);
    void Detach();
    bool AbortRequested() const;

   private:
    friend class TCalcWorker;
    explicit TJobContext(TCalcWorker& worker) : FWorker(worker) {}
    TCalcWorker& FWorker;
  };
  using TJob = std::function<void(TJobContext&)>;

  TCalcWorker();
  ~TCalcWorker();
  TCalcWorker(const TCalcWorker&) = delete;
  TCalcWorker& operator=(const TCalcWorker&) = delete;

  // Aborts the running job and queues `job`; a job still waiting is dropped unrun.
  void Submit(TJob job);
  // Aborts the running job (its engine, when one is attached).
  void AbortCurrent();
  // Waits until no job runs or waits; for tests and an orderly shutdown.
  void WaitIdle();

 private:
  void Run();
  void AbortLocked();

  mutable std::mutex FLock;
  std::condition_variable FWake, FIdle;
  TJob FPending;
  bool FHasPending = false;
  bool FRunning = false;
  bool FStop = false;
  bool FAbortRequested = false;      // for the running job
  TMathEngine* FAttached = nullptr;  // the running job's engine, while attached
  std::thread FThread;               // last: started when everything above exists
};

}  // namespace tavrimesh
