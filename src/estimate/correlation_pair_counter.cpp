#include "estimate/correlation_pair_counter.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "estimate/class_block_schedule.hpp"
#include "estimate/cosine_transform.hpp"
#include "estimate/fftw_resources.hpp"
#include "estimate/folded_count_tally.hpp"
#include "estimate/offset_lag_table.hpp"
#include "estimate/transform_size.hpp"
#include "platform/usable_core_count.hpp"
#include "estimate/worker_pool.hpp"
#include "model/failure_report.hpp"
#include "model/limits.hpp"
#include "platform/floating_point.hpp"

namespace vesculan {
namespace {

// Columns of a folded array gathered for one column transform call: eight doubles, one
// cache line of each row, as in the lag table's chunks.
constexpr int32_t kColumnChunk = kLagChunkColumns;
// The most pairs correlated together.
constexpr int32_t kMaxGroupSize = 8;
// Rows one worker takes at a time in the row pass.
constexpr int32_t kRowChunk = 4;
// Grid work (folded points) per thread below which more threads cost more than they save.
constexpr int64_t kFoldedPointsPerThread = 4096;
// Spectrum columns gathered for one forward column transform call: four complex values,
// one cache line of each row.
constexpr int32_t kSpectrumChunk = 4;
// A forward transform costs about this many pair correlations (for the progress share).
constexpr double kLoadCostInPairs = 3.0;

// Sizes of the padded images, their spectra and the folded correlation arrays.
//
// An image of columnCount x rowCount cells is padded to paddedColumns x paddedRows =
// 2 * halfColumns x 2 * halfRows (halfColumns >= columnCount, even and smooth). Its spectrum holds
// spectrumColumns = halfColumns + 1 complex values per row (frequencies k = 0..halfColumns)
// for every row frequency l = 0..paddedRows - 1, in place of the padded image, rows
// spectrumStride complex values apart (a multiple of 64 bytes, so that every row has the
// alignment of the first, for which the row plan was made). A folded array holds foldedRows = halfRows + 1 rows
// (l, then row offset b) of spectrumColumns values (k, then column offset a), rows
// foldedStride doubles apart.
struct TransformGeometry {
  int32_t columnCount = 0;
  int32_t rowCount = 0;
  int32_t halfColumns = 0;
  int32_t halfRows = 0;
  int32_t paddedColumns = 0;
  int32_t paddedRows = 0;
  int32_t spectrumColumns = 0;
  int32_t spectrumStride = 0;
  int32_t foldedRows = 0;
  int64_t foldedStride = 0;

  size_t spectrumRowDoubles() const { return 2 * static_cast<size_t>(spectrumStride); }
  size_t slotDoubles() const { return static_cast<size_t>(paddedRows) * spectrumRowDoubles(); }
  // Column chunks are gathered into scratch with this many doubles per column.
  int64_t scratchStride() const { return (foldedRows + 3) / 4 * 4; }
  size_t bufferDoubles() const {
    return static_cast<size_t>(foldedRows) * static_cast<size_t>(foldedStride);
  }
};

TransformGeometry makeGeometry(int32_t columnCount, int32_t rowCount) {
  TransformGeometry geometry;
  geometry.columnCount = columnCount;
  geometry.rowCount = rowCount;
  geometry.halfColumns = smoothEvenLengthAtLeast(columnCount);
  geometry.halfRows = smoothEvenLengthAtLeast(rowCount);
  geometry.paddedColumns = 2 * geometry.halfColumns;
  geometry.paddedRows = 2 * geometry.halfRows;
  geometry.spectrumColumns = geometry.halfColumns + 1;
  geometry.spectrumStride = (geometry.spectrumColumns + 3) / 4 * 4;
  geometry.foldedRows = geometry.halfRows + 1;
  geometry.foldedStride = (geometry.spectrumColumns + kColumnChunk - 1) / kColumnChunk * kColumnChunk;
  return geometry;
}

// One row of the folded product of two spectra x and y at row frequencies l and -l:
// Re(conj(x(k, l)) y(k, l)) + Re(conj(x(k, -l)) y(k, -l)) for k = 0..count - 1. Its
// two-dimensional DCT-I sums the correlation over the four offsets (+-a, +-b).
void formFoldedProductRow(const double* __restrict x, const double* __restrict xMirror,
                          const double* __restrict y, const double* __restrict yMirror,
                          int32_t count, double* __restrict out) noexcept {
  for (int32_t k = 0; k < count; ++k) {
    out[k] = x[2 * k] * y[2 * k] + x[2 * k + 1] * y[2 * k + 1] + xMirror[2 * k] * yMirror[2 * k] +
             xMirror[2 * k + 1] * yMirror[2 * k + 1];
  }
}

class CorrelationEngine {
 public:
  CorrelationEngine(const SampleGrid& grid, int32_t lagWidth, int32_t classCount,
                    TransiogramTables& tables, const std::function<void(double)>& progress,
                    const CorrelationCounterSettings& settings)
      : grid_(grid),
        lagWidth_(lagWidth),
        classCount_(std::min(classCount, kMaxClasses)),
        tables_(tables),
        progress_(progress),
        settings_(settings) {}

  void run() {
    if (classCount_ < 1 || grid_.columnCount < 1 || grid_.rowCount < 1) return;
    readClassImage();
    if (activeClasses_.empty()) return;
    geometry_ = makeGeometry(grid_.columnCount, grid_.rowCount);
    chooseThreadCount();
    chooseMemoryLayout();
    allocate();
    pool_ = std::make_unique<WorkerPool>(threadCount_);
    threadCount_ = pool_->threadCount();
    lagTable_ = std::make_unique<OffsetLagTable>(grid_.columnCount, grid_.rowCount, lagWidth_,
                                                 geometry_.spectrumColumns, geometry_.foldedRows,
                                                 pool_.get());
    const std::vector<ScheduleRound> rounds = scheduleClassBlocks(
        static_cast<int32_t>(activeClasses_.size()), static_cast<int32_t>(slots_.size()),
        groupSize_);
    makePlans();
    if (settings_.transformsOnly) clearArrays();
    measureWork(rounds);
    slotOfClass_.assign(activeClasses_.size(), -1);
    for (const ScheduleRound& round : rounds) {
      for (const ClassLoad& load : round.loads) {
        transformClass(load.slot, load.classIndex);
        slotOfClass_[static_cast<size_t>(load.classIndex)] = load.slot;
        reportWork(kLoadCostInPairs);
      }
      for (const PairGroup& group : round.groups) {
        correlateGroup(group);
        reportWork(static_cast<double>(group.otherClasses.size()));
      }
    }
  }

 private:
  // The class of every cell (0 for no class of 1..classCount), row-major, and the cell count
  // of every class.
  void readClassImage() {
    const size_t columns = static_cast<size_t>(grid_.columnCount);
    classImage_.assign(columns * static_cast<size_t>(grid_.rowCount), 0);
    std::vector<int64_t> cellCounts(static_cast<size_t>(classCount_) + 1, 0);
    for (int32_t row = 1; row <= grid_.rowCount; ++row) {
      const int32_t* cells = grid_.rowCells(row);
      uint8_t* classes = classImage_.data() + static_cast<size_t>(row - 1) * columns;
      for (size_t column = 0; column < columns; ++column) {
        const int32_t code = cells[column];
        if (code >= 1 && code <= classCount_) {
          classes[column] = static_cast<uint8_t>(code);
          ++cellCounts[static_cast<size_t>(code)];
        }
      }
    }
    for (int32_t code = 1; code <= classCount_; ++code) {
      if (cellCounts[static_cast<size_t>(code)] > 0) {
        activeClasses_.push_back(code);
        activeCellCounts_.push_back(cellCounts[static_cast<size_t>(code)]);
      }
    }
  }

  void chooseThreadCount() {
    if (settings_.threadCount > 0) {
      threadCount_ = settings_.threadCount;
      return;
    }
    const int64_t foldedPoints =
        static_cast<int64_t>(geometry_.foldedRows) * geometry_.spectrumColumns;
    const int64_t wanted = std::max<int64_t>(1, foldedPoints / kFoldedPointsPerThread);
    threadCount_ = static_cast<int32_t>(std::min<int64_t>(wanted, platform::usableCoreCount()));
  }

  // As many spectra as the budget holds beside the work arrays, at least two (or one).
  void chooseMemoryLayout() {
    const int64_t classCount = static_cast<int64_t>(activeClasses_.size());
    const int64_t slotBytes = static_cast<int64_t>(geometry_.slotDoubles() * sizeof(double));
    const int64_t bufferBytes = static_cast<int64_t>(geometry_.bufferDoubles() * sizeof(double));
    const int64_t fewestSlots = std::min<int64_t>(classCount, 2);
    int64_t groupSize = std::clamp<int64_t>(settings_.pairGroupSize, 1, kMaxGroupSize);
    groupSize = std::min(groupSize, classCount);
    int64_t slotCount = (settings_.memoryBudgetBytes - groupSize * bufferBytes) / slotBytes;
    if (slotCount < fewestSlots) {
      groupSize = 1;
      slotCount = (settings_.memoryBudgetBytes - bufferBytes) / slotBytes;
    }
    slotCount = std::clamp(slotCount, fewestSlots, classCount);
    groupSize_ = static_cast<int32_t>(groupSize);
    slotCount_ = static_cast<int32_t>(slotCount);
  }

  void allocate() {
    try {
      for (int32_t slot = 0; slot < slotCount_; ++slot) {
        slots_.emplace_back(geometry_.slotDoubles());
      }
      for (int32_t buffer = 0; buffer < groupSize_; ++buffer) {
        buffers_.emplace_back(geometry_.bufferDoubles());
      }
      const size_t scratchDoubles =
          std::max(static_cast<size_t>(kColumnChunk * geometry_.scratchStride()),
                   static_cast<size_t>(2 * kSpectrumChunk) * static_cast<size_t>(geometry_.paddedRows));
      const size_t cosineWorkDoubles =
          std::max(CosineTransform::workDoubles(geometry_.halfColumns, 1),
                   CosineTransform::workDoubles(geometry_.halfRows, kColumnChunk));
      for (int32_t worker = 0; worker < threadCount_; ++worker) {
        scratches_.emplace_back(scratchDoubles);
        cosineWork_.emplace_back(cosineWorkDoubles);
      }
    } catch (const std::bad_alloc&) {
      throw makeFailureReport(Failure::outOfMemory, FailureOperation::none);
    }
  }

  // Plans. Every transform runs on contiguous data in cache (the column passes gather their
  // columns into scratch), where estimated plans are nearly as fast as measured ones;
  // measuring would run on one thread while the others wait, for seconds on the largest
  // grids, and overwrite the arrays.
  void makePlans() {
    std::lock_guard<std::mutex> lock(fftwPlannerLock());
    fftw_plan_with_nthreads(1);
    const unsigned flags = FFTW_ESTIMATE;
    const TransformGeometry& g = geometry_;
    // Forward, along the rows of the padded image, in place: paddedColumns reals become
    // spectrumColumns complex values.
    double* slot = slots_[0].data();
    const int rowLength = g.paddedColumns;
    const int rowDoubles = static_cast<int>(g.spectrumRowDoubles());
    forwardRowPlan_ = FftwPlan(fftw_plan_many_dft_r2c(
        1, &rowLength, 1, slot, nullptr, 1, rowDoubles, slots_[0].complexData(), nullptr, 1,
        g.spectrumStride, flags));
    // Forward, down the columns of the row spectra, kSpectrumChunk columns at a time,
    // gathered into scratch.
    const int columnLength = g.paddedRows;
    fftw_complex* spectrumScratch = asComplex(scratches_[0].data());
    const int fullSpectrumChunk = std::min(kSpectrumChunk, g.spectrumColumns);
    forwardColumnPlan_ = FftwPlan(fftw_plan_many_dft(
        1, &columnLength, fullSpectrumChunk, spectrumScratch, nullptr, 1, columnLength,
        spectrumScratch, nullptr, 1, columnLength, FFTW_FORWARD, flags));
    const int lastSpectrumChunk = g.spectrumColumns % kSpectrumChunk;
    if (lastSpectrumChunk != 0 && g.spectrumColumns > kSpectrumChunk) {
      lastForwardColumnPlan_ = FftwPlan(fftw_plan_many_dft(
          1, &columnLength, lastSpectrumChunk, spectrumScratch, nullptr, 1, columnLength,
          spectrumScratch, nullptr, 1, columnLength, FFTW_FORWARD, flags));
    }
    // Inverse: DCT-I along the rows, then down the columns (gathered into scratch), of a
    // folded array.
    rowTransform_ = std::make_unique<CosineTransform>(g.halfColumns, 1, cosineWork_[0].data());
    columnTransform_ =
        std::make_unique<CosineTransform>(g.halfRows, kColumnChunk, cosineWork_[0].data());
  }

  // Zero data for the transforms-only measurement (stale data in reused memory can grow
  // into infinities and slow the transforms down).
  void clearArrays() {
    std::vector<FftwArray*> arrays;
    for (FftwArray& slot : slots_) arrays.push_back(&slot);
    for (FftwArray& buffer : buffers_) arrays.push_back(&buffer);
    std::atomic<size_t> next{0};
    pool_->run([&](int32_t) {
      for (size_t index = next++; index < arrays.size(); index = next++) {
        std::memset(arrays[index]->data(), 0, arrays[index]->size() * sizeof(double));
      }
    });
  }

  void measureWork(const std::vector<ScheduleRound>& rounds) {
    totalWork_ = 0.0;
    for (const ScheduleRound& round : rounds) {
      totalWork_ += kLoadCostInPairs * static_cast<double>(round.loads.size());
      for (const PairGroup& group : round.groups) {
        totalWork_ += static_cast<double>(group.otherClasses.size());
      }
    }
    doneWork_ = 0.0;
    if (progress_) progress_(0.0);
  }

  void reportWork(double work) {
    doneWork_ += work;
    if (progress_ && totalWork_ > 0.0) progress_(std::min(1.0, doneWork_ / totalWork_));
  }

  // Writes the indicator image of the class into the slot and replaces it by its spectrum:
  // each image row is filled and transformed while in cache, then the columns are gathered
  // into scratch, transformed and put back. The padding rows below the grid are zero: they
  // need no row transform and are not read.
  void transformClass(int32_t slot, int32_t classIndex) {
    const TransformGeometry& g = geometry_;
    double* image = slots_[static_cast<size_t>(slot)].data();
    const uint8_t code = static_cast<uint8_t>(activeClasses_[static_cast<size_t>(classIndex)]);
    const size_t rowDoubles = g.spectrumRowDoubles();
    const size_t columns = static_cast<size_t>(g.columnCount);
    std::atomic<int32_t> nextRow{0};
    pool_->run([&](int32_t) {
      for (int32_t row = nextRow.fetch_add(kRowChunk); row < g.rowCount;
           row = nextRow.fetch_add(kRowChunk)) {
        const int32_t end = std::min(row + kRowChunk, g.rowCount);
        for (int32_t y = row; y < end; ++y) {
          double* out = image + static_cast<size_t>(y) * rowDoubles;
          if (!settings_.transformsOnly) {
            const uint8_t* classes = classImage_.data() + static_cast<size_t>(y) * columns;
            for (size_t x = 0; x < columns; ++x) out[x] = classes[x] == code ? 1.0 : 0.0;
            std::memset(out + columns, 0, (rowDoubles - columns) * sizeof(double));
          }
          fftw_execute_dft_r2c(forwardRowPlan_.get(), out, asComplex(out));
        }
      }
    });
    std::atomic<int32_t> nextChunk{0};
    const int32_t chunkCount = (g.spectrumColumns + kSpectrumChunk - 1) / kSpectrumChunk;
    pool_->run([&](int32_t worker) {
      fftw_complex* scratch = asComplex(scratches_[static_cast<size_t>(worker)].data());
      const fftw_complex* spectrum = asComplex(image);
      const size_t rows = static_cast<size_t>(g.paddedRows);
      for (int32_t chunk = nextChunk++; chunk < chunkCount; chunk = nextChunk++) {
        const int32_t firstColumn = chunk * kSpectrumChunk;
        const int32_t span = std::min(kSpectrumChunk, g.spectrumColumns - firstColumn);
        const fftw_plan plan = span == kSpectrumChunk || !lastForwardColumnPlan_.get()
                                   ? forwardColumnPlan_.get()
                                   : lastForwardColumnPlan_.get();
        for (int32_t y = 0; y < g.rowCount; ++y) {
          const fftw_complex* row = spectrum + static_cast<size_t>(y) * g.spectrumStride + firstColumn;
          for (int32_t j = 0; j < span; ++j) {
            scratch[static_cast<size_t>(j) * rows + y][0] = row[j][0];
            scratch[static_cast<size_t>(j) * rows + y][1] = row[j][1];
          }
        }
        for (int32_t j = 0; j < span; ++j) {
          std::memset(scratch + static_cast<size_t>(j) * rows + g.rowCount, 0,
                      (rows - static_cast<size_t>(g.rowCount)) * sizeof(fftw_complex));
        }
        fftw_execute_dft(plan, scratch, scratch);
        fftw_complex* out = asComplex(image) + firstColumn;
        for (size_t y = 0; y < rows; ++y) {
          fftw_complex* row = out + y * static_cast<size_t>(g.spectrumStride);
          for (int32_t j = 0; j < span; ++j) {
            row[j][0] = scratch[static_cast<size_t>(j) * rows + y][0];
            row[j][1] = scratch[static_cast<size_t>(j) * rows + y][1];
          }
        }
      }
    });
  }

  static fftw_complex* asComplex(double* values) {
    return reinterpret_cast<fftw_complex*>(values);
  }

  const double* spectrumRow(int32_t classIndex, int32_t rowFrequency) const {
    const int32_t slot = slotOfClass_[static_cast<size_t>(classIndex)];
    return slots_[static_cast<size_t>(slot)].data() +
           static_cast<size_t>(rowFrequency) * geometry_.spectrumRowDoubles();
  }

  // Correlates the shared class with each other class of the group and adds the verified
  // counts to the tables.
  void correlateGroup(const PairGroup& group) {
    const int32_t pairCount = static_cast<int32_t>(group.otherClasses.size());
    const TransformGeometry& g = geometry_;
    // Row pass: the folded product, then the cosine transform along each row.
    std::atomic<int32_t> nextRow{0};
    pool_->run([&](int32_t worker) {
      double* work = cosineWork_[static_cast<size_t>(worker)].data();
      for (int32_t row = nextRow.fetch_add(kRowChunk); row < g.foldedRows;
           row = nextRow.fetch_add(kRowChunk)) {
        const int32_t end = std::min(row + kRowChunk, g.foldedRows);
        for (int32_t l = row; l < end; ++l) {
          const int32_t mirror = (g.paddedRows - l) % g.paddedRows;
          for (int32_t pair = 0; pair < pairCount; ++pair) {
            double* out = buffers_[static_cast<size_t>(pair)].data() + l * g.foldedStride;
            if (!settings_.transformsOnly) {
              const int32_t other = group.otherClasses[static_cast<size_t>(pair)];
              formFoldedProductRow(spectrumRow(group.sharedClass, l),
                                   spectrumRow(group.sharedClass, mirror), spectrumRow(other, l),
                                   spectrumRow(other, mirror), g.spectrumColumns, out);
            }
            rowTransform_->apply(out, 0, 1, work);
          }
        }
      }
    });
    // Column pass: the cosine transform down each column, then rounding and checking the
    // counts while the columns are in cache.
    if (tallies_.size() != static_cast<size_t>(threadCount_)) {
      tallies_.assign(static_cast<size_t>(threadCount_), std::vector<FoldedCountTally>(kMaxGroupSize));
    }
    const int32_t outsideBin = lagTable_->outsideBin();
    for (auto& workerTallies : tallies_) {
      for (int32_t pair = 0; pair < pairCount; ++pair) {
        workerTallies[static_cast<size_t>(pair)].reset(outsideBin);
      }
    }
    const double scale = 2.0 / (static_cast<double>(g.paddedColumns) * g.paddedRows);
    int64_t zeroOffsets[kMaxGroupSize] = {};
    std::atomic<int32_t> nextChunk{0};
    const int32_t chunkCount = (g.spectrumColumns + kColumnChunk - 1) / kColumnChunk;
    pool_->run([&](int32_t worker) {
      std::vector<FoldedCountTally>& workerTallies = tallies_[static_cast<size_t>(worker)];
      for (int32_t chunk = nextChunk++; chunk < chunkCount; chunk = nextChunk++) {
        const int32_t firstColumn = chunk * kColumnChunk;
        const int32_t span = std::min(kColumnChunk, g.spectrumColumns - firstColumn);
        double* scratch = scratches_[static_cast<size_t>(worker)].data();
        double* work = cosineWork_[static_cast<size_t>(worker)].data();
        const int64_t scratchStride = g.scratchStride();
        for (int32_t pair = 0; pair < pairCount; ++pair) {
          // Gather the chunk, column after column, and transform it in cache.
          const double* rows = buffers_[static_cast<size_t>(pair)].data() + firstColumn;
          for (int32_t b = 0; b < g.foldedRows; ++b) {
            const double* row = rows + b * g.foldedStride;
            for (int32_t j = 0; j < span; ++j) scratch[j * scratchStride + b] = row[j];
          }
          columnTransform_->apply(scratch, scratchStride, span, work);
          if (settings_.transformsOnly) continue;
          // The fold summed offsets with a = 0 or b = 0 twice (and (0, 0) four times).
          if (chunk == 0) {
            zeroOffsets[pair] = zeroOffsetCount(scratch[0], scale);
            for (int32_t b = 0; b < g.foldedRows; ++b) scratch[b] *= 0.5;
          }
          for (int32_t j = 0; j < span; ++j) scratch[j * scratchStride] *= 0.5;
          const int32_t other = group.otherClasses[static_cast<size_t>(pair)];
          const double bound = 4.0 * static_cast<double>(std::min(
                                         activeCellCounts_[static_cast<size_t>(group.sharedClass)],
                                         activeCellCounts_[static_cast<size_t>(other)]));
          workerTallies[static_cast<size_t>(pair)].addLines(
              scratch, scratchStride, lagTable_->chunk(chunk), g.foldedRows, span, g.foldedRows,
              scale, bound);
        }
      }
    });
    if (settings_.transformsOnly) return;
    const int32_t largestLag = lagTable_->largestLag();
    for (int32_t pair = 0; pair < pairCount; ++pair) {
      FoldedCountTally& sum = tallies_[0][static_cast<size_t>(pair)];
      for (size_t worker = 1; worker < tallies_.size(); ++worker) {
        sum.add(tallies_[worker][static_cast<size_t>(pair)]);
      }
      const int32_t other = group.otherClasses[static_cast<size_t>(pair)];
      verifyFoldedTally(sum, zeroOffsets[pair],
                        activeCellCounts_[static_cast<size_t>(group.sharedClass)],
                        activeCellCounts_[static_cast<size_t>(other)], other == group.sharedClass);
      const int32_t firstCode = activeClasses_[static_cast<size_t>(group.sharedClass)];
      const int32_t secondCode = activeClasses_[static_cast<size_t>(other)];
      for (int32_t lag = 1; lag <= largestLag; ++lag) {
        const int64_t count = sum.binCount(lag);
        tables_.pairCount(firstCode, secondCode, lag) += count;
        if (secondCode != firstCode) tables_.pairCount(secondCode, firstCode, lag) += count;
      }
    }
  }

  const SampleGrid& grid_;
  const int32_t lagWidth_;
  const int32_t classCount_;
  TransiogramTables& tables_;
  const std::function<void(double)>& progress_;
  const CorrelationCounterSettings settings_;

  std::vector<uint8_t> classImage_;
  std::vector<int32_t> activeClasses_;      // codes with at least one cell
  std::vector<int64_t> activeCellCounts_;  // their cell counts
  TransformGeometry geometry_;
  int32_t threadCount_ = 1;
  int32_t slotCount_ = 1;
  int32_t groupSize_ = 1;
  std::vector<FftwArray> slots_;    // class spectra
  std::vector<FftwArray> buffers_;  // folded correlations of one group
  std::vector<FftwArray> scratches_;  // one column chunk per worker
  std::vector<FftwArray> cosineWork_;  // the cosine transforms' work, per worker
  std::vector<int32_t> slotOfClass_;
  FftwPlan forwardRowPlan_;
  FftwPlan forwardColumnPlan_;
  FftwPlan lastForwardColumnPlan_;
  std::unique_ptr<CosineTransform> rowTransform_;
  std::unique_ptr<CosineTransform> columnTransform_;
  std::unique_ptr<OffsetLagTable> lagTable_;
  std::vector<std::vector<FoldedCountTally>> tallies_;  // [worker][pair of the group]
  double totalWork_ = 0.0;
  double doneWork_ = 0.0;
  // Last: the threads end before the arrays they work on are freed.
  std::unique_ptr<WorkerPool> pool_;
};

}  // namespace

void countPairsByCorrelation(const SampleGrid& grid, int32_t lagWidth, int32_t classCount,
                             TransiogramTables& tables,
                             const std::function<void(double shareDone)>& progress,
                             const CorrelationCounterSettings& settings) {
  // FFTW's arithmetic may raise harmless exceptions; its threads and the workers are made
  // here and inherit the suspended environment.
  platform::ArithmeticTrapsSuspended trapsSuspended;
  try {
    CorrelationEngine engine(grid, lagWidth, classCount, tables, progress, settings);
    engine.run();
  } catch (const std::bad_alloc&) {
    throw makeFailureReport(Failure::outOfMemory, FailureOperation::none);
  }
}

}  // namespace vesculan
