/*
 * Turns a two-dimensional numpy array of integer class codes into a Grid of 32-bit codes in which
 * 0 stands for a cell without data. gridFromArray first checks the shapes, the mask and the class
 * count, because the later steps index memory and narrow numbers on the strength of those checks.
 * convertAnyType then picks the convertCells that fits the array's element type, which reads the
 * cells in a single pass and stops with a ValueError at the first code it refuses. The finished
 * codes move into the Grid, and no state outlives the call.
 */
#include "grid_conversion.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include "vesculan/grid.hpp"

namespace vesculan::python {
namespace {

namespace py = pybind11;

// Used in error messages only. The separator goes in once text holds something: {0, -9999} gives
// "0, -9999".
std::string noDataText(const std::vector<int64_t>& values) {
  if (values.empty()) return "none";
  std::string text;
  for (const int64_t value : values) {
    if (!text.empty()) text += ", ";
    text += std::to_string(value);
  }
  return text;
}

std::string placeText(py::ssize_t row, py::ssize_t column) {
  return "at row " + std::to_string(row) + ", column " + std::to_string(column) +
         " (counted from 0)";
}

// The codes of one pass over the array: the grid's cells, the largest code, and the first
// value that is no class.
struct ConvertedCells {
  // Row by row without gaps, whatever the strides of the source array; 0 where a cell has no data.
  std::vector<int32_t> codes;
  // Stays 0 when no cell holds data, which is no usable class count.
  int64_t largestCode = 0;
  int64_t validCells = 0;
};

template <typename Value>
bool isNoData(Value value, const std::vector<int64_t>& noDataValues) {
  // Markers are 64-bit and are compared at that width, so one outside the array's type, such as
  // 300 for int8, matches no cell instead of wrapping round to another value.
  for (const int64_t marker : noDataValues) {
    if constexpr (std::is_unsigned_v<Value>) {
      // The sign is tested first because -1 cast to uint64_t is 18446744073709551615 and would
      // match the largest uint64 cell.
      if (marker >= 0 && static_cast<uint64_t>(marker) == static_cast<uint64_t>(value)) return true;
    } else {
      if (static_cast<int64_t>(value) == marker) return true;
    }
  }
  return false;
}

// Value must be the array's actual element type, and the mask, if given, must have the cells'
// shape with one byte per element. largestAllowed must fit 32 bits, since accepted codes are
// narrowed to that.
template <typename Value>
ConvertedCells convertCells(const CellSource& source, int64_t largestAllowed) {
  const py::array& cells = source.cells;
  const py::ssize_t rows = cells.shape(0);
  const py::ssize_t columns = cells.shape(1);
  // Strides are in bytes and can be negative or wider than an element, as in reversed, transposed
  // or sliced views; addressing through them avoids a copy of the input.
  const py::ssize_t rowStride = cells.strides(0);
  const py::ssize_t columnStride = cells.strides(1);
  const char* base = static_cast<const char*>(cells.data());
  const char* maskBase = source.mask ? static_cast<const char*>(source.mask->data()) : nullptr;
  const py::ssize_t maskRowStride = source.mask ? source.mask->strides(0) : 0;
  const py::ssize_t maskColumnStride = source.mask ? source.mask->strides(1) : 0;

  ConvertedCells converted;
  converted.codes.resize(static_cast<size_t>(rows) * static_cast<size_t>(columns));
  // Moves on by one for every cell, with or without data, so it stays at row * columns + column.
  int32_t* out = converted.codes.data();
  for (py::ssize_t row = 0; row < rows; ++row) {
    const char* rowStart = base + row * rowStride;
    const char* maskRow = maskBase ? maskBase + row * maskRowStride : nullptr;
    for (py::ssize_t column = 0; column < columns; ++column) {
      Value value;
      // Copied bytewise because an element of a numpy array need not be aligned for its type.
      std::memcpy(&value, rowStart + column * columnStride, sizeof value);
      // No data is decided before the range check, so markers such as -9999 pass. A 0 is not no
      // data by itself: unless it is masked or listed as a marker, it is refused below as a code
      // under 1.
      if ((maskRow && maskRow[column * maskColumnStride] != 0) ||
          isNoData(value, source.noDataValues)) {
        *out++ = 0;
        continue;
      }
      bool belowOne;
      bool aboveLimit;
      if constexpr (std::is_unsigned_v<Value>) {
        belowOne = value < 1;
        // Compared unsigned: the uint64 value 9223372036854775808 would turn negative as int64_t
        // and slip under the limit.
        aboveLimit = static_cast<uint64_t>(value) > static_cast<uint64_t>(largestAllowed);
      } else {
        belowOne = value < 1;
        aboveLimit = static_cast<int64_t>(value) > largestAllowed;
      }
      if (belowOne || aboveLimit) {
        const std::string valueText = std::is_unsigned_v<Value>
                                          ? std::to_string(static_cast<uint64_t>(value))
                                          : std::to_string(static_cast<int64_t>(value));
        if (belowOne) {
          throw py::value_error("the code " + valueText + " " + placeText(row, column) +
                                " is no class: class codes are 1 and up, and no data is marked "
                                "by the values of nodata (" + noDataText(source.noDataValues) +
                                ") or by the mask");
        }
        throw py::value_error(
            "the code " + valueText + " " + placeText(row, column) + " is above " +
            (source.classCount ? "class_count " + std::to_string(*source.classCount)
                               : "the largest class count, " + std::to_string(kLargestClassCount)));
      }
      // Cannot lose digits, as the value is now known to lie in 1..largestAllowed.
      const int32_t code = static_cast<int32_t>(value);
      converted.largestCode = std::max<int64_t>(converted.largestCode, code);
      ++converted.validCells;
      *out++ = code;
    }
  }
  return converted;
}

// Goes by numpy's kind letter and the element size in bytes. Booleans and floating-point numbers
// have other kinds and end in the error at the bottom, even when their values are whole.
ConvertedCells convertAnyType(const CellSource& source, int64_t largestAllowed) {
  const py::dtype type = source.cells.dtype();
  const char kind = type.kind();
  const py::ssize_t size = type.itemsize();
  if (kind == 'i') {
    switch (size) {
      case 1: return convertCells<int8_t>(source, largestAllowed);
      case 2: return convertCells<int16_t>(source, largestAllowed);
      case 4: return convertCells<int32_t>(source, largestAllowed);
      case 8: return convertCells<int64_t>(source, largestAllowed);
      default: break;
    }
  } else if (kind == 'u') {
    switch (size) {
      case 1: return convertCells<uint8_t>(source, largestAllowed);
      case 2: return convertCells<uint16_t>(source, largestAllowed);
      case 4: return convertCells<uint32_t>(source, largestAllowed);
      case 8: return convertCells<uint64_t>(source, largestAllowed);
      default: break;
    }
  }
  throw py::value_error("cells must hold integers (class codes), not " +
                        py::cast<std::string>(type.attr("name")));
}

}  // namespace

Grid gridFromArray(const CellSource& source) {
  const py::array& cells = source.cells;
  // Comes before any use of shape(1), which a 1-D array does not have.
  if (cells.ndim() != 2) {
    throw py::value_error("cells must be a 2-D array (rows, columns), not " +
                          std::to_string(cells.ndim()) + "-D");
  }
  const py::ssize_t rows = cells.shape(0);
  const py::ssize_t columns = cells.shape(1);
  // This limit also lets the sides be narrowed to int when the Grid is made.
  if (rows < 1 || columns < 1 || rows > kLargestGridSide || columns > kLargestGridSide) {
    throw py::value_error("a grid of " + std::to_string(rows) + " rows and " +
                          std::to_string(columns) + " columns: each side must be 1 to " +
                          std::to_string(kLargestGridSide));
  }
  // The dimension test stands first so that the shape is read only from a 2-D mask. Kind 'b'
  // ensures the one-byte elements convertCells reads.
  if (source.mask && (source.mask->ndim() != 2 || source.mask->shape(0) != rows ||
                      source.mask->shape(1) != columns || source.mask->dtype().kind() != 'b')) {
    throw py::value_error("the mask must be a boolean array of the cells' shape");
  }
  if (source.classCount && (*source.classCount < 1 || *source.classCount > kLargestClassCount)) {
    throw py::value_error("class_count " + std::to_string(*source.classCount) +
                          ": it must be 1 to " + std::to_string(kLargestClassCount));
  }
  const int64_t largestAllowed = source.classCount ? *source.classCount : kLargestClassCount;
  ConvertedCells converted = convertAnyType(source, largestAllowed);
  // A grid without data is accepted only when the caller allows it and also names the class count,
  // which could not be derived from the cells.
  if (converted.validCells == 0 && !(source.withoutDataTaken && source.classCount)) {
    throw py::value_error("no cell holds data: every cell is masked or a no-data value (" +
                          noDataText(source.noDataValues) + ")");
  }
  // Without a given count the largest code decides: codes 1, 2 and 5 make five classes, of which 3
  // and 4 have no cell.
  const int classCount =
      source.classCount ? *source.classCount : static_cast<int>(converted.largestCode);
  // The cells are taken over, not copied.
  return Grid::adoptCells(static_cast<int>(columns), static_cast<int>(rows), classCount,
                          std::move(converted.codes));
}

}  // namespace vesculan::python
