#pragma once
// The class spectra of one count: slots for the two-dimensional real-to-complex transforms
// of class indicator images, and the forward transforms that fill them.
//
// A forward transform writes the indicator image of a class into a slot row by row, each
// row transformed while in cache (the padding rows below the grid are zero: neither filled
// nor transformed), then gathers the spectrum's columns kSpectrumChunk at a time into
// per-worker scratch, transforms and puts them back. Every plan is single-threaded and
// estimated; the work runs on the pool's workers.

#include <cstdint>
#include <vector>

#include "estimate/class_image.hpp"
#include "estimate/fftw_resources.hpp"
#include "estimate/transform_geometry.hpp"

namespace vesculan {

class CountControl;
class WorkerPool;

// The indicator image of every class at once: a cell of any class 1..classCount.
inline constexpr int32_t kAnyClass = 0;

class SpectrumStore {
 public:
  SpectrumStore(const TransformGeometry& geometry, int32_t slotCount, int32_t workerCount);

  // The bytes a store of this many slots and workers takes.
  static size_t byteCount(const TransformGeometry& geometry, int32_t slotCount,
                          int32_t workerCount);

  int32_t slotCount() const noexcept { return static_cast<int32_t>(slots_.size()); }

  // Replaces the slot's content by the spectrum of the indicator image of classCode
  // (kAnyClass: of every class). Stops between chunks when control asks for it.
  void transformClass(int32_t slot, const ClassImage& image, int32_t classCode,
                      WorkerPool& pool, const CountControl& control);
  // The transforms alone, of whatever the slot holds (the benchmark's floor).
  void transformInPlace(int32_t slot, WorkerPool& pool, const CountControl& control);
  // Zeros every slot (stale data can grow into infinities and slow the transforms down).
  void clear(WorkerPool& pool);

  // Row frequency l of a slot's spectrum: spectrumColumns complex values.
  const double* row(int32_t slot, int32_t rowFrequency) const noexcept {
    return slots_[static_cast<size_t>(slot)].data() +
           static_cast<size_t>(rowFrequency) * geometry_.spectrumRowDoubles();
  }

 private:
  void fillAndTransformRows(int32_t slot, const ClassImage* image, int32_t classCode,
                            WorkerPool& pool, const CountControl& control);
  void transformColumns(int32_t slot, WorkerPool& pool, const CountControl& control);

  TransformGeometry geometry_;
  std::vector<FftwArray> slots_;
  std::vector<FftwArray> scratches_;  // one column chunk per worker
  FftwPlan rowPlan_;
  FftwPlan columnPlan_;
  FftwPlan lastColumnPlan_;  // for a narrower last chunk
};

}  // namespace vesculan
