#pragma once
// One run of vesculan from its arguments to its exit status.

#include <span>
#include <string>

namespace vesculan::cli {

// 0 success, 1 failure, 2 a command line that cannot be understood, 130 interrupted.
// Failures are reported on standard error in one line.
int runVesculan(std::span<const std::string> arguments);

}  // namespace vesculan::cli
