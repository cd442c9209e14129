#pragma once
// Categorical maps from GIS rasters, through GDAL (the library vesculan::raster): one band of
// a raster, its size, georeferencing and category names, the cells of a window with their
// no-data marks, and the values as class codes.
//
//   const vesculan::RasterBand band("landcover.tif");
//   const vesculan::RasterCells cells = band.read(band.wholeRaster());
//   const vesculan::ClassMapping mapping(vesculan::tallyValues(cells).values);
//   const vesculan::Grid grid = vesculan::classGrid(cells, mapping);
//
// A map read by windows (tiles) tallies the values of every window first and numbers the
// classes once, from the values of the whole map. Every failure is thrown as vesculan::Error:
// a raster that cannot be opened or read (6616), values that cannot be classes (6617), a
// window that leaves the raster (6609). Nothing of GDAL shows here, and GDAL prints nothing.
//
// Cells are read north-up and west to east whichever way the file stores them (a positive
// row step or a negative column step of its geotransform): rows, windows, descriptions and
// geotransforms all count from the north-west corner. A rotated raster, and one whose cells
// are not square, cannot be opened (6616).

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vesculan/grid.hpp"

namespace vesculan {

// A rectangle of raster cells: the offsets of its top-left cell from the raster's, from 0
// (row 0 is the northmost), and its size.
struct RasterWindow {
  int64_t column = 0;
  int64_t row = 0;
  int64_t width = 0;
  int64_t height = 0;
};

// What the raster's coordinate system says about the unit of its coordinates.
enum class CoordinateUnitKind { none, linear, angular };

struct RasterDescription {
  std::string path;
  std::string driverName;  // GDAL's short name of the format, such as "GTiff"
  int64_t columns = 0;
  int64_t rows = 0;
  int band = 1;
  // The affine transform from (column, row) offsets to map coordinates, in GDAL's order,
  // when the raster has one: of the cells as read, so its column step is positive and its
  // row step negative.
  std::optional<std::array<double, 6>> geoTransform;
  std::string projectionName;       // empty when the raster has no coordinate system
  std::string projectionAuthority;  // such as "EPSG:28992", or empty
  std::string projectionWkt;        // the coordinate system as WKT, or empty
  CoordinateUnitKind unitKind = CoordinateUnitKind::none;
  std::string unitName;     // "metre", "degree", ...; empty when unknown
  double unitInMetres = 0;  // linear units: metres per unit
};

// The sides of a cell in the raster's units: the lengths of a column step and a row step.
struct CellSize {
  double width = 0;
  double height = 0;
};

// The cells of a window, row-major, top row first.
struct RasterCells {
  RasterWindow window;
  std::vector<double> values;    // the band's values; undefined where hasData is 0
  std::vector<uint8_t> hasData;  // 0 for no data: the band's value, masked, a further value
};

// The bytes a window takes for each cell while it becomes a grid: its value, its no-data
// mark and its class code.
inline constexpr std::size_t kRasterBytesPerCell =
    sizeof(double) + sizeof(uint8_t) + sizeof(int32_t);

class RasterBand {
 public:
  // Opens band (from 1) of the raster read-only. The cells of noDataValues count as cells
  // without data, besides the band's no-data value and its mask. Throws Error: 6616 (also
  // for a rotated raster or cells that are not square), or 6609 for a band the raster does
  // not have.
  explicit RasterBand(const std::filesystem::path& path, int band = 1,
                      std::vector<double> noDataValues = {});
  // The same for a raster whose whole file is bytes, such as one read from a pipe; name is
  // what descriptions and messages call it.
  static RasterBand fromBytes(std::string bytes, const std::string& name, int band = 1,
                              std::vector<double> noDataValues = {});
  ~RasterBand();
  RasterBand(RasterBand&&) noexcept;
  RasterBand& operator=(RasterBand&&) noexcept;

  const RasterDescription& description() const noexcept { return description_; }
  int64_t columns() const noexcept { return description_.columns; }
  int64_t rows() const noexcept { return description_.rows; }
  RasterWindow wholeRaster() const noexcept { return {0, 0, columns(), rows()}; }
  // None without georeferencing.
  std::optional<CellSize> cellSize() const;
  // The band's own no-data value, if it has one.
  std::optional<double> noDataValue() const;
  const std::vector<double>& furtherNoDataValues() const noexcept { return noDataValues_; }

  // Throws Error: 6609 for a window that does not lie inside the raster, 6608 for one whose
  // cells take more than memoryBudgetBytes (kRasterBytesPerCell each; 0: the library's
  // default budget, half the machine's memory and at least 3.25 GiB), refused before
  // anything is read, 6616 when the cells cannot be read.
  RasterCells read(const RasterWindow& window, std::size_t memoryBudgetBytes = 0) const;

  // The name the raster's attribute table, or else its category names, give the value;
  // empty when it has none.
  std::string categoryName(double value) const;

 private:
  explicit RasterBand(std::vector<double> noDataValues);
  // Opens band_->libraryPath, path being what messages call it.
  void open(const std::string& path, int band);

  struct OpenBand;
  std::unique_ptr<OpenBand> band_;
  RasterDescription description_;
  std::vector<double> noDataValues_;
};

// The values of cells with data, each once, rising, with their cells.
struct ValueTally {
  std::vector<double> values;
  std::vector<int64_t> cellCounts;  // of each value
  int64_t noDataCells = 0;

  // Adds the tally of other cells (another window of the same map).
  ValueTally& operator+=(const ValueTally& other);
};

// Throws Error (6617) for a value that is not an integer, or too large for the integers a
// double holds exactly, naming the first in reading order.
ValueTally tallyValues(const RasterCells& cells);

// From raster values to class codes 1..K: when every value lies in 1 to kLargestKeptCode, the
// values are the codes as they stand; otherwise the distinct values are numbered 1 to K in
// rising order. No value becomes 0 or -9999, which would read as no data.
class ClassMapping {
 public:
  static constexpr int kLargestKeptCode = 35;

  // values: the distinct integer values of the map, rising, such as a tally gives them.
  // Throws Error (6617) without values (no cell holds data), for more than
  // kLargestClassCount of them, and for values that are not integers or not rising.
  explicit ClassMapping(std::vector<double> values);

  bool keepsValuesAsCodes() const noexcept { return keptAsCodes_; }
  // K: the largest code.
  int classCount() const noexcept { return classCount_; }
  // The distinct values, rising.
  std::span<const double> values() const noexcept { return values_; }
  // The code of a value of the map; 0 for any other value.
  int code(double value) const noexcept;
  // The value a code stands for: for codes kept, the code itself.
  std::optional<double> value(int code) const noexcept;

 private:
  std::vector<double> values_;
  bool keptAsCodes_ = true;
  int classCount_ = 0;
};

// The cells as a grid of the mapping's classes, cells without data -9999. Throws Error (6617)
// for a value with data that the mapping does not hold, naming its place in the raster.
Grid classGrid(const RasterCells& cells, const ClassMapping& mapping);

// Where a raster written lies: the affine transform and the coordinate system (WKT) of the
// raster it is made like; none for a raster of cells alone.
struct RasterGeoreference {
  std::optional<std::array<double, 6>> geoTransform;
  std::string projectionWkt;
};

// Writes bands of columns x rows cells (band by band, each row by row, the top row first)
// as a GeoTIFF (deflate-compressed), 32-bit integers with noData as the bands' no-data
// value, or 32-bit floats. Throws Error (6421, 6422) naming the file when it cannot be
// written.
void writeGeoTiff(const std::filesystem::path& path, int64_t columns, int64_t rows, int bands,
                  std::span<const int32_t> cells, const RasterGeoreference& georeference,
                  std::optional<int32_t> noData = std::nullopt);
void writeGeoTiff(const std::filesystem::path& path, int64_t columns, int64_t rows, int bands,
                  std::span<const float> values, const RasterGeoreference& georeference);

}  // namespace vesculan
