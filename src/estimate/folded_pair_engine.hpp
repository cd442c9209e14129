#pragma once
// The fast exact omnidirectional pair count: FFT cross-correlation of the class images,
// folded over the four sign combinations of an offset.
//
// For classes x and y, the number of ordered pairs of cells (class x at the first, class y
// at the second) at offset o is the cross-correlation of the indicator images of x and y at
// o. The lag of a pair depends only on (|dc|, |dr|), so the folded correlation (see
// folded_correlator.hpp) gives every lag's count. Per class one forward transform (see
// spectrum_store.hpp), per class pair x <= y one folded correlation: pair (y, x) gets the
// same counts, since offsets o and -o fall in the same lag. Images are padded only as far as
// the largest offset whose lag is kept (see transform_geometry.hpp), so a small lag count
// needs smaller transforms. One more correlation, of the image of every class with itself,
// gives the pairs of every lag of all class pairs together and their distances, summed.
//
// Every value is rounded to the nearest whole number and checked on every run: each within
// 0.25 of a whole number between 0 and a bound no count passes, points no offset reaches
// zero, the total of a class pair over the whole correlation equal to the product of the
// classes' cell counts, offset (0, 0) holding the class's cell count for a class with itself
// and 0 otherwise; the lag totals of the every-class correlation equal those of the class
// pairs. A failed check throws the count-verification failure: no unverified number leaves.
//
// Memory stays within the budget: when the spectra of all classes do not fit, classes are
// transformed in blocks (class_block_schedule.hpp), later classes again for each block; when
// not even two spectra fit beside the work arrays, the job is refused before anything large
// is allocated. Work runs as single-threaded FFTW transforms on the engine's own workers,
// which check between chunks whether the count was cancelled.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "estimate/class_image.hpp"

namespace vesculan {

class CountControl;

// The budget of a job that names none, for the class spectra and the correlation buffers;
// the lag table, the class image, the results and the per-thread arrays come on top.
inline constexpr std::size_t kDefaultCountBudgetBytes = std::size_t{3328} * 1024 * 1024;

struct FoldedCountRequest {
  const ClassImage* image = nullptr;
  int32_t lagWidth = 1;
  int32_t lagCount = 0;
  int32_t threadCount = 0;  // 0: by grid size, up to every usable core
  std::size_t memoryBudgetBytes = 0;  // 0: the default, kDefaultCountBudgetBytes
};

struct OmnidirectionalCounts {
  int32_t classCount = 0;
  int32_t lagCount = 0;
  std::vector<int64_t> pairs;         // [from - 1][to - 1][lag - 1]
  std::vector<double> distanceSums;   // [lag - 1]
  std::vector<int64_t> lagPairs;      // [lag - 1]
};

// Runs on the calling thread (and the engine's workers); stops when control asks for it.
OmnidirectionalCounts countFoldedPairs(const FoldedCountRequest& request, CountControl& control);

// The transforms alone (with the column gathers they need), on zeroed data, with nothing
// filled, multiplied or counted: the floor the engine's time is measured against.
void runFoldedTransformsOnly(const FoldedCountRequest& request, CountControl& control);

}  // namespace vesculan
