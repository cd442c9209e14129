/*
 * Multiplies stored class spectra into folded products, inverts them with cosine transforms and
 * tallies the resulting pair counts per lag, several pairs at a time. The work runs in two passes
 * over the pool: the first fills and transforms buffer rows, the second gathers column chunks,
 * transforms them and bins the values, so it needs every row of the first. Workers claim rows or
 * chunks from an atomic counter and write only to their own scratch, work array and tallies, or to
 * parts of shared arrays that no other worker claims. At the end the tallies are summed into
 * worker 0's.
 */
#include "estimate/folded_correlator.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "estimate/count_control.hpp"
#include "estimate/spectrum_store.hpp"
#include "estimate/worker_pool.hpp"

namespace vesculan {
namespace {

// The chunk width has to equal that of the lag table, because lags_.chunk(chunk) is read alongside
// the columns gathered in scratch.
constexpr int32_t kColumnChunk = kLagChunkColumns;
constexpr int32_t kRowChunk = 4;

size_t scratchDoubles(const TransformGeometry& geometry) {
  return static_cast<size_t>(kColumnChunk * geometry.scratchStride());
}

// One work array per worker serves both the single-row and the column-chunk transform, so it takes
// the larger need; a worker never runs the two at once.
size_t cosineWorkDoubles(const TransformGeometry& geometry) {
  return std::max(CosineTransform::workDoubles(geometry.halfColumns, 1),
                  CosineTransform::workDoubles(geometry.halfRows, kColumnChunk));
}

// One row of the folded product of spectra x and y at row frequencies l and -l.
void formFoldedProductRow(const double* __restrict x, const double* __restrict xMirror,
                          const double* __restrict y, const double* __restrict yMirror,
                          int32_t count, double* __restrict out) noexcept {
  // Values are interleaved as real, imaginary, and Re(conj x * y) is the sum of the two products:
  // 1 + 2i and 3 + 4i give 3 + 8 = 11. The inputs may be the same row, as they are only read, but
  // out must not overlap them.
  for (int32_t k = 0; k < count; ++k) {
    out[k] = x[2 * k] * y[2 * k] + x[2 * k + 1] * y[2 * k + 1] + xMirror[2 * k] * yMirror[2 * k] +
             xMirror[2 * k + 1] * yMirror[2 * k + 1];
  }
}

}  // namespace

// Linear in both counts, so passing 0 for one of them yields the share of the other alone. The
// tallies are not included.
size_t FoldedCorrelator::byteCount(const TransformGeometry& geometry, int32_t groupSize,
                                   int32_t workerCount) {
  return sizeof(double) * (static_cast<size_t>(groupSize) * geometry.bufferDoubles() +
                           static_cast<size_t>(workerCount) *
                               (scratchDoubles(geometry) + cosineWorkDoubles(geometry)));
}

FoldedCorrelator::FoldedCorrelator(const TransformGeometry& geometry, int32_t groupSize,
                                   int32_t workerCount, const OffsetLagTable& lags)
    : geometry_(geometry), lags_(lags) {
  for (int32_t buffer = 0; buffer < groupSize; ++buffer) {
    buffers_.emplace_back(geometry.bufferDoubles());
  }
  for (int32_t worker = 0; worker < workerCount; ++worker) {
    scratches_.emplace_back(scratchDoubles(geometry));
    cosineWork_.emplace_back(cosineWorkDoubles(geometry));
  }
  // A tally for each worker and pair lets the binning run without locks.
  tallies_.assign(static_cast<size_t>(workerCount), std::vector<FoldedCountTally>(
                                                        static_cast<size_t>(groupSize)));
  zeroOffsets_.assign(static_cast<size_t>(groupSize), -1);
  // FFTW's planner is not thread-safe, hence the lock. Plans are limited to one thread because the
  // pool already spreads the transforms over its workers.
  std::lock_guard<std::mutex> lock(fftwPlannerLock());
  fftw_plan_with_nthreads(1);
  rowTransform_ = std::make_unique<CosineTransform>(geometry.halfColumns, 1, cosineWork_[0].data());
  columnTransform_ =
      std::make_unique<CosineTransform>(geometry.halfRows, kColumnChunk, cosineWork_[0].data());
}

// Pair p of the results is position p in otherSlots, and countBounds needs an entry for each. The
// results last until the next correlate or transformOnly, which both reset the tallies and zero
// offsets.
void FoldedCorrelator::correlate(const SpectrumStore& store, int32_t sharedSlot,
                                 std::span<const int32_t> otherSlots,
                                 std::span<const double> countBounds, bool withDistances,
                                 WorkerPool& pool, const CountControl& control) {
  const int32_t pairCount = static_cast<int32_t>(otherSlots.size());
  formProductsAndTransformRows(&store, sharedSlot, otherSlots, pairCount, pool, control);
  transformColumnsAndTally(pairCount, countBounds, withDistances, true, pool, control);
}

void FoldedCorrelator::transformOnly(int32_t pairCount, WorkerPool& pool,
                                     const CountControl& control) {
  // With a null store the slot and the empty span are never read, and the buffers go straight to
  // the row transform.
  formProductsAndTransformRows(nullptr, 0, {}, pairCount, pool, control);
  transformColumnsAndTally(pairCount, {}, false, false, pool, control);
}

void FoldedCorrelator::clear(WorkerPool& pool) {
  std::atomic<size_t> next{0};
  pool.run([&](int32_t) {
    for (size_t index = next++; index < buffers_.size(); index = next++) {
      std::memset(buffers_[index].data(), 0, buffers_[index].size() * sizeof(double));
    }
  });
}

// The folded product (unless store is null), then the cosine transform along each row.
void FoldedCorrelator::formProductsAndTransformRows(const SpectrumStore* store,
                                                    int32_t sharedSlot,
                                                    std::span<const int32_t> otherSlots,
                                                    int32_t pairCount, WorkerPool& pool,
                                                    const CountControl& control) {
  const TransformGeometry& g = geometry_;
  std::atomic<int32_t> nextRow{0};
  pool.run([&](int32_t worker) {
    double* work = cosineWork_[static_cast<size_t>(worker)].data();
    for (int32_t row = nextRow.fetch_add(kRowChunk); row < g.foldedRows;
         row = nextRow.fetch_add(kRowChunk)) {
      control.stopIfRequested();
      const int32_t end = std::min(row + kRowChunk, g.foldedRows);
      for (int32_t l = row; l < end; ++l) {
        // Row frequency -l, wrapped into the padded length: with 8 padded rows, l = 1 pairs with
        // 7, while 0 and 4 pair with themselves and so enter the product twice.
        const int32_t mirror = (g.paddedRows - l) % g.paddedRows;
        for (int32_t pair = 0; pair < pairCount; ++pair) {
          double* out = buffers_[static_cast<size_t>(pair)].data() + l * g.foldedStride;
          if (store != nullptr) {
            const int32_t other = otherSlots[static_cast<size_t>(pair)];
            formFoldedProductRow(store->row(sharedSlot, l), store->row(sharedSlot, mirror),
                                 store->row(other, l), store->row(other, mirror),
                                 g.spectrumColumns, out);
          }
          rowTransform_->apply(out, 0, 1, work);
        }
      }
    }
  });
}

// The fold summed the offsets whose a or b is 0 or half the padded length twice (those
// offsets are their own mirror images); halving counts every offset once.
void FoldedCorrelator::halveDoubledOffsets(double* scratch, int32_t firstColumn,
                                           int32_t span) const {
  // An offset on two such edges is halved twice: (0, 0) was summed four times and is left with a
  // quarter of its value.
  const TransformGeometry& g = geometry_;
  const int64_t stride = g.scratchStride();
  for (int32_t j = 0; j < span; ++j) {
    const int32_t a = firstColumn + j;
    double* column = scratch + j * stride;
    if (a == 0 || a == g.halfColumns) {
      for (int32_t b = 0; b < g.foldedRows; ++b) column[b] *= 0.5;
    }
    column[0] *= 0.5;
    column[g.halfRows] *= 0.5;
  }
}

// The cosine transform down each column, then rounding, checking and binning the counts
// while the columns are in cache.
void FoldedCorrelator::transformColumnsAndTally(int32_t pairCount,
                                                std::span<const double> countBounds,
                                                bool withDistances, bool tallying,
                                                WorkerPool& pool, const CountControl& control) {
  const TransformGeometry& g = geometry_;
  const int32_t outsideBin = lags_.outsideBin();
  // The tallies of all workers are cleared, even of those that may get no chunk, because the final
  // sum reads every one.
  for (auto& workerTallies : tallies_) {
    for (int32_t pair = 0; pair < pairCount; ++pair) {
      workerTallies[static_cast<size_t>(pair)].reset(outsideBin);
    }
  }
  // The padded sizes are multiplied as doubles, so a large grid cannot overflow 32 bits. An 8 x 8
  // padded grid gives 2 / 64 = 0.03125.
  const double scale = 2.0 / (static_cast<double>(g.paddedColumns) * g.paddedRows);
  // A pair whose value is not set in this run keeps -1, which verifyFoldedTally rejects, since it
  // expects 0 or a cell count.
  std::fill(zeroOffsets_.begin(), zeroOffsets_.end(), -1);
  std::atomic<int32_t> nextChunk{0};
  // Rounded up so that a partial chunk is included: were chunks 8 wide, 33 columns would make 5
  // chunks, the last with a span of 1.
  const int32_t chunkCount = (g.spectrumColumns + kColumnChunk - 1) / kColumnChunk;
  const int64_t scratchStride = g.scratchStride();
  pool.run([&](int32_t worker) {
    std::vector<FoldedCountTally>& workerTallies = tallies_[static_cast<size_t>(worker)];
    double* scratch = scratches_[static_cast<size_t>(worker)].data();
    double* work = cosineWork_[static_cast<size_t>(worker)].data();
    for (int32_t chunk = nextChunk++; chunk < chunkCount; chunk = nextChunk++) {
      control.stopIfRequested();
      const int32_t firstColumn = chunk * kColumnChunk;
      const int32_t span = std::min(kColumnChunk, g.spectrumColumns - firstColumn);
      for (int32_t pair = 0; pair < pairCount; ++pair) {
        const double* rows = buffers_[static_cast<size_t>(pair)].data() + firstColumn;
        for (int32_t b = 0; b < g.foldedRows; ++b) {
          const double* row = rows + b * g.foldedStride;
          // Transposes while copying, so each column lies contiguous in scratch: line j is column
          // offset firstColumn + j and value b is row offset b, the order the tally expects.
          for (int32_t j = 0; j < span; ++j) scratch[j * scratchStride + b] = row[j];
        }
        columnTransform_->apply(scratch, scratchStride, span, work);
        if (!tallying) continue;
        // Only chunk 0 holds offset (0, 0), and one worker claims it, so the write needs no lock.
        // It must come before the halving, because zeroOffsetCount takes the quarter itself.
        if (chunk == 0) zeroOffsets_[static_cast<size_t>(pair)] = zeroOffsetCount(scratch[0], scale);
        halveDoubledOffsets(scratch, firstColumn, span);
        const double bound = countBounds[static_cast<size_t>(pair)];
        FoldedCountTally& tally = workerTallies[static_cast<size_t>(pair)];
        if (withDistances && pair == 0) {
          tally.addLinesWithDistances(scratch, scratchStride, lags_.chunk(chunk), g.foldedRows,
                                      span, g.foldedRows, scale, bound, firstColumn);
        } else {
          tally.addLines(scratch, scratchStride, lags_.chunk(chunk), g.foldedRows, span,
                         g.foldedRows, scale, bound);
        }
      }
    }
  });
  if (!tallying) return;
  for (int32_t pair = 0; pair < pairCount; ++pair) {
    // Worker 0's tally is the destination, the one that tally(pair) returns. Its sums are complete
    // only after this loop.
    FoldedCountTally& sum = tallies_[0][static_cast<size_t>(pair)];
    for (size_t worker = 1; worker < tallies_.size(); ++worker) {
      sum.add(tallies_[worker][static_cast<size_t>(pair)]);
    }
  }
}

}  // namespace vesculan
