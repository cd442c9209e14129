#include "lag_choice.hpp"

#include <algorithm>
#include <cstdint>

namespace vesculan::cli {

int defaultMaxLag(int columns, int rows, int width) {
  const int shorter = std::min(columns, rows);
  const int side = shorter == 1 ? std::max(columns, rows) : shorter;
  // Centres compared doubled, in integers: 2 * (lag * width - width / 2) <= side - 1.
  const int64_t span = side - 1;
  int64_t lag = 1;
  while (2 * ((lag + 1) * width - width / 2) <= span) ++lag;
  return static_cast<int>(lag);
}

}  // namespace vesculan::cli
