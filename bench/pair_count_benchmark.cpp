// The pair counters alone, on seeded synthetic grids: the correlation engine (folded for the
// omnidirectional count, unfolded for sectors and lag maps), the folded engine's transforms
// alone (the floor for the method) and, on small grids, the plain loop.
//
// Arguments: columns, rows, classes, lag width, lag count (0: the console program's, every
// lag of the grid) and the directions (0: omnidirectional; 1: 0, 90, 180 and 270 degrees
// with tolerance 45, and the whole circle). The lag map takes columns, rows, classes and its
// largest offset.

#include <benchmark/benchmark.h>

#include "estimate/engine_benchmark_entry.hpp"
#include "estimate/lag_binning.hpp"
#include "estimate/pair_count_job.hpp"
#include "estimate/pair_counter_choice.hpp"
#include "estimate/plain_pair_counter.hpp"
#include "vesculan/threads.hpp"
#include "synthetic_grid.hpp"

namespace {

using vesculan::Grid;
using vesculan::PairCountJob;

Grid makeGrid(const benchmark::State& state) {
  const int32_t columns = static_cast<int32_t>(state.range(0));
  const int32_t rows = static_cast<int32_t>(state.range(1));
  const int32_t classes = static_cast<int32_t>(state.range(2));
  return Grid::fromCells(columns, rows, classes,
                         vesculan::bench::makeSyntheticCells(columns, rows, classes, 0.05, 12345));
}

PairCountJob makeJob(const benchmark::State& state, const Grid& grid) {
  PairCountJob job;
  job.grid = &grid;
  job.lagWidth = static_cast<int32_t>(state.range(3));
  job.lagCount = static_cast<int32_t>(state.range(4));
  if (job.lagCount == 0) {
    job.lagCount = vesculan::computeLagCount(grid.columns(), grid.rows(), job.lagWidth);
  }
  if (state.range(5) == 1) job.directions = {{0, 45}, {90, 45}, {180, 45}, {270, 45}, {0, 180}};
  return job;
}

void label(benchmark::State& state) {
  state.counters["cores"] = vesculan::usableCoreCount();
}

void engine(benchmark::State& state) {
  const Grid grid = makeGrid(state);
  const PairCountJob job = makeJob(state, grid);
  if (job.directions.empty() && vesculan::choosePairCounter(job) !=
                                    vesculan::PairCounterKind::correlationEngine) {
    state.SkipWithError("the plain loop would count this job");
  }
  for (auto _ : state) benchmark::DoNotOptimize(vesculan::countPairs(job));
  label(state);
}

// The same with a budget of range(6) GiB.
void engineWithBudget(benchmark::State& state) {
  const Grid grid = makeGrid(state);
  PairCountJob job = makeJob(state, grid);
  job.memoryBudgetBytes = static_cast<std::size_t>(state.range(6)) << 30;
  for (auto _ : state) benchmark::DoNotOptimize(vesculan::countPairs(job));
  label(state);
}

void engineTransformsOnly(benchmark::State& state) {
  const Grid grid = makeGrid(state);
  const PairCountJob job = makeJob(state, grid);
  for (auto _ : state) vesculan::runEngineTransformsOnly(job);
  label(state);
}

void reference(benchmark::State& state) {
  const Grid grid = makeGrid(state);
  const PairCountJob job = makeJob(state, grid);
  for (auto _ : state) benchmark::DoNotOptimize(vesculan::countPairsPlainly(job));
  label(state);
}

void lagMap(benchmark::State& state) {
  const Grid grid = makeGrid(state);
  vesculan::LagMapJob job;
  job.grid = &grid;
  job.maxOffset = static_cast<int32_t>(state.range(3));
  for (auto _ : state) benchmark::DoNotOptimize(vesculan::countLagMap(job));
  label(state);
}

}  // namespace

// Small grids: engine, transforms alone, plain loop.
BENCHMARK(engine)
    ->Args({20, 10, 5, 2, 0, 0})->Args({100, 80, 5, 2, 0, 0})->Args({300, 300, 5, 1, 0, 0})
    ->Args({1000, 1000, 8, 2, 0, 0})->Args({300, 300, 5, 1, 0, 1})->Args({1000, 1000, 8, 2, 0, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(reference)->Args({20, 10, 5, 2, 0, 0})->Args({100, 80, 5, 2, 0, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(engineTransformsOnly)->Args({300, 300, 5, 1, 0, 0})->Args({1000, 1000, 8, 2, 0, 0})
    ->Unit(benchmark::kMillisecond);
// The large workloads, once per repetition.
BENCHMARK(engine)
    ->Args({3000, 3000, 35, 2, 0, 0})    // the console program's largest job
    ->Args({3000, 3000, 35, 2, 0, 1})    // four quarters and the whole circle
    ->Args({3000, 3000, 35, 2, 200, 1})  // the same, 200 lags
    ->Args({3000, 3000, 35, 1, 0, 0})    // width 1: 4242 lags
    ->Args({3000, 3000, 35, 1, 200, 0})  // width 1, 200 lags
    ->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(engineTransformsOnly)->Args({3000, 3000, 35, 2, 0, 0})->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK(lagMap)->Args({3000, 3000, 35, 100})->Unit(benchmark::kSecond)->Iterations(1);
// 8000 x 8000, 20 classes, 300 lags at width 2 within 16 GiB: run alone (see
// run-benchmarks.sh) for its peak memory.
BENCHMARK(engineWithBudget)->Args({8000, 8000, 20, 2, 300, 0, 16})->Unit(benchmark::kSecond)
    ->Iterations(1);

BENCHMARK_MAIN();
