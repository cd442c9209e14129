// The pair counters alone: the correlation engine, its transforms alone (the floor for the
// method) and, on small grids, the reference loop, on seeded synthetic grids.
//
// Each benchmark takes columns, rows, classes and the lag width as arguments. The counts
// of repeated runs add up in the same tables (the time does not depend on their values).

#include <benchmark/benchmark.h>

#include <memory>

#include "estimate/correlation_pair_counter.hpp"
#include "estimate/pair_counting.hpp"
#include "estimate/reference_pair_counter.hpp"
#include "platform/usable_core_count.hpp"
#include "synthetic_grid.hpp"

namespace {

using vesculan::SampleGrid;
using vesculan::TransiogramTables;

struct Workload {
  std::unique_ptr<SampleGrid> grid = std::make_unique<SampleGrid>();
  std::unique_ptr<TransiogramTables> tables = std::make_unique<TransiogramTables>();
  int32_t classCount = 0;
  int32_t lagWidth = 1;

  explicit Workload(const benchmark::State& state) {
    classCount = static_cast<int32_t>(state.range(2));
    lagWidth = static_cast<int32_t>(state.range(3));
    vesculan::bench::fillSyntheticGrid(*grid, static_cast<int32_t>(state.range(0)),
                                       static_cast<int32_t>(state.range(1)), classCount, 0.05,
                                       12345);
  }
};

void label(benchmark::State& state) {
  state.counters["cores"] = vesculan::platform::usableCoreCount();
}

void engine(benchmark::State& state) {
  Workload work(state);
  for (auto _ : state) {
    vesculan::countPairsByCorrelation(*work.grid, work.lagWidth, work.classCount, *work.tables);
  }
  label(state);
}

void engineTransformsOnly(benchmark::State& state) {
  Workload work(state);
  vesculan::CorrelationCounterSettings settings;
  settings.transformsOnly = true;
  for (auto _ : state) {
    vesculan::countPairsByCorrelation(*work.grid, work.lagWidth, work.classCount, *work.tables,
                                      {}, settings);
  }
  label(state);
}

void chooser(benchmark::State& state) {
  Workload work(state);
  for (auto _ : state) {
    vesculan::countPairsChoosingEngine(*work.grid, work.lagWidth, work.classCount, *work.tables);
  }
  label(state);
}

void reference(benchmark::State& state) {
  Workload work(state);
  for (auto _ : state) {
    vesculan::countPairs(*work.grid, work.lagWidth, *work.tables);
  }
  label(state);
}

}  // namespace

// The goals' workloads; the large ones run once per repetition.
BENCHMARK(engine)->Args({5, 4, 5, 2})->Args({10, 6, 5, 2})->Args({20, 10, 5, 2})->Args({100, 80, 5, 2})->Args({300, 300, 5, 1})->Args({1000, 1000, 8, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(chooser)->Args({100, 80, 5, 2})->Args({20, 10, 5, 2})->Unit(benchmark::kMillisecond);
BENCHMARK(reference)->Args({100, 80, 5, 2})->Args({300, 300, 5, 1})->Args({20, 10, 5, 2})->Args({10, 6, 5, 2})->Args({5, 4, 5, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(engineTransformsOnly)->Args({300, 300, 5, 1})->Args({1000, 1000, 8, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(engine)->Args({3000, 3000, 35, 2})->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(engineTransformsOnly)->Args({3000, 3000, 35, 2})->Unit(benchmark::kSecond)
    ->Iterations(1);

BENCHMARK_MAIN();
