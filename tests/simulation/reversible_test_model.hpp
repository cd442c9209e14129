#pragma once
// The model the simulation's figures are stated for: 4 classes, proportions
// (0.3, 0.2, 0.35, 0.15), reversible, east mean lengths (8, 4, 12, 6) cells and north rates
// twice the east ones; for 3-D grids the same with vertical rates 1.5 times the east ones.

#include <cmath>
#include <vector>

#include "vesculan/spatial_markov_model.hpp"

namespace vesculan::testing {

// A reversible rate matrix of the proportions and mean lengths: the flows p_j r_jk = c_j c_k
// (j != k) are symmetric, with c solving c_j (sum c - c_j) = p_j / L_j.
inline std::vector<double> reversibleRates(const std::vector<double>& proportions,
                                           const std::vector<double>& meanLengths) {
  const size_t K = proportions.size();
  std::vector<double> c(K, 0.1);
  for (int iteration = 0; iteration < 2000; ++iteration) {
    double sum = 0;
    for (double value : c) sum += value;
    for (size_t j = 0; j < K; ++j)
      c[j] = 0.5 * c[j] + 0.5 * (proportions[j] / meanLengths[j]) / (sum - c[j]);
  }
  std::vector<double> rates(K * K, 0.0);
  for (size_t j = 0; j < K; ++j) {
    double leaving = 0;
    for (size_t k = 0; k < K; ++k) {
      if (j == k) continue;
      rates[j * K + k] = c[j] * c[k] / proportions[j];
      leaving += rates[j * K + k];
    }
    rates[j * K + j] = -leaving;
  }
  return rates;
}

inline const std::vector<double> kTestProportions = {0.3, 0.2, 0.35, 0.15};
inline const std::vector<double> kTestEastLengths = {8, 4, 12, 6};

inline SpatialMarkovModel testModel() {
  std::vector<double> east = reversibleRates(kTestProportions, kTestEastLengths);
  std::vector<double> north = east;
  for (double& rate : north) rate *= 2;
  return SpatialMarkovModel({east, north}, kTestProportions, RateUnit::cell);
}

inline constexpr double kTestVerticalFactor = 1.5;

inline SpatialMarkovModel layeredTestModel() {
  std::vector<double> east = reversibleRates(kTestProportions, kTestEastLengths);
  std::vector<double> north = east;
  for (double& rate : north) rate *= 2;
  std::vector<double> vertical = east;
  for (double& rate : vertical) rate *= kTestVerticalFactor;
  return SpatialMarkovModel({east, north, vertical}, kTestProportions, RateUnit::cell);
}

}  // namespace vesculan::testing
