/*
 * Loads a window of one raster band as a grid of class codes with a description of each class. The
 * band is opened, a window is chosen, and its values are tallied into a mapping that then codes
 * the cells and names the classes. Failures of the library and of the window choice leave as
 * CliFailure. In a build without raster support, the same function only throws.
 */
#include "raster_map_reader.hpp"

#include "cli_failure.hpp"

#ifdef VESCULAN_READS_RASTERS
#include <optional>
#include <utility>
#include <vector>

#include "raster_window_choice.hpp"
#include "vesculan/error.hpp"
#include "vesculan/raster.hpp"
#endif

namespace vesculan::cli {

#ifdef VESCULAN_READS_RASTERS
namespace {

// The windows vesculan counts: the library's largest grids.
constexpr GridCapacity kCountedGridCapacity{kLargestGridSide, "the grids vesculan counts"};

// The side of a cell; the raster component refuses rotated rasters and cells that are not
// square.
std::optional<double> cellSizeOf(const RasterBand& band) {
  const std::optional<CellSize> size = band.cellSize();
  if (!size) return std::nullopt;
  return size->width;
}

// A unit is reported only when the raster has both a kind of unit and a name for it.
std::optional<std::string> unitOf(const RasterDescription& raster) {
  if (raster.unitKind == CoordinateUnitKind::none || raster.unitName.empty()) {
    return std::nullopt;
  }
  return raster.unitName;
}

}  // namespace

LoadedMap readRasterMap(const std::string& path, const TransiogramsArguments& arguments,
                        std::string* bytes) {
  try {
    std::vector<double> noDataValues;
    // Negative zero compares equal to 0, so it is passed on as plain 0.0.
    if (arguments.noData) noDataValues.push_back(*arguments.noData == 0 ? 0.0 : *arguments.noData);
    std::optional<RasterBand> opened;
    // The bytes are moved out, so the caller's string must not be relied on afterwards. The path
    // is still passed along with them.
    if (bytes != nullptr) {
      opened.emplace(RasterBand::fromBytes(std::move(*bytes), path, arguments.band,
                                           std::move(noDataValues)));
    } else {
      opened.emplace(path, arguments.band, std::move(noDataValues));
    }
    const RasterBand& band = *opened;
    const RasterDescription& raster = band.description();
    const std::optional<double> cellSize = cellSizeOf(band);
    std::optional<RasterWindow> requested;
    if (arguments.window) {
      requested = RasterWindow{arguments.window->column, arguments.window->row,
                               arguments.window->width, arguments.window->height};
    }
    const RasterWindow window =
        chooseWindow(requested, raster.columns, raster.rows, kCountedGridCapacity);
    // These two are declared outside the block so that they outlive the cells, which are released
    // at its end, before the class list is built. The mapping has to come first because classGrid
    // codes the cells with it.
    std::optional<ClassMapping> mapping;
    std::optional<Grid> grid;
    {
      const RasterCells cells = band.read(window);
      mapping.emplace(tallyValues(cells).values);
      grid.emplace(classGrid(cells, *mapping));
    }
    LoadedMap map{std::move(*grid), {}, cellSize, unitOf(raster), raster.driverName};
    // Classes are added in code order, so the class with code k is at index k - 1.
    for (int code = 1; code <= mapping->classCount(); ++code) {
      // Values kept as codes are their own values, present or not.
      ClassDescription description{code, mapping->value(code), std::nullopt};
      if (description.value) {
        std::string name = band.categoryName(*description.value);
        // An empty category name leaves name unset rather than set to an empty string.
        if (!name.empty()) description.name = std::move(name);
      }
      map.classes.push_back(std::move(description));
    }
    return map;
  } catch (const WindowRefusal& refusal) {
    throw CliFailure(refusal.what());
  } catch (const Error& error) {
    const std::string message = error.what();
    // The hint depends on the ending of the library's message; if that wording changes, the error
    // is still reported, but without the advice on --format.
    if (message.ends_with("not in a raster format GDAL can read")) {
      throw CliFailure(message + "; give --format sample if it is a sample file");
    }
    throw CliFailure(message);
  }
}

#else

// Has the same signature as the raster version, so callers compile unchanged in either build.
LoadedMap readRasterMap(const std::string& path, const TransiogramsArguments&,
                        std::string*) {
  throw CliFailure("'" + path +
                   "' is not a sample file, and this build reads no rasters; "
                   "build with GDAL (-DVESCULAN_BUILD_IMPORT=ON)");
}

#endif

}  // namespace vesculan::cli
