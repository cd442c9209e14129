/*
 * Turns raw pair counts into a checked result object, merges such objects and answers queries on
 * them. fromCounts hands the counts to TransiogramsBuilder::build, which checks the array sizes,
 * takes the arrays over and derives the row totals in fromPairs_. The arrays with a lag dimension
 * are flat, direction outermost and lag innermost, and are read through lagIndex and pairIndex,
 * which refuse arguments out of range. Classes and stored lags count from 1, directions from 0.
 * Ratios are computed on request from stored sums, so merging two results only needs addition.
 */
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "model/failure_report.hpp"
#include "model/transiograms_builder.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan {
namespace {

[[noreturn]] void refuseIndex(const char* what, int value, int first, int last) {
  throw makeError(Failure::argumentOutOfRange, std::string("no ") + what + " " +
                                                   std::to_string(value) + ": " + what +
                                                   "s run from " + std::to_string(first) +
                                                   " to " + std::to_string(last));
}

}  // namespace

Transiograms TransiogramsBuilder::build(TransiogramCounts&& counts) {
  const size_t directions = counts.directions.size();
  const size_t classes = static_cast<size_t>(counts.classCount);
  const size_t lags = static_cast<size_t>(counts.lagCount);
  // The accessors index these arrays without looking at their sizes, so a mismatch is refused
  // before anything is moved. With 2 directions, 3 classes and 10 lags, pairs needs 180 entries,
  // distanceSums and lagPairs 20 each, and classCells 3.
  if (directions == 0 || counts.pairs.size() != directions * classes * classes * lags ||
      counts.distanceSums.size() != directions * lags ||
      counts.lagPairs.size() != directions * lags || counts.classCells.size() != classes) {
    throw makeError(Failure::argumentOutOfRange, "count arrays of the wrong sizes");
  }
  Transiograms result;
  result.classCount_ = counts.classCount;
  result.lagCount_ = counts.lagCount;
  // A positive realWidth takes precedence over width. A whole one such as 3.0 also gives the
  // integer width 3; 2.5, or a value above 1e9, leaves width_ at 0, which makes lagCentreDistance
  // work from lagWidth_.
  if (counts.realWidth > 0) {
    const double whole = std::floor(counts.realWidth);
    const bool isWhole = whole == counts.realWidth && whole <= 1e9;
    result.width_ = isWhole ? static_cast<int>(whole) : 0;
    result.lagWidth_ = counts.realWidth;
  } else {
    result.width_ = counts.width;
    result.lagWidth_ = counts.width;
  }
  result.distanceUnit_ = counts.distanceUnit;
  result.directions_ = std::move(counts.directions);
  result.pairs_ = std::move(counts.pairs);
  result.distanceSums_ = std::move(counts.distanceSums);
  result.lagPairs_ = std::move(counts.lagPairs);
  result.classCells_ = std::move(counts.classCells);
  result.validCells_ = counts.validCells;
  result.mapLagCount_ = counts.mapLagCount;
  // A row is one direction and from-class together, holding a run of lags for every to-class.
  // Summing over the to-classes gives the denominators that probability divides by.
  result.fromPairs_.assign(directions * classes * lags, 0);
  for (size_t row = 0; row < directions * classes; ++row) {
    int64_t* totals = result.fromPairs_.data() + row * lags;
    for (size_t to = 0; to < classes; ++to) {
      const int64_t* counted = result.pairs_.data() + (row * classes + to) * lags;
      for (size_t lag = 0; lag < lags; ++lag) totals[lag] += counted[lag];
    }
  }
  return result;
}

Transiograms Transiograms::fromCounts(TransiogramCounts counts) {
  return TransiogramsBuilder::build(std::move(counts));
}

// Adds the counts of other in place. Everything is compared before the first addition, so a
// refused merge leaves this object unchanged. Widths and angles must be exactly equal, and the
// directions must come in the same order.
Transiograms& Transiograms::operator+=(const Transiograms& other) {
  bool sameDirections = directions_.size() == other.directions_.size();
  for (size_t index = 0; sameDirections && index < directions_.size(); ++index) {
    const Direction& own = directions_[index];
    const Direction& added = other.directions_[index];
    sameDirections = own.azimuth == added.azimuth && own.tolerance == added.tolerance &&
                     own.dip == added.dip && own.kind == added.kind;
  }
  if (classCount_ != other.classCount_ || lagCount_ != other.lagCount_ ||
      width_ != other.width_ || lagWidth_ != other.lagWidth_ ||
      distanceUnit_ != other.distanceUnit_ || !sameDirections) {
    throw makeError(Failure::resultsNotMergeable,
                    "cannot merge results of " + std::to_string(other.classCount_) + " classes, " +
                        std::to_string(other.lagCount_) + " lags, width " +
                        std::to_string(other.width_) + " and " +
                        std::to_string(other.directions_.size()) + " directions into results of " +
                        std::to_string(classCount_) + " classes, " + std::to_string(lagCount_) +
                        " lags, width " + std::to_string(width_) + " and " +
                        std::to_string(directions_.size()) + " directions");
  }
  // The loop relies on both arrays having the same length, which the checks above ensure. Adding
  // fromPairs_ too keeps it equal to pairs_ summed over the to-classes.
  auto add = [](auto& into, const auto& from) {
    for (size_t index = 0; index < into.size(); ++index) into[index] += from[index];
  };
  add(pairs_, other.pairs_);
  add(fromPairs_, other.fromPairs_);
  add(distanceSums_, other.distanceSums_);
  add(lagPairs_, other.lagPairs_);
  add(classCells_, other.classCells_);
  validCells_ += other.validCells_;
  // Parts of one map (tiles) carry none; results of maps of other sizes none that holds.
  if (mapLagCount_ != other.mapLagCount_) mapLagCount_ = 0;
  return *this;
}

Direction Transiograms::direction(int direction) const {
  if (direction < 0 || direction >= directionCount()) {
    refuseIndex("direction", direction, 0, directionCount() - 1);
  }
  return directions_[static_cast<size_t>(direction)];
}

// Integer centre of a lag of whole width, with lag 0 at distance 0. Width 5 puts lag 2 at 10 - 2 =
// 8; for an even width the half is exact, so width 4 puts lag 1 at 2.
int Transiograms::lagCentre(int lag) const {
  if (lag < 0 || lag > lagCount_) refuseIndex("lag", lag, 0, lagCount_);
  if (lag == 0) return 0;
  const int64_t centre = static_cast<int64_t>(lag) * width_ - width_ / 2;
  return static_cast<int>(centre);
}

// A whole width gives the same rounded centre as lagCentre; otherwise the exact middle is used, so
// width 2.5 puts lag 3 at 6.25.
double Transiograms::lagCentreDistance(int lag) const {
  if (width_ > 0) return lagCentre(lag);
  if (lag < 0 || lag > lagCount_) refuseIndex("lag", lag, 0, lagCount_);
  if (lag == 0) return 0;
  return (lag - 0.5) * lagWidth_;
}

// Position in the arrays kept per direction and lag. Lag 0 is refused here, unlike in lagCentre,
// because nothing is stored for it.
size_t Transiograms::lagIndex(int lag, int direction) const {
  if (lag < 1 || lag > lagCount_) refuseIndex("lag", lag, 1, lagCount_);
  if (direction < 0 || direction >= directionCount()) {
    refuseIndex("direction", direction, 0, directionCount() - 1);
  }
  return static_cast<size_t>(direction) * static_cast<size_t>(lagCount_) +
         static_cast<size_t>(lag - 1);
}

// Splits the result of lagIndex back into direction and lag offset, then puts the two classes
// between them. With 2 classes and 3 lags, from 2, to 1, lag 3, direction 1 gives ((1 * 2 + 1) * 2
// + 0) * 3 + 2 = 20.
size_t Transiograms::pairIndex(int from, int to, int lag, int direction) const {
  if (from < 1 || from > classCount_) refuseIndex("class", from, 1, classCount_);
  if (to < 1 || to > classCount_) refuseIndex("class", to, 1, classCount_);
  const size_t classes = static_cast<size_t>(classCount_);
  const size_t lags = static_cast<size_t>(lagCount_);
  const size_t atLag = lagIndex(lag, direction);
  const size_t directionIndex = atLag / lags;
  return ((directionIndex * classes + static_cast<size_t>(from - 1)) * classes +
          static_cast<size_t>(to - 1)) * lags + atLag % lags;
}

// Averages the distances of the pairs counted in the lag; NaN marks a lag without pairs.
double Transiograms::meanDistance(int lag, int direction) const {
  const size_t index = lagIndex(lag, direction);
  if (lagPairs_[index] == 0) return std::numeric_limits<double>::quiet_NaN();
  return distanceSums_[index] / static_cast<double>(lagPairs_[index]);
}

int64_t Transiograms::classCells(int classCode) const {
  if (classCode < 1 || classCode > classCount_) refuseIndex("class", classCode, 1, classCount_);
  return classCells_[static_cast<size_t>(classCode - 1)];
}

// The class code is checked first, so a wrong one throws even when there are no valid cells and
// the answer would be 0.
double Transiograms::proportion(int classCode) const {
  const int64_t cells = classCells(classCode);
  return validCells_ == 0 ? 0.0 : static_cast<double>(cells) / static_cast<double>(validCells_);
}

int64_t Transiograms::pairs(int from, int to, int lag, int direction) const {
  return pairs_[pairIndex(from, to, lag, direction)];
}

// Same order as pairIndex without the to-class: 2 classes, 3 lags, from 2, lag 3, direction 1 give
// (1 * 2 + 1) * 3 + 2 = 11.
int64_t Transiograms::fromPairs(int from, int lag, int direction) const {
  if (from < 1 || from > classCount_) refuseIndex("class", from, 1, classCount_);
  const size_t atLag = lagIndex(lag, direction);
  const size_t lags = static_cast<size_t>(lagCount_);
  return fromPairs_[((atLag / lags) * static_cast<size_t>(classCount_) +
                     static_cast<size_t>(from - 1)) * lags + atLag % lags];
}

// Empty when no pair starts in the from-class at this lag, which keeps an unknown probability
// apart from a true 0.
std::optional<double> Transiograms::probability(int from, int to, int lag, int direction) const {
  const int64_t total = fromPairs(from, lag, direction);
  if (total == 0) return std::nullopt;
  return static_cast<double>(pairs(from, to, lag, direction)) / static_cast<double>(total);
}

}  // namespace vesculan
