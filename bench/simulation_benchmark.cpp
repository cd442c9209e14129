// Drawing realizations: one unconditional realization of 1000 x 1000 and of 2000 x 2000
// cells (the time should grow with the cells), 2000 x 2000 conditioned on 40 000 cells, and
// 3-D grids of (layers, rows, columns) = (50, 500, 500) and (50, 1000, 1000), 5 classes. One
// realization is drawn on one thread; --threads shares realizations out.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "vesculan/simulation.hpp"
#include "vesculan/spatial_markov_model.hpp"

namespace {

const std::vector<double> kProportions = {0.3, 0.25, 0.2, 0.15, 0.1};

// A reversible rate matrix of 5 classes: r_jk = a p_k (j != k), mean lengths
// 1 / (a (1 - p_j)).
std::vector<double> benchmarkRates(double a) {
  const std::vector<double>& p = kProportions;
  std::vector<double> r(25, 0.0);
  for (int j = 0; j < 5; ++j)
    for (int k = 0; k < 5; ++k)
      if (j != k) {
        r[j * 5 + k] = a * p[k];
        r[j * 5 + j] -= a * p[k];
      }
  return r;
}

// Mean lengths about 11 to 14 cells east and half that north.
vesculan::SpatialMarkovModel benchmarkModel() {
  return vesculan::SpatialMarkovModel({benchmarkRates(0.1), benchmarkRates(0.2)}, kProportions,
                                      vesculan::RateUnit::cell);
}

// The same across, and about 3.7 to 4.8 layers down.
vesculan::SpatialMarkovModel layeredBenchmarkModel() {
  return vesculan::SpatialMarkovModel(
      {benchmarkRates(0.1), benchmarkRates(0.2), benchmarkRates(0.3)}, kProportions,
      vesculan::RateUnit::cell);
}

void unconditional(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const vesculan::SpatialMarkovModel model = benchmarkModel();
  vesculan::SimulationOptions options;
  options.threads = 1;
  for (auto _ : state) benchmark::DoNotOptimize(vesculan::simulate(model, side, side, options));
  state.counters["ns_per_cell"] = benchmark::Counter(
      static_cast<double>(side) * side * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(unconditional)->Arg(1000)->Arg(2000)->Unit(benchmark::kSecond)->UseRealTime();

void conditioned(benchmark::State& state) {
  const int side = 2000;
  const vesculan::SpatialMarkovModel model = benchmarkModel();
  vesculan::SimulationOptions first;
  first.seed = 1;
  const std::vector<int32_t> truth = vesculan::simulate(model, side, side, first);
  // 40 000 cells: every tenth row and column.
  std::vector<int32_t> known(truth.size(), 0);
  for (int row = 0; row < side; row += 10)
    for (int column = 0; column < side; column += 10)
      known[static_cast<size_t>(row) * side + column] =
          truth[static_cast<size_t>(row) * side + column];
  vesculan::SimulationOptions options;
  options.conditioning = known;
  options.threads = 1;
  for (auto _ : state) benchmark::DoNotOptimize(vesculan::simulate(model, side, side, options));
}
BENCHMARK(conditioned)->Unit(benchmark::kSecond)->UseRealTime();

void layered(benchmark::State& state) {
  const vesculan::SimulationShape shape{static_cast<int>(state.range(0)),
                                        static_cast<int>(state.range(1)),
                                        static_cast<int>(state.range(1))};
  const vesculan::SpatialMarkovModel model = layeredBenchmarkModel();
  vesculan::SimulationOptions options;
  options.threads = 1;
  for (auto _ : state) benchmark::DoNotOptimize(vesculan::simulate(model, shape, options));
  state.counters["ns_per_cell"] = benchmark::Counter(
      static_cast<double>(shape.layers) * shape.rows * shape.columns * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(layered)
    ->Args({50, 500})
    ->Args({50, 1000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
