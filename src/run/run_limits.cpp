/*
 * Throws a failure report when the typed lag width or the lag count derived from it lies outside
 * the limits, and returns silently otherwise.
 */
#include "run/run_limits.hpp"

#include "model/failure_report.hpp"
#include "model/limits.hpp"

namespace vesculan {

void refuseLagWidthOutsideLimits(int32_t lagWidth) {
  if (lagWidth == 0) return;
  if (lagWidth < kMinLagWidth || lagWidth > kMaxLagWidth) {
    throw makeFailureReport(Failure::lagWidthOutOfRange, FailureOperation::none);
  }
}

void refuseLagCountOutsideLimits(int32_t lagCount) {
  // Only the upper end is checked; zero and negative counts pass.
  if (lagCount > kMaxLags) {
    throw makeFailureReport(Failure::lagCountOutOfRange, FailureOperation::none);
  }
}

}  // namespace vesculan
