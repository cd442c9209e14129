#pragma once
// A command line that cannot be carried out as written: an unknown option, a missing or
// malformed value. The program answers it with its usage status.

#include <stdexcept>

namespace vesculan::plot {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vesculan::plot
