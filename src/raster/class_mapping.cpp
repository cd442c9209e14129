// Raster values as class codes: the values a map holds, tallied window by window, and the
// numbering of the classes decided from them once.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "model/failure_report.hpp"
#include "model/grid_builder.hpp"
#include "model/limits.hpp"
#include "vesculan/raster.hpp"

namespace vesculan {
namespace {

// Integers of larger magnitude are not all representable in a double, so two different
// raster values could read alike.
constexpr double kLargestExactInteger = 9007199254740992.0;  // 2^53

// Beyond this many distinct values the tally sorts the values instead of keeping a sorted list.
constexpr size_t kLargestSortedList = 1024;

// Without a format, std::to_chars writes the shortest text that reads back as the same double, so
// 2.5 stays "2.5". It adds no terminating null, so the string ends at the pointer it returns.
std::string numberText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// The index counts cells row by row within the window; the text gives the place in the whole
// raster, from 0. In a window 4 wide at column 10, row 20, index 6 is column 12, row 21.
std::string positionText(const RasterWindow& window, size_t index) {
  const int64_t column = window.column + static_cast<int64_t>(index) % window.width;
  const int64_t row = window.row + static_cast<int64_t>(index) / window.width;
  return "raster column " + std::to_string(column) + ", row " + std::to_string(row);
}

[[noreturn]] void refuseValues(std::string detail) {
  throw makeError(Failure::rasterValuesNotClasses, std::move(detail));
}

// Infinity equals its own truncation, so it needs the finite test to be refused here as a
// non-integer.
void checkClassValue(double value, const RasterWindow& window, size_t index) {
  if (!std::isfinite(value) || value != std::trunc(value)) {
    refuseValues("the raster value " + numberText(value) + " at " + positionText(window, index) +
                 " is not an integer; only integer values can be class codes");
  }
  // The bound itself is refused too: 2^53 + 1 rounds to 2^53 as a double, so that value could
  // stand for either integer.
  if (std::fabs(value) >= kLargestExactInteger) {
    refuseValues("the raster value " + numberText(value) + " at " + positionText(window, index) +
                 " is too large for a class value");
  }
}

// Adds a cell of value to the tally, kept sorted; false when the list is full.
bool countInSortedList(ValueTally& tally, double value) {
  const auto place = std::lower_bound(tally.values.begin(), tally.values.end(), value);
  // Taken as a number before the insertion below, which invalidates the iterator. The two vectors
  // run in parallel, so the same position serves both.
  const size_t position = static_cast<size_t>(place - tally.values.begin());
  if (place != tally.values.end() && *place == value) {
    ++tally.cellCounts[position];
    return true;
  }
  // A full list turns away new values only; one it already holds was counted above. The tally is
  // unchanged when this returns false.
  if (tally.values.size() == kLargestSortedList) return false;
  tally.values.insert(place, value);
  tally.cellCounts.insert(tally.cellCounts.begin() + static_cast<ptrdiff_t>(position), 1);
  return true;
}

// The tally of many distinct values: every value with data sorted, and counted in runs.
ValueTally tallyBySorting(const RasterCells& cells) {
  std::vector<double> values;
  for (size_t index = 0; index < cells.values.size(); ++index) {
    if (cells.hasData[index] != 0) values.push_back(cells.values[index]);
  }
  std::sort(values.begin(), values.end());
  ValueTally tally;
  tally.noDataCells = static_cast<int64_t>(cells.values.size() - values.size());
  // Equal values now stand together: 3, 3, 8 gives the runs 0 to 2 and 2 to 3, so the values 3 and
  // 8 with counts 2 and 1.
  for (size_t start = 0; start < values.size();) {
    size_t end = start;
    while (end < values.size() && values[end] == values[start]) ++end;
    tally.values.push_back(values[start]);
    tally.cellCounts.push_back(static_cast<int64_t>(end - start));
    start = end;
  }
  return tally;
}

}  // namespace

// Merges two rising lists in one pass; both must be sorted without duplicates. {1, 4} and {4, 9}
// give {1, 4, 9}, with the counts of 4 added. The result is built apart, so adding a tally to
// itself works.
ValueTally& ValueTally::operator+=(const ValueTally& other) {
  ValueTally sum;
  size_t mine = 0;
  size_t theirs = 0;
  while (mine < values.size() || theirs < other.values.size()) {
    // Both flags are true when the two lists stand at the same value. The size tests come first so
    // that neither list is read past its end.
    const bool takeMine = theirs == other.values.size() ||
                          (mine < values.size() && values[mine] <= other.values[theirs]);
    const bool takeTheirs = mine == values.size() ||
                            (theirs < other.values.size() && other.values[theirs] <= values[mine]);
    sum.values.push_back(takeMine ? values[mine] : other.values[theirs]);
    // The cursors advance here, so the value must already have been pushed.
    sum.cellCounts.push_back((takeMine ? cellCounts[mine++] : 0) +
                             (takeTheirs ? other.cellCounts[theirs++] : 0));
  }
  sum.noDataCells = noDataCells + other.noDataCells;
  *this = std::move(sum);
  return *this;
}

// The loop runs to the end even once the list has overflowed, because every cell with data must be
// checked. Cells without data are skipped before the check, so they may hold NaN or fractions.
ValueTally tallyValues(const RasterCells& cells) {
  ValueTally tally;
  bool manyValues = false;
  for (size_t index = 0; index < cells.values.size(); ++index) {
    if (cells.hasData[index] == 0) {
      ++tally.noDataCells;
      continue;
    }
    const double value = cells.values[index];
    checkClassValue(value, cells.window, index);
    if (!manyValues && !countInSortedList(tally, value)) manyValues = true;
  }
  return manyValues ? tallyBySorting(cells) : tally;
}

// Both tests precede the loop, and the empty case must be refused because front() and back() below
// need an element.
ClassMapping::ClassMapping(std::vector<double> values) : values_(std::move(values)) {
  if (values_.empty()) refuseValues("no cell holds data: every cell is no-data or masked");
  if (values_.size() > static_cast<size_t>(kLargestClassCount)) {
    refuseValues("the raster holds " + std::to_string(values_.size()) +
                 " distinct values; at most " + std::to_string(kLargestClassCount) +
                 " can be classes");
  }
  for (size_t index = 0; index < values_.size(); ++index) {
    const double value = values_[index];
    // The negated comparison refuses duplicates as well as falling values; the binary search in
    // code() depends on that order.
    if (!std::isfinite(value) || value != std::trunc(value) ||
        std::fabs(value) >= kLargestExactInteger ||
        (index > 0 && !(values_[index - 1] < value))) {
      refuseValues("the values of a class mapping must be distinct integers, rising; " +
                   numberText(value) + " is not");
    }
  }
  // As the values rise, the first and last bound them all. {2, 5} is kept and gives 5 classes,
  // with 1, 3 and 4 unused; {0, 5} becomes codes 1 and 2.
  keptAsCodes_ = values_.front() >= 1 && values_.back() <= kLargestKeptCode;
  classCount_ = keptAsCodes_ ? static_cast<int>(values_.back())
                             : static_cast<int>(values_.size());
}

// Returns 0 for a value the mapping was not made from, NaN included; real codes start at 1.
int ClassMapping::code(double value) const noexcept {
  const auto place = std::lower_bound(values_.begin(), values_.end(), value);
  if (place == values_.end() || *place != value) return 0;
  return keptAsCodes_ ? static_cast<int>(value) : static_cast<int>(place - values_.begin()) + 1;
}

// With kept codes, a gap still has a value: for {2, 5}, value(3) is 3 although code(3) is 0.
std::optional<double> ClassMapping::value(int code) const noexcept {
  if (code < 1 || code > classCount_) return std::nullopt;
  if (keptAsCodes_) return static_cast<double>(code);
  return values_[static_cast<size_t>(code - 1)];
}

Grid classGrid(const RasterCells& cells, const ClassMapping& mapping) {
  const RasterWindow& window = cells.window;
  // Checked before the sides are narrowed to int for the grid.
  if (window.width < 1 || window.width > kLargestGridSide || window.height < 1 ||
      window.height > kLargestGridSide) {
    throw makeError(Failure::gridOutOfRange,
                    "a grid of " + std::to_string(window.width) + " x " +
                        std::to_string(window.height) + " cells: columns and rows must each be 1 to " +
                        std::to_string(kLargestGridSide));
  }
  // Every cell starts as no-data, so the loop writes only those that hold data.
  std::vector<int32_t> codes(cells.values.size(), kNoDataCode);
  for (size_t index = 0; index < codes.size(); ++index) {
    if (cells.hasData[index] == 0) continue;
    const int code = mapping.code(cells.values[index]);
    // Reached when the mapping was built from a tally that lacks this value, for example one of
    // another window.
    if (code == 0) {
      refuseValues("the raster value " + numberText(cells.values[index]) + " at " +
                   positionText(window, index) +
                   " is not one of the values the classes were numbered from");
    }
    codes[index] = code;
  }
  return GridBuilder::adopt(static_cast<int>(window.width), static_cast<int>(window.height),
                            mapping.classCount(), std::move(codes));
}

}  // namespace vesculan
