/*
 * Lists the offsets a layered count has to look at, each with its lag, distance and direction
 * bits. A box of steps is first bounded from the lag reach and the grid's sides, then every offset
 * in it is binned and tested, and the reach is last narrowed to the offsets kept.
 */
#include <algorithm>
#include <cmath>

#include "estimate/layered_count_job.hpp"
#include "estimate/lag_binning.hpp"
#include "estimate/offset_directions.hpp"

namespace vesculan {

LayeredOffsets layeredOffsets(const LayeredCountJob& job) {
  const double reachDistance = lagReach(job.lagCount, job.lagWidth);
  const std::array<int32_t, 3> sides{job.layers, job.rows, job.columns};
  LayeredOffsets found;
  for (size_t axis = 0; axis < 3; ++axis) {
    // One step more than the floor keeps rounding in the division from losing an offset; the lag
    // test drops the surplus. The minimum is taken in doubles, so a huge quotient never reaches
    // the int32 cast.
    const double steps = std::floor(reachDistance / job.step[axis]) + 1.0;
    found.reach[axis] =
        static_cast<int32_t>(std::min(static_cast<double>(sides[axis] - 1), steps));
  }
  const OffsetDirections directions(job.directions, job.dimensions);
  const int32_t directionCount = directions.directionCount();
  std::array<int32_t, 3> largest{0, 0, 0};
  for (int32_t dl = -found.reach[0]; dl <= found.reach[0]; ++dl) {
    for (int32_t dr = -found.reach[1]; dr <= found.reach[1]; ++dr) {
      for (int32_t dc = -found.reach[2]; dc <= found.reach[2]; ++dc) {
        const double east = dc * job.step[2];
        // Row and layer numbers grow southward and downward, hence the minus signs.
        const double north = -dr * job.step[1];
        const double up = -dl * job.step[0];
        const double distance = std::sqrt(east * east + north * north + up * up);
        if (distance == 0.0) continue;
        const int32_t lag = lagIndex(distance, job.lagWidth);
        if (lag < 1 || lag > job.lagCount) continue;
        uint64_t members = 0;
        for (int32_t d = 0; d < directionCount; ++d) {
          if (directions.contains(d, east, north, up, distance)) members |= uint64_t{1} << d;
        }
        if (members == 0) continue;
        found.offsets.push_back({{dl, dr, dc}, lag, members, distance});
        largest = {std::max(largest[0], std::abs(dl)), std::max(largest[1], std::abs(dr)),
                   std::max(largest[2], std::abs(dc))};
      }
    }
  }
  // Narrower than the search box when its edges hold no kept offset, which spares the transforms
  // padding; 0 on each axis when nothing was kept.
  found.reach = largest;
  return found;
}

}  // namespace vesculan
