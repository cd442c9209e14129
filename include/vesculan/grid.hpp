#pragma once
// A categorical grid: one integer code per cell, row by row, the first row first (north).

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace vesculan {

// The largest grids and class counts the library takes.
inline constexpr int kLargestGridSide = 32768;
inline constexpr int kLargestClassCount = 255;
// The largest grid side and class count the console program vesculan-omni reads from its
// sample file: a sample file meant for it stays within them.
inline constexpr int kConsoleLargestGridSide = 3000;
inline constexpr int kConsoleLargestClassCount = 35;

class Grid {
 public:
  // cells: columns * rows codes, row by row, the first row first; 0 and -9999 mark no data;
  // codes 1..classCount are the classes. Codes above classCount are valid cells that are
  // counted among the cells but never reported. Sides 1..kLargestGridSide, classCount
  // 1..kLargestClassCount; a negative code other than -9999 is refused. Throws Error.
  static Grid fromCells(int columns, int rows, int classCount, std::span<const int32_t> cells);
  // The same, taking the cells over without copying them.
  static Grid adoptCells(int columns, int rows, int classCount, std::vector<int32_t>&& cells);

  int columns() const noexcept { return columns_; }
  int rows() const noexcept { return rows_; }
  int classCount() const noexcept { return classCount_; }
  // 1-based; throws Error outside the grid.
  int32_t code(int column, int row) const;
  // Cells that hold data (codes other than 0 and -9999).
  int64_t validCellCount() const noexcept { return validCellCount_; }
  // All cells, row by row.
  std::span<const int32_t> cells() const noexcept { return cells_; }

 private:
  Grid() = default;
  friend class GridBuilder;

  int columns_ = 0;
  int rows_ = 0;
  int classCount_ = 0;
  int64_t validCellCount_ = 0;
  std::vector<int32_t> cells_;
};

// Whether a code marks a cell with data.
constexpr bool holdsData(int32_t code) noexcept { return code != 0 && code != -9999; }

// A grid in the free-form sample layout: columns and rows, the first and last class code,
// then the rows. Throws Error (with the file's name) when it cannot be read.
Grid readSampleFile(const std::filesystem::path& file);

class OpenFileList;

struct SampleFileOptions {
  // The console program's reading: sides up to kConsoleLargestGridSide, at most
  // kConsoleLargestClassCount classes and codes 1 to 35, refusals with their fixed messages
  // alone, and a missing file created empty (its reading then fails at the end of the
  // file). Otherwise the library's: nothing is created.
  bool consoleRules = false;
  // When given, the file is entered there while it is open (a full list refuses it:
  // openNoFreePlace); it is closed and leaves the list before a code is checked.
  OpenFileList* openFiles = nullptr;
};

// The same, the way options say. The failures come where the reading meets them: the
// header's sides and class count right after the header, a code out of range only once
// the file is closed.
Grid readSampleFile(const std::filesystem::path& file, const SampleFileOptions& options);
Grid readSampleText(std::string_view text, std::string_view name = "sampledata.txt");

}  // namespace vesculan
