/*
 * Exposes one raster band to Python as numpy arrays of class codes. A read turns the Python window
 * into a RasterWindow, reads its cells, maps their values to codes through a ClassMapping and
 * copies the grid into an array. read_classes numbers the codes from the values of its own window,
 * while distinct_values and read_cells split that job, so that a caller can gather values over
 * several windows and then read each window with one shared numbering. The raster work runs with
 * the GIL released, so results pass through plain C++ objects and become Python objects once the
 * GIL is held again.
 */
#include "raster_binding.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "vesculan/raster.hpp"

namespace py = pybind11;

namespace vesculan::python {
namespace {

// A window as Python gives it: (column, row, width, height), offsets from 0; None for the
// whole raster.
using WindowTuple = std::optional<std::tuple<int64_t, int64_t, int64_t, int64_t>>;

// Works on plain C++ values, so it may run with the GIL released, as distinct_values and
// read_cells do.
RasterWindow windowOf(const RasterBand& band, const WindowTuple& window) {
  if (!window) return band.wholeRaster();
  const auto [column, row, width, height] = *window;
  return RasterWindow{column, row, width, height};
}

// The grid's codes as an int32 array (rows, columns), 0 for no data.
py::array_t<int32_t> cellArray(const Grid& grid) {
  py::array_t<int32_t> cells({static_cast<py::ssize_t>(grid.rows()),
                              static_cast<py::ssize_t>(grid.columns())});
  int32_t* out = cells.mutable_data();
  // The copy runs straight through the array, so it relies on grid.cells() going row by row and
  // holding rows times columns codes. Every code that holdsData rejects becomes 0, which leaves
  // Python a single code for no data.
  for (const int32_t code : grid.cells()) *out++ = holdsData(code) ? code : 0;
  return cells;
}

// The caller picks the element type: read_classes stores the tally's double values as int64, while
// distinct_values keeps them as double.
template <typename Value, typename From>
py::array_t<Value> arrayOf(const std::vector<From>& values) {
  py::array_t<Value> array(static_cast<py::ssize_t>(values.size()));
  for (size_t index = 0; index < values.size(); ++index) {
    array.mutable_data()[index] = static_cast<Value>(values[index]);
  }
  return array;
}

// The window's affine transform in GDAL's order, when the raster has one.
py::object windowTransform(const RasterDescription& raster, const RasterWindow& window) {
  if (!raster.geoTransform) return py::none();
  const std::array<double, 6>& t = *raster.geoTransform;
  const double column = static_cast<double>(window.column);
  const double row = static_cast<double>(window.row);
  // Only the origin moves; cell sizes and rotation terms stay. With t = (500000, 30, 0, 4200000,
  // 0, -30) and a window at column 10, row 20, the origin becomes (500300, 4199400).
  return py::make_tuple(t[0] + t[1] * column + t[2] * row, t[1], t[2],
                        t[3] + t[4] * column + t[5] * row, t[4], t[5]);
}

// Everything vesculan.read_raster returns, but for the objects rasterio would make.
py::dict readWhole(const RasterBand& band, const WindowTuple& requested,
                   std::size_t memoryBudget) {
  const RasterWindow window = windowOf(band, requested);
  // Declared empty outside the block and filled inside it, so the results outlive the GIL release
  // without needing default constructors.
  std::optional<ValueTally> tally;
  std::optional<ClassMapping> mapping;
  std::optional<Grid> grid;
  std::vector<std::string> names;
  {
    // No Python object may be touched until this block ends, which is why names are gathered as
    // std::string and turned into a list later.
    py::gil_scoped_release withoutGil;
    const RasterCells cells = band.read(window, memoryBudget);
    tally.emplace(tallyValues(cells));
    // The order matters: the tally supplies the values, the mapping numbers them, and the grid
    // needs that numbering.
    mapping.emplace(tally->values);
    grid.emplace(classGrid(cells, *mapping));
    for (const double value : tally->values) names.push_back(band.categoryName(value));
  }
  std::vector<int64_t> codes;
  // codes, names and values share one order, so entry i of each describes the same class.
  for (const double value : tally->values) codes.push_back(mapping->code(value));
  py::list nameList;
  for (const std::string& name : names) {
    // A class without a category name gives None rather than an empty string. The casts give both
    // branches of the conditional the same type.
    nameList.append(name.empty() ? py::object(py::none()) : py::object(py::str(name)));
  }
  const RasterDescription& raster = band.description();
  const std::optional<CellSize> size = band.cellSize();
  py::dict result;
  result["cells"] = cellArray(*grid);
  result["class_count"] = mapping->classCount();
  result["codes"] = arrayOf<int64_t>(codes);
  result["values"] = arrayOf<int64_t>(tally->values);
  result["names"] = nameList;
  result["cell_counts"] = arrayOf<int64_t>(tally->cellCounts);
  // A raster without georeferencing has cells of one unit, as GDAL's default transform says.
  result["resolution"] = size ? py::make_tuple(size->width, size->height)
                              : py::make_tuple(1.0, 1.0);
  result["transform"] = windowTransform(raster, window);
  result["crs_wkt"] = raster.projectionWkt;
  return result;
}

}  // namespace

void bindRaster(py::module_& module) {
  py::class_<RasterBand>(module, "RasterBand", "One band of a raster, opened read-only.")
      .def(py::init([](const std::filesystem::path& path, int band, std::vector<double> noData) {
             // pybind11 has already converted the arguments to C++ values, so opening the raster
             // needs no GIL.
             py::gil_scoped_release withoutGil;
             return RasterBand(path, band, std::move(noData));
           }),
           py::arg("path"), py::arg("band"), py::arg("nodata"))
      .def_property_readonly("columns", &RasterBand::columns)
      .def_property_readonly("rows", &RasterBand::rows)
      .def("read_classes", &readWhole, py::arg("window"), py::arg("memory_budget") = 0,
           "The window's cells as class codes numbered from its own values, with its classes "
           "(a dict).")
      .def(
          "distinct_values",
          [](const RasterBand& band, const WindowTuple& window, std::size_t memoryBudget) {
            std::vector<double> values;
            {
              py::gil_scoped_release withoutGil;
              values = tallyValues(band.read(windowOf(band, window), memoryBudget)).values;
            }
            return arrayOf<double>(values);
          },
          py::arg("window"), py::arg("memory_budget") = 0,
          "The distinct values with data in the window, rising.")
      .def(
          "read_cells",
          [](const RasterBand& band, const WindowTuple& window, std::vector<double> values,
             std::size_t memoryBudget) {
            std::optional<Grid> grid;
            {
              py::gil_scoped_release withoutGil;
              // The same values must be passed for each window of a map. A window that holds only
              // the value 7 then still gives it the code it has in the whole map.
              const ClassMapping mapping(std::move(values));
              grid.emplace(classGrid(band.read(windowOf(band, window), memoryBudget), mapping));
            }
            return cellArray(*grid);
          },
          py::arg("window"), py::arg("values"), py::arg("memory_budget") = 0,
          "The window's cells as class codes numbered from the values of the whole map, 0 "
          "for no data.");
  // Builds the same kind of mapping as read_cells, so the count fits the codes read with the same
  // values.
  module.def(
      "class_count_of_values",
      [](std::vector<double> values) { return ClassMapping(std::move(values)).classCount(); },
      py::arg("values"), "The class count of a map of these distinct values, rising.");
}

}  // namespace vesculan::python
