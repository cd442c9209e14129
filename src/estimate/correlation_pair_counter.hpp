#pragma once
// The fast exact pair count: FFT cross-correlation of the class images.
//
// For classes x and y, the number of ordered pairs of cells (class x at the first, class y
// at the second) at offset o is the cross-correlation of the indicator images of x and y at
// o. The lag of a pair depends only on (|column offset|, |row offset|), so the engine folds
// the four sign combinations together in the frequency domain and inverts with a
// two-dimensional cosine transform (DCT-I) a quarter of the size of the full correlation.
// Each image is zero-padded to twice a length with prime factors 2, 3, 5 and 7 only, so
// the circular correlation holds every offset once.
//
// Every value is rounded to the nearest whole number and checked on every run: each within
// 0.25 of a whole number, offsets beyond the grid zero, the total of a class pair equal to
// the product of the classes' cell counts (offset 0 holding the class's cell count for a
// class with itself, 0 otherwise). A failed check throws the count-verification failure;
// no unverified number reaches the tables.
//
// The counts equal those of countPairs for every entry of classes 1..classCount and every
// lag 1..kMaxLags. Cells whose codes lie outside 1..classCount take part in no pair here;
// their entries (never reported) stay as they were.
//
// Memory stays within a budget: when the spectra of all classes do not fit, classes are
// transformed in blocks, and later classes are transformed again for each block. A refused
// allocation throws the out-of-memory failure.
//
// The work runs on every core of the process's affinity mask, with the floating-point traps
// suspended (and restored on return, also when a failure is thrown).

#include <cstdint>
#include <functional>

#include "model/sample_grid.hpp"
#include "model/transiogram_tables.hpp"

namespace vesculan {

struct CorrelationCounterSettings {
  // Threads to use; 0 picks by grid size, up to every usable core.
  int32_t threadCount = 0;
  // Bytes for the class spectra and work arrays (the lag table and class image come on top).
  int64_t memoryBudgetBytes = int64_t{3328} * 1024 * 1024;
  // Spectra correlated together in one pass over a shared spectrum (1 to 8).
  int32_t pairGroupSize = 4;
  // Only the transforms, on zero data, with nothing counted: the floor the engine's time
  // is measured against.
  bool transformsOnly = false;
};

// Adds, for every ordered pair of distinct valid cells whose codes both lie in
// 1..classCount, one to pairCount(code a, code b, lag), for lags 1..kMaxLags. progress, when
// given, is called on the calling thread with the share of the work done (0 to 1).
void countPairsByCorrelation(const SampleGrid& grid, int32_t lagWidth, int32_t classCount,
                             TransiogramTables& tables,
                             const std::function<void(double shareDone)>& progress = {},
                             const CorrelationCounterSettings& settings = {});

}  // namespace vesculan
