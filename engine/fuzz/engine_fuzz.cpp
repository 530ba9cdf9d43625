// Fuzz target: any text a user may type goes through the whole request path (construction,
// every result) without crashing, hanging or undefined behaviour. Exceptions are fine: the
// request worker reports them as a calculation error.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>

#include "engine/math_engine.h"

namespace {

// Aborts the engine when the calculation takes longer than the bound.
class Watchdog {
 public:
  Watchdog(tavrimesh::TMathEngine& e, std::chrono::milliseconds limit)
      : thread_([this, &e, limit] {
          std::unique_lock g(lock_);
          if (!done_.wait_for(g, limit, [this] { return finished_; })) e.Abort();
        }) {}
  ~Watchdog() {
    {
      std::lock_guard g(lock_);
      finished_ = true;
    }
    done_.notify_all();
    thread_.join();
  }

 private:
  std::mutex lock_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavrimesh;
  if (size == 0) return 0;
  const auto mode = static_cast<TSolvingMode>(data[0] % 3);
  const u16 text = FromUtf8(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  try {
    TMathEngine engine(text, nullptr, mode);
    Watchdog watchdog(engine, std::chrono::milliseconds(2000));
    engine.Expression();
    engine.Answer();
    engine.BruteAnswer();
    engine.Steps();
    engine.BruteSteps();
    ExpressionToMarkup(engine.Expression(), &engine);
  } catch (...) {
  }
  return 0;
}
