// The extension module vesculan._core: the library's estimate, result files, sample reader
// and figure for the Python package. Arguments are checked in the package's Python layer;
// here the cells become a Grid, the count runs without the GIL, and a library failure
// becomes vesculan.Error.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "grid_conversion.hpp"
#include "result_arrays.hpp"
#include "vesculan/vesculan.hpp"

namespace py = pybind11;

namespace vesculan::python {
namespace {

constexpr int kCancelledCode = 6607;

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

// Raises vesculan.Error (defined in Python) for a library failure.
void raiseLibraryError(const Error& error) {
  const py::object errorType = py::module_::import("vesculan._errors").attr("Error");
  const py::object instance =
      errorType(error.what(), error.code(), error.report(), error.arithmetic(),
                operationName(error.operation()), error.fileName(), error.message(),
                error.detail());
  PyErr_SetObject(errorType.ptr(), instance.ptr());
}

// A Python exception taken out of the interpreter while the count goes on without the GIL,
// to be raised again when the count has ended.
class PendingException {
 public:
  void takeCurrent() {
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* trace = nullptr;
    PyErr_Fetch(&type, &value, &trace);
    type_ = py::reinterpret_steal<py::object>(type);
    value_ = py::reinterpret_steal<py::object>(value);
    trace_ = py::reinterpret_steal<py::object>(trace);
  }
  bool holdsOne() const { return static_cast<bool>(type_); }
  [[noreturn]] void raise() {
    PyErr_Restore(type_.release().ptr(), value_.release().ptr(), trace_.release().ptr());
    throw py::error_already_set();
  }

 private:
  py::object type_;
  py::object value_;
  py::object trace_;
};

struct EstimateArguments {
  int width = 1;
  std::optional<int> maxLag;
  std::vector<std::pair<double, double>> directions;  // (azimuth, tolerance)
  int threads = 0;
  py::object progress;  // None or a callable taking the share done
};

Transiograms estimateFromArray(CellSource source, const EstimateArguments& arguments) {
  const Grid grid = gridFromArray(source);
  EstimateOptions options;
  options.width = arguments.width;
  options.maxLag = arguments.maxLag;
  for (const auto& [azimuth, tolerance] : arguments.directions) {
    options.directions.push_back(Direction{azimuth, tolerance});
  }
  options.threads = arguments.threads;

  // Always installed: it is where Ctrl-C is noticed. It runs on this thread while the GIL
  // is released, so it takes the GIL for the signal check and the Python callback.
  PendingException pending;
  const bool reportsProgress = !arguments.progress.is_none();
  options.progress = [&](double share) {
    py::gil_scoped_acquire withGil;
    if (PyErr_CheckSignals() != 0) {
      pending.takeCurrent();
      return false;
    }
    if (reportsProgress) {
      try {
        arguments.progress(share);
      } catch (py::error_already_set& error) {
        error.restore();
        pending.takeCurrent();
        return false;
      }
    }
    return true;
  };

  std::optional<Transiograms> result;
  std::exception_ptr failure;
  {
    py::gil_scoped_release withoutGil;
    try {
      result.emplace(estimate(grid, options));
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (pending.holdsOne()) pending.raise();
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const Error& error) {
      if (error.code() == kCancelledCode) {
        PyErr_SetNone(PyExc_KeyboardInterrupt);
        throw py::error_already_set();
      }
      throw;
    }
  }
  return std::move(*result);
}

py::tuple readSampleFileCells(const std::filesystem::path& file) {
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

}  // namespace
}  // namespace vesculan::python

PYBIND11_MODULE(_core, module) {
  using namespace vesculan::python;
  module.doc() = "The VesculanOmni library's calls behind the vesculan package.";

  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const vesculan::Error& error) {
      raiseLibraryError(error);
    }
  });

  py::class_<vesculan::Transiograms>(module, "Estimate",
                                     "The library's transiograms of one call.")
      .def("arrays", &resultArrays, py::arg("with_direction_axis"),
           "The counts and probabilities as numpy arrays (a dict).")
      .def(
          "write_result_files",
          [](const vesculan::Transiograms& result, const std::filesystem::path& folder) {
            py::gil_scoped_release withoutGil;
            vesculan::writeResultFiles(result, folder);
          },
          py::arg("folder"), "Writes VesculanOmni_1.txt .. into the folder.")
      .def(
          "render_svg",
          [](const vesculan::Transiograms& result, std::optional<double> cellSize) {
            py::gil_scoped_release withoutGil;
            return renderFigure(result, cellSize);
          },
          py::arg("cell_size") = py::none(), "The figure as an SVG document.")
      .def(
          "write_tidy_csv",
          [](const vesculan::Transiograms& result, const std::filesystem::path& file,
             std::optional<double> cellSize) {
            py::gil_scoped_release withoutGil;
            vesculan::writeTidyCsv(result, file, cellSize);
          },
          py::arg("path"), py::arg("cell_size") = py::none(),
          "Writes the tidy CSV table, replacing the file only when complete.");

  module.def(
      "estimate",
      [](py::array cells, std::optional<py::array> mask, std::vector<int64_t> noData,
         std::optional<int> classCount, int width, std::optional<int> maxLag,
         std::vector<std::pair<double, double>> directions, int threads, py::object progress) {
        CellSource source{std::move(cells), std::move(mask), std::move(noData), classCount};
        EstimateArguments arguments{width, maxLag, std::move(directions), threads,
                                    std::move(progress)};
        return estimateFromArray(std::move(source), arguments);
      },
      py::arg("cells"), py::arg("mask"), py::arg("nodata"), py::arg("class_count"),
      py::arg("width"), py::arg("max_lag"), py::arg("directions"), py::arg("threads"),
      py::arg("progress"), "Counts the transiograms of a 2-D integer array.");
  module.def("read_sample_file", &readSampleFileCells, py::arg("path"),
             "The cells (rows, columns) and class count of a sample file.");
  module.def("library_version", &vesculan::libraryVersion, "The library's version.");
}
