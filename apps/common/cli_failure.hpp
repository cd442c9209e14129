#pragma once
// The failures vesculan reports: one line on standard error after "vesculan: ", saying what
// is wrong and what to do. A command line that cannot be understood ends with status 2,
// every other failure with status 1.

#include <stdexcept>
#include <string>

namespace vesculan::cli {

class CliFailure : public std::runtime_error {
 public:
  explicit CliFailure(const std::string& message) : std::runtime_error(message) {}
};

class UsageFailure : public CliFailure {
 public:
  explicit UsageFailure(const std::string& message) : CliFailure(message) {}
};

// The run was stopped by Ctrl-C (status 130).
class Interrupted : public CliFailure {
 public:
  Interrupted() : CliFailure("interrupted; the output folder was left as it was") {}
};

}  // namespace vesculan::cli
