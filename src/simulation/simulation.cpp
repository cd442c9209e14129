// simulate: the checks of its arguments, the realizations shared out over threads, progress
// and cancellation on the calling thread.

#include "vesculan/simulation.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "model/failure_report.hpp"
#include "simulation/lag_transition_tables.hpp"
#include "simulation/realization_drawing.hpp"
#include "vesculan/grid.hpp"
#include "vesculan/threads.hpp"

namespace vesculan {
namespace {

// Draws realizations of a spatial Markov model into one flat array, and turns such an array into
// class frequencies per cell. The overloads of simulate all end in the one taking a shape and a
// span, which prepares the known cells, cells to draw, tables and lattice levels once; worker
// threads then share them read-only. Workers take realization numbers from an atomic counter and
// write to separate ranges of the output. A mutex guards the count of running workers and the
// first exception, while the stop flag and cell counter travel in DrawingControl. Errors leave
// only after the workers are joined.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

[[noreturn]] void refuse(const std::string& detail) {
  throw makeError(Failure::argumentOutOfRange, "simulate: " + detail);
}

// Names a cell by 1-based coordinates for error messages. With 3 rows and 4 columns, cell 17 has
// inLayer 17 % 12 = 5, hence column 2, row 2, layer 2.
std::string cellName(size_t cell, const SimulationShape& shape) {
  const size_t layerCells = static_cast<size_t>(shape.rows) * shape.columns;
  const size_t inLayer = cell % layerCells;
  std::string name = "column " + std::to_string(inLayer % shape.columns + 1) + ", row " +
                     std::to_string(inLayer / shape.columns + 1);
  if (shape.layers > 1) name += ", layer " + std::to_string(cell / layerCells + 1);
  return name;
}

bool sideInRange(int side) { return side >= 1 && side <= kLargestGridSide; }

// The proportion-weighted mean length along an axis, in steps of the given length.
double weightedMeanLength(const SpatialMarkovModel& model, PrincipalAxis axis, double step) {
  // Proportions 0.25 and 0.75 with mean lengths 40 and 80 give 70; at a step of 10 that is 7
  // cells, from which coarsestLatticeLevel picks level 2, a spacing of 4. Proportions are indexed
  // from 0, but meanLength takes the class code from 1.
  double weighted = 0;
  for (int k = 1; k <= model.classCount(); ++k)
    weighted += model.proportions()[k - 1] * model.meanLength(axis, k);
  return weighted / step;
}

}  // namespace

std::vector<int32_t> simulate(const SpatialMarkovModel& model, const SimulationShape& shape,
                              const SimulationOptions& options) {
  // Sides and realization count are tested before the product and the division below, which need
  // them in range. The call with an empty span throws, so the return after it is not reached.
  if (!sideInRange(shape.layers) || !sideInRange(shape.rows) || !sideInRange(shape.columns) ||
      options.realizations < 1) {
    simulate(model, shape, options, {});  // refuses the arguments
    return {};
  }
  const size_t cellCount = static_cast<size_t>(shape.layers) * shape.rows * shape.columns;
  // Dividing the limit instead of multiplying the counts avoids overflow, and refuses an excessive
  // size before memory is allocated for it.
  if (cellCount > (size_t{1} << 40) / static_cast<size_t>(options.realizations)) {
    simulate(model, shape, options, {});  // refuses the size
    return {};
  }
  std::vector<int32_t> drawn(cellCount * static_cast<size_t>(options.realizations));
  simulate(model, shape, options, drawn);
  return drawn;
}

std::vector<int32_t> simulate(const SpatialMarkovModel& model, int columns, int rows,
                              const SimulationOptions& options) {
  // The shape lists layers, rows, columns, the reverse of this overload's columns, rows.
  return simulate(model, SimulationShape{1, rows, columns}, options);
}

void simulate(const SpatialMarkovModel& model, int columns, int rows,
              const SimulationOptions& options, std::span<int32_t> drawn) {
  simulate(model, SimulationShape{1, rows, columns}, options, drawn);
}

void simulate(const SpatialMarkovModel& model, const SimulationShape& shape,
              const SimulationOptions& options, std::span<int32_t> drawn) {
  const int layers = shape.layers;
  const int rows = shape.rows;
  const int columns = shape.columns;
  if (!sideInRange(layers) || !sideInRange(rows) || !sideInRange(columns))
    throw makeError(Failure::gridOutOfRange,
                    "simulate: a grid of " + std::to_string(columns) + " x " +
                        std::to_string(rows) + " cells" +
                        (layers != 1 ? " x " + std::to_string(layers) + " layers" : ""));
  // Written as a negated condition so that NaN, for which every comparison is false, is refused
  // too.
  if (!(options.cellWidth > 0 && std::isfinite(options.cellWidth) && options.cellHeight > 0 &&
        std::isfinite(options.cellHeight) && options.layerThickness > 0 &&
        std::isfinite(options.layerThickness)))
    refuse("the cell sides must be positive");
  if (options.realizations < 1) refuse("at least one realization");
  if (!(options.proportionCorrection >= 0 &&
        options.proportionCorrection <= kLargestProportionCorrection))
    refuse("a proportion correction from 0 to " +
           std::to_string(static_cast<int>(kLargestProportionCorrection)));
  if (options.threads < 0) refuse("a thread count below 0");
  if (layers > 1 && !model.knowsVertical())
    refuse("a model of east and north rates alone cannot draw a grid of " +
           std::to_string(layers) + " layers: it needs vertical rates (or one matrix for every "
           "direction)");
  const size_t cellCount = static_cast<size_t>(layers) * rows * columns;
  if (!options.conditioning.empty() && options.conditioning.size() != cellCount)
    refuse("the conditioning has " + std::to_string(options.conditioning.size()) +
           " cells, the grid " + std::to_string(cellCount));
  if (!options.mask.empty() && options.mask.size() != cellCount)
    refuse("the mask has " + std::to_string(options.mask.size()) + " cells, the grid " +
           std::to_string(cellCount));
  const int K = model.classCount();
  const size_t total = cellCount * static_cast<size_t>(options.realizations);
  // The division detects a product that wrapped around; cellCount is at least 1 here because the
  // sides were checked above.
  if (total / cellCount != static_cast<size_t>(options.realizations) || total > (size_t{1} << 40))
    refuse("too many cells in all realizations");
  // The span must fit exactly, since realization k occupies cells k * cellCount up to (k + 1) *
  // cellCount.
  if (drawn.size() != total)
    refuse("room for " + std::to_string(drawn.size()) + " codes, not " + std::to_string(total));

  std::vector<uint8_t> known(cellCount, 0);
  std::vector<uint8_t> toDraw(cellCount, 1);
  int64_t cellsPerRealization = 0;
  for (size_t cell = 0; cell < cellCount; ++cell) {
    const bool mapped = options.mask.empty() || options.mask[cell] != 0;
    const int32_t code = options.conditioning.empty() ? 0 : options.conditioning[cell];
    if (holdsData(code)) {
      if (code < 1 || code > K)
        refuse("conditioning code " + std::to_string(code) + " at " + cellName(cell, shape) +
               " is not a class of the model (1 to " + std::to_string(K) + ")");
      if (!mapped) refuse("a conditioning cell outside the mask at " + cellName(cell, shape));
      known[cell] = static_cast<uint8_t>(code);
    }
    // A cell is thus known, to be drawn, or outside the mask, where both arrays hold 0 and the
    // output stays 0.
    toDraw[cell] = mapped && !holdsData(code);
    // Progress is measured against this count, so known and masked cells do not enter it.
    cellsPerRealization += toDraw[cell];
  }

  // Built once and shared by the workers. Along an axis of n cells the farthest neighbour is n - 1
  // steps away.
  const LagTransitionTables tables(
      model, TableReach{options.cellWidth, options.cellHeight, options.layerThickness,
                        columns - 1, rows - 1, layers - 1});
  // The lattices' spacings: at most the shortest proportion-weighted mean length across (east
  // or north) and down.
  const double across =
      std::min(weightedMeanLength(model, PrincipalAxis::east, options.cellWidth),
               weightedMeanLength(model, PrincipalAxis::north, options.cellHeight));
  const int levelDown =
      layers > 1
          ? coarsestLatticeLevel(
                weightedMeanLength(model, PrincipalAxis::vertical, options.layerThickness))
          : 0;
  // The cells next to known ones are drawn first, each from its known neighbour before
  // cells drawn without regard to it stand around it.
  const std::vector<uint8_t> besideKnown =
      cellsBesideKnown(known, toDraw, layers, rows, columns, 1);
  // The grid holds spans, not copies: known, toDraw and besideKnown must outlive the workers.
  const RealizationGrid grid{.layers = layers,
                             .rows = rows,
                             .columns = columns,
                             .known = known,
                             .toDraw = toDraw,
                             .levelAcross = coarsestLatticeLevel(across),
                             .levelDown = levelDown,
                             .besideKnown = besideKnown,
                             .proportionCorrection = options.proportionCorrection};
  // More threads than realizations would find nothing to do, as one realization is drawn by one
  // thread.
  const int threads =
      std::min(options.threads > 0 ? options.threads : usableCoreCount(), options.realizations);
  DrawingControl control;
  std::atomic<int> nextRealization{0};
  std::mutex mutex;
  std::condition_variable finished;
  // Set to the full count before a thread starts, so the waiting loop cannot see 0 while workers
  // are still being launched.
  int running = threads;
  std::exception_ptr failure;
  auto work = [&] {
    try {
      // One realization is drawn on class bytes, which keep the neighbour searches in cache.
      std::vector<uint8_t> classes(cellCount);
      while (!control.stop.load()) {
        // Which thread takes number k does not affect the result, because the random stream
        // depends only on the seed and k.
        const int k = nextRealization.fetch_add(1);
        if (k >= options.realizations) break;
        if (!drawRealization(tables, grid, options.seed, static_cast<uint64_t>(k), control,
                             classes))
          break;
        // Ranges of different k do not overlap, so no lock is needed. The class buffer can be
        // reused because drawRealization first overwrites it with the known cells.
        std::copy(classes.begin(), classes.end(),
                  drawn.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(k) * cellCount));
      }
    } catch (...) {
      // An exception escaping a thread would end the process, so the first is kept for the caller
      // and the others are told to stop. This lock ends with the handler, before the mutex is
      // taken again below.
      const std::lock_guard lock(mutex);
      if (!failure) failure = std::current_exception();
      control.stop = true;
    }
    const std::lock_guard lock(mutex);
    --running;
    finished.notify_all();
  };
  std::vector<std::thread> workers;
  bool cancelled = false;
  try {
    for (int t = 0; t < threads; ++t) workers.emplace_back(work);
  } catch (...) {
    control.stop = true;
    const std::lock_guard lock(mutex);
    // Threads that never started will not count themselves down. If the sixth of 8 fails to start,
    // 5 are in workers and running drops by 3; otherwise the wait below would not end.
    running -= threads - static_cast<int>(workers.size());
  }
  {
    std::unique_lock lock(mutex);
    while (running > 0) {
      // Releases the mutex while waiting and wakes on a finished worker or after the interval. A
      // spurious wake-up only leads to another look at running.
      finished.wait_for(lock, kProgressInterval);
      // After a cancellation the loop only waits for the workers to end, without calling progress
      // again.
      if (running == 0 || !options.progress || cancelled) continue;
      const double share =
          cellsPerRealization == 0
              ? 1.0
              : static_cast<double>(control.cellsDrawn.load()) /
                    (static_cast<double>(cellsPerRealization) * options.realizations);
      // The callback runs unlocked so that workers can finish and count themselves down during a
      // slow call.
      lock.unlock();
      bool goOn = true;
      try {
        goOn = options.progress(std::min(share, 1.0));
      } catch (...) {
        control.stop = true;
        // The loop condition and the next wait need the mutex held. The exception is stored rather
        // than passed on at once, because destroying threads not yet joined would end the process.
        lock.lock();
        if (!failure) failure = std::current_exception();
        continue;
      }
      lock.lock();
      if (!goOn) {
        cancelled = true;
        control.stop = true;
      }
    }
  }
  // From here no worker is left, so failure and the output can be read without the lock. An
  // exception takes precedence over threads that could not start, and those over a cancellation.
  for (std::thread& worker : workers) worker.join();
  if (failure) std::rethrow_exception(failure);
  if (workers.size() != static_cast<size_t>(threads))
    throw makeError(Failure::outOfMemory, "simulate: cannot start the drawing threads");
  if (cancelled) throw makeError(Failure::countCancelled, "simulate: cancelled");
  // The closing report after success; its return value is ignored, as nothing is left to cancel.
  if (options.progress) options.progress(1.0);
}

// Tallies the classes per cell over all realizations, then divides by the realizations holding
// data there. Codes 2, 1, 2 and one without data give frequencies 1/3 and 2/3 and most frequent
// class 2. Results are laid out class by class, each a block of cellCount values.
ClassFrequencies classFrequencies(std::span<const int32_t> realizations, int64_t cellCount,
                                  int classCount) {
  // The test for a count below 1 comes first, which keeps the remainder from dividing by 0. An
  // empty span passes and yields zeros throughout.
  if (cellCount < 1 || realizations.size() % static_cast<size_t>(cellCount) != 0)
    refuse("realizations of " + std::to_string(realizations.size()) +
           " codes are no whole number of grids of " + std::to_string(cellCount) + " cells");
  if (classCount < 1 || classCount > kLargestClassCount)
    refuse("a class count of " + std::to_string(classCount));
  const size_t cells = static_cast<size_t>(cellCount);
  const size_t count = realizations.size() / cells;
  std::vector<uint32_t> tally(static_cast<size_t>(classCount) * cells, 0);
  std::vector<uint32_t> withData(cells, 0);
  for (size_t r = 0; r < count; ++r)
    for (size_t cell = 0; cell < cells; ++cell) {
      const int32_t code = realizations[r * cells + cell];
      if (!holdsData(code)) continue;
      if (code < 1 || code > classCount)
        refuse("code " + std::to_string(code) + " in realization " + std::to_string(r + 1) +
               " is not a class 1 to " + std::to_string(classCount));
      ++tally[static_cast<size_t>(code - 1) * cells + cell];
      ++withData[cell];
    }
  ClassFrequencies result;
  result.frequencies.assign(tally.size(), 0.0f);
  result.mostFrequent.assign(cells, 0);
  for (size_t cell = 0; cell < cells; ++cell) {
    // A cell without data in any realization keeps frequencies of 0 and the code 0, and the
    // division by 0 is avoided.
    if (withData[cell] == 0) continue;
    uint32_t best = 0;
    for (int k = 0; k < classCount; ++k) {
      const uint32_t n = tally[static_cast<size_t>(k) * cells + cell];
      result.frequencies[static_cast<size_t>(k) * cells + cell] =
          static_cast<float>(static_cast<double>(n) / withData[cell]);
      // Strictly greater, so a tie goes to the lowest class code.
      if (n > best) {
        best = n;
        result.mostFrequent[cell] = k + 1;
      }
    }
  }
  return result;
}

}  // namespace vesculan
