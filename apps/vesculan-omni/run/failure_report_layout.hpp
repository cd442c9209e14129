#pragma once
// The bytes of a failure report, as the console program writes them to standard error.

#include <cstddef>
#include <string>

#include "vesculan/error.hpp"

namespace vesculan {

// The capital letter that marks a report's group.
inline constexpr char kGeneralGroupLetter = 'F';
inline constexpr char kArithmeticGroupLetter = 'M';

// The bytes of a report: CR LF, "run-time error ", the group letter, the four-digit number,
// the operation part, the message and a final CR LF. Returns the byte count written into
// buffer (cut at capacity). Allocates nothing.
size_t formatFailureReport(const Error& error, char* buffer, size_t capacity) noexcept;

// The same bytes as a string.
std::string failureReportText(const Error& error);

}  // namespace vesculan
