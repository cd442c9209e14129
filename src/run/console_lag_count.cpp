/*
 * Checks a lag width and the lag count computed from it, throwing a run failure when either is out
 * of range.
 */
#include "run/console_lag_count.hpp"

#include "estimate/lag_binning.hpp"
#include "model/limits.hpp"
#include "run/failure_reporting.hpp"

namespace vesculan {

int32_t prepareLagCount(int32_t columnCount, int32_t rowCount, int32_t lagWidth) {
  // Zero skips the range check and reaches computeLagCount unchanged.
  if (lagWidth != 0 && (lagWidth < kMinLagWidth || lagWidth > kMaxLagWidth)) {
    throw runFailure(ErrorCode::lagWidthOutOfRange);
  }
  const int32_t lagCount = computeLagCount(columnCount, rowCount, lagWidth);
  if (lagCount > kMaxLags) throw runFailure(ErrorCode::lagCountOutOfRange);
  return lagCount;
}

}  // namespace vesculan
