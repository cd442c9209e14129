/*
 * Keeps the pair counts for each from-class, to-class and offset (dc, dr) in one flat array and
 * turns them into probabilities. While fromCounts checks the counts, it also sums them over the
 * to-classes into a second array, so a from-class's total at an offset is a single read later. The
 * lookups go through index, which throws for a class or offset out of range before either array is
 * read.
 */
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "model/failure_report.hpp"
#include "vesculan/lag_map.hpp"

namespace vesculan {

LagMap LagMap::fromCounts(int classCount, int maxOffset, std::vector<int64_t> pairs) {
  if (classCount < 1 || classCount > kLargestClassCount) {
    throw makeError(Failure::argumentOutOfRange, "a lag map of " + std::to_string(classCount) +
                                                     " classes: it must have 1 to " +
                                                     std::to_string(kLargestClassCount));
  }
  if (maxOffset < 1 || maxOffset > kLargestGridSide) {
    throw makeError(Failure::argumentOutOfRange,
                    "a lag map of maximum offset " + std::to_string(maxOffset) +
                        ": it must be 1 to " + std::to_string(kLargestGridSide));
  }
  const size_t classes = static_cast<size_t>(classCount);
  // Offsets run from -maxOffset to maxOffset on both axes, so a maximum offset of 2 gives 5 * 5 =
  // 25 cells for each class pair.
  const size_t cells = static_cast<size_t>(2 * maxOffset + 1) * (2 * maxOffset + 1);
  // Quotient and remainder together demand the exact size. With 3 classes and 25 cells, 225 counts
  // are needed; 226 also gives the quotient 25, and the remainder 1 refuses it.
  if (pairs.size() / classes / classes != cells || pairs.size() % (classes * classes) != 0) {
    throw makeError(Failure::argumentOutOfRange,
                    "a lag map of " + std::to_string(classCount) + " classes and maximum offset " +
                        std::to_string(maxOffset) + " holds " +
                        std::to_string(classes * classes * cells) + " counts, not " +
                        std::to_string(pairs.size()));
  }
  LagMap map;
  map.classCount_ = classCount;
  map.maxOffset_ = maxOffset;
  map.pairs_ = std::move(pairs);
  map.fromPairs_.assign(classes * cells, 0);
  for (size_t from = 0; from < classes; ++from) {
    int64_t* totals = map.fromPairs_.data() + from * cells;
    for (size_t to = 0; to < classes; ++to) {
      const int64_t* counts = map.pairs_.data() + (from * classes + to) * cells;
      for (size_t cell = 0; cell < cells; ++cell) {
        // The count is compared with the room left before it is added, because signed overflow is
        // undefined. Totals start at 0 and negative counts are refused first, so the subtraction
        // itself cannot overflow.
        if (counts[cell] < 0 || counts[cell] > std::numeric_limits<int64_t>::max() - totals[cell]) {
          throw makeError(Failure::argumentOutOfRange,
                          "a lag map count of " + std::to_string(counts[cell]) +
                              ": counts are 0 or more, and a from-class's total fits 64 bits");
        }
        totals[cell] += counts[cell];
      }
    }
  }
  return map;
}

size_t LagMap::index(int from, int to, int dc, int dr) const {
  auto refuse = [](const std::string& detail) {
    throw makeError(Failure::argumentOutOfRange, detail);
  };
  if (from < 1 || from > classCount_ || to < 1 || to > classCount_) {
    refuse("no class pair (" + std::to_string(from) + ", " + std::to_string(to) +
           "): classes run from 1 to " + std::to_string(classCount_));
  }
  if (dc < -maxOffset_ || dc > maxOffset_ || dr < -maxOffset_ || dr > maxOffset_) {
    refuse("no offset (" + std::to_string(dc) + ", " + std::to_string(dr) +
           "): offsets run from -" + std::to_string(maxOffset_) + " to " +
           std::to_string(maxOffset_));
  }
  const size_t side = static_cast<size_t>(2 * maxOffset_ + 1);
  // The from-class varies slowest, then the to-class, dr and dc. With 3 classes and a maximum
  // offset of 2, (2, 1, 0, -1) gives ((1 * 3 + 0) * 5 + 1) * 5 + 2 = 82.
  return ((static_cast<size_t>(from - 1) * static_cast<size_t>(classCount_) +
           static_cast<size_t>(to - 1)) * side + static_cast<size_t>(dr + maxOffset_)) * side +
         static_cast<size_t>(dc + maxOffset_);
}

int64_t LagMap::pairs(int from, int to, int dc, int dr) const {
  return pairs_[index(from, to, dc, dr)];
}

int64_t LagMap::fromPairs(int from, int dc, int dr) const {
  const size_t side = static_cast<size_t>(2 * maxOffset_ + 1);
  // The totals have no to-class, so class 1 serves as a valid one and the remainder strips the
  // class part again: 82 % 25 = 7, the cell of offset (0, -1).
  const size_t cell = index(from, 1, dc, dr) % (side * side);
  return fromPairs_[static_cast<size_t>(from - 1) * side * side + cell];
}

std::optional<double> LagMap::probability(int from, int to, int dc, int dr) const {
  const int64_t total = fromPairs(from, dc, dr);
  // Without pairs from this class at this offset the ratio would be 0 / 0, so there is no value,
  // which differs from a probability of 0.
  if (total == 0) return std::nullopt;
  return static_cast<double>(pairs(from, to, dc, dr)) / static_cast<double>(total);
}

}  // namespace vesculan
