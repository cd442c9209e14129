#include "counting_progress.hpp"

#include <chrono>
#include <optional>
#include <thread>

#include "cli_failure.hpp"
#include "count_test_settings.hpp"
#include "interrupt_request.hpp"
#include "progress_indicator.hpp"
#include "vesculan/error.hpp"

namespace vesculan::cli {
namespace {

// A count shorter than this shows no progress line.
constexpr std::chrono::milliseconds kProgressDelay{1000};

// Waits for the time given or until an interrupt arrives, whichever comes first.
void holdUnlessInterrupted(std::chrono::milliseconds hold) {
  const auto end = std::chrono::steady_clock::now() + hold;
  while (!platform::interruptRequested() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

void runWithProgress(bool quiet, const std::function<void(const ProgressCallback&)>& count) {
  const CountTestSettings settings = countTestSettings();
  std::optional<ProgressIndicator> indicator;
  if (!quiet) {
    indicator.emplace();
    indicator->showAfter(settings.progressDelay.value_or(kProgressDelay));
  }
  int reports = 0;
  const ProgressCallback progress = [&](double share) {
    if (indicator) indicator->update(share);
    // The library reports 0 before the count starts and 1 once it has ended: the second
    // report is the first of the running count, unless the count was shorter than that.
    if (settings.hold && ++reports == 2 && share < 1.0) holdUnlessInterrupted(*settings.hold);
    return !platform::interruptRequested();
  };
  try {
    count(progress);
  } catch (const Error& error) {
    if (indicator) indicator->finish();
    if (error.code() == ErrorCode::cancelled) {
      throw Interrupted();
    }
    throw;
  }
}

}  // namespace vesculan::cli
