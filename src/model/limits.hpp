#pragma once
// Fixed capacities and constants of a run. Nothing in the program grows past these.

#include <cstdint>

#include "vesculan/result_files.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan {

inline constexpr int32_t kMaxGridSide = kConsoleLargestGridSide;  // sides of the sample grid
inline constexpr int32_t kMaxClasses = kResultFileMaxClasses;      // class codes 1..35
inline constexpr int32_t kMaxLags = kResultFileMaxLags;            // lags 1..3000
inline constexpr int32_t kNoDataCode = -9999;  // a cell without data (0 is one as well)

// The single-precision number nearest 0.99 (0.9900000095367431640625); it enters the
// double-precision lag sum as that exact value.
inline constexpr float kLagBinOffset = 0.99f;

inline constexpr int32_t kFileBlockSize = 1024;    // read block of the sample file
inline constexpr int32_t kConsoleBlockSize = 132;  // read block of standard input
inline constexpr int32_t kMaxTokenLength = 259;    // longest value text the reader keeps
inline constexpr int32_t kWriteBlockSize = 1024;   // write block of a result file
inline constexpr int32_t kFreeFormIntegerWidth = 11;

// A cell holds data unless its code is 0 or kNoDataCode.
constexpr bool isValidCode(int32_t code) { return code != 0 && code != kNoDataCode; }

}  // namespace vesculan
