#pragma once
// Refusals of a typed width and a lag count beyond what the tables hold.

#include <cstdint>

namespace vesculan {

// A width outside 1..100 is refused; 0 is left to the lag count's division fault.
void refuseLagWidthOutsideLimits(int32_t lagWidth);

// More lags than kMaxLags are refused.
void refuseLagCountOutsideLimits(int32_t lagCount);

}  // namespace vesculan
