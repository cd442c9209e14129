#pragma once
// The one way a fit fails: a refusal naming what is wrong with its data or options.

#include <stdexcept>
#include <string>

namespace vesculan {

class FitRefusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws FitRefusal with "model fit: " and detail, a sentence saying what is wrong.
[[noreturn]] void refuseFit(const std::string& detail);

}  // namespace vesculan
