#pragma once
// One import from the command line's arguments to the written files and the summary.

#include <span>
#include <string>

namespace vesculan::import {

// The exit status: 0 after success or --help, 1 after a failure reported on standard error.
int runImport(std::span<const std::string> arguments);

}  // namespace vesculan::import
