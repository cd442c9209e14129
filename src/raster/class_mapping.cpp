#include "raster/class_mapping.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "raster/import_failure.hpp"
#include "model/limits.hpp"

namespace vesculan::import {
namespace {

// Integers of larger magnitude are not all representable in a double, so two different
// raster values could read alike.
constexpr double kLargestExactInteger = 9007199254740992.0;  // 2^53

struct DistinctValue {
  double value;
  int64_t cellCount;
};

std::string numberText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string positionText(const RasterWindow& window, size_t index) {
  const int64_t column = window.column + static_cast<int64_t>(index) % window.width;
  const int64_t row = window.row + static_cast<int64_t>(index) / window.width;
  return "raster column " + std::to_string(column) + ", row " + std::to_string(row);
}

// Counts the cells of a value among at most largestCount distinct ones kept sorted; false
// when the value would be one too many.
bool countDistinctValue(std::vector<DistinctValue>& distinct, double value,
                        int32_t largestCount) {
  auto place = std::lower_bound(
      distinct.begin(), distinct.end(), value,
      [](const DistinctValue& entry, double wanted) { return entry.value < wanted; });
  if (place != distinct.end() && place->value == value) {
    ++place->cellCount;
    return true;
  }
  if (distinct.size() == static_cast<size_t>(largestCount)) return false;
  distinct.insert(place, DistinctValue{value, 1});
  return true;
}

int64_t countAllDistinctValues(const RasterCells& cells, const std::vector<uint8_t>& hasData) {
  std::vector<double> values;
  for (size_t index = 0; index < cells.values.size(); ++index) {
    if (hasData[index] != 0) values.push_back(cells.values[index]);
  }
  std::sort(values.begin(), values.end());
  return std::unique(values.begin(), values.end()) - values.begin();
}

// The band's own marks, with the cells of the further no-data values taken out as well.
std::vector<uint8_t> cellsWithData(const RasterCells& cells,
                                   const std::vector<double>& noDataValues) {
  std::vector<uint8_t> hasData = cells.hasData;
  if (noDataValues.empty()) return hasData;
  for (size_t index = 0; index < hasData.size(); ++index) {
    if (hasData[index] != 0 &&
        std::find(noDataValues.begin(), noDataValues.end(), cells.values[index]) !=
            noDataValues.end()) {
      hasData[index] = 0;
    }
  }
  return hasData;
}

}  // namespace

ClassifiedGrid classifyCells(const RasterCells& cells, const std::vector<double>& noDataValues,
                             const RasterLimits& limits) {
  const size_t cellCount = cells.values.size();
  const std::vector<uint8_t> hasData = cellsWithData(cells, noDataValues);
  std::vector<DistinctValue> distinct;
  bool tooManyValues = false;
  int64_t noDataCellCount = 0;

  for (size_t index = 0; index < cellCount; ++index) {
    if (hasData[index] == 0) {
      ++noDataCellCount;
      continue;
    }
    const double value = cells.values[index];
    if (!std::isfinite(value) || value != std::trunc(value)) {
      throw ImportFailure("the raster value " + numberText(value) + " at " +
                          positionText(cells.window, index) +
                          " is not an integer; only integer class values can be " +
                          std::string(limits.classUse));
    }
    if (std::fabs(value) >= kLargestExactInteger) {
      throw ImportFailure("the raster value " + numberText(value) + " at " +
                          positionText(cells.window, index) + " is too large for a class value");
    }
    if (!tooManyValues && !countDistinctValue(distinct, value, limits.largestClassCount)) {
      tooManyValues = true;
    }
  }
  if (tooManyValues) {
    throw ImportFailure("the raster holds " +
                        std::to_string(countAllDistinctValues(cells, hasData)) +
                        " distinct values; at most " +
                        std::to_string(limits.largestClassCount) + " classes can be " +
                        std::string(limits.classUse));
  }
  if (distinct.empty()) {
    throw ImportFailure("no cell holds data: every cell is no-data or masked");
  }

  ClassifiedGrid grid;
  grid.columnCount = static_cast<int32_t>(cells.window.width);
  grid.rowCount = static_cast<int32_t>(cells.window.height);
  grid.noDataCellCount = noDataCellCount;
  const bool valuesAreCodes = distinct.front().value >= 1 &&
                              distinct.back().value <= static_cast<double>(limits.largestKeptCode);
  grid.mapping = valuesAreCodes ? MappingKind::KeptAsCodes : MappingKind::Renumbered;
  for (size_t rank = 0; rank < distinct.size(); ++rank) {
    const int32_t code = valuesAreCodes ? static_cast<int32_t>(distinct[rank].value)
                                        : static_cast<int32_t>(rank + 1);
    grid.classes.push_back(
        ClassEntry{code, static_cast<int64_t>(distinct[rank].value), distinct[rank].cellCount});
  }
  grid.lastClass = grid.classes.back().code;

  grid.codes.resize(cellCount);
  for (size_t index = 0; index < cellCount; ++index) {
    if (hasData[index] == 0) {
      grid.codes[index] = kNoDataCode;
    } else if (valuesAreCodes) {
      grid.codes[index] = static_cast<int32_t>(cells.values[index]);
    } else {
      const double value = cells.values[index];
      const auto place = std::lower_bound(
          distinct.begin(), distinct.end(), value,
          [](const DistinctValue& entry, double wanted) { return entry.value < wanted; });
      grid.codes[index] = static_cast<int32_t>(place - distinct.begin()) + 1;
    }
  }
  return grid;
}

}  // namespace vesculan::import
