#pragma once
// How many class spectra and correlation buffers a count keeps within its memory budget,
// and how many threads it runs.

#include <cstddef>
#include <cstdint>

namespace vesculan {

struct SpectrumLayout {
  int32_t slotCount = 1;  // spectra resident at once
  int32_t groupSize = 1;  // pairs correlated together (one buffer each)
};

// As many spectra as the budget holds beside fixedBytes and the buffers, at least two (or
// one for one class), with groups of up to preferredGroupSize pairs as far as the budget
// allows. Throws the beyond-budget failure with the least the job needs when even one
// buffer and the fewest spectra do not fit.
SpectrumLayout chooseSpectrumLayout(int32_t classCount, int32_t preferredGroupSize,
                                    std::size_t slotBytes, std::size_t bufferBytes,
                                    std::size_t fixedBytes, std::size_t budgetBytes);

// threadCount when above 0; else one thread per pointsPerThread transform points, up to
// every usable core.
int32_t chooseThreadCount(int32_t threadCount, int64_t transformPoints, int64_t pointsPerThread);

}  // namespace vesculan
