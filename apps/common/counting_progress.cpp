#include "counting_progress.hpp"

#include <chrono>
#include <optional>

#include "cli_failure.hpp"
#include "model/failure_report.hpp"
#include "interrupt_request.hpp"
#include "progress_indicator.hpp"
#include "vesculan/error.hpp"

namespace vesculan::cli {

void runWithProgress(bool quiet, const std::function<void(const ProgressCallback&)>& count) {
  std::optional<ProgressIndicator> indicator;
  if (!quiet) {
    indicator.emplace();
    indicator->showAfter(std::chrono::milliseconds(1000));
  }
  const ProgressCallback progress = [&](double share) {
    if (indicator) indicator->update(share);
    return !platform::interruptRequested();
  };
  try {
    count(progress);
  } catch (const Error& error) {
    if (indicator) indicator->finish();
    if (!error.arithmetic() && error.code() == failureNumber(Failure::countCancelled)) {
      throw Interrupted();
    }
    throw;
  }
}

}  // namespace vesculan::cli
