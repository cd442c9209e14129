#include "estimate/unfolded_correlator.hpp"

#include <algorithm>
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
constexpr double kRoundingTolerance = 0.25;

fftw_complex* asComplex(double* values) { return reinterpret_cast<fftw_complex*>(values); }

size_t scratchDoubles(const TransformGeometry& geometry) {
  return static_cast<size_t>(2 * kSpectrumChunk) * static_cast<size_t>(geometry.paddedRows);
}

// The whole number nearest value, for |value| < 2^51, in round-to-nearest mode.
inline double nearestWhole(double value) noexcept {
  constexpr double kShift = 6755399441055744.0;
  return (value + kShift) - kShift;
}

}  // namespace

size_t UnfoldedOffsetTable::byteCount(const TransformGeometry& geometry) {
  return sizeof(uint32_t) * static_cast<size_t>(2 * geometry.maxRowOffset + 1) *
         static_cast<size_t>(2 * geometry.maxColumnOffset + 1);
}

UnfoldedOffsetTable::UnfoldedOffsetTable(const TransformGeometry& geometry,
                                         UnfoldedBinning& binning, WorkerPool& pool)
    : maxRowOffset_(geometry.maxRowOffset),
      side_(static_cast<size_t>(2 * geometry.maxColumnOffset + 1)) {
  bins_.assign(static_cast<size_t>(2 * maxRowOffset_ + 1) * side_, 0);
  binning.prepareWorkers(pool.threadCount());
  const int32_t maxColumnOffset = geometry.maxColumnOffset;
  std::atomic<int32_t> nextRow{-maxRowOffset_};
  pool.run([&](int32_t worker) {
    for (int32_t dr = nextRow++; dr <= maxRowOffset_; dr = nextRow++) {
      uint32_t* bins = bins_.data() + static_cast<size_t>(dr + maxRowOffset_) * side_;
      for (int32_t dc = -maxColumnOffset; dc <= maxColumnOffset; ++dc) {
        bins[dc + maxColumnOffset] = binning.binOf(dc, dr, worker);
      }
    }
  });
}

void UnfoldedTally::reset(int32_t binCount, bool withDistances) {
  forward.assign(static_cast<size_t>(binCount) + 1, 0.0);
  mirrored.assign(static_cast<size_t>(binCount) + 1, 0.0);
  distances.assign(withDistances ? static_cast<size_t>(binCount) + 1 : 0, 0.0);
  total = 0.0;
  unreached = 0.0;
  zeroOffset = -1.0;
  exact = 1;
}

void UnfoldedTally::add(const UnfoldedTally& other) {
  for (size_t bin = 0; bin < forward.size(); ++bin) {
    forward[bin] += other.forward[bin];
    mirrored[bin] += other.mirrored[bin];
  }
  for (size_t bin = 0; bin < distances.size(); ++bin) distances[bin] += other.distances[bin];
  total += other.total;
  unreached += other.unreached;
  if (other.zeroOffset >= 0.0) zeroOffset = other.zeroOffset;
  exact &= other.exact;
}

size_t UnfoldedCorrelator::byteCount(const TransformGeometry& geometry, int32_t groupSize,
                                     int32_t workerCount, int32_t binCount) {
  const size_t tallyBytes = 3 * sizeof(double) * (static_cast<size_t>(binCount) + 1);
  return sizeof(double) * static_cast<size_t>(groupSize) * geometry.slotDoubles() +
         static_cast<size_t>(workerCount) *
             (sizeof(double) * scratchDoubles(geometry) +
              static_cast<size_t>(std::max(groupSize, 1)) * tallyBytes);
}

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
    rowReached_[static_cast<size_t>(n)] = n < g.rowCount || g.paddedRows - n < g.rowCount;
  }
  std::lock_guard<std::mutex> lock(fftwPlannerLock());
  fftw_plan_with_nthreads(1);
  const int columnLength = g.paddedRows;
  fftw_complex* scratch = asComplex(scratches_[0].data());
  const int fullChunk = std::min(kSpectrumChunk, g.spectrumColumns);
  columnPlan_ = FftwPlan(fftw_plan_many_dft(1, &columnLength, fullChunk, scratch, nullptr, 1,
                                            columnLength, scratch, nullptr, 1, columnLength,
                                            FFTW_BACKWARD, FFTW_ESTIMATE));
  const int lastChunk = g.spectrumColumns % kSpectrumChunk;
  if (lastChunk != 0 && g.spectrumColumns > kSpectrumChunk) {
    lastColumnPlan_ = FftwPlan(fftw_plan_many_dft(1, &columnLength, lastChunk, scratch, nullptr,
                                                  1, columnLength, scratch, nullptr, 1,
                                                  columnLength, FFTW_BACKWARD, FFTW_ESTIMATE));
  }
  const int rowLength = g.paddedColumns;
  double* row = buffers_[0].data();
  rowPlan_ = FftwPlan(fftw_plan_many_dft_c2r(1, &rowLength, 1, asComplex(row), nullptr, 1,
                                             g.spectrumStride, row, nullptr, 1,
                                             static_cast<int>(g.spectrumRowDoubles()),
                                             FFTW_ESTIMATE));
}

void UnfoldedCorrelator::correlate(const SpectrumStore& store, int32_t sharedSlot,
                                   std::span<const int32_t> otherSlots,
                                   std::span<const double> countBounds, bool withDistances,
                                   WorkerPool& pool, const CountControl& control) {
  formProductsAndTransformColumns(store, sharedSlot, otherSlots, pool, control);
  transformRowsAndTally(static_cast<int32_t>(otherSlots.size()), countBounds, withDistances,
                        pool, control);
}

// conj(x) y, gathered column chunk by column chunk into scratch, transformed down the
// columns and put into the pair's buffer.
void UnfoldedCorrelator::formProductsAndTransformColumns(const SpectrumStore& store,
                                                         int32_t sharedSlot,
                                                         std::span<const int32_t> otherSlots,
                                                         WorkerPool& pool,
                                                         const CountControl& control) {
  const TransformGeometry& g = geometry_;
  const int32_t pairCount = static_cast<int32_t>(otherSlots.size());
  const int32_t chunkCount = (g.spectrumColumns + kSpectrumChunk - 1) / kSpectrumChunk;
  const size_t rows = static_cast<size_t>(g.paddedRows);
  std::atomic<int32_t> nextChunk{0};
  pool.run([&](int32_t worker) {
    fftw_complex* scratch = asComplex(scratches_[static_cast<size_t>(worker)].data());
    for (int32_t chunk = nextChunk++; chunk < chunkCount; chunk = nextChunk++) {
      control.stopIfRequested();
      const int32_t firstColumn = chunk * kSpectrumChunk;
      const int32_t span = std::min(kSpectrumChunk, g.spectrumColumns - firstColumn);
      const fftw_plan plan = span == kSpectrumChunk || !lastColumnPlan_.get()
                                 ? columnPlan_.get()
                                 : lastColumnPlan_.get();
      for (int32_t pair = 0; pair < pairCount; ++pair) {
        const int32_t other = otherSlots[static_cast<size_t>(pair)];
        for (size_t l = 0; l < rows; ++l) {
          const double* x = store.row(sharedSlot, static_cast<int32_t>(l)) + 2 * firstColumn;
          const double* y = store.row(other, static_cast<int32_t>(l)) + 2 * firstColumn;
          for (int32_t j = 0; j < span; ++j) {
            const double xr = x[2 * j], xi = x[2 * j + 1], yr = y[2 * j], yi = y[2 * j + 1];
            scratch[static_cast<size_t>(j) * rows + l][0] = xr * yr + xi * yi;
            scratch[static_cast<size_t>(j) * rows + l][1] = xr * yi - xi * yr;
          }
        }
        fftw_execute_dft(plan, scratch, scratch);
        double* buffer = buffers_[static_cast<size_t>(pair)].data();
        for (size_t l = 0; l < rows; ++l) {
          double* out = buffer + l * g.spectrumRowDoubles() + 2 * firstColumn;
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
  for (auto& workerTallies : tallies_) {
    for (int32_t pair = 0; pair < pairCount; ++pair) {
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
          fftw_execute_dft_c2r(rowPlan_.get(), asComplex(values), values);
          tallyRow(values, r, countBounds[static_cast<size_t>(pair)], withDistances && pair == 0,
                   workerTallies[static_cast<size_t>(pair)]);
        }
      }
    }
  });
  for (int32_t pair = 0; pair < pairCount; ++pair) {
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
  const double scale = 1.0 / (static_cast<double>(g.paddedColumns) * g.paddedRows);
  const double upperBound = bound + kRoundingTolerance;
  const bool rowReached = rowReached_[static_cast<size_t>(row)] != 0;
  int exact = 1;
  double total = 0.0;
  double unreached = 0.0;
  for (int32_t n = 0; n < g.paddedColumns; ++n) {
    const double value = values[n] * scale;
    const double whole = nearestWhole(value);
    exact &= static_cast<int>(value >= -kRoundingTolerance) &
             static_cast<int>(value <= upperBound) &
             static_cast<int>(std::fabs(value - whole) <= kRoundingTolerance);
    total += whole;
    if (!(rowReached && columnReached_[static_cast<size_t>(n)] != 0)) unreached += std::fabs(whole);
    values[n] = whole;
  }
  tally.exact &= exact;
  tally.total += total;
  tally.unreached += unreached;
  if (row == 0) tally.zeroOffset = values[0];
  int32_t dr = 0;
  if (row <= g.maxRowOffset) {
    dr = row;
  } else if (row >= g.paddedRows - g.maxRowOffset) {
    dr = row - g.paddedRows;
  } else {
    return;
  }
  const int32_t maxColumnOffset = g.maxColumnOffset;
  const uint32_t* bins = table_.row(dr) + maxColumnOffset;            // at dc
  const uint32_t* mirroredBins = table_.row(-dr) + maxColumnOffset;  // at -dc
  double* forward = tally.forward.data();
  double* mirrored = tally.mirrored.data();
  for (int32_t dc = -maxColumnOffset; dc <= maxColumnOffset; ++dc) {
    const double count = values[dc < 0 ? dc + g.paddedColumns : dc];
    forward[bins[dc]] += count;
    mirrored[mirroredBins[-dc]] += count;
  }
  if (withDistances) {
    double* distances = tally.distances.data();
    for (int32_t dc = -maxColumnOffset; dc <= maxColumnOffset; ++dc) {
      const double count = values[dc < 0 ? dc + g.paddedColumns : dc];
      distances[bins[dc]] +=
          count * std::sqrt(static_cast<double>(int64_t{dc} * dc + int64_t{dr} * dr));
    }
  }
}

}  // namespace vesculan
