#pragma once
// Making a Grid from cells already in a vector (the readers), without copying them, within
// the limits of the caller: the library's or the console program's.

#include <cstdint>
#include <vector>

#include "vesculan/grid.hpp"

namespace vesculan {

class GridBuilder {
 public:
  // Takes the cells as they are: no limit is checked here (the caller has checked them).
  static Grid adopt(int columns, int rows, int classCount, std::vector<int32_t>&& cells);
};

}  // namespace vesculan
