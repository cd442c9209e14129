#pragma once
// Progress and cancellation of one pair count.
//
// The counting runs on a helper thread (and its workers) while the calling thread waits and
// calls the progress callback at least four times a second with the share done; when the
// callback returns false, a stop is requested, and the counting ends at its next check with
// the cancellation failure.

#include <atomic>
#include <functional>


namespace vesculan {

class CountControl {
 public:
  // The work the count will do, in any unit; done work is reported in the same unit.
  void setTotalWork(double work) noexcept { totalWork_.store(work); }
  void addDoneWork(double work) noexcept { doneWork_.fetch_add(work); }
  double doneShare() const noexcept;

  void requestStop() noexcept { stopRequested_.store(true); }
  bool stopRequested() const noexcept { return stopRequested_.load(std::memory_order_relaxed); }
  // Throws the cancellation failure once a stop was requested; called by the workers between
  // chunks of work.
  void stopIfRequested() const {
    if (stopRequested()) throwCancelled();
  }

 private:
  [[noreturn]] static void throwCancelled();

  std::atomic<double> totalWork_{0.0};
  std::atomic<double> doneWork_{0.0};
  std::atomic<bool> stopRequested_{false};
};

// Runs count, with progress (when given) called on this thread at 0, at least every 250 ms
// while count runs, and at 1 when it has finished. A false return requests the stop; the
// cancellation failure is then thrown here even when count finished first. count's own
// failure is thrown again here. Without progress, count runs on this thread.
void runReportingProgress(const std::function<bool(double doneShare)>& progress,
                          CountControl& control,
                          const std::function<void()>& count);

}  // namespace vesculan
