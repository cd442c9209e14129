#pragma once
// The one way a fit fails: a refusal naming what is wrong with its data or options.

#include <string>

namespace vesculan {

// Throws the fit refusal (vesculan::Error 6613) with "model fit: " and detail, a sentence
// saying what is wrong.
[[noreturn]] void refuseFit(const std::string& detail);

}  // namespace vesculan
