/*
 * Throws the fitRefused error with one common prefix before the caller's detail.
 */
#include "fitting/fit_refusal.hpp"

#include "model/failure_report.hpp"

namespace vesculan {

void refuseFit(const std::string& detail) {
  throw makeError(Failure::fitRefused, "model fit: " + detail);
}

}  // namespace vesculan
