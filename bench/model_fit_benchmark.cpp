// Fitting models to transiograms: the Markov chain of 5 classes over 200 lags and of 35
// classes over 500 lags, the basic models of all 1225 pairs of 35 classes over 500 lags.
// The transiograms are those of a seeded random chain (mean lengths 4 to 30 cells) with
// noise of the size that a few thousand pairs per lag leave, so no fit is exact.

#include <algorithm>
#include <random>

#include <Eigen/Dense>
#include <unsupported/Eigen/MatrixFunctions>
#include <benchmark/benchmark.h>

#include "vesculan/models.hpp"

namespace {

using namespace vesculan;

// Builds a random matrix of transition rates, solves for its stationary proportions, and takes the
// matrix exponential of rates times lag as the exact probabilities, to which noise is added. The
// same seed gives the same data on each call.
TransiogramFitData noisyChainTransiograms(int classes, int lags, uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  Eigen::MatrixXd rates(classes, classes);
  for (int from = 0; from < classes; ++from) {
    double share = 0.0;
    for (int to = 0; to < classes; ++to)
      share += rates(from, to) = to == from ? 0.0 : std::pow(uniform(random), 3.0);
    const double meanLength = 4.0 + 26.0 * uniform(random);
    // The rates to other classes now sum to 1 / meanLength and the diagonal is its negative, 0.1
    // and -0.1 for a mean length of 10. Each row thus sums to zero, which makes the rows of the
    // exponential sum to one.
    rates.row(from) /= share * meanLength;
    rates(from, from) = -1.0 / meanLength;
  }
  // The balance equations alone fix the proportions only up to a factor. The added row of ones,
  // with 1 on the right, makes them sum to one.
  Eigen::MatrixXd system(classes + 1, classes);
  system.topRows(classes) = rates.transpose();
  system.row(classes).setOnes();
  Eigen::VectorXd right = Eigen::VectorXd::Zero(classes + 1);
  right(classes) = 1.0;
  const Eigen::VectorXd stationary = system.colPivHouseholderQr().solve(right);

  TransiogramFitData data;
  data.classCount = classes;
  data.lagCount = lags;
  data.proportions.assign(stationary.data(), stationary.data() + classes);
  data.probability.resize(static_cast<size_t>(classes) * classes * lags);
  data.fromPairs.resize(static_cast<size_t>(classes) * lags);
  std::normal_distribution<double> noise(0.0, 0.003);
  for (int lag = 1; lag <= lags; ++lag) {
    data.meanDistance.push_back(lag);
    const Eigen::MatrixXd scaled = rates * static_cast<double>(lag);
    const Eigen::MatrixXd transition = scaled.exp();
    for (int from = 0; from < classes; ++from) {
      data.fromPairs[static_cast<size_t>(from) * lags + lag - 1] = 2000 + 50 * from;
      double sum = 0.0;
      std::vector<double> row(classes);
      // Noise can push a small probability below zero, so it is clamped, and the row is divided by
      // its new sum to add up to one again.
      for (int to = 0; to < classes; ++to)
        sum += row[to] = std::max(0.0, transition(from, to) + noise(random));
      // Lags run fastest, then to, then from: with 5 classes and 200 lags, from 1, to 2, lag 3
      // lies at (1 * 5 + 2) * 200 + 2 = 1402.
      for (int to = 0; to < classes; ++to)
        data.probability[(static_cast<size_t>(from) * classes + to) * lags + lag - 1] = row[to] / sum;
    }
  }
  return data;
}

void markovChainFit(benchmark::State& state) {
  // Made outside the timed loop, so only the fit is measured.
  const TransiogramFitData data =
      noisyChainTransiograms(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 5);
  double misfit = 0.0;
  for (auto _ : state) benchmark::DoNotOptimize(misfit = fitMarkovChain(data, FitOptions{}).error());
  state.counters["misfit"] = misfit;
}
BENCHMARK(markovChainFit)->Args({5, 200})->Args({35, 500})->Unit(benchmark::kMillisecond)->Iterations(1);

void markovChainFitWithFixedProportions(benchmark::State& state) {
  const TransiogramFitData data =
      noisyChainTransiograms(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 5);
  FitOptions options;
  // The data has the same sizes and seed as the 5-class run of markovChainFit, so the two times
  // and misfits can be compared.
  options.fixProportions = true;
  double misfit = 0.0;
  for (auto _ : state) benchmark::DoNotOptimize(misfit = fitMarkovChain(data, options).error());
  state.counters["misfit"] = misfit;
}
BENCHMARK(markovChainFitWithFixedProportions)->Args({5, 200})->Unit(benchmark::kMillisecond)->Iterations(1);

void basicModelsFit(benchmark::State& state) {
  const TransiogramFitData data = noisyChainTransiograms(35, 500, 5);
  // Benchmark arguments are integers, so the kind is cast to one at registration and back here.
  const auto kind = static_cast<BasicModelKind>(state.range(0));
  double misfit = 0.0;
  for (auto _ : state) benchmark::DoNotOptimize(misfit = fitBasicModels(data, kind, FitOptions{}).error());
  state.counters["misfit"] = misfit;
}
BENCHMARK(basicModelsFit)
    ->Arg(static_cast<int>(BasicModelKind::exponential))
    ->Arg(static_cast<int>(BasicModelKind::spherical))
    ->Arg(static_cast<int>(BasicModelKind::gaussian))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
