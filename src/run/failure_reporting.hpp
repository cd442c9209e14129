#pragma once
// Writing a failure report and ending the run after it.

#include <cstddef>

#include "model/failure_report.hpp"

namespace vesculan {

// The bytes of a report: CR LF, "run-time error ", the group letter, the four-digit
// number, the operation part, the message and a final CR LF. Returns the byte count written
// into buffer (truncated to capacity).
size_t formatFailureReport(const FailureReport& report, char* buffer, size_t capacity) noexcept;

// Writes the report to standard error in one write. During the run it then closes the open
// files; during the end-of-run closing it only writes the report. Either way it returns the
// exit status 1 for the caller to end with.
int reportFailure(const FailureReport& report) noexcept;

}  // namespace vesculan
