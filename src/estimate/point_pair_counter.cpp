#include "estimate/point_pair_counter.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>

#include "estimate/count_control.hpp"
#include "estimate/lag_binning.hpp"
#include "estimate/offset_directions.hpp"
#include "estimate/point_cell_index.hpp"
#include "estimate/worker_pool.hpp"
#include "vesculan/threads.hpp"

namespace vesculan {
namespace {

// The rule of one pair, shared by both counters: its lag, hole pairing and directions.
class PairRule {
 public:
  explicit PairRule(const PointCountJob& job)
      : job_(job),
        directions_(job.directions, job.dimensions),
        whole_(directions_.allWhole()),
        allDirections_(job.directions.size() >= 64
                           ? ~uint64_t{0}
                           : (uint64_t{1} << job.directions.size()) - 1) {
    const double reach = lagReach(job.lagCount, job.lagWidth);
    // Pairs beyond this squared distance are past every kept lag, rounding included.
    farSquare_ = reach * reach * (1.0 + 1e-9);
  }

  // Adds the pairs (first, second) and, when both ways, (second, first), first != second:
  // to pairs and lagPairs, and their distances to distanceSums (laid out as
  // PairCountArrays).
  void add(int64_t first, int64_t second, bool bothWays, PairCountArrays& counts,
           std::vector<double>& distanceSums) const {
    if (job_.holePairs != HolePairs::all) {
      const bool sameHole = job_.holes[static_cast<size_t>(first)] ==
                            job_.holes[static_cast<size_t>(second)];
      if (sameHole != (job_.holePairs == HolePairs::within)) return;
    }
    const size_t dims = static_cast<size_t>(job_.dimensions);
    const double* a = job_.coordinates.data() + static_cast<size_t>(first) * dims;
    const double* b = job_.coordinates.data() + static_cast<size_t>(second) * dims;
    const double east = b[0] - a[0];
    const double north = b[1] - a[1];
    const double up = dims == 3 ? b[2] - a[2] : 0.0;
    const double square = east * east + north * north + up * up;
    if (square > farSquare_ || square == 0.0) return;
    const double distance = std::sqrt(square);
    const int32_t lag = lagIndex(distance, job_.lagWidth);
    if (lag < 1 || lag > job_.lagCount) return;
    const int32_t from = job_.codes[static_cast<size_t>(first)];
    const int32_t to = job_.codes[static_cast<size_t>(second)];
    tally(from, to, lag, distance,
          whole_ ? allDirections_ : directions_.members(east, north, up, distance), counts,
          distanceSums);
    if (bothWays) {
      tally(to, from, lag, distance,
            whole_ ? allDirections_ : directions_.members(-east, -north, -up, distance),
            counts, distanceSums);
    }
  }

 private:
  static void tally(int32_t from, int32_t to, int32_t lag, double distance, uint64_t members,
                    PairCountArrays& counts, std::vector<double>& distanceSums) {
    for (; members != 0; members &= members - 1) {
      const int32_t direction = std::countr_zero(members);
      ++counts.pairCount(direction, from, to, lag);
      ++counts.lagPairs[counts.lagIndex(direction, lag)];
      distanceSums[counts.lagIndex(direction, lag)] += distance;
    }
  }

  const PointCountJob& job_;
  OffsetDirections directions_;
  bool whole_;
  uint64_t allDirections_;
  double farSquare_ = 0;
};

// The job's points in the index's order, so that a cell's points lie side by side.
PointCountJob inCellOrder(const PointCountJob& job, std::span<const int64_t> order) {
  PointCountJob sorted = job;
  const size_t dims = static_cast<size_t>(job.dimensions);
  for (size_t at = 0; at < order.size(); ++at) {
    const size_t from = static_cast<size_t>(order[at]);
    for (size_t axis = 0; axis < dims; ++axis) {
      sorted.coordinates[at * dims + axis] = job.coordinates[from * dims + axis];
    }
    sorted.codes[at] = job.codes[from];
    if (!job.holes.empty()) sorted.holes[at] = job.holes[from];
  }
  return sorted;
}

int64_t pointCount(const PointCountJob& job) {
  return static_cast<int64_t>(job.codes.size());
}

PairCountArrays emptyArrays(const PointCountJob& job) {
  PairCountArrays arrays;
  arrays.resize(job.classCount, job.lagCount, static_cast<int32_t>(job.directions.size()));
  return arrays;
}

// Whole cells of at least kPointChunkSize points each (the last one fewer): chunk c holds
// cells chunkStarts[c] to chunkStarts[c + 1] - 1.
std::vector<int32_t> chunkStarts(const PointCellIndex& index) {
  std::vector<int32_t> starts{0};
  int64_t points = 0;
  for (int32_t cell = 0; cell < index.cellCount(); ++cell) {
    points += index.cellEnd(cell) - index.cellBegin(cell);
    if (points >= kPointChunkSize) {
      starts.push_back(cell + 1);
      points = 0;
    }
  }
  if (starts.back() != index.cellCount()) starts.push_back(index.cellCount());
  return starts;
}

}  // namespace

PairCountArrays countPointPairs(const PointCountJob& job) {
  PairCountArrays arrays = emptyArrays(job);
  CountControl control;
  runReportingProgress(job.progress, control, [&] {
    // Cells of half the reach: the 5 x 5 (x 5) cells around a point's cell cover the reach
    // with fewer pairs beyond it than 3 x 3 (x 3) cells of the whole reach. (Finer cells
    // cost more in looking up cells than they save in pairs.)
    constexpr int32_t kCellsPerReach = 2;
    const double side = lagReach(job.lagCount, job.lagWidth) * (1.0 + 1e-9) / kCellsPerReach;
    const PointCellIndex index(job.coordinates, job.dimensions, side, kCellsPerReach);
    const std::vector<int32_t> starts = chunkStarts(index);
    const size_t chunkCount = starts.size() - 1;
    control.setTotalWork(static_cast<double>(chunkCount));
    const PointCountJob sorted = inCellOrder(job, index.order());
    const PairRule rule(sorted);
    const int32_t threads = std::max<int32_t>(
        1, std::min<int32_t>(job.threadCount > 0 ? job.threadCount : usableCoreCount(),
                             static_cast<int32_t>(std::max<size_t>(chunkCount, 1))));
    std::vector<PairCountArrays> workerCounts(static_cast<size_t>(threads), emptyArrays(job));
    std::vector<std::vector<double>> chunkSums(chunkCount);
    std::atomic<size_t> nextChunk{0};
    // Each unordered pair once, from the cell of the lower number (or from the lower point
    // of one cell), both ways.
    auto work = [&](int32_t worker) {
      PairCountArrays& counts = workerCounts[static_cast<size_t>(worker)];
      for (size_t chunk = nextChunk++; chunk < chunkCount; chunk = nextChunk++) {
        control.stopIfRequested();
        std::vector<double> sums(arrays.distanceSums.size(), 0.0);
        for (int32_t cell = starts[chunk]; cell < starts[chunk + 1]; ++cell) {
          for (const int32_t other : index.neighbours(cell)) {
            if (other < cell) continue;
            for (int64_t first = index.cellBegin(cell); first < index.cellEnd(cell); ++first) {
              const int64_t begin = other == cell ? first + 1 : index.cellBegin(other);
              for (int64_t second = begin; second < index.cellEnd(other); ++second) {
                rule.add(first, second, true, counts, sums);
              }
            }
          }
        }
        chunkSums[chunk] = std::move(sums);
        control.addDoneWork(1.0);
      }
    };
    if (threads > 1) {
      WorkerPool pool(threads);
      pool.run(work);
    } else {
      work(0);
    }
    for (const PairCountArrays& counts : workerCounts) {
      for (size_t at = 0; at < arrays.pairs.size(); ++at) arrays.pairs[at] += counts.pairs[at];
      for (size_t at = 0; at < arrays.lagPairs.size(); ++at) {
        arrays.lagPairs[at] += counts.lagPairs[at];
      }
    }
    for (const std::vector<double>& sums : chunkSums) {
      for (size_t at = 0; at < sums.size(); ++at) arrays.distanceSums[at] += sums[at];
    }
  });
  return arrays;
}

PairCountArrays countPointPairsPlainly(const PointCountJob& job) {
  PairCountArrays arrays = emptyArrays(job);
  const PairRule rule(job);
  for (int64_t first = 0; first < pointCount(job); ++first) {
    for (int64_t second = 0; second < pointCount(job); ++second) {
      if (second != first) rule.add(first, second, false, arrays, arrays.distanceSums);
    }
  }
  return arrays;
}

}  // namespace vesculan
