#include "raster_map_reader.hpp"

#include "cli_failure.hpp"

#ifdef VESCULAN_READS_RASTERS
#include <cmath>
#include <optional>
#include <vector>

#include "raster/class_mapping.hpp"
#include "raster/import_failure.hpp"
#include "raster/raster_limits.hpp"
#include "raster/raster_source.hpp"
#include "raster/raster_window.hpp"
#endif

namespace vesculan::cli {

#ifdef VESCULAN_READS_RASTERS
namespace {

// GDAL's registry for the time of one read.
class RasterLibraryUse {
 public:
  RasterLibraryUse() { import::prepareRasterLibrary(); }
  ~RasterLibraryUse() { import::releaseRasterLibrary(); }
  RasterLibraryUse(const RasterLibraryUse&) = delete;
  RasterLibraryUse& operator=(const RasterLibraryUse&) = delete;
};

// The side of a square, north-up cell; refuses rotated rasters and cells that are not square.
std::optional<double> cellSizeOf(const import::RasterDescription& raster, const std::string& path) {
  if (!raster.geoTransform) return std::nullopt;
  const std::array<double, 6>& transform = *raster.geoTransform;
  if (transform[2] != 0 || transform[4] != 0) {
    throw CliFailure("'" + path +
                     "' is a rotated raster; warp it north-up first (gdalwarp) and count that");
  }
  const double width = std::fabs(transform[1]);
  const double height = std::fabs(transform[5]);
  if (!(width > 0) || std::fabs(width - height) > 1e-9 * std::max(width, height)) {
    throw CliFailure("the cells of '" + path + "' are not square (" + std::to_string(width) +
                     " by " + std::to_string(height) +
                     "); resample it to square cells first (gdalwarp -tr) and count that");
  }
  return width;
}

std::optional<std::string> unitOf(const import::RasterDescription& raster) {
  if (raster.unitKind == import::CoordinateUnitKind::None || raster.unitName.empty()) {
    return std::nullopt;
  }
  return raster.unitName;
}

}  // namespace

LoadedMap readRasterMap(const std::string& path, const TransiogramsArguments& arguments) {
  try {
    const RasterLibraryUse use;
    const import::RasterSource source(path, arguments.band);
    const import::RasterDescription& raster = source.description();
    const std::optional<double> cellSize = cellSizeOf(raster, path);
    std::optional<import::RasterWindow> requested;
    if (arguments.window) {
      requested = import::RasterWindow{arguments.window->column, arguments.window->row,
                                       arguments.window->width, arguments.window->height};
    }
    const import::RasterWindow window = import::chooseWindow(
        requested, raster.columnCount, raster.rowCount, import::kLibraryLimits);
    std::vector<double> noDataValues;
    if (arguments.noData) noDataValues.push_back(*arguments.noData == 0 ? 0.0 : *arguments.noData);
    import::ClassifiedGrid classified = [&] {
      const import::RasterCells cells = source.readCells(window);
    return import::classifyCells(cells, noDataValues, import::kLibraryLimits);
  }
  ();
  LoadedMap map{Grid::fromCells(classified.columnCount, classified.rowCount, classified.lastClass,
                                classified.codes),
                {},
                cellSize,
                unitOf(raster),
                raster.driverName};
  classified.codes = {};
  for (int code = 1; code <= classified.lastClass; ++code) {
    ClassDescription description{code, std::nullopt, std::nullopt};
    for (const import::ClassEntry& entry : classified.classes) {
      if (entry.code == code) description.value = static_cast<double>(entry.rasterValue);
    }
    // Values kept as codes are their own values, present or not.
    if (!description.value && classified.mapping == import::MappingKind::KeptAsCodes) {
      description.value = code;
    }
    if (description.value) {
      std::string name = source.categoryName(*description.value);
      if (!name.empty()) description.name = std::move(name);
    }
    map.classes.push_back(std::move(description));
  }
  return map;
}
catch (const import::ImportFailure& failure) {
  const std::string message = failure.what();
  if (message.ends_with("not in a raster format GDAL can read")) {
    throw CliFailure(message + "; give --format sample if it is a sample file");
  }
  throw CliFailure(message);
}
}

#else

LoadedMap readRasterMap(const std::string& path, const TransiogramsArguments&) {
  throw CliFailure("'" + path +
                   "' is not a sample file, and this build reads no rasters; "
                   "build with GDAL (-DVESCULAN_BUILD_IMPORT=ON)");
}

#endif

}  // namespace vesculan::cli
