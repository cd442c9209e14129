#pragma once
// Transiograms for the fitting tests: exact ones computed from a model, and counted ones
// from a seeded map whose rows are continuous-lag Markov chains.

#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include <Eigen/Dense>
#include <unsupported/Eigen/MatrixFunctions>

#include "vesculan/models.hpp"

namespace vesculan::examples {

// R with r_ii = -1 / meanLengths[i] and r_ij = embedded[i][j] / meanLengths[i].
inline Eigen::MatrixXd rateMatrixOf(const std::vector<double>& meanLengths,
                                    const std::vector<std::vector<double>>& embedded) {
  const int classes = static_cast<int>(meanLengths.size());
  Eigen::MatrixXd rates(classes, classes);
  for (int from = 0; from < classes; ++from)
    for (int to = 0; to < classes; ++to)
      rates(from, to) = from == to ? -1.0 / meanLengths[from] : embedded[from][to] / meanLengths[from];
  return rates;
}

inline Eigen::VectorXd stationaryOf(const Eigen::MatrixXd& rates) {
  const Eigen::Index classes = rates.rows();
  Eigen::MatrixXd system(classes + 1, classes);
  system.topRows(classes) = rates.transpose();
  system.row(classes).setOnes();
  Eigen::VectorXd right = Eigen::VectorXd::Zero(classes + 1);
  right(classes) = 1.0;
  return system.colPivHouseholderQr().solve(right);
}

// The distance of lag L in the exact examples: not a whole number, as lag centres are not.
inline double exampleDistance(int lag) { return lag - 0.25; }

// Transiograms model(from, to, h) at lags 1..lagCount, weighted by uneven pair counts.
inline TransiogramFitData exactTransiograms(
    int classCount, int lagCount, const std::vector<double>& proportions,
    const std::function<double(int from, int to, double h)>& model) {
  TransiogramFitData data;
  data.classCount = classCount;
  data.lagCount = lagCount;
  data.proportions = proportions;
  data.probability.resize(static_cast<size_t>(classCount) * classCount * lagCount);
  data.fromPairs.resize(static_cast<size_t>(classCount) * lagCount);
  for (int lag = 1; lag <= lagCount; ++lag) data.meanDistance.push_back(exampleDistance(lag));
  for (int from = 1; from <= classCount; ++from)
    for (int lag = 1; lag <= lagCount; ++lag) {
      data.fromPairs[static_cast<size_t>(from - 1) * lagCount + lag - 1] = 500 + 97 * from + 13 * lag;
      for (int to = 1; to <= classCount; ++to)
        data.probability[(static_cast<size_t>(from - 1) * classCount + to - 1) * lagCount + lag - 1] =
            model(from, to, exampleDistance(lag));
    }
  return data;
}

// Exact transiograms of the Markov chain of rates, weighted as above.
inline TransiogramFitData markovTransiograms(const Eigen::MatrixXd& rates, int lagCount) {
  const Eigen::VectorXd stationary = stationaryOf(rates);
  std::vector<Eigen::MatrixXd> transitions;
  for (int lag = 1; lag <= lagCount; ++lag)
    transitions.push_back(Eigen::MatrixXd(rates * exampleDistance(lag)).exp());
  return exactTransiograms(
      static_cast<int>(rates.rows()), lagCount,
      std::vector<double>(stationary.data(), stationary.data() + stationary.size()),
      [&](int from, int to, double h) {
        const int lag = static_cast<int>(h + 0.25 + 0.5);
        return transitions[lag - 1](from - 1, to - 1);
      });
}

// Sets class `from` to have no pairs at lags first..last.
inline void removePairs(TransiogramFitData& data, int from, int first, int last) {
  for (int lag = first; lag <= last; ++lag) {
    data.fromPairs[static_cast<size_t>(from - 1) * data.lagCount + lag - 1] = 0;
    for (int to = 1; to <= data.classCount; ++to)
      data.probability[(static_cast<size_t>(from - 1) * data.classCount + to - 1) * data.lagCount +
                       lag - 1] = std::numeric_limits<double>::quiet_NaN();
  }
}

// A map (row by row, classes 1..K) whose rows are independent runs of the chain of rates
// sampled at every cell, each starting from the stationary vector.
inline std::vector<int> markovRowMap(const Eigen::MatrixXd& rates, int rows, int columns,
                                     uint64_t seed) {
  const int classes = static_cast<int>(rates.rows());
  const Eigen::MatrixXd step = Eigen::MatrixXd(rates).exp();
  const Eigen::VectorXd stationary = stationaryOf(rates);
  // Cumulative probabilities, the start's first and then one row per class: plain arrays,
  // as the sanitizer builds run this loop millions of times.
  std::vector<double> cumulative(static_cast<size_t>(classes + 1) * classes);
  for (int row = 0; row <= classes; ++row) {
    double sum = 0.0;
    for (int to = 0; to < classes; ++to) {
      sum += row == 0 ? stationary(to) : step(row - 1, to);
      cumulative[static_cast<size_t>(row) * classes + to] = sum;
    }
    cumulative[static_cast<size_t>(row) * classes + classes - 1] = 2.0;  // rounding never falls out
  }
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  auto draw = [&](int row) {
    const double u = uniform(random);
    const double* bounds = cumulative.data() + static_cast<size_t>(row) * classes;
    int to = 0;
    while (u >= bounds[to]) ++to;
    return to;
  };
  std::vector<int> map(static_cast<size_t>(rows) * columns);
  int* cell = map.data();
  for (int row = 0; row < rows; ++row) {
    int state = draw(0);
    for (int column = 0; column < columns; ++column) {
      if (column > 0) state = draw(state + 1);
      *cell++ = state + 1;
    }
  }
  return map;
}

// The east transiograms of map, counted pair by pair: from (r, c) to (r, c + lag) for lags
// 1..maxLag; the mean distance of lag L is L.
inline TransiogramFitData eastTransiograms(const std::vector<int>& map, int rows, int columns,
                                           int classCount, int maxLag) {
  const size_t classes = static_cast<size_t>(classCount);
  std::vector<int64_t> counts(static_cast<size_t>(maxLag) * classes * classes, 0);
  std::vector<int64_t> cells(classes, 0);
  // Plain pointers in the inner loop, as the sanitizer builds run it 10^8 times.
  int64_t* const countsByLag = counts.data();
  const size_t lagStride = classes * classes;
  for (int row = 0; row < rows; ++row) {
    const int* line = map.data() + static_cast<size_t>(row) * columns;
    for (int column = 0; column < columns; ++column) {
      const size_t from = static_cast<size_t>(line[column] - 1);
      ++cells[from];
      const int reach = std::min(maxLag, columns - 1 - column);
      int64_t* fromRow = countsByLag + from * classes - 1;  // indexed by class numbers
      const int* ahead = line + column + 1;
      for (int lag = 0; lag < reach; ++lag, fromRow += lagStride) ++fromRow[ahead[lag]];
    }
  }
  TransiogramFitData data;
  data.classCount = classCount;
  data.lagCount = maxLag;
  data.probability.assign(classes * classes * maxLag, std::numeric_limits<double>::quiet_NaN());
  data.fromPairs.assign(classes * maxLag, 0);
  data.meanDistance.assign(maxLag, std::numeric_limits<double>::quiet_NaN());
  int64_t total = 0;
  for (int64_t count : cells) total += count;
  for (size_t from = 0; from < classes; ++from)
    data.proportions.push_back(static_cast<double>(cells[from]) / static_cast<double>(total));
  for (int lag = 1; lag <= maxLag; ++lag) {
    bool anyPair = false;
    for (size_t from = 0; from < classes; ++from) {
      int64_t rowTotal = 0;
      for (size_t to = 0; to < classes; ++to)
        rowTotal += counts[(static_cast<size_t>(lag - 1) * classes + from) * classes + to];
      data.fromPairs[from * maxLag + lag - 1] = rowTotal;
      anyPair = anyPair || rowTotal > 0;
      if (rowTotal == 0) continue;
      for (size_t to = 0; to < classes; ++to)
        data.probability[(from * classes + to) * maxLag + lag - 1] =
            static_cast<double>(counts[(static_cast<size_t>(lag - 1) * classes + from) * classes + to]) /
            static_cast<double>(rowTotal);
    }
    if (anyPair) data.meanDistance[lag - 1] = lag;
  }
  return data;
}

}  // namespace vesculan::examples
