/*
 * Puts one common prefix on every refusal and throws it.
 */
#include "estimate/fitting/fit_refusal.hpp"

namespace vesculan {

void refuseFit(const std::string& detail) {
  throw FitRefusal("model fit: " + detail);
}

}  // namespace vesculan
