/*
 * Turns class indicator images into two-dimensional spectra held in a fixed set of slots. The
 * constructor allocates the slots and the per-worker scratch and plans the transforms once; those
 * plans are then executed on whichever slot or scratch is in work. The row pass must finish before
 * the column pass starts, because a column gathers values from all the grid's rows. In both passes
 * the workers draw chunks from an atomic counter, so no two of them write the same rows or columns
 * and the slot needs no lock.
 */
#include "estimate/spectrum_store.hpp"

#include <algorithm>
#include <utility>
#include <atomic>
#include <cstring>
#include <mutex>

#include "estimate/count_control.hpp"
#include "estimate/worker_pool.hpp"

namespace vesculan {
namespace {

// Spectrum columns gathered for one column transform call: four complex values, one cache
// line of each row.
constexpr int32_t kSpectrumChunk = 4;
// Rows one worker takes at a time in the row pass.
constexpr int32_t kRowChunk = 4;

fftw_complex* asComplex(double* values) { return reinterpret_cast<fftw_complex*>(values); }

// Two doubles per complex value, kSpectrumChunk columns of paddedRows values: 512 padded rows need
// 2 * 4 * 512 = 4096 doubles.
size_t scratchDoubles(const TransformGeometry& geometry) {
  return static_cast<size_t>(2 * kSpectrumChunk) * static_cast<size_t>(geometry.paddedRows);
}

}  // namespace

size_t SpectrumStore::byteCount(const TransformGeometry& geometry, int32_t slotCount,
                                int32_t workerCount) {
  return sizeof(double) * (static_cast<size_t>(slotCount) * geometry.slotDoubles() +
                           static_cast<size_t>(workerCount) * scratchDoubles(geometry));
}

SpectrumStore::SpectrumStore(const TransformGeometry& geometry, int32_t slotCount,
                             int32_t workerCount)
    : geometry_(geometry) {
  for (int32_t slot = 0; slot < slotCount; ++slot) slots_.emplace_back(geometry.slotDoubles());
  for (int32_t worker = 0; worker < workerCount; ++worker) {
    scratches_.emplace_back(scratchDoubles(geometry));
  }
  // Every transform runs on contiguous data in cache, where estimated plans are nearly as
  // fast as measured ones; measuring would take seconds and overwrite the arrays.
  std::lock_guard<std::mutex> lock(fftwPlannerLock());
  // This setting is global to FFTW and holds for the plans made after it, so it is set under the
  // planner lock, together with the planning.
  fftw_plan_with_nthreads(1);
  const TransformGeometry& g = geometry_;
  // The plans are made on the first slot and the first scratch, so slotCount and workerCount must
  // both be at least 1.
  double* slotData = slots_[0].data();
  const int rowLength = g.paddedColumns;
  const int rowDoubles = static_cast<int>(g.spectrumRowDoubles());
  // Input and output are the same memory, which makes this an in-place plan. FFTW lets it run on
  // other arrays only if they are in place too and aligned like the planned one, so the row stride
  // must keep that alignment.
  rowPlan_ = FftwPlan(fftw_plan_many_dft_r2c(1, &rowLength, 1, slotData, nullptr, 1, rowDoubles,
                                             slots_[0].complexData(), nullptr, 1,
                                             g.spectrumStride, FFTW_ESTIMATE));
  const int columnLength = g.paddedRows;
  fftw_complex* scratch = asComplex(scratches_[0].data());
  ColumnChunkPlans columnPlans =
      planColumnChunks(columnLength, kSpectrumChunk, g.spectrumColumns, scratch, FFTW_FORWARD);
  columnPlan_ = std::move(columnPlans.full);
  lastColumnPlan_ = std::move(columnPlans.last);
}

void SpectrumStore::transformClass(int32_t slot, const ClassImage& image, int32_t classCode,
                                   WorkerPool& pool, const CountControl& control) {
  fillAndTransformRows(slot, &image, classCode, pool, control);
  transformColumns(slot, pool, control);
}

void SpectrumStore::transformInPlace(int32_t slot, WorkerPool& pool,
                                     const CountControl& control) {
  fillAndTransformRows(slot, nullptr, kAnyClass, pool, control);
  transformColumns(slot, pool, control);
}

void SpectrumStore::clear(WorkerPool& pool) {
  std::atomic<size_t> next{0};
  pool.run([&](int32_t) {
    for (size_t index = next++; index < slots_.size(); index = next++) {
      std::memset(slots_[index].data(), 0, slots_[index].size() * sizeof(double));
    }
  });
}

// Each image row is filled (unless image is null) and transformed while in cache.
void SpectrumStore::fillAndTransformRows(int32_t slot, const ClassImage* image,
                                         int32_t classCode, WorkerPool& pool,
                                         const CountControl& control) {
  const TransformGeometry& g = geometry_;
  double* data = slots_[static_cast<size_t>(slot)].data();
  const size_t rowDoubles = g.spectrumRowDoubles();
  const size_t columns = static_cast<size_t>(g.columnCount);
  const uint8_t code = static_cast<uint8_t>(classCode);
  std::atomic<int32_t> nextRow{0};
  pool.run([&](int32_t) {
    for (int32_t row = nextRow.fetch_add(kRowChunk); row < g.rowCount;
         row = nextRow.fetch_add(kRowChunk)) {
      control.stopIfRequested();
      const int32_t end = std::min(row + kRowChunk, g.rowCount);
      for (int32_t y = row; y < end; ++y) {
        double* out = data + static_cast<size_t>(y) * rowDoubles;
        if (image != nullptr) {
          const uint8_t* classes = image->classes.data() + static_cast<size_t>(y) * columns;
          if (classCode == kAnyClass) {
            for (size_t x = 0; x < columns; ++x) out[x] = classes[x] != 0 ? 1.0 : 0.0;
          } else {
            for (size_t x = 0; x < columns; ++x) out[x] = classes[x] == code ? 1.0 : 0.0;
          }
          // Covers the padding columns and the spare doubles at the end of the in-place row, where
          // an earlier transform left spectrum values.
          std::memset(out + columns, 0, (rowDoubles - columns) * sizeof(double));
        }
        // FFTW allows one plan to be executed by several threads at once on different arrays, so
        // the workers share it without a lock.
        fftw_execute_dft_r2c(rowPlan_.get(), out, asComplex(out));
      }
    }
  });
}

void SpectrumStore::transformColumns(int32_t slot, WorkerPool& pool,
                                     const CountControl& control) {
  const TransformGeometry& g = geometry_;
  double* data = slots_[static_cast<size_t>(slot)].data();
  std::atomic<int32_t> nextChunk{0};
  // Rounds up: 257 spectrum columns make (257 + 3) / 4 = 65 chunks, the last with a span of 1.
  const int32_t chunkCount = (g.spectrumColumns + kSpectrumChunk - 1) / kSpectrumChunk;
  pool.run([&](int32_t worker) {
    fftw_complex* scratch = asComplex(scratches_[static_cast<size_t>(worker)].data());
    const fftw_complex* spectrum = asComplex(data);
    const size_t rows = static_cast<size_t>(g.paddedRows);
    for (int32_t chunk = nextChunk++; chunk < chunkCount; chunk = nextChunk++) {
      control.stopIfRequested();
      const int32_t firstColumn = chunk * kSpectrumChunk;
      const int32_t span = std::min(kSpectrumChunk, g.spectrumColumns - firstColumn);
      const fftw_plan plan = span == kSpectrumChunk || !lastColumnPlan_.get()
                                 ? columnPlan_.get()
                                 : lastColumnPlan_.get();
      // Each column becomes one contiguous run in scratch, column j starting at j * rows. Only the
      // grid's rows are read: the slot's rows below them may still hold values of an earlier
      // transform.
      for (int32_t y = 0; y < g.rowCount; ++y) {
        const fftw_complex* row = spectrum + static_cast<size_t>(y) * g.spectrumStride + firstColumn;
        for (int32_t j = 0; j < span; ++j) {
          scratch[static_cast<size_t>(j) * rows + y][0] = row[j][0];
          scratch[static_cast<size_t>(j) * rows + y][1] = row[j][1];
        }
      }
      // The padding is zeroed anew for each chunk, since the in-place transform of the previous
      // one overwrote it.
      for (int32_t j = 0; j < span; ++j) {
        std::memset(scratch + static_cast<size_t>(j) * rows + g.rowCount, 0,
                    (rows - static_cast<size_t>(g.rowCount)) * sizeof(fftw_complex));
      }
      fftw_execute_dft(plan, scratch, scratch);
      fftw_complex* out = asComplex(data) + firstColumn;
      // The transform yields values for all padded rows, so all are written back, those below the
      // grid included. This replaces whatever they held, so a slot can be reused for another class
      // without clearing it.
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

}  // namespace vesculan
