#include "run/console_lag_count.hpp"

#include "run/failure_reporting.hpp"
#include "vesculan/result_files.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan {

int32_t prepareLagCount(int32_t columnCount, int32_t rowCount, int32_t lagWidth) {
  if (lagWidth == 0) {
    // The division of the diagonal by the width would fault; it is reported as the trap
    // would report it, on every platform: 0 / 0 for a grid of one cell.
    const bool oneCell = columnCount == 1 && rowCount == 1;
    throw runFailure(oneCell ? ErrorCode::invalidOperationFault : ErrorCode::divisionByZeroFault,
                     ErrorOperation::math);
  }
  if (lagWidth < kSmallestLagWidth || lagWidth > kLargestLagWidth) {
    throw runFailure(ErrorCode::lagWidthOutOfRange);
  }
  const int32_t lagCount = consoleLagCount(columnCount, rowCount, lagWidth);
  if (lagCount > kResultFileMaxLags) throw runFailure(ErrorCode::lagCountOutOfRange);
  return lagCount;
}

}  // namespace vesculan
