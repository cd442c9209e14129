#include "estimate/point_pair_counter.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>

#include "estimate/count_control.hpp"
#include "estimate/lag_binning.hpp"
#include "estimate/offset_directions.hpp"
#include "estimate/point_column_index.hpp"
#include "estimate/worker_pool.hpp"
#include "vesculan/threads.hpp"

namespace vesculan {
namespace {

// Pairs beyond the reach squared times this are past every kept lag, rounding included.
constexpr double kFarSlack = 1.0 + 1e-9;
// Strips a quarter of the reach wide in 2-D, columns half the reach on a side in 3-D: the
// narrower the columns, the fewer pairs beyond the reach their stretches hold, and the more
// stretches a point has. (In 2-D, a half to an eighth of the reach cost about the same.)
constexpr int32_t kColumnsPerReach2d = 4;
constexpr int32_t kColumnsPerReach3d = 2;
// The points of a stretch are sifted this many at a time.
constexpr int32_t kSiftBlock = 256;

// Which directions hold the pairs: those holding every offset, and the others, decided per
// offset.
class PairDirections {
 public:
  PairDirections(std::span<const Direction> directions, int32_t dimensions)
      : directions_(directions, dimensions) {
    for (int32_t direction = 0; direction < directions_.directionCount() && direction < 64;
         ++direction) {
      if (directions[static_cast<size_t>(direction)].tolerance >= 180) {
        whole_ |= uint64_t{1} << direction;
      } else {
        partial_ |= uint64_t{1} << direction;
      }
    }
  }

  uint64_t whole() const noexcept { return whole_; }
  bool anyPartial() const noexcept { return partial_ != 0; }
  // The directions other than the whole ones that hold the offset (not 0, of that length)
  // and its opposite.
  void partialMembers(double east, double north, double up, double distance, uint64_t& forward,
                      uint64_t& backward) const noexcept {
    directions_.membersBothWays(east, north, up, distance, forward, backward);
    forward &= partial_;
    backward &= partial_;
  }

 private:
  OffsetDirections directions_;
  uint64_t whole_ = 0;
  uint64_t partial_ = 0;
};

// The tallies of one chunk of work: pair counts in the worker's array (laid out as
// PairCountArrays::pairs), distance sums in the chunk's own.
struct Tally {
  int64_t* pairs;
  double* sums;  // [direction][lag - 1]
};

// The counted points in the index's order, one array per axis, and how a pair is counted.
class SortedPairs {
 public:
  SortedPairs(const PointCountJob& job, std::span<const int64_t> order)
      : job_(job), directions_(job.directions, job.dimensions) {
    const size_t count = order.size();
    const size_t dims = static_cast<size_t>(job.dimensions);
    x_.resize(count);
    y_.resize(count);
    z_.resize(dims == 3 ? count : 0);
    codes_.resize(count);
    if (!job.holes.empty()) holes_.resize(count);
    for (size_t at = 0; at < count; ++at) {
      const size_t from = static_cast<size_t>(order[at]);
      x_[at] = job.coordinates[from * dims];
      y_[at] = job.coordinates[from * dims + 1];
      if (dims == 3) z_[at] = job.coordinates[from * dims + 2];
      codes_[at] = job.codes[from];
      if (!holes_.empty()) holes_[at] = job.holes[from];
    }
    const double reach = lagReach(job.lagCount, job.lagWidth);
    farSquare_ = reach * reach * kFarSlack;
    // Every pair within farSquare_ is at most this far apart along the run, rounding included.
    runReach_ = reach * kFarSlack;
    classCount_ = job.classCount;
    lagCount_ = job.lagCount;
    directionStride_ = static_cast<size_t>(classCount_) * classCount_ * lagCount_;
  }

  double runReach() const noexcept { return runReach_; }
  // The run coordinate of the point at this place (y in 2-D, z in 3-D).
  double run(int64_t place) const noexcept {
    return (job_.dimensions == 3 ? z_ : y_)[static_cast<size_t>(place)];
  }

  // Counts the pairs (a, b) and (b, a) of the point at place a with each point at the places
  // begin..end - 1 (none of them a).
  void meet(int64_t a, int64_t begin, int64_t end, Tally& tally) const {
    if (begin >= end) return;
    const bool holes = job_.holePairs != HolePairs::all;
    if (job_.dimensions == 3) {
      holes ? meetAs<3, true>(a, begin, end, tally) : meetAs<3, false>(a, begin, end, tally);
    } else {
      holes ? meetAs<2, true>(a, begin, end, tally) : meetAs<2, false>(a, begin, end, tally);
    }
  }

 private:
  template <int Dimensions, bool Holes>
  void meetAs(int64_t a, int64_t begin, int64_t end, Tally& tally) const {
    // Everything the loops read, in locals: the tallies' stores cannot change them.
    const double* const xs = x_.data();
    const double* const ys = y_.data();
    const double* const zs = z_.data();
    const int64_t* const holes = holes_.data();
    const size_t first = static_cast<size_t>(a);
    const double ax = xs[first];
    const double ay = ys[first];
    const double az = Dimensions == 3 ? zs[first] : 0.0;
    const int64_t aHole = Holes ? holes[first] : 0;
    const bool within = job_.holePairs == HolePairs::within;
    const double farSquare = farSquare_;
    const double width = job_.lagWidth;
    const int32_t lagCount = lagCount_;
    const size_t classCount = static_cast<size_t>(classCount_);
    const size_t stride = directionStride_;
    const size_t lags = static_cast<size_t>(lagCount_);
    const uint64_t whole = directions_.whole();
    const bool anyPartial = directions_.anyPartial();
    const size_t fromRow = static_cast<size_t>(codes_[first] - 1);
    const int32_t* const codes = codes_.data();
    int64_t* const pairs = tally.pairs;
    double* const sums = tally.sums;
    int32_t kept[kSiftBlock];
    for (int64_t start = begin; start < end; start += kSiftBlock) {
      const size_t from = static_cast<size_t>(start);
      const int32_t size = static_cast<int32_t>(std::min<int64_t>(end - start, kSiftBlock));
      // Sift: the places whose pair is within reach and of the counted hole pairing.
      int32_t keptCount = 0;
      for (int32_t at = 0; at < size; ++at) {
        const size_t b = from + static_cast<size_t>(at);
        const double east = xs[b] - ax;
        const double north = ys[b] - ay;
        const double up = Dimensions == 3 ? zs[b] - az : 0.0;
        const double square = east * east + north * north + up * up;
        bool keep = !(square > farSquare) & (square != 0.0);
        if constexpr (Holes) keep &= (holes[b] == aHole) == within;
        kept[keptCount] = at;
        keptCount += keep ? 1 : 0;
      }
      for (int32_t k = 0; k < keptCount; ++k) {
        const size_t b = from + static_cast<size_t>(kept[k]);
        const double east = xs[b] - ax;
        const double north = ys[b] - ay;
        const double up = Dimensions == 3 ? zs[b] - az : 0.0;
        const double distance = std::sqrt(east * east + north * north + up * up);
        const int32_t lag = lagIndex(distance, width);
        if (lag < 1 || lag > lagCount) continue;
        const size_t lagAt = static_cast<size_t>(lag - 1);
        const size_t toRow = static_cast<size_t>(codes[b] - 1);
        const size_t forward = (fromRow * classCount + toRow) * lags + lagAt;
        const size_t backward = (toRow * classCount + fromRow) * lags + lagAt;
        // Both ways at once in the directions holding every offset.
        const double twice = distance + distance;
        for (uint64_t members = whole; members != 0; members &= members - 1) {
          const size_t direction = static_cast<size_t>(std::countr_zero(members));
          ++pairs[direction * stride + forward];
          ++pairs[direction * stride + backward];
          sums[direction * lags + lagAt] += twice;
        }
        if (!anyPartial) continue;
        uint64_t ahead = 0;
        uint64_t behind = 0;
        directions_.partialMembers(east, north, up, distance, ahead, behind);
        for (; ahead != 0; ahead &= ahead - 1) {
          const size_t direction = static_cast<size_t>(std::countr_zero(ahead));
          ++pairs[direction * stride + forward];
          sums[direction * lags + lagAt] += distance;
        }
        for (; behind != 0; behind &= behind - 1) {
          const size_t direction = static_cast<size_t>(std::countr_zero(behind));
          ++pairs[direction * stride + backward];
          sums[direction * lags + lagAt] += distance;
        }
      }
    }
  }
  const PointCountJob& job_;
  PairDirections directions_;
  std::vector<double> x_, y_, z_;
  std::vector<int32_t> codes_;
  std::vector<int64_t> holes_;
  double farSquare_ = 0;
  double runReach_ = 0;
  int32_t classCount_ = 1;
  int32_t lagCount_ = 1;
  size_t directionStride_ = 1;
};

// The points at places [begin, end) of one column met with their partners: the later points
// of the column and the points of its later neighbours, each within the run reach of the
// point along the run.
void meetColumnStretch(const PointColumnIndex& index, const SortedPairs& points, int32_t column,
                       int64_t begin, int64_t end, Tally& tally) {
  const double reach = points.runReach();
  for (const int32_t other : index.laterNeighbours(column)) {
    const int64_t otherBegin = index.columnBegin(other);
    const int64_t otherEnd = index.columnEnd(other);
    // The first place whose run lies at or past the point's less the reach (low), and past the
    // point's plus the reach (high); both move forward with the point.
    const double firstRun = points.run(begin);
    int64_t low = otherBegin;
    int64_t high = otherBegin;
    if (other != column) {
      // Found once by halving: the stretch may start well into a long column.
      int64_t below = otherBegin;
      int64_t above = otherEnd;
      while (below < above) {
        const int64_t middle = below + (above - below) / 2;
        if (points.run(middle) - firstRun < -reach) {
          below = middle + 1;
        } else {
          above = middle;
        }
      }
      low = below;
    } else {
      // In its own column a point meets only the later points: none before the stretch.
      low = begin;
    }
    for (int64_t a = begin; a < end; ++a) {
      const double run = points.run(a);
      while (low < otherEnd && points.run(low) - run < -reach) ++low;
      if (high < low) high = low;
      while (high < otherEnd && !(points.run(high) - run > reach)) ++high;
      points.meet(a, other == column ? std::max(low, a + 1) : low, high, tally);
    }
  }
}

int64_t pointCount(const PointCountJob& job) {
  return static_cast<int64_t>(job.codes.size());
}

PairCountArrays emptyArrays(const PointCountJob& job) {
  PairCountArrays arrays;
  arrays.resize(job.classCount, job.lagCount, static_cast<int32_t>(job.directions.size()));
  return arrays;
}

// Each lag's pairs of every class pair, from the pair counts.
void sumLagPairs(PairCountArrays& arrays) {
  const size_t lags = static_cast<size_t>(arrays.lagCount);
  const size_t classPairs = static_cast<size_t>(arrays.classCount) * arrays.classCount;
  for (size_t direction = 0; direction < static_cast<size_t>(arrays.directionCount);
       ++direction) {
    for (size_t classPair = 0; classPair < classPairs; ++classPair) {
      for (size_t lag = 0; lag < lags; ++lag) {
        arrays.lagPairs[direction * lags + lag] +=
            arrays.pairs[(direction * classPairs + classPair) * lags + lag];
      }
    }
  }
}

}  // namespace

PairCountArrays countPointPairs(const PointCountJob& job) {
  PairCountArrays arrays = emptyArrays(job);
  CountControl control;
  runReportingProgress(job.progress, control, [&] {
    const int32_t span = job.dimensions == 3 ? kColumnsPerReach3d : kColumnsPerReach2d;
    const double side = lagReach(job.lagCount, job.lagWidth) * kFarSlack / span;
    const PointColumnIndex index(job.coordinates, job.dimensions, side, span);
    const SortedPairs points(job, index.order());
    const int64_t count = pointCount(job);
    const size_t chunkCount = static_cast<size_t>((count + kPointChunkSize - 1) / kPointChunkSize);
    control.setTotalWork(static_cast<double>(chunkCount));
    const int32_t threads = std::max<int32_t>(
        1, std::min<int32_t>(job.threadCount > 0 ? job.threadCount : usableCoreCount(),
                             static_cast<int32_t>(std::max<size_t>(chunkCount, 1))));
    std::vector<std::vector<int64_t>> workerPairs(static_cast<size_t>(threads),
                                                  std::vector<int64_t>(arrays.pairs.size(), 0));
    std::vector<std::vector<double>> chunkSums(chunkCount);
    std::atomic<size_t> nextChunk{0};
    // Each unordered pair once, from the point of the earlier column (or the earlier place in
    // one column), both ways.
    auto work = [&](int32_t worker) {
      for (size_t chunk = nextChunk++; chunk < chunkCount; chunk = nextChunk++) {
        control.stopIfRequested();
        std::vector<double> sums(arrays.distanceSums.size(), 0.0);
        Tally tally{workerPairs[static_cast<size_t>(worker)].data(), sums.data()};
        const int64_t chunkBegin = static_cast<int64_t>(chunk) * kPointChunkSize;
        const int64_t chunkEnd = std::min(count, chunkBegin + kPointChunkSize);
        for (int64_t begin = chunkBegin; begin < chunkEnd;) {
          const int32_t column = index.columnAt(begin);
          const int64_t end = std::min(chunkEnd, index.columnEnd(column));
          meetColumnStretch(index, points, column, begin, end, tally);
          begin = end;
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
    for (const std::vector<int64_t>& pairs : workerPairs) {
      for (size_t at = 0; at < arrays.pairs.size(); ++at) arrays.pairs[at] += pairs[at];
    }
    sumLagPairs(arrays);
    for (const std::vector<double>& sums : chunkSums) {
      for (size_t at = 0; at < sums.size(); ++at) arrays.distanceSums[at] += sums[at];
    }
  });
  return arrays;
}

PairCountArrays countPointPairsPlainly(const PointCountJob& job) {
  PairCountArrays arrays = emptyArrays(job);
  const OffsetDirections directions(job.directions, job.dimensions);
  const size_t dims = static_cast<size_t>(job.dimensions);
  for (int64_t first = 0; first < pointCount(job); ++first) {
    for (int64_t second = 0; second < pointCount(job); ++second) {
      if (second == first) continue;
      const size_t a = static_cast<size_t>(first);
      const size_t b = static_cast<size_t>(second);
      if (job.holePairs != HolePairs::all &&
          (job.holes[a] == job.holes[b]) != (job.holePairs == HolePairs::within)) {
        continue;
      }
      const double east = job.coordinates[b * dims] - job.coordinates[a * dims];
      const double north = job.coordinates[b * dims + 1] - job.coordinates[a * dims + 1];
      const double up = dims == 3 ? job.coordinates[b * dims + 2] - job.coordinates[a * dims + 2]
                                  : 0.0;
      const double distance = std::sqrt(east * east + north * north + up * up);
      if (distance == 0.0) continue;
      const int32_t lag = lagIndex(distance, job.lagWidth);
      if (lag < 1 || lag > job.lagCount) continue;
      for (uint64_t members = directions.members(east, north, up, distance); members != 0;
           members &= members - 1) {
        const int32_t direction = std::countr_zero(members);
        ++arrays.pairCount(direction, job.codes[a], job.codes[b], lag);
        ++arrays.lagPairs[arrays.lagIndex(direction, lag)];
        arrays.distanceSums[arrays.lagIndex(direction, lag)] += distance;
      }
    }
  }
  return arrays;
}

}  // namespace vesculan
