/*
 * Counts cell pairs at every offset by multiplying class spectra and transforming the products
 * back, columns first and rows second, all in the pair's own buffer. UnfoldedOffsetTable is built
 * beforehand and lists, for each row offset, the runs of column offsets sharing a bin. Each
 * finished row is rounded to whole numbers, checked and summed over those runs into the worker's
 * own tally. The tallies are then merged into those of worker 0, which hold both the counts and
 * the outcome of the checks; a failed check is recorded there, not thrown.
 */
#include "estimate/unfolded_correlator.hpp"

#include <algorithm>
#include <utility>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

#include "estimate/count_control.hpp"
#include "estimate/spectrum_store.hpp"
#include "estimate/unfolded_binning.hpp"
#include "estimate/worker_pool.hpp"

namespace vesculan {
namespace {

constexpr int32_t kSpectrumChunk = 4;
constexpr int32_t kRowChunk = 2;
constexpr int32_t kProductRowChunk = 8;
// A correct result is a whole number apart from rounding error, so 3.2 passes as 3 while 3.4 marks
// the tally as not exact.
constexpr double kRoundingTolerance = 0.25;

fftw_complex* asComplex(double* values) { return reinterpret_cast<fftw_complex*>(values); }

size_t scratchDoubles(const TransformGeometry& geometry) {
  return static_cast<size_t>(2 * kSpectrumChunk) * static_cast<size_t>(geometry.paddedRows);
}

// The whole number nearest value, for |value| < 2^51, in round-to-nearest mode.
inline double nearestWhole(double value) noexcept {
  // The constant is 1.5 * 2^52. Sums near it fall where doubles are exactly 1 apart, so the
  // addition drops the fraction and the subtraction gives back the whole number: 2.7 becomes 3.
  // Compiler options that let floating-point terms be reordered would cancel the two steps.
  constexpr double kShift = 6755399441055744.0;
  return (value + kShift) - kShift;
}

}  // namespace

size_t UnfoldedOffsetTable::byteCount(const TransformGeometry& geometry) {
  // An estimate that allows one run for every two offsets.
  return sizeof(BinRun) * static_cast<size_t>(2 * geometry.maxRowOffset + 1) *
         static_cast<size_t>(2 * geometry.maxColumnOffset + 1) / 2;
}

UnfoldedOffsetTable::UnfoldedOffsetTable(const TransformGeometry& geometry,
                                         UnfoldedBinning& binning, WorkerPool& pool,
                                         const CountControl& control)
    : maxRowOffset_(geometry.maxRowOffset) {
  rows_.resize(static_cast<size_t>(2 * maxRowOffset_ + 1));
  // Must come before the first binOf call, which uses per-worker state.
  binning.prepareWorkers(pool.threadCount());
  const int32_t maxColumnOffset = geometry.maxColumnOffset;
  std::atomic<int32_t> nextRow{-maxRowOffset_};
  pool.run([&](int32_t worker) {
    // Each row offset is handed to exactly one worker, so its vector is filled without a lock.
    for (int32_t dr = nextRow++; dr <= maxRowOffset_; dr = nextRow++) {
      control.stopIfRequested();
      std::vector<BinRun>& runs = rows_[static_cast<size_t>(dr + maxRowOffset_)];
      BinRun run;
      for (int32_t dc = -maxColumnOffset; dc <= maxColumnOffset; ++dc) {
        const uint32_t bin = binning.binOf(dc, dr, worker);
        // Runs are cut before 0 and before 1, which leaves column offset 0 in a run of its own.
        // Negative offsets lie at the end of a row, so a run over -2..1 would not be contiguous in
        // memory; nor would 0..3 once mirrored to -3..0. tallyRow reads both forms through one
        // pointer and depends on these cuts.
        const bool continues = run.length > 0 && bin == run.bin && dc != 0 && dc != 1;
        if (continues) {
          ++run.length;
          continue;
        }
        // Runs of bin 0 are dropped here, so the tally loops need no test for uncounted offsets.
        if (run.length > 0 && run.bin != 0) runs.push_back(run);
        run = BinRun{dc, 1, bin};
      }
      if (run.length > 0 && run.bin != 0) runs.push_back(run);
      runs.shrink_to_fit();
    }
  });
}

void UnfoldedTally::reset(int32_t binCount, bool withDistances) {
  // One entry more than there are bins, so a bin number indexes directly; entry 0 stays unused.
  forward.assign(static_cast<size_t>(binCount) + 1, 0.0);
  mirrored.assign(static_cast<size_t>(binCount) + 1, 0.0);
  // Left empty when distances are not wanted, which makes the distance loop in add do nothing.
  distances.assign(withDistances ? static_cast<size_t>(binCount) + 1 : 0, ExactSum{});
  total = 0.0;
  unreached = 0.0;
  // Negative means that this tally has not seen row 0, where the zero offset lies.
  zeroOffset = -1.0;
  exact = 1;
}

void UnfoldedTally::add(const UnfoldedTally& other) {
  for (size_t bin = 0; bin < forward.size(); ++bin) {
    forward[bin] += other.forward[bin];
    mirrored[bin] += other.mirrored[bin];
  }
  for (size_t bin = 0; bin < distances.size(); ++bin) distances[bin].add(other.distances[bin]);
  total += other.total;
  unreached += other.unreached;
  // Row 0 goes to a single worker, so only that worker's tally has a value to pass on.
  if (other.zeroOffset >= 0.0) zeroOffset = other.zeroOffset;
  exact &= other.exact;
}

size_t UnfoldedCorrelator::byteCount(const TransformGeometry& geometry, int32_t groupSize,
                                     int32_t workerCount, int32_t binCount) {
  // Three doubles a bin stand for the forward, mirrored and distance entries. Tallies exist per
  // worker and per pair, so their share grows with workers times group size.
  const size_t tallyBytes = 3 * sizeof(double) * (static_cast<size_t>(binCount) + 1);
  return sizeof(double) * static_cast<size_t>(groupSize) * geometry.slotDoubles() +
         static_cast<size_t>(workerCount) *
             (sizeof(double) * scratchDoubles(geometry) +
              static_cast<size_t>(std::max(groupSize, 1)) * tallyBytes);
}

// Both groupSize and workerCount must be at least 1, because the plans below are made on the first
// buffer and the first scratch.
UnfoldedCorrelator::UnfoldedCorrelator(const TransformGeometry& geometry, int32_t groupSize,
                                       int32_t workerCount, int32_t binCount,
                                       const UnfoldedOffsetTable& table)
    : geometry_(geometry), table_(table), binCount_(binCount) {
  for (int32_t buffer = 0; buffer < groupSize; ++buffer) {
    buffers_.emplace_back(geometry.slotDoubles());
  }
  for (int32_t worker = 0; worker < workerCount; ++worker) {
    scratches_.emplace_back(scratchDoubles(geometry));
  }
  tallies_.assign(static_cast<size_t>(workerCount),
                  std::vector<UnfoldedTally>(static_cast<size_t>(groupSize)));
  const TransformGeometry& g = geometry_;
  columnReached_.resize(static_cast<size_t>(g.paddedColumns));
  for (int32_t n = 0; n < g.paddedColumns; ++n) {
    columnReached_[static_cast<size_t>(n)] = n < g.columnCount || g.paddedColumns - n < g.columnCount;
  }
  rowReached_.resize(static_cast<size_t>(g.paddedRows));
  for (int32_t n = 0; n < g.paddedRows; ++n) {
    // Row n stands for offset n or n - paddedRows, and is reached when either is shorter than the
    // grid's height. With 12 padded rows and 5 grid rows, rows 0..4 and 8..11 are reached and 5..7
    // are not.
    rowReached_[static_cast<size_t>(n)] = n < g.rowCount || g.paddedRows - n < g.rowCount;
  }
  // FFTW's planner is not thread-safe, so the lock is held while the plans are made; executing
  // finished plans needs no lock.
  std::lock_guard<std::mutex> lock(fftwPlannerLock());
  // The pool already spreads the chunks and rows over its workers, so each plan itself runs on one
  // thread.
  fftw_plan_with_nthreads(1);
  const int columnLength = g.paddedRows;
  fftw_complex* scratch = asComplex(scratches_[0].data());
  // Planned on the first scratch but run on every worker's. FFTW allows this only for arrays of
  // the same alignment, and in place as planned.
  ColumnChunkPlans columnPlans =
      planColumnChunks(columnLength, kSpectrumChunk, g.spectrumColumns, scratch, FFTW_BACKWARD);
  columnPlan_ = std::move(columnPlans.full);
  lastColumnPlan_ = std::move(columnPlans.last);
  const int rowLength = g.paddedColumns;
  double* row = buffers_[0].data();
  // Input and output are the same row: halfColumns + 1 complex values become 2 * halfColumns
  // doubles, which fit in the space. FFTW_ESTIMATE plans without touching the array.
  rowPlan_ = FftwPlan(fftw_plan_many_dft_c2r(1, &rowLength, 1, asComplex(row), nullptr, 1,
                                             g.spectrumStride, row, nullptr, 1,
                                             static_cast<int>(g.spectrumRowDoubles()),
                                             FFTW_ESTIMATE));
}

// otherSlots may hold at most groupSize entries, and countBounds needs one entry for each. The
// column pass must finish before the row pass, since the complex-to-real step has to come last.
// Every call overwrites the buffers and tallies of the one before, so results must be read in
// between.
void UnfoldedCorrelator::correlate(const SpectrumStore& store, int32_t sharedSlot,
                                   std::span<const int32_t> otherSlots,
                                   std::span<const double> countBounds, bool withDistances,
                                   WorkerPool& pool, const CountControl& control) {
  formProductsAndTransformColumns(store, sharedSlot, otherSlots, pool, control);
  transformRowsAndTally(static_cast<int32_t>(otherSlots.size()), countBounds, withDistances,
                        pool, control);
}

// conj(x) y row by row into the pair's buffer, then the buffer's columns gathered chunk by
// chunk into scratch, transformed and put back.
void UnfoldedCorrelator::formProductsAndTransformColumns(const SpectrumStore& store,
                                                         int32_t sharedSlot,
                                                         std::span<const int32_t> otherSlots,
                                                         WorkerPool& pool,
                                                         const CountControl& control) {
  const TransformGeometry& g = geometry_;
  const int32_t pairCount = static_cast<int32_t>(otherSlots.size());
  std::atomic<int32_t> nextRow{0};
  pool.run([&](int32_t) {
    // Workers claim blocks of rows from a shared counter; a claim past the end finishes the loop.
    for (int32_t row = nextRow.fetch_add(kProductRowChunk); row < g.paddedRows;
         row = nextRow.fetch_add(kProductRowChunk)) {
      control.stopIfRequested();
      const int32_t end = std::min(row + kProductRowChunk, g.paddedRows);
      for (int32_t l = row; l < end; ++l) {
        const double* __restrict x = store.row(sharedSlot, l);
        // All pairs are formed for one row before moving on, so the shared row x is loaded once
        // and reused.
        for (int32_t pair = 0; pair < pairCount; ++pair) {
          const double* __restrict y = store.row(otherSlots[static_cast<size_t>(pair)], l);
          double* __restrict out = buffers_[static_cast<size_t>(pair)].data() +
                                   static_cast<size_t>(l) * g.spectrumRowDoubles();
          for (int32_t k = 0; k < g.spectrumColumns; ++k) {
            const double xr = x[2 * k], xi = x[2 * k + 1], yr = y[2 * k], yi = y[2 * k + 1];
            // Conjugating x makes the product a correlation instead of a convolution. For x = 1 +
            // 2i and y = 3 + 4i the result is 11 - 2i.
            out[2 * k] = xr * yr + xi * yi;
            out[2 * k + 1] = xr * yi - xi * yr;
          }
        }
      }
    }
  });
  const int32_t chunkCount = (g.spectrumColumns + kSpectrumChunk - 1) / kSpectrumChunk;
  const size_t rows = static_cast<size_t>(g.paddedRows);
  std::atomic<int32_t> nextChunk{0};
  // A separate run, because a column can be transformed only when the products of all rows are in
  // place.
  pool.run([&](int32_t worker) {
    fftw_complex* scratch = asComplex(scratches_[static_cast<size_t>(worker)].data());
    for (int32_t chunk = nextChunk++; chunk < chunkCount; chunk = nextChunk++) {
      control.stopIfRequested();
      const int32_t firstColumn = chunk * kSpectrumChunk;
      const int32_t span = std::min(kSpectrumChunk, g.spectrumColumns - firstColumn);
      // halfColumns is even, so spectrumColumns is odd and the last chunk is always partial: 13
      // columns split into 4, 4, 4 and 1. Without a plan for the remainder the full plan runs, and
      // the loops below copy back only span columns.
      const fftw_plan plan = span == kSpectrumChunk || !lastColumnPlan_.get()
                                 ? columnPlan_.get()
                                 : lastColumnPlan_.get();
      for (int32_t pair = 0; pair < pairCount; ++pair) {
        double* buffer = buffers_[static_cast<size_t>(pair)].data() + 2 * firstColumn;
        for (size_t l = 0; l < rows; ++l) {
          const double* in = buffer + l * g.spectrumRowDoubles();
          for (int32_t j = 0; j < span; ++j) {
            // Each column becomes contiguous in scratch, so the transform does not have to stride
            // across whole rows of the buffer.
            scratch[static_cast<size_t>(j) * rows + l][0] = in[2 * j];
            scratch[static_cast<size_t>(j) * rows + l][1] = in[2 * j + 1];
          }
        }
        fftw_execute_dft(plan, scratch, scratch);
        for (size_t l = 0; l < rows; ++l) {
          double* out = buffer + l * g.spectrumRowDoubles();
          for (int32_t j = 0; j < span; ++j) {
            out[2 * j] = scratch[static_cast<size_t>(j) * rows + l][0];
            out[2 * j + 1] = scratch[static_cast<size_t>(j) * rows + l][1];
          }
        }
      }
    }
  });
}

void UnfoldedCorrelator::transformRowsAndTally(int32_t pairCount,
                                               std::span<const double> countBounds,
                                               bool withDistances, WorkerPool& pool,
                                               const CountControl& control) {
  const TransformGeometry& g = geometry_;
  // Every worker's tallies are reset, even those of a worker that then gets no row, because the
  // merge below reads them all.
  for (auto& workerTallies : tallies_) {
    for (int32_t pair = 0; pair < pairCount; ++pair) {
      // Distances are kept for the first pair only, so the pair that needs them must come first in
      // otherSlots.
      workerTallies[static_cast<size_t>(pair)].reset(binCount_, withDistances && pair == 0);
    }
  }
  std::atomic<int32_t> nextRow{0};
  pool.run([&](int32_t worker) {
    std::vector<UnfoldedTally>& workerTallies = tallies_[static_cast<size_t>(worker)];
    for (int32_t row = nextRow.fetch_add(kRowChunk); row < g.paddedRows;
         row = nextRow.fetch_add(kRowChunk)) {
      control.stopIfRequested();
      const int32_t end = std::min(row + kRowChunk, g.paddedRows);
      for (int32_t r = row; r < end; ++r) {
        for (int32_t pair = 0; pair < pairCount; ++pair) {
          double* values = buffers_[static_cast<size_t>(pair)].data() +
                           static_cast<size_t>(r) * g.spectrumRowDoubles();
          // The row's spectrum is replaced by its counts, still unscaled.
          fftw_execute_dft_c2r(rowPlan_.get(), asComplex(values), values);
          tallyRow(values, r, countBounds[static_cast<size_t>(pair)], withDistances && pair == 0,
                   workerTallies[static_cast<size_t>(pair)]);
        }
      }
    }
  });
  for (int32_t pair = 0; pair < pairCount; ++pair) {
    // The counts are whole numbers held in doubles, which add exactly below 2^53, so the split of
    // rows among workers does not change the sums.
    UnfoldedTally& sum = tallies_[0][static_cast<size_t>(pair)];
    for (size_t worker = 1; worker < tallies_.size(); ++worker) {
      sum.add(tallies_[worker][static_cast<size_t>(pair)]);
    }
  }
}

// Rounds and checks every value of the row in place, then bins the offsets within the
// largest ones.
void UnfoldedCorrelator::tallyRow(double* values, int32_t row, double bound,
                                  bool withDistances, UnfoldedTally& tally) const {
  const TransformGeometry& g = geometry_;
  // FFTW leaves its transforms unscaled: forward and back multiply by the number of points, which
  // this undoes.
  const double scale = 1.0 / (static_cast<double>(g.paddedColumns) * g.paddedRows);
  const double upperBound = bound + kRoundingTolerance;
  const bool rowReached = rowReached_[static_cast<size_t>(row)] != 0;
  int exact = 1;
  double total = 0.0;
  for (int32_t n = 0; n < g.paddedColumns; ++n) {
    const double value = values[n] * scale;
    const double whole = nearestWhole(value);
    // Joining the tests with & instead of && keeps the loop free of branches. A NaN fails the
    // comparisons and so clears the flag.
    exact &= static_cast<int>(value >= -kRoundingTolerance) &
             static_cast<int>(value <= upperBound) &
             static_cast<int>(std::fabs(value - whole) <= kRoundingTolerance);
    total += whole;
    values[n] = whole;
  }
  // Columns columnCount..paddedColumns - columnCount are reached by no offset (nor is any
  // column of a row no offset reaches).
  double unreached = 0.0;
  const int32_t firstUnreached = rowReached ? g.columnCount : 0;
  // With 12 padded and 5 grid columns the unreached ones are 5..7. If the padding is shorter than
  // that, the end lies at or before the start and nothing is summed. A correct correlation is 0
  // here, so any other sum shows an error.
  const int32_t endUnreached = rowReached ? g.paddedColumns - g.columnCount + 1 : g.paddedColumns;
  for (int32_t n = firstUnreached; n < endUnreached; ++n) unreached += std::fabs(values[n]);
  tally.exact &= exact;
  tally.total += total;
  tally.unreached += unreached;
  if (row == 0) tally.zeroOffset = values[0];
  int32_t dr = 0;
  // With 24 padded rows and maxRowOffset 5, row 3 is offset 3 and row 21 is offset -3. Row 10 is
  // neither and returns, but only after its values have gone through the checks above.
  if (row <= g.maxRowOffset) {
    dr = row;
  } else if (row >= g.paddedRows - g.maxRowOffset) {
    dr = row - g.paddedRows;
  } else {
    return;
  }
  // Negative column offsets lie at the end of the row.
  auto countsFrom = [&](int32_t dc) { return values + (dc < 0 ? dc + g.paddedColumns : dc); };
  double* forward = tally.forward.data();
  // All column offsets of a run share one bin, so they are added up first and the bin is touched
  // once.
  for (const UnfoldedOffsetTable::BinRun& run : table_.runs(dr)) {
    const double* counts = countsFrom(run.firstColumnOffset);
    double sum = 0.0;
    for (int32_t j = 0; j < run.length; ++j) sum += counts[j];
    forward[run.bin] += sum;
  }
  // The counts of (y, x) at (dc, dr) are those of (x, y) at (-dc, -dr): a run of row -dr
  // over dc..dc + length - 1 takes this row's counts at -(dc + length - 1)..-dc.
  double* mirrored = tally.mirrored.data();
  for (const UnfoldedOffsetTable::BinRun& run : table_.runs(-dr)) {
    // A run over 2..4 starts reading at -4, the lowest of its mirrored offsets, and continues
    // upwards to -2.
    const double* counts = countsFrom(-(run.firstColumnOffset + run.length - 1));
    double sum = 0.0;
    for (int32_t j = 0; j < run.length; ++j) sum += counts[j];
    mirrored[run.bin] += sum;
  }
  if (!withDistances) return;
  ExactSum* distances = tally.distances.data();
  for (const UnfoldedOffsetTable::BinRun& run : table_.runs(dr)) {
    const double* counts = countsFrom(run.firstColumnOffset);
    double sum = 0.0;
    for (int32_t j = 0; j < run.length; ++j) {
      const int64_t dc = run.firstColumnOffset + j;
      // A count of 2 at offset (3, 4) adds 2 * 5 = 10. The squares are taken in 64 bits so that
      // they cannot overflow 32.
      sum += counts[j] * std::sqrt(static_cast<double>(dc * dc + int64_t{dr} * dr));
    }
    // The sum within a run is always formed in the same order, and ExactSum joins the runs, so the
    // total does not depend on which worker took which row.
    distances[run.bin].add(sum);
  }
}

}  // namespace vesculan
