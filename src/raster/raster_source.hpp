#pragma once
// Reading one band of a GIS raster through GDAL: the raster's size and georeferencing, the
// values of a window of cells with their no-data marks, and category names. The only code of
// the project that talks to GDAL; nothing of GDAL shows in this header.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "raster/raster_window.hpp"

namespace vesculan::import {

// What the raster's coordinate system says about the unit of its cell size.
enum class CoordinateUnitKind { None, Linear, Angular };

struct RasterDescription {
  std::string path;
  std::string driverName;  // GDAL's short name of the format, such as "GTiff"
  int64_t columnCount = 0;
  int64_t rowCount = 0;
  int bandNumber = 1;
  // The affine transform from (column, row) offsets to map coordinates, when the raster has one.
  std::optional<std::array<double, 6>> geoTransform;
  std::string projectionName;  // empty when the raster has no coordinate system
  std::string projectionAuthority;  // such as "EPSG:28992", or empty
  CoordinateUnitKind unitKind = CoordinateUnitKind::None;
  std::string unitName;      // "metre", "degree", ...
  double unitInMetres = 0;   // linear units: metres per unit
};

// The cells of a window, row-major, top row first, column 0 of the window first.
struct RasterCells {
  RasterWindow window;
  std::vector<double> values;     // the band's values; undefined where hasData is 0
  std::vector<uint8_t> hasData;   // 0 for the no-data value and for masked cells
};

// Registers GDAL's formats and keeps GDAL's own messages off standard error; the failures it
// reports come back as ImportFailure instead. Call once before the first RasterSource.
void prepareRasterLibrary();
// Releases what GDAL holds; call after the last RasterSource is gone.
void releaseRasterLibrary();

class RasterSource {
 public:
  // Opens the raster read-only and checks that the band exists. Throws ImportFailure.
  RasterSource(const std::string& path, int bandNumber);
  ~RasterSource();
  RasterSource(const RasterSource&) = delete;
  RasterSource& operator=(const RasterSource&) = delete;

  const RasterDescription& description() const { return description_; }

  // Reads the window, which must lie inside the raster. Throws ImportFailure.
  RasterCells readCells(const RasterWindow& window) const;

  // The name the raster's attribute table, or else its category names, give the value;
  // empty when it has none.
  std::string categoryName(double value) const;

 private:
  struct OpenRaster;
  std::unique_ptr<OpenRaster> raster_;
  RasterDescription description_;
};

}  // namespace vesculan::import
