#pragma once
// A warning of vesculan: one line on standard error, "vesculan: warning: ...", while the run
// goes on.

#include <string>

namespace vesculan::cli {

void warn(const std::string& message);

}  // namespace vesculan::cli
