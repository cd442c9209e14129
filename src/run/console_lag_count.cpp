#include "run/console_lag_count.hpp"

#include "estimate/lag_binning.hpp"
#include "model/failure_report.hpp"
#include "model/limits.hpp"

namespace vesculan {

int32_t prepareLagCount(int32_t columnCount, int32_t rowCount, int32_t lagWidth) {
  if (lagWidth != 0 && (lagWidth < kMinLagWidth || lagWidth > kMaxLagWidth)) {
    throw makeFailureReport(Failure::lagWidthOutOfRange, FailureOperation::none);
  }
  const int32_t lagCount = computeLagCount(columnCount, rowCount, lagWidth);
  if (lagCount > kMaxLags) {
    throw makeFailureReport(Failure::lagCountOutOfRange, FailureOperation::none);
  }
  return lagCount;
}

}  // namespace vesculan
