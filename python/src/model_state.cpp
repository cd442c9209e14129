/*
 * Each object is flattened through its public getters into a tuple, and rebuilt from such a tuple
 * through a constructor or factory. The order of the entries is the contract between the two
 * halves, so a change to one must be made in the other. On the way back the entry count is tested
 * before an entry is read by index, and the K x K lists are measured before a model receives them.
 * Classes are numbered from 1, while the vectors that carry them start at index 0.
 */
#include "model_state.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace vesculan::python {
namespace {

// The state's entries, refused unless there are exactly count of them.
const py::tuple& entriesOf(const py::tuple& state, size_t count, const char* what) {
  if (state.size() != count) {
    throw py::value_error(std::string("the state of a ") + what + " holds " +
                          std::to_string(count) + " entries, not " + std::to_string(state.size()));
  }
  return state;
}

// K x K values row by row, of a state: refused unless there are K^2.
template <typename Value>
std::vector<Value> squareOf(const py::handle& values, int classCount, const char* what) {
  std::vector<Value> square = values.cast<std::vector<Value>>();
  // The test for a count below 1 must come first: with -1 the unsigned product would wrap round to
  // 1, and a list of one value would pass. The cast keeps the product out of int. For 3 classes, 9
  // values pass and 8 are refused.
  if (classCount < 1 || square.size() != static_cast<size_t>(classCount) * classCount) {
    throw py::value_error(std::string("the ") + what + " of " + std::to_string(classCount) +
                          " classes must be " + std::to_string(classCount) + " x " +
                          std::to_string(classCount) + " values, not " +
                          std::to_string(square.size()));
  }
  return square;
}

// f(from, to) for every class pair, row by row.
template <typename Value, typename Entry>
std::vector<Value> rowByRow(int classCount, Entry entry) {
  // The pair (from, to) lands at index (from - 1) * K + (to - 1), so with 3 classes the pair (2,
  // 3) is entry 5.
  std::vector<Value> values;
  values.reserve(static_cast<size_t>(classCount) * classCount);
  for (int from = 1; from <= classCount; ++from) {
    for (int to = 1; to <= classCount; ++to) values.push_back(entry(from, to));
  }
  return values;
}

}  // namespace

py::tuple lagMapState(const LagMap& map) {
  const auto counts = map.pairCounts();
  py::array_t<int64_t> pairs(static_cast<py::ssize_t>(counts.size()));
  std::copy(counts.begin(), counts.end(), pairs.mutable_data());
  return py::make_tuple(map.classCount(), map.maxOffset(), std::move(pairs));
}

LagMap lagMapFromState(const py::tuple& state) {
  entriesOf(state, 3, "lag map");
  // A list or an array of another numeric type is converted to contiguous int64. A failed
  // conversion gives a null array, so that is tested before ndim() is asked. Contiguity is what
  // lets the pointer range below cover all the counts.
  const auto pairs =
      py::array_t<int64_t, py::array::c_style | py::array::forcecast>::ensure(state[2]);
  if (!pairs || pairs.ndim() != 1) throw py::value_error("a lag map's counts must be 1-D");
  return LagMap::fromCounts(state[0].cast<int>(), state[1].cast<int>(),
                            std::vector<int64_t>(pairs.data(), pairs.data() + pairs.size()));
}

py::tuple markovChainState(const MarkovChainModel& model) {
  const int classes = model.classCount();
  // Rates and pair errors are all the constructor takes besides the class count, so other values
  // the model can report, such as its mean lengths, are not stored.
  return py::make_tuple(
      classes, rowByRow<double>(classes, [&](int i, int j) { return model.rate(i, j); }),
      rowByRow<double>(classes, [&](int i, int j) { return model.pairError(i, j); }));
}

MarkovChainModel markovChainFromState(const py::tuple& state) {
  entriesOf(state, 3, "Markov chain model");
  const int classes = state[0].cast<int>();
  return MarkovChainModel(classes, squareOf<double>(state[1], classes, "rates"),
                          squareOf<double>(state[2], classes, "pair errors"));
}

py::tuple basicModelsState(const BasicModels& models) {
  const int classes = models.classCount();
  std::vector<double> proportions;
  std::vector<int> closingClasses;
  for (int k = 1; k <= classes; ++k) {
    proportions.push_back(models.proportion(k));
    closingClasses.push_back(models.closingClass(k));
  }
  // The kind travels as its name, which basicModelKindNamed must still recognise when the state is
  // read back.
  return py::make_tuple(
      basicModelName(models.kind()), classes, std::move(proportions),
      rowByRow<double>(classes, [&](int i, int j) { return models.range(i, j); }),
      std::move(closingClasses),
      rowByRow<double>(classes, [&](int i, int j) { return models.pairError(i, j); }),
      rowByRow<int>(classes,
                    [&](int i, int j) { return models.leavesUnitInterval(i, j) ? 1 : 0; }));
}

BasicModels basicModelsFromState(const py::tuple& state) {
  entriesOf(state, 7, "basic models");
  const std::string name = state[0].cast<std::string>();
  const std::optional<BasicModelKind> kind = basicModelKindNamed(name);
  if (!kind) throw py::value_error("no basic model named '" + name + "'");
  const int classes = state[1].cast<int>();
  std::vector<double> proportions = state[2].cast<std::vector<double>>();
  std::vector<int> closingClasses = state[4].cast<std::vector<int>>();
  if (classes < 1 || proportions.size() != static_cast<size_t>(classes) ||
      closingClasses.size() != static_cast<size_t>(classes)) {
    throw py::value_error("the proportions and closing classes of " + std::to_string(classes) +
                          " classes must be " + std::to_string(classes) + " values each");
  }
  for (const int closing : closingClasses) {
    // This relies on classes being at least 1, tested above. With 4 classes, 0 and 4 pass while -1
    // and 5 are refused.
    if (closing < 0 || closing > classes) {
      throw py::value_error("a closing class of " + std::to_string(closing) +
                            ": it must be 0 (none) or a class 1 to " + std::to_string(classes));
    }
  }
  std::vector<char> leaving;
  // Any nonzero mark becomes 1, so the model receives plain 0 or 1 flags.
  for (const int entry : squareOf<int>(state[6], classes, "unit-interval marks")) {
    leaving.push_back(entry != 0 ? 1 : 0);
  }
  return BasicModels(*kind, classes, std::move(proportions),
                     squareOf<double>(state[3], classes, "ranges"), std::move(closingClasses),
                     squareOf<double>(state[5], classes, "pair errors"), std::move(leaving));
}

}  // namespace vesculan::python
