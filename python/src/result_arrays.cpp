/*
 * Turns a Transiograms result into a dict of numpy arrays. It first sums the pair counts over the
 * to-classes, then divides each count by its sum to get the probabilities, so the sums must be
 * complete before the division starts. Mean distances, proportions and lag centres are asked from
 * the result one at a time. The loops treat a direction and a from-class together as one row,
 * which lets the same code serve results with and without a direction axis.
 */
#include "result_arrays.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vesculan/figure.hpp"

namespace vesculan::python {
namespace {

namespace py = pybind11;

// The product of shape must equal values.size(), because the copy writes one entry for each value.
template <typename Value>
py::array_t<Value> copiedArray(std::span<const Value> values, std::vector<py::ssize_t> shape) {
  py::array_t<Value> array(shape);
  std::copy(values.begin(), values.end(), array.mutable_data());
  return array;
}

}  // namespace

py::dict resultArrays(const Transiograms& result, bool withDirectionAxis) {
  const py::ssize_t directions = result.directionCount();
  const py::ssize_t classes = result.classCount();
  const py::ssize_t lags = result.lagCount();
  const std::span<const int64_t> pairs = result.pairCounts();
  // Without the direction axis (a result of one direction) the arrays start at the
  // from-class; the memory layout is the same.
  auto shapeOf = [&](std::vector<py::ssize_t> inner) {
    // With 2 directions, {3, 4} becomes {2, 3, 4}. Leaving the axis out requires a single
    // direction, since the loops below write directions times the inner size either way.
    if (withDirectionAxis) inner.insert(inner.begin(), directions);
    return inner;
  };

  py::array_t<int64_t> fromPairs(shapeOf({classes, lags}));
  int64_t* totals = fromPairs.mutable_data();
  // A new numpy array has uninitialised memory, and the loops below add to it.
  std::fill(totals, totals + directions * classes * lags, 0);
  for (py::ssize_t row = 0; row < directions * classes; ++row) {
    for (py::ssize_t to = 0; to < classes; ++to) {
      // With 3 classes and 4 lags, direction 1 and from-index 2 give row 5; to-index 1 then starts
      // at (5 * 3 + 1) * 4 = 64.
      const int64_t* counted = pairs.data() + (row * classes + to) * lags;
      for (py::ssize_t lag = 0; lag < lags; ++lag) totals[row * lags + lag] += counted[lag];
    }
  }

  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  py::array_t<double> probabilities(shapeOf({classes, classes, lags}));
  double* shares = probabilities.mutable_data();
  for (py::ssize_t row = 0; row < directions * classes; ++row) {
    for (py::ssize_t to = 0; to < classes; ++to) {
      const py::ssize_t start = (row * classes + to) * lags;
      for (py::ssize_t lag = 0; lag < lags; ++lag) {
        // Counts of 30, 10 and 60 from one class at one lag total 100 and give 0.3, 0.1 and 0.6. A
        // total of 0 leaves no share to state, hence NaN.
        const int64_t total = totals[row * lags + lag];
        shares[start + lag] = total == 0 ? kNaN
                                         : static_cast<double>(pairs[static_cast<size_t>(start + lag)]) /
                                               static_cast<double>(total);
      }
    }
  }

  py::array_t<double> meanDistances(shapeOf({lags}));
  double* distances = meanDistances.mutable_data();
  for (py::ssize_t direction = 0; direction < directions; ++direction) {
    for (py::ssize_t lag = 0; lag < lags; ++lag) {
      // The result numbers lags from 1 but directions from 0, so only the lag is shifted.
      distances[direction * lags + lag] =
          result.meanDistance(static_cast<int>(lag + 1), static_cast<int>(direction));
    }
  }

  py::array_t<double> proportions(classes);
  for (py::ssize_t k = 0; k < classes; ++k) {
    // Classes are numbered from 1 in the result and from 0 in the array.
    proportions.mutable_data()[k] = result.proportion(static_cast<int>(k + 1));
  }
  py::array_t<int64_t> lagCentres(lags);
  for (py::ssize_t lag = 0; lag < lags; ++lag) {
    lagCentres.mutable_data()[lag] = result.lagCentre(static_cast<int>(lag + 1));
  }
  py::list directionList;
  for (py::ssize_t direction = 0; direction < directions; ++direction) {
    const Direction sector = result.direction(static_cast<int>(direction));
    directionList.append(py::make_tuple(sector.azimuth, sector.tolerance));
  }

  py::dict arrays;
  // A span owns no memory, so the counts are copied into an array of their own.
  arrays["pairs"] = copiedArray(pairs, shapeOf({classes, classes, lags}));
  arrays["from_pairs"] = std::move(fromPairs);
  arrays["probabilities"] = std::move(probabilities);
  arrays["mean_distances"] = std::move(meanDistances);
  arrays["proportions"] = std::move(proportions);
  arrays["class_cells"] = copiedArray(result.classCellCounts(), {classes});
  arrays["lag_centres"] = std::move(lagCentres);
  arrays["valid_cells"] = result.validCells();
  arrays["width"] = result.width();
  arrays["directions"] = std::move(directionList);
  return arrays;
}

}  // namespace vesculan::python
