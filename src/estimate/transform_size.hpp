#pragma once
// Transform lengths that the FFT library handles fast.

#include <cstdint>

namespace vesculan {

// The smallest number >= length (length >= 1) whose prime factors are all 2, 3, 5 or 7.
int32_t smoothLengthAtLeast(int32_t length) noexcept;

// The smallest even number >= length whose prime factors are all 2, 3, 5 or 7.
int32_t smoothEvenLengthAtLeast(int32_t length) noexcept;

}  // namespace vesculan
