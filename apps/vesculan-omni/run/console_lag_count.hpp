#pragma once
// The console program's lag count, with its refusals.

#include <cstdint>

namespace vesculan {

// lagCount for the grid and width. A width outside 1..100 and more than 3000 lags are
// refused (Error); a width of 0 is the division fault of the lag count.
int32_t prepareLagCount(int32_t columnCount, int32_t rowCount, int32_t lagWidth);

}  // namespace vesculan
