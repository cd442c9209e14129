#pragma once
// Conditioning points from a table: a CSV file with a header naming the columns x, y and
// class (in any order, further columns ignored), one point a line. Each point is snapped to
// the cell that holds it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vesculan::cli {

// Whether the file reads as a point table: its name ends in .csv.
bool looksLikePointTable(const std::string& path);

// The class codes of the grid's cells (columns * rows, 0 where no point lies) and the table
// line of each cell's point (0 where none lies).
struct PointConditioning {
  std::vector<int32_t> codes;
  std::vector<int64_t> lines;
};

// The conditioning the table's points give the grid's cells. With a
// geoTransform (GDAL's order, north-up) x and y are map coordinates; without one they are
// the offsets from the grid's top-left corner in cell widths, x east and y south. Throws
// CliFailure for a line that cannot be read, a point outside the grid, a class outside
// 1..classCount, and two points of different classes in one cell (naming both).
PointConditioning readPointTable(const std::string& path, int columns, int rows, int classCount,
                                 const std::optional<std::array<double, 6>>& geoTransform);

}  // namespace vesculan::cli
