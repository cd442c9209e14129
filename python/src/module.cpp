// The extension module vesculan._core: the library's estimate, tiles, result files, sample
// reader, figure and rasters for the Python package. Arguments are checked in the package's Python layer;
// here the cells become a Grid, the count runs without the GIL, and a library failure
// becomes vesculan.Error.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <cerrno>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "gil_free_call.hpp"
#include "grid_conversion.hpp"
#include "model_state.hpp"
#include "picklable.hpp"
#ifdef VESCULAN_PYTHON_READS_RASTERS
#include "raster_binding.hpp"
#endif
#include "figure_model.hpp"
#include "result_arrays.hpp"
#include "spatial_arguments.hpp"
#include "simulation_binding.hpp"
#include "vesculan/files.hpp"
#include "vesculan/vesculan.hpp"

namespace py = pybind11;

namespace vesculan::python {
namespace {

// There is no default case, so a compiler can warn when a new enumerator has no name here. The
// return after the switch covers a value outside the enumerators and gives the same empty string
// as none.
const char* operationName(ErrorOperation operation) {
  switch (operation) {
    case ErrorOperation::none: return "";
    case ErrorOperation::open: return "OPEN";
    case ErrorOperation::read: return "READ";
    case ErrorOperation::write: return "WRITE";
    case ErrorOperation::close: return "CLOSE";
    case ErrorOperation::math: return "MATH";
  }
  return "";
}

// Every ErrorCode member as (name, value), for vesculan.ErrorCode.
std::vector<std::pair<std::string, int>> errorCodeMembers() {
  std::vector<std::pair<std::string, int>> members;
  for (const ErrorCode code : errorCodes()) {
    // The number is the same cast of the code that raiseLibraryError passes on, so a raised
    // error's code can be matched against these members.
    members.emplace_back(errorCodeName(code), static_cast<int>(code));
  }
  return members;
}

// Raises vesculan.Error (defined in Python) for a library failure.
void raiseLibraryError(const Error& error) {
  // The Python class is looked up when a failure occurs, so loading this extension does not itself
  // import vesculan._errors. The caller must hold the GIL, as everything here touches Python
  // objects.
  const py::object errorType = py::module_::import("vesculan._errors").attr("Error");
  // The seven arguments are positional, so their order must agree with the constructor of the
  // Python class.
  const py::object instance =
      errorType(error.what(), static_cast<int>(error.code()), error.arithmetic(),
                operationName(error.operation()), error.fileName(), error.message(),
                error.detail());
  // Python takes its own references to the type and the instance, so the local handles may go out
  // of scope with the error still set.
  PyErr_SetObject(errorType.ptr(), instance.ptr());
}


// The settings of a count over a 2-D array, shared by estimate and estimate_tile. Both fill the
// fields up to progress by position and set later ones by name, so a field inserted among the
// first five would shift the values after it.
struct EstimateArguments {
  int width = 1;
  std::optional<int> maxLag;
  std::vector<std::pair<double, double>> directions;  // (azimuth, tolerance)
  int threads = 0;
  py::object progress;  // None or a callable taking the share done
  std::optional<std::pair<int, int>> tile;  // (columns, rows) of the tile at the top left
  std::size_t memoryBudgetBytes = 0;  // 0: the library's default
  bool maxLagGiven = false;  // refuse a maxLag beyond the farthest pair of valid cells
};


// The numpy cells are turned into a Grid while the GIL is still held. The count then works on that
// Grid and needs no Python object except through the progress callback. Errors in the arguments
// are therefore raised before any counting starts.
Transiograms estimateFromArray(CellSource source, const EstimateArguments& arguments) {
  const Grid grid = gridFromArray(source);
  // The limit is tested only when the caller marks the lag as given. A lag equal to the farthest
  // one passes: with a farthest lag of 9, max_lag 9 is counted and 12 raises ValueError. The tile
  // binding leaves the mark false, so its lag is not compared with the cells of one block.
  if (arguments.maxLagGiven && arguments.maxLag) {
    const int farthest = farthestPairLag(grid, arguments.width);
    if (*arguments.maxLag > farthest) {
      throw py::value_error("max_lag " + std::to_string(*arguments.maxLag) +
                            " lies beyond lag " + std::to_string(farthest) +
                            ", the lag of the farthest pair of valid cells at width " +
                            std::to_string(arguments.width) + "; give max_lag " +
                            std::to_string(farthest) + " or less");
    }
  }
  EstimateOptions options;
  options.width = arguments.width;
  options.maxLag = arguments.maxLag;
  for (const auto& [azimuth, tolerance] : arguments.directions) {
    options.directions.push_back(Direction{azimuth, tolerance});
  }
  options.threads = arguments.threads;
  options.memoryBudgetBytes = arguments.memoryBudgetBytes;
  return countWithoutGil<Transiograms>(
      arguments.progress, [&](const std::function<bool(double)>& progress) {
        // The callback arrives only inside this call, so it is set on a copy and the captured
        // options stay as they were built.
        EstimateOptions withProgress = options;
        withProgress.progress = progress;
        if (arguments.tile) {
          // The pair holds columns first and then rows, the reverse of a numpy shape, and the
          // arguments here follow that order.
          return estimateTile(grid, arguments.tile->first, arguments.tile->second, withProgress);
        }
        return estimate(grid, withProgress);
      });
}

using CodeArray = py::array_t<int32_t, py::array::c_style | py::array::forcecast>;
using CoordinateArray = py::array_t<double, py::array::c_style | py::array::forcecast>;
using HoleArray = py::array_t<int64_t, py::array::c_style | py::array::forcecast>;

// A 3-D (layers, rows, columns) or 2-D (rows, columns) array of codes, no data already 0.
Transiograms estimateSpacedArray(const CodeArray& cells, int classCount,
                                 SpacedEstimateOptions options, const py::object& progress) {
  // The span looks straight into the numpy buffer without a copy. That needs the contiguous layout
  // CodeArray asks for, and an array that outlives the count; the caller's argument keeps it
  // alive.
  const std::span<const int32_t> codes(cells.data(), static_cast<size_t>(cells.size()));
  auto count = [&](const std::function<bool(double)>& callback) {
    options.progress = callback;
    // Three axes select the layered grid, and anything else takes the 2-D path below. An array of
    // shape (2, 50, 80) becomes 2 layers of 50 rows and 80 columns.
    if (cells.ndim() == 3) {
      const LayeredGrid grid = LayeredGrid::fromCells(
          static_cast<int>(cells.shape(0)), static_cast<int>(cells.shape(1)),
          static_cast<int>(cells.shape(2)), classCount, codes);
      return estimateSpaced(grid, options);
    }
    // Unlike the layered factory, this one takes columns before rows, so an array of shape (50,
    // 80) passes 80 and then 50. Swapping them would keep the cell count right but break the rows
    // in the wrong places.
    const Grid grid = Grid::fromCells(static_cast<int>(cells.shape(1)),
                                      static_cast<int>(cells.shape(0)), classCount, codes);
    return estimateSpaced(grid, options);
  };
  return countWithoutGil<Transiograms>(progress, count);
}

Transiograms estimatePointArrays(const CoordinateArray& coordinates, const CodeArray& codes,
                                 const std::optional<HoleArray>& holes,
                                 PointEstimateOptions options, const py::object& progress) {
  PointSet points;
  // Reading shape(1) relies on the binding having refused arrays that are not 2-D. The coordinates
  // stay one flat run, point by point: 10 points with 3 coordinates are 30 values.
  points.dimensions = static_cast<int>(coordinates.shape(1));
  // These are views of the numpy buffers, not copies, so the arrays must stay alive until the
  // count returns. Without holes that view keeps its default.
  points.coordinates = {coordinates.data(), static_cast<size_t>(coordinates.size())};
  points.codes = {codes.data(), static_cast<size_t>(codes.size())};
  if (holes) points.holes = {holes->data(), static_cast<size_t>(holes->size())};
  return countWithoutGil<Transiograms>(
      progress, [&](const std::function<bool(double)>& callback) {
        options.progress = callback;
        return estimatePoints(points, options);
      });
}

// The lag map's arrays: pairs (K, K, 2M + 1, 2M + 1) indexed [from, to, dr + M, dc + M],
// from_pairs without the to-axis, probabilities NaN where from_pairs is 0.
py::dict lagMapArrays(const LagMap& map) {
  const py::ssize_t classes = map.classCount();
  // Offsets run from -M to M, so M = 3 gives a side of 7 and offset 0 sits at index 3.
  const py::ssize_t side = 2 * map.maxOffset() + 1;
  py::array_t<int64_t> pairs({classes, classes, side, side});
  py::array_t<int64_t> fromPairs({classes, side, side});
  py::array_t<double> probabilities({classes, classes, side, side});
  const auto counts = map.pairCounts();
  // The counts can be copied in one run because pairCounts() is already laid out in the index
  // order of this array.
  std::copy(counts.begin(), counts.end(), pairs.mutable_data());
  int64_t* totals = fromPairs.mutable_data();
  double* shares = probabilities.mutable_data();
  const int offset = map.maxOffset();
  // Both output pointers only move forward, so the nesting of the loops must follow the axis order
  // of the arrays. The from-pairs are filled once per class, outside the loop over to: with 2
  // classes and M = 1 that makes 18 totals against 36 shares.
  for (int from = 1; from <= map.classCount(); ++from) {
    for (int dr = -offset; dr <= offset; ++dr) {
      for (int dc = -offset; dc <= offset; ++dc) *totals++ = map.fromPairs(from, dc, dr);
    }
    for (int to = 1; to <= map.classCount(); ++to) {
      for (int dr = -offset; dr <= offset; ++dr) {
        for (int dc = -offset; dc <= offset; ++dc) {
          // The lag map's getters take the column offset before the row offset, while the arrays
          // are indexed by row offset first.
          const std::optional<double> p = map.probability(from, to, dc, dr);
          *shares++ = p ? *p : std::numeric_limits<double>::quiet_NaN();
        }
      }
    }
  }
  py::dict arrays;
  arrays["pairs"] = pairs;
  arrays["from_pairs"] = fromPairs;
  arrays["probabilities"] = probabilities;
  arrays["max_offset"] = map.maxOffset();
  return arrays;
}

py::tuple readSampleFileCells(const std::filesystem::path& file) {
  // The optional lets the grid be made inside the scope without the GIL and used after it. The GIL
  // is back at the closing brace, before the numpy array is created, and it also comes back if
  // reading throws.
  std::optional<Grid> grid;
  {
    py::gil_scoped_release withoutGil;
    grid.emplace(readSampleFile(file));
  }
  py::array_t<int32_t> cells({static_cast<py::ssize_t>(grid->rows()),
                              static_cast<py::ssize_t>(grid->columns())});
  const auto codes = grid->cells();
  std::copy(codes.begin(), codes.end(), cells.mutable_data());
  return py::make_tuple(std::move(cells), grid->classCount());
}

// A K x K array of f(from, to), classes from 1.
template <typename Entry>
py::array_t<double> classMatrix(int classCount, Entry entry) {
  // Class 1 sits at index 0, so entry(i, j) is found at [i - 1, j - 1]. The pointer walks the new
  // array row by row and depends on from being the outer loop.
  py::array_t<double> matrix({static_cast<py::ssize_t>(classCount),
                              static_cast<py::ssize_t>(classCount)});
  double* out = matrix.mutable_data();
  for (int from = 1; from <= classCount; ++from) {
    for (int to = 1; to <= classCount; ++to) *out++ = entry(from, to);
  }
  return matrix;
}

// The one-axis counterpart of classMatrix: the value of class k goes to index k - 1, so with 3
// classes the last one is at index 2.
py::array_t<double> classVector(int classCount, const std::function<double(int)>& entry) {
  py::array_t<double> vector(static_cast<py::ssize_t>(classCount));
  for (int k = 1; k <= classCount; ++k) vector.mutable_data()[k - 1] = entry(k);
  return vector;
}

// An empty maxLag is passed on as empty, which leaves the choice of lags to the library.
FitOptions fitOptionsOf(int direction, std::optional<int> maxLag, bool fixProportions) {
  FitOptions options;
  options.direction = direction;
  options.maxLag = maxLag;
  options.fixProportions = fixProportions;
  return options;
}

// Registers the two fitted models. Their array properties are built anew at each access, so
// writing into such an array does not change the model, and reading a property inside a loop
// repeats the work of filling it. Each class is also given the pair of state functions that
// pickling and copying use.
void bindModels(py::module_& module) {
  picklable(py::class_<MarkovChainModel>(module, "MarkovChainModel",
                                         "A fitted continuous-lag Markov chain."),
            &markovChainState, &markovChainFromState)
      .def_property_readonly("rate_matrix",
                             [](const MarkovChainModel& model) {
                               return classMatrix(model.classCount(), [&](int i, int j) {
                                 return model.rate(i, j);
                               });
                             })
      .def_property_readonly("embedded",
                             [](const MarkovChainModel& model) {
                               return classMatrix(model.classCount(), [&](int i, int j) {
                                 return model.embedded(i, j);
                               });
                             })
      .def_property_readonly("pair_errors",
                             [](const MarkovChainModel& model) {
                               return classMatrix(model.classCount(), [&](int i, int j) {
                                 return model.pairError(i, j);
                               });
                             })
      .def_property_readonly("mean_lengths",
                             [](const MarkovChainModel& model) {
                               return classVector(model.classCount(),
                                                  [&](int k) { return model.meanLength(k); });
                             })
      .def_property_readonly("proportions",
                             [](const MarkovChainModel& model) {
                               return classVector(model.classCount(), [&](int k) {
                                 return model.impliedProportion(k);
                               });
                             })
      .def_property_readonly("error", &MarkovChainModel::error)
      .def(
          "matrix_at",
          [](const MarkovChainModel& model, double h) {
            // The model is asked once for each class pair at the same h, so 4 classes take 16
            // evaluations per call.
            return classMatrix(model.classCount(),
                               [&](int i, int j) { return model.probability(i, j, h); });
          },
          py::arg("h"), "exp(R h) as a (K, K) array.");
  picklable(py::class_<BasicModels>(module, "BasicModels",
                                    "Fitted basic models, one range per class pair."),
            &basicModelsState, &basicModelsFromState)
      .def_property_readonly("ranges",
                             [](const BasicModels& model) {
                               return classMatrix(model.classCount(), [&](int i, int j) {
                                 return model.range(i, j);
                               });
                             })
      .def_property_readonly("pair_errors",
                             [](const BasicModels& model) {
                               return classMatrix(model.classCount(), [&](int i, int j) {
                                 return model.pairError(i, j);
                               });
                             })
      .def_property_readonly("leaves_unit_interval",
                             [](const BasicModels& model) {
                               // The flags go out as 1.0 and 0.0 because classMatrix makes arrays
                               // of doubles. Python code that wants to index with them has to
                               // convert them to bool first.
                               return classMatrix(model.classCount(), [&](int i, int j) {
                                 return model.leavesUnitInterval(i, j) ? 1.0 : 0.0;
                               });
                             })
      .def_property_readonly("at_bound",
                             [](const BasicModels& model) {
                               return classMatrix(model.classCount(), [&](int i, int j) {
                                 return model.atBound(i, j) ? 1.0 : 0.0;
                               });
                             })
      .def_property_readonly("error", &BasicModels::error)
      .def(
          "matrix_at",
          [](const BasicModels& model, double h) {
            return classMatrix(model.classCount(),
                               [&](int i, int j) { return model.probability(i, j, h); });
          },
          py::arg("h"), "The models at h as a (K, K) array.");
}

MarkovChainModel fitMarkov(const Transiograms& result, int direction, std::optional<int> maxLag,
                           bool fixProportions) {
  // The guard lasts until the function returns. That is allowed because the fit and its options
  // are plain C++ values; the model becomes a Python object afterwards, with the GIL held again.
  py::gil_scoped_release withoutGil;
  return fitMarkovChain(result, fitOptionsOf(direction, maxLag, fixProportions));
}

BasicModels fitBasic(const Transiograms& result, const std::string& kind, int direction,
                     std::optional<int> maxLag) {
  // The name is resolved before the GIL is released and before any fitting, so an unknown kind
  // costs no work.
  const std::optional<BasicModelKind> modelKind = basicModelKindNamed(kind);
  if (!modelKind) throw py::value_error("no basic model named '" + kind + "'");
  py::gil_scoped_release withoutGil;
  // The false is fixProportions: this binding offers no such choice for basic models.
  return fitBasicModels(result, *modelKind, fitOptionsOf(direction, maxLag, false));
}

std::vector<MarkovChainModel> fitMarkovEach(const Transiograms& result, std::optional<int> maxLag,
                                           bool fixProportions) {
  // One release spans the whole call, so other Python threads can run until the models of all
  // directions are ready.
  py::gil_scoped_release withoutGil;
  return fitMarkovChainEachDirection(result, fitOptionsOf(0, maxLag, fixProportions));
}

std::vector<BasicModels> fitBasicEach(const Transiograms& result, const std::string& kind,
                                      std::optional<int> maxLag) {
  // An unknown kind is refused once here, before the library starts on the first direction.
  const std::optional<BasicModelKind> modelKind = basicModelKindNamed(kind);
  if (!modelKind) throw py::value_error("no basic model named '" + kind + "'");
  py::gil_scoped_release withoutGil;
  return fitBasicModelsEachDirection(result, *modelKind, fitOptionsOf(0, maxLag, false));
}

// The class summary as plain values: the fitted directions' labels and one dict per class.
py::dict classSummaryValues(const Transiograms& result, const std::vector<std::string>& names,
                            const std::vector<MarkovChainModel>& fits) {
  const ClassSummary summary = classSummaryOf(result, names, fits);
  py::list rows;
  for (const ClassSummaryRow& row : summary.rows) {
    // A new dict is needed for each class. The list keeps references, so one dict reused by the
    // loop would make every row show the last class.
    py::dict values;
    values["code"] = row.code;
    values["name"] = row.name;
    values["cells"] = row.cells;
    values["proportion"] = row.proportion;
    py::list lengths;
    // Only the length itself goes out, in the order of row.meanLengths, so a reader finds it by
    // its place in the list.
    for (const ClassMeanLength& length : row.meanLengths) lengths.append(length.cells);
    values["mean_lengths"] = lengths;
    rows.append(values);
  }
  py::dict values;
  values["directions"] = summary.directions;
  values["rows"] = rows;
  return values;
}

// The values are copied, so the array owns its data and stays valid after the result it came from
// is gone. An empty span gives an array of length 0.
template <typename Value>
py::array_t<Value> arrayOf(std::span<const Value> values) {
  py::array_t<Value> array(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), array.mutable_data());
  return array;
}

template <typename Value>
std::vector<Value> vectorOf(const py::handle& values) {
  // Lists and arrays of other numeric types are converted to a contiguous array of Value. Input
  // that cannot be converted gives a null array and ends in the same ValueError as a 2-D one.
  const auto array = py::array_t<Value, py::array::c_style | py::array::forcecast>::ensure(values);
  if (!array || array.ndim() != 1) throw py::value_error("count arrays must be 1-D");
  return std::vector<Value>(array.data(), array.data() + array.size());
}

// The dict serves both count_arrays() and pickling, and fromCountArrays is its inverse, so a key
// added or renamed here must be handled there too. The arrays are flat, because reading them back
// accepts one axis only.
py::dict countArraysOf(const Transiograms& result) {
  py::dict counts;
  counts["class_count"] = result.classCount();
  counts["lag_count"] = result.lagCount();
  counts["width"] = result.width();
  py::list directions;
  for (int direction = 0; direction < result.directionCount(); ++direction) {
    const Direction sector = result.direction(direction);
    directions.append(py::make_tuple(sector.azimuth, sector.tolerance));
  }
  counts["directions"] = directions;
  // The pair (azimuth, tolerance) describes a sector counted in cells with a whole-number width.
  // Map units, a width() of 0 or a single direction of another kind need more, and any one of them
  // adds the three extra entries below. A result with width 1, in cells and with sectors only,
  // goes without them.
  bool spatial = result.distanceUnit() == DistanceUnit::mapUnits || result.width() == 0;
  for (int direction = 0; direction < result.directionCount(); ++direction) {
    spatial = spatial || result.direction(direction).kind != DirectionKind::sector;
  }
  if (spatial) {
    py::list shapes;
    for (int direction = 0; direction < result.directionCount(); ++direction) {
      shapes.append(tupleOf(result.direction(direction)));
    }
    counts["direction_shapes"] = shapes;
    // The real-valued width is stored here because width() alone does not carry it; reading back
    // puts it in realWidth.
    counts["lag_width"] = result.lagWidth();
    counts["in_map_units"] = result.distanceUnit() == DistanceUnit::mapUnits;
  }
  counts["pairs"] = arrayOf(result.pairCounts());
  counts["distance_sums"] = arrayOf(result.distanceSums());
  counts["lag_pairs"] = arrayOf(result.lagPairCounts());
  counts["class_cells"] = arrayOf(result.classCellCounts());
  counts["valid_cells"] = result.validCells();
  counts["map_lag_count"] = result.mapLagCount();
  return counts;
}

// Rebuilds a result from the dict of countArraysOf. Entries read without a contains() test are
// required, and an absent one raises KeyError. The counts are gathered in a plain struct first and
// handed over whole at the end.
Transiograms fromCountArrays(const py::dict& counts) {
  TransiogramCounts built;
  built.classCount = counts["class_count"].cast<int>();
  built.lagCount = counts["lag_count"].cast<int>();
  built.width = counts["width"].cast<int>();
  for (const auto& [azimuth, tolerance] :
       counts["directions"].cast<std::vector<std::pair<double, double>>>()) {
    built.directions.push_back(Direction{azimuth, tolerance});
  }
  // The three extra entries are written together, so finding the shapes is enough to read the
  // other two. The full shapes then replace the sectors collected above. Without them the real
  // width and the distance unit keep their defaults.
  if (counts.contains("direction_shapes")) {
    built.directions =
        directionsOf(counts["direction_shapes"].cast<std::vector<DirectionTuple>>());
    built.realWidth = counts["lag_width"].cast<double>();
    built.distanceUnit =
        counts["in_map_units"].cast<bool>() ? DistanceUnit::mapUnits : DistanceUnit::cells;
  }
  built.pairs = vectorOf<int64_t>(counts["pairs"]);
  built.distanceSums = vectorOf<double>(counts["distance_sums"]);
  built.lagPairs = vectorOf<int64_t>(counts["lag_pairs"]);
  built.classCells = vectorOf<int64_t>(counts["class_cells"]);
  built.validCells = counts["valid_cells"].cast<int64_t>();
  // A dict without this entry is still accepted, and the field then keeps its default.
  if (counts.contains("map_lag_count")) built.mapLagCount = counts["map_lag_count"].cast<int>();
  return Transiograms::fromCounts(std::move(built));
}

}  // namespace
}  // namespace vesculan::python

// Runs when Python imports the extension. Most lambdas here do no more than turn Python arguments
// into the library's option structs before they call the functions above, and the argument names
// given with py::arg are the keywords the Python layer can use.
PYBIND11_MODULE(_core, module) {
  using namespace vesculan::python;
  module.doc() = "The VesculanOmni library's calls behind the vesculan package.";

  // pybind11 calls this for an exception that leaves a bound function. Anything other than
  // vesculan::Error is not caught here and passes on to the translators registered earlier, which
  // is how value_error still becomes ValueError. A catch-all added here would swallow those.
  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const vesculan::Error& error) {
      raiseLibraryError(error);
    }
  });

  // The class object is kept in a variable because bindFigure, further down, receives it too. Its
  // pickled state is the dict of counts, not the probabilities.
  auto estimate =
      picklable(py::class_<vesculan::Transiograms>(module, "Estimate",
                                                   "The library's transiograms of one call."),
                &countArraysOf, &fromCountArrays);
  estimate
      .def("arrays", &resultArrays, py::arg("with_direction_axis"),
           "The counts and probabilities as numpy arrays (a dict).")
      .def(
          "write_result_files",
          [](const vesculan::Transiograms& result, const std::filesystem::path& folder) {
            // The path is already a C++ value at this point, so nothing in the call touches Python
            // while the files are written.
            py::gil_scoped_release withoutGil;
            vesculan::writeResultFiles(result, folder);
          },
          py::arg("folder"), "Writes VesculanOmni_1.txt .. into the folder.")
      .def(
          "write_tidy_csv",
          [](const vesculan::Transiograms& result, const std::filesystem::path& file,
             std::optional<double> cellSize) {
            py::gil_scoped_release withoutGil;
            vesculan::writeTidyCsv(result, file, cellSize);
          },
          py::arg("path"), py::arg("cell_size") = py::none(),
          "Writes the tidy CSV table, replacing the file only when complete.")
      .def("count_arrays", &countArraysOf, "The counts behind the result (a dict).")
      .def("merged",
           [](const vesculan::Transiograms& result, const vesculan::Transiograms& other) {
             // The addition changes its left side, so it is done on a copy; both Python objects
             // keep their own counts.
             vesculan::Transiograms merged = result;
             merged += other;
             return merged;
           },
           py::arg("other"), "The result with the counts of other added.")
      .def_static("from_count_arrays", &fromCountArrays, py::arg("counts"),
                  "A result made from the counts of count_arrays().")
      .def("fit_markov", &fitMarkov, py::arg("direction"), py::arg("max_lag"),
           py::arg("fix_proportions"), "Fits the Markov chain model to one direction.")
      .def("fit_basic", &fitBasic, py::arg("kind"), py::arg("direction"), py::arg("max_lag"),
           "Fits basic models of a kind to one direction.")
      .def("fit_markov_each", &fitMarkovEach, py::arg("max_lag"), py::arg("fix_proportions"),
           "Fits the Markov chain model to every direction, sharing the observed proportions.")
      .def("fit_basic_each", &fitBasicEach, py::arg("kind"), py::arg("max_lag"),
           "Fits basic models of a kind to every direction.")
      .def("class_summary", &classSummaryValues, py::arg("names"), py::arg("fits"),
           "The classes' cells, proportions and mean lengths per fitted direction.");
  // The fit methods above already return these classes. That works because pybind11 looks up the
  // registered type when a value is returned, not when the method is defined.
  bindModels(module);
  bindFigure(module, estimate);

  module.def(
      "estimate",
      [](py::array cells, std::optional<py::array> mask, std::vector<int64_t> noData,
         std::optional<int> classCount, int width, std::optional<int> maxLag,
         std::vector<std::pair<double, double>> directions, int threads, py::object progress,
         std::size_t memoryBudget, bool maxLagGiven) {
        // The last field, withoutDataTaken, keeps its default of false here; the tile binding is
        // the one that sets it.
        CellSource source{std::move(cells), std::move(mask), std::move(noData), classCount};
        EstimateArguments arguments{width, maxLag, std::move(directions), threads,
                                    std::move(progress)};
        arguments.memoryBudgetBytes = memoryBudget;
        arguments.maxLagGiven = maxLagGiven;
        return estimateFromArray(std::move(source), arguments);
      },
      py::arg("cells"), py::arg("mask"), py::arg("nodata"), py::arg("class_count"),
      py::arg("width"), py::arg("max_lag"), py::arg("directions"), py::arg("threads"),
      py::arg("progress"), py::arg("memory_budget") = 0, py::arg("max_lag_given") = false,
      "Counts the transiograms of a 2-D integer array.");
  module.def(
      "estimate_tile",
      [](py::array cells, std::optional<py::array> mask, std::vector<int64_t> noData,
         int classCount, int tileRows, int tileColumns, int width, int maxLag,
         std::vector<std::pair<double, double>> directions, int threads,
         std::size_t memoryBudget) {
        // The true lets a block without a single valid cell through, as a tile may lie wholly in
        // no data. The class count is a required int here because the largest code present can
        // differ between tiles: one may hold codes 1 to 3 and its neighbour 1 to 5.
        CellSource source{std::move(cells), std::move(mask), std::move(noData), classCount, true};
        // A tile reports no progress, hence the None.
        EstimateArguments arguments{width, maxLag, std::move(directions), threads, py::none()};
        arguments.memoryBudgetBytes = memoryBudget;
        // The arguments arrive as rows and columns, but the pair is stored as columns and rows,
        // the order estimateFromArray reads.
        arguments.tile = std::make_pair(tileColumns, tileRows);
        return estimateFromArray(std::move(source), arguments);
      },
      py::arg("cells"), py::arg("mask"), py::arg("nodata"), py::arg("class_count"),
      py::arg("tile_rows"),
      py::arg("tile_columns"), py::arg("width"), py::arg("max_lag"), py::arg("directions"),
      py::arg("threads"), py::arg("memory_budget") = 0,
      "Counts the tile at the top left of a block of cells (the tile and its halo to the "
      "south and east): the pairs whose bounding box has its north-west corner in the tile.");
  module.def(
      "estimate_spaced",
      [](CodeArray cells, int classCount, double width, int maxLag,
         std::vector<DirectionTuple> directions, std::tuple<double, double, double> spacing,
         int threads, py::object progress) {
        vesculan::SpacedEstimateOptions options;
        options.width = width;
        options.maxLag = maxLag;
        options.directions = directionsOf(directions);
        // The three distances follow the order of the array axes, so the first one belongs to the
        // layers: (5, 1, 1) puts layers 5 apart and leaves rows and columns 1 apart.
        options.spacing = {std::get<0>(spacing), std::get<1>(spacing), std::get<2>(spacing)};
        options.threads = threads;
        return estimateSpacedArray(cells, classCount, std::move(options), progress);
      },
      py::arg("cells"), py::arg("class_count"), py::arg("width"), py::arg("max_lag"),
      py::arg("directions"), py::arg("spacing"), py::arg("threads"), py::arg("progress"),
      "Counts a 3-D (layers, rows, columns) or 2-D int32 array with a spacing per axis "
      "(dz, dy, dx); no data as 0.");
  module.def(
      "estimate_points",
      [](CoordinateArray coordinates, CodeArray codes, std::optional<HoleArray> holes,
         int classCount, double width, int maxLag, std::vector<DirectionTuple> directions,
         const std::string& holePairs, int threads, py::object progress) {
        // This must precede estimatePointArrays, which reads the second axis as the number of
        // dimensions. Only the number of axes is tested here; the column count itself is passed on
        // to the library.
        if (coordinates.ndim() != 2) throw py::value_error("coordinates must be (n, 2) or (n, 3)");
        vesculan::PointEstimateOptions options;
        options.width = width;
        options.maxLag = maxLag;
        options.directions = directionsOf(directions);
        options.classCount = classCount;
        options.holePairs = holePairsNamed(holePairs);
        options.threads = threads;
        return estimatePointArrays(coordinates, codes, holes, std::move(options), progress);
      },
      py::arg("coordinates"), py::arg("codes"), py::arg("holes"), py::arg("class_count"),
      py::arg("width"), py::arg("max_lag"), py::arg("directions"), py::arg("hole_pairs"),
      py::arg("threads"), py::arg("progress"),
      "Counts the transiograms of points (n, 2) or (n, 3) with int32 codes, no data as 0.");
  module.def(
      "write_file",
      [](const std::filesystem::path& path, const py::bytes& data) {
        // The bytes are copied while the GIL is held, because the block below must not touch a
        // Python object. The length is taken from the object, so zero bytes in the data are kept.
        const std::string bytes = data;
        int error = 0;
        {
          py::gil_scoped_release withoutGil;
          error = vesculan::writeOutputFile(path, bytes);
        }
        if (error != 0) {
          // The error number is carried out of the block in a variable and put into errno only
          // now, since taking the GIL back may change errno. Python reads it in the next call and
          // picks the subclass of OSError from it, such as FileNotFoundError for ENOENT.
          errno = error;
          PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
          // The Python error is already set, and this exception tells pybind11 to leave it in
          // place and return to the interpreter.
          throw py::error_already_set();
        }
      },
      py::arg("path"), py::arg("data"),
      "Writes bytes as the whole file path, as every output of the library is written "
      "(OSError naming path on failure).");
  module.def(
      "tidy_csv_columns",
      [] {
        std::vector<std::string> names;
        // The names are copied into strings that the returned list owns. Taking them from the
        // library's own table keeps the Python side from repeating the header.
        for (const std::string_view name : vesculan::kTidyCsvColumns) names.emplace_back(name);
        return names;
      },
      "The columns of the tidy table, in order.");
  // The cast picks the overload with three ints, as the function name alone would be ambiguous.
  // Columns come before rows, so an array of shape (50, 80) is asked about with 80 and then 50.
  module.def("default_max_lag",
             py::overload_cast<int, int, int>(&vesculan::defaultMaxLag), py::arg("columns"),
             py::arg("rows"), py::arg("width"),
             "The lags reported by default: up to half the grid's shorter side.");
  module.def("console_lag_count",
             py::overload_cast<int, int, int>(&vesculan::consoleLagCount), py::arg("columns"),
             py::arg("rows"), py::arg("width"),
             "Every lag of the grid: the console program's lag count.");
  // A caller cutting tiles uses this to size the block it passes to estimate_tile: the tile plus
  // this many rows to the south and columns to the east.
  module.def("tile_halo", &vesculan::tileHalo, py::arg("width"), py::arg("max_lag"),
             "The rows and columns a tile's block reaches beyond the tile.");
  // The state here is a tuple of class count, largest offset and flat pair counts; the
  // probabilities are worked out again from those when arrays() is called.
  picklable(py::class_<vesculan::LagMap>(module, "LagMap", "The library's lag map of one call."),
            &lagMapState, &lagMapFromState)
      .def("arrays", &lagMapArrays, "The counts and probabilities as numpy arrays (a dict).")
      .def(
          "write_csv",
          [](const vesculan::LagMap& map, const std::filesystem::path& file) {
            py::gil_scoped_release withoutGil;
            vesculan::writeLagMapCsv(map, file);
          },
          py::arg("path"), "Writes the lag map's tidy CSV table.");
  module.def(
      "lag_map",
      [](py::array cells, std::optional<py::array> mask, std::vector<int64_t> noData,
         std::optional<int> classCount, int maxOffset, int threads, py::object progress,
         std::size_t memoryBudget) {
        CellSource source{std::move(cells), std::move(mask), std::move(noData), classCount};
        // The Grid is made before the GIL is released, as reading the numpy array and its mask
        // needs it. The lambda below only refers to the grid, which outlives the count because the
        // call returns after counting is done.
        const vesculan::Grid grid = gridFromArray(source);
        return countWithoutGil<vesculan::LagMap>(
            progress, [&](const std::function<bool(double)>& callback) {
              vesculan::LagMapOptions options;
              options.maxOffset = maxOffset;
              options.threads = threads;
              options.memoryBudgetBytes = memoryBudget;
              options.progress = callback;
              return vesculan::estimateLagMap(grid, options);
            });
      },
      py::arg("cells"), py::arg("mask"), py::arg("nodata"), py::arg("class_count"),
      py::arg("max_offset"), py::arg("threads"), py::arg("progress"),
      py::arg("memory_budget") = 0, "Counts the lag map of a 2-D integer array.");
  module.def("read_sample_file", &readSampleFileCells, py::arg("path"),
             "The cells (rows, columns) and class count of a sample file.");
  vesculan::python::bindSimulation(module);
  module.def("library_version", &vesculan::libraryVersion, "The library's version.");
  // The limits the package checks arguments against before they reach the calls above.
  module.attr("LARGEST_CLASS_COUNT") = vesculan::kLargestClassCount;
  module.attr("LARGEST_GRID_SIDE") = vesculan::kLargestGridSide;
  // The integer parameters above are C++ ints. A larger Python integer does not convert and would
  // end in a TypeError about the whole argument list, so the package can compare with this value
  // first and name the argument.
  module.attr("LARGEST_INT") = std::numeric_limits<int>::max();
  module.def("error_codes", &errorCodeMembers,
             "Every member of the library's ErrorCode as (name, value).");
#ifdef VESCULAN_PYTHON_READS_RASTERS
  // Without the build flag the module has no raster functions at all, so Python code has to test
  // for them before use.
  bindRaster(module);
#endif
}
