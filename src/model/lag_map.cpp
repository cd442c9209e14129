#include <string>

#include "model/failure_report.hpp"
#include "vesculan/lag_map.hpp"

namespace vesculan {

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
  return ((static_cast<size_t>(from - 1) * static_cast<size_t>(classCount_) +
           static_cast<size_t>(to - 1)) * side + static_cast<size_t>(dr + maxOffset_)) * side +
         static_cast<size_t>(dc + maxOffset_);
}

int64_t LagMap::pairs(int from, int to, int dc, int dr) const {
  return pairs_[index(from, to, dc, dr)];
}

int64_t LagMap::fromPairs(int from, int dc, int dr) const {
  const size_t side = static_cast<size_t>(2 * maxOffset_ + 1);
  const size_t cell = index(from, 1, dc, dr) % (side * side);
  return fromPairs_[static_cast<size_t>(from - 1) * side * side + cell];
}

std::optional<double> LagMap::probability(int from, int to, int dc, int dr) const {
  const int64_t total = fromPairs(from, dc, dr);
  if (total == 0) return std::nullopt;
  return static_cast<double>(pairs(from, to, dc, dr)) / static_cast<double>(total);
}

}  // namespace vesculan
