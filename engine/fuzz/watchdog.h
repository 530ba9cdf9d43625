// A time bound for one fuzz input: aborts the root engine when the calculation takes longer
// than the limit. An abort that the engine does not honour shows up as a fuzzer time-out.
// With TAVRIMESH_FUZZ_SLOW_IS_FINDING=1 in the environment (as fuzz/run sets it) an input
// that needed the abort at all is a finding too: it is most likely a loop that only the
// abort ended. TAVRIMESH_FUZZ_TIME_BOUND_MS replaces the bound the target asks for, since a
// sanitizer build on a loaded machine runs many times slower than a release build.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "engine/math_engine.h"

namespace tavrimesh {

class TFuzzWatchdog {
 public:
  TFuzzWatchdog(TMathEngine& e, std::chrono::milliseconds limit)
      : thread_([this, &e, limit = BoundFromEnvironment(limit)] {
          std::unique_lock g(lock_);
          if (!done_.wait_for(g, limit, [this] { return finished_; })) {
            fired_ = true;
            e.Abort();
          }
        }) {}
  ~TFuzzWatchdog() {
    {
      std::lock_guard g(lock_);
      finished_ = true;
    }
    done_.notify_all();
    thread_.join();
    if (fired_ && SlowIsFinding()) {
      std::fputs("the calculation ran into the time bound\n", stderr);
      std::abort();
    }
  }
  TFuzzWatchdog(const TFuzzWatchdog&) = delete;
  TFuzzWatchdog& operator=(const TFuzzWatchdog&) = delete;

 private:
  std::mutex lock_;
  std::condition_variable done_;
  static std::chrono::milliseconds BoundFromEnvironment(std::chrono::milliseconds fallback) {
    const char* v = std::getenv("TAVRIMESH_FUZZ_TIME_BOUND_MS");
    const long ms = v ? std::strtol(v, nullptr, 10) : 0;
    return ms > 0 ? std::chrono::milliseconds(ms) : fallback;
  }
  static bool SlowIsFinding() {
    static const bool on = [] {
      const char* v = std::getenv("TAVRIMESH_FUZZ_SLOW_IS_FINDING");
      return v && v[0] == '1';
    }();
    return on;
  }

  bool finished_ = false;
  bool fired_ = false;  // written by the watchdog thread before the join
  std::thread thread_;
};

// The first byte of a fuzz input chooses the solving mode, the angle unit and the kind of
// long division; the rest is the request's text.
// Builds the root engine as a request does; size must not be 0.
inline std::unique_ptr<TMathEngine> MakeFuzzEngine(const std::uint8_t* data, std::size_t size) {
  const auto mode = static_cast<TSolvingMode>(data[0] % 3);
  const auto angle = static_cast<TAngleUnit>(data[0] / 3 % 3);
  const auto division = static_cast<TLongDivisionKind>(data[0] / 9 % 2);
  const u16 text = FromUtf8(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  auto engine = std::make_unique<TMathEngine>(text, nullptr, mode);
  engine->SolvingConstants.AngleUnit = angle;
  engine->SolvingConstants.LongDivisionKind = division;
  return engine;
}

}  // namespace tavrimesh
