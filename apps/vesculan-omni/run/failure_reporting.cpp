/*
 * Turns an Error into bytes on standard error and the exit status the run then ends with.
 */
#include "run/failure_reporting.hpp"

#include "run/end_of_run.hpp"
#include "run/failure_report_layout.hpp"
#include "run/run_state.hpp"
#include "run/standard_streams.hpp"

namespace vesculan {

int reportFailure(const Error& report) noexcept {
  char buffer[1024];
  const size_t length = formatFailureReport(report, buffer, sizeof buffer);
  writeIgnoringFailure(kStandardError, {buffer, length});
  // The closing has already begun, so closeOpenFiles is not entered a second time from within it.
  if (runEnding) return 1;
  return closeOpenFiles(1);
}

Error runFailure(ErrorCode code, ErrorOperation operation) {
  return Error(code, operation, {}, errorMessage(code));
}

}  // namespace vesculan
