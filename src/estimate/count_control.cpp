#include "estimate/count_control.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "estimate/count_failures.hpp"

namespace vesculan {
namespace {

// Below 250 ms, so that the calls come at least four times a second with the callback's own
// time included.
constexpr std::chrono::milliseconds kProgressInterval{200};

}  // namespace

double CountControl::doneShare() const noexcept {
  const double total = totalWork_.load();
  if (!(total > 0.0)) return 0.0;
  return std::clamp(doneWork_.load() / total, 0.0, 1.0);
}

void CountControl::throwCancelled() { failCancelled(); }

void runReportingProgress(const std::function<bool(double doneShare)>& progress,
                          CountControl& control,
                          const std::function<void()>& count) {
  if (!progress) {
    count();
    return;
  }
  if (!progress(0.0)) failCancelled();
  std::mutex mutex;
  std::condition_variable finishedSignal;
  bool finished = false;
  std::exception_ptr countFailure;
  std::thread helper;
  try {
    helper = std::thread([&] {
      try {
        count();
      } catch (...) {
        countFailure = std::current_exception();
      }
      std::lock_guard<std::mutex> lock(mutex);
      finished = true;
      finishedSignal.notify_one();
    });
  } catch (const std::system_error&) {
    count();  // no thread to be had: count here, without progress on the way
    progress(1.0);
    return;
  }
  std::exception_ptr progressFailure;
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (!finishedSignal.wait_for(lock, kProgressInterval, [&] { return finished; })) {
      lock.unlock();
      bool goOn = false;
      try {
        goOn = progress(control.doneShare());
      } catch (...) {
        progressFailure = std::current_exception();
      }
      lock.lock();
      if (!goOn) {
        // No further calls: wait for the workers to stop at their next check.
        control.requestStop();
        finishedSignal.wait(lock, [&] { return finished; });
      }
    }
  }
  helper.join();
  if (progressFailure) std::rethrow_exception(progressFailure);
  if (control.stopRequested()) failCancelled();
  if (countFailure) std::rethrow_exception(countFailure);
  progress(1.0);
}

}  // namespace vesculan
