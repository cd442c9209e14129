#pragma once
// The fast exact pair count by sector and lag, or by single offset (lag maps): FFT
// cross-correlation of the class images, unfolded.
//
// One forward transform per class serves every direction (spectrum_store.hpp); per class
// pair x <= y one inverse transform of the unfolded correlation (unfolded_correlator.hpp)
// gives the counts of (x, y) at every offset and those of (y, x) at the opposite offsets,
// binned through a table made once of the bin of every offset within the largest ones
// (unfolded_binning.hpp): adding directions adds only tally work. For sectors, one more
// correlation, of the image of every class with itself, gives the pairs of each lag and
// sector of all class pairs together and their distances.
//
// Checks on every run, as for the folded count: every value within 0.25 of a whole number
// between 0 and a bound no count passes, points no offset reaches zero, the total over the
// whole correlation n_x n_y, offset (0, 0) holding n_x for a class with itself and 0
// otherwise, and the every-class counts equal to the class pairs' sums. Same class blocks,
// memory budget, cancellation and progress as the folded count.

#include <cstddef>
#include <cstdint>

#include "estimate/class_image.hpp"

namespace vesculan {

class CountControl;
class UnfoldedBinning;

struct UnfoldedCountRequest {
  const ClassImage* image = nullptr;
  int32_t threadCount = 0;  // 0: by grid size, up to every usable core
  std::size_t memoryBudgetBytes = 0;
  std::size_t resultBytes = 0;  // what the caller's arrays take, counted against the budget
};

// Counts into binning; stops when control asks for it.
void countUnfoldedPairs(const UnfoldedCountRequest& request, UnfoldedBinning& binning,
                        CountControl& control);

}  // namespace vesculan
