/*
 * Counts class pairs of a layered grid by testing each ordered pair of cells directly. Cells with
 * a code in 1..classCount are gathered first, so the quadratic pass visits no others. Each pair
 * then goes from its offset to a distance, a lag and the directions that hold it, and the three
 * result arrays are updated together.
 */
#include <cmath>
#include <cstdlib>

#include "estimate/count_control.hpp"
#include "estimate/layered_count_job.hpp"
#include "estimate/lag_binning.hpp"
#include "estimate/offset_directions.hpp"

namespace vesculan {

PairCountArrays countLayeredPairsPlainly(const LayeredCountJob& job) {
  const OffsetDirections directions(job.directions, job.dimensions);
  PairCountArrays arrays;
  arrays.resize(job.classCount, job.lagCount, directions.directionCount());
  struct Cell {
    int32_t layer, row, column, code;
  };
  std::vector<Cell> cells;
  for (int32_t layer = 0; layer < job.layers; ++layer) {
    for (int32_t row = 0; row < job.rows; ++row) {
      for (int32_t column = 0; column < job.columns; ++column) {
        const int32_t code =
            job.cells[(static_cast<size_t>(layer) * job.rows + row) * job.columns + column];
        if (code >= 1 && code <= job.classCount) cells.push_back({layer, row, column, code});
      }
    }
  }
  CountControl control;
  runReportingProgress(job.progress, control, [&] {
    control.setTotalWork(static_cast<double>(cells.size()));
    for (const Cell& first : cells) {
      control.stopIfRequested();
      for (const Cell& second : cells) {
        // Rows run southwards and layers downwards, hence the minus signs below: one row further
        // with step[1] = 10 gives north = -10.
        const double east = (second.column - first.column) * job.step[2];
        const double north = -(second.row - first.row) * job.step[1];
        const double up = -(second.layer - first.layer) * job.step[0];
        const double distance = std::sqrt(east * east + north * north + up * up);
        // A cell paired with itself ends here, before the direction tests that divide by distance.
        if (distance == 0.0) continue;
        const int32_t lag = lagIndex(distance, job.lagWidth);
        if (lag < 1 || lag > job.lagCount) continue;
        // Directions may overlap, so one pair can be counted under several of them.
        for (int32_t d = 0; d < directions.directionCount(); ++d) {
          if (!directions.contains(d, east, north, up, distance)) continue;
          ++arrays.pairCount(d, first.code, second.code, lag);
          ++arrays.lagPairs[arrays.lagIndex(d, lag)];
          arrays.distanceSums[arrays.lagIndex(d, lag)] += distance;
        }
      }
      control.addDoneWork(1.0);
    }
  });
  return arrays;
}

}  // namespace vesculan
