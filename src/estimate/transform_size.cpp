/*
 * Searches upwards for transform lengths made only of small prime factors.
 */
#include "estimate/transform_size.hpp"

#include <initializer_list>

namespace vesculan {
namespace {

bool isSmooth(int32_t value) noexcept {
  for (int32_t factor : {2, 3, 5, 7}) {
    while (value % factor == 0) value /= factor;
  }
  return value == 1;
}

}  // namespace

int32_t smoothLengthAtLeast(int32_t length) noexcept {
  // Raising to 1 matters: 0 is divisible by every factor, so isSmooth(0) would never return.
  int32_t candidate = length < 1 ? 1 : length;
  while (!isSmooth(candidate)) ++candidate;
  return candidate;
}

int32_t smoothEvenLengthAtLeast(int32_t length) noexcept {
  // 22 halves to 11, rises to 12 and gives 24.
  return 2 * smoothLengthAtLeast((length + 1) / 2);
}

}  // namespace vesculan
