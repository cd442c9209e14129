/*
 * Builds the text that tells the user what was read, how values became classes and which files
 * were written. formatImportSummary joins one line per topic, most of them worded by a small
 * helper. The longest part is the cell size, which is worked out from the geotransform and, where
 * the unit allows, also given in metres. Nothing is printed or changed here; the caller gets a
 * string.
 */
#include "import_summary.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace vesculan::import {
namespace {

// Metres along a degree of a great circle of the mean Earth sphere.
constexpr double kMetresPerDegree = 6371008.8 * std::numbers::pi / 180.0;

std::string shortestText(double value) {
  char buffer[64];
  // Without a precision, to_chars gives the shortest text that reads back as the same double, so
  // 0.1 stays "0.1". It writes no terminating zero, hence the string built from two pointers.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// The format must hold exactly one conversion for a double. A result longer than 63 characters
// would be cut.
std::string roundedText(double value, const char* format) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

std::string describeWindow(const RasterDescription& raster, const RasterWindow& window) {
  if (window.column == 0 && window.row == 0 && window.width == raster.columns &&
      window.height == raster.rows) {
    return "the whole raster";
  }
  // The last column and row are inclusive: column 10 with width 5 reads "columns 10 to 14".
  return "columns " + std::to_string(window.column) + " to " +
         std::to_string(window.column + window.width - 1) + ", rows " +
         std::to_string(window.row) + " to " + std::to_string(window.row + window.height - 1) +
         " of the raster (counted from 0)";
}

std::string describeMapping(const ClassifiedGrid& grid) {
  if (grid.mapping == MappingKind::KeptAsCodes) {
    return "raster values kept as class codes (they all lie in 1 to " +
           std::to_string(kConsoleLargestClassCount) + ")";
  }
  std::string text = std::to_string(grid.classes.size()) +
                     " distinct raster values numbered 1 to " + std::to_string(grid.lastClass) +
                     " in rising order: ";
  // Each pair reads "raster value -> code", so values 3 and 7 numbered in order give "3 -> 1, 7 ->
  // 2".
  for (size_t index = 0; index < grid.classes.size(); ++index) {
    if (index > 0) text += ", ";
    text += std::to_string(grid.classes[index].rasterValue) + " -> " +
            std::to_string(grid.classes[index].code);
  }
  return text;
}

std::string describeClasses(const ClassifiedGrid& grid) {
  const std::string range = "class range 1 to " + std::to_string(grid.lastClass);
  // Equal numbers mean that every code of the range occurs. With 3 classes and a lastClass of 5
  // the text is "3 present in the class range 1 to 5".
  if (grid.classes.size() == static_cast<size_t>(grid.lastClass)) {
    return std::to_string(grid.classes.size()) + " (" + range + ")";
  }
  return std::to_string(grid.classes.size()) + " present in the " + range;
}

std::string describeProjection(const RasterDescription& raster) {
  if (raster.projectionName.empty()) return "none given";
  if (raster.projectionAuthority.empty()) return raster.projectionName;
  return raster.projectionName + " (" + raster.projectionAuthority + ")";
}

}  // namespace

std::string describeCellSize(const RasterDescription& raster, const RasterWindow& window) {
  if (!raster.geoTransform) return "unknown (the raster has no georeferencing)";
  const std::array<double, 6>& transform = *raster.geoTransform;
  // One column moves the map position by (transform[1], transform[4]) and one row by
  // (transform[2], transform[5]). The cross terms 2 and 4 are zero when the grid lies along the
  // map axes.
  const bool rotated = transform[2] != 0 || transform[4] != 0;
  // The sides are the lengths of those two steps, which holds for rotated grids and drops the
  // sign: 30 and -30 on an unrotated grid give 30 x 30.
  const double width = std::hypot(transform[1], transform[4]);
  const double height = std::hypot(transform[2], transform[5]);

  std::string text = shortestText(width) + " x " + shortestText(height);
  switch (raster.unitKind) {
    case CoordinateUnitKind::none:
      text += " (the raster names no coordinate system, so the unit is unknown)";
      break;
    case CoordinateUnitKind::linear:
      text += " " + (raster.unitName.empty() ? std::string("units") : raster.unitName);
      // Metres are added only when the factor is known and would change the numbers: a width of
      // 100 with a factor of 0.3048 gives 30.48 m.
      if (raster.unitInMetres > 0 && raster.unitInMetres != 1) {
        text += " (" + roundedText(width * raster.unitInMetres, "%.6g") + " x " +
                roundedText(height * raster.unitInMetres, "%.6g") + " m)";
      }
      break;
    case CoordinateUnitKind::angular: {
      text += " " + (raster.unitName.empty() ? std::string("degree") : raster.unitName);
      // The ground size at the latitude of the window's centre; GDAL gives geographic
      // coordinates in degrees, and a geotransform always has longitude along x.
      const double centreColumn = static_cast<double>(window.column) + window.width / 2.0;
      const double centreRow = static_cast<double>(window.row) + window.height / 2.0;
      const double latitude =
          transform[3] + transform[4] * centreColumn + transform[5] * centreRow;
      // A value beyond 90 degrees is no latitude, so the ground size is left out rather than
      // computed from it.
      if (std::fabs(latitude) <= 90) {
        // Meridians draw together towards the poles, so only the east-west side shrinks with the
        // cosine: 0.01 degree cells at latitude 60 measure about 556.0 x 1112.0 m.
        const double eastWest =
            width * kMetresPerDegree * std::cos(latitude * std::numbers::pi / 180.0);
        const double northSouth = height * kMetresPerDegree;
        text += " (about " + roundedText(eastWest, "%.1f") + " x " +
                roundedText(northSouth, "%.1f") + " m at latitude " +
                roundedText(latitude, "%.4f") + ")";
      }
      break;
    }
  }
  if (rotated) text += "; the grid is rotated against the map axes";
  // The tolerance is relative to the larger side, so rounding in the geotransform does not make
  // square cells count as unequal: 30 and 30.00000001 still pass as square.
  if (std::fabs(width - height) > 1e-9 * std::max(width, height)) {
    text += "; the cells are not square, but the transiogram lags count both sides as one "
            "cell width";
  }
  return text;
}

std::string formatImportSummary(const RasterDescription& raster, const RasterWindow& window,
                                const ClassifiedGrid& grid, const ImportedFiles& files) {
  // One factor is widened first, so the product is computed in 64 bits.
  const int64_t cellCount = static_cast<int64_t>(grid.columnCount) * grid.rowCount;
  std::string text;
  text += "Raster: " + quoted(raster.path) + " (" + raster.driverName + "), " +
          std::to_string(raster.columns) + " x " + std::to_string(raster.rows) +
          " cells, band " + std::to_string(raster.band) + "\n";
  text += "Window: " + describeWindow(raster, window) + "\n";
  text += "Grid: " + std::to_string(grid.columnCount) + " columns x " +
          std::to_string(grid.rowCount) + " rows, top row first\n";
  text += "Mapping: " + describeMapping(grid) + "\n";
  text += "Classes: " + describeClasses(grid) + "\n";
  text += "No-data cells: " + std::to_string(grid.noDataCellCount) + " of " +
          std::to_string(cellCount) + "\n";
  text += "Cell size: " + describeCellSize(raster, window) + "\n";
  text += "Projection: " + describeProjection(raster) + "\n";
  text += "Wrote " + files.samplePath.string() + " and " + files.legendPath.string() + "\n";
  return text;
}

}  // namespace vesculan::import
