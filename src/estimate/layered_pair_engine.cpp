// The transform engine for grids with a spacing per axis. The indicator of each class is
// padded on every axis as far as the kept offsets reach (so that no kept offset wraps onto
// another) and transformed once; for each class pair i <= j the inverse transform of
// conj(F_i) F_j holds, at offset o, the pairs of class i followed by class j at o, and at -o
// those of j followed by i. The correlations are rounded to whole counts, each checked to lie
// near its integer; a count's distances are summed once per offset, in a fixed order.

#include <algorithm>
#include <bit>
#include <cmath>
#include <mutex>

#include "estimate/count_control.hpp"
#include "estimate/count_failures.hpp"
#include "estimate/fftw_resources.hpp"
#include "estimate/layered_count_job.hpp"
#include "estimate/transform_size.hpp"
#include "estimate/worker_pool.hpp"
#include "vesculan/threads.hpp"

namespace vesculan {
namespace {

// A rounded correlation further than this from its integer fails the count.
constexpr double kLargestRoundingGap = 0.25;
// The threads of one 3-D transform. Beyond 8 the transforms' threads spent their time waking
// one another: (50, 400, 400) cells at lags up to 64 took 34.6 s on 15 threads where 8 took
// 1.55 s and 4 took 2.60 s.
constexpr int32_t kLargestTransformThreads = 8;

// Sizes of the padded array, in doubles before the transform and in complex values after it.
struct Layout {
  std::array<int32_t, 3> padded{1, 1, 1};
  size_t realCount = 0;
  size_t complexCount = 0;
};

// Side plus reach is enough padding. With side 100 and reach 20 the length is at least 120, so
// offset -20 lands at index 100 or later, while the farthest forward offset two cells can have is
// 99.
Layout layoutOf(const LayeredCountJob& job, const std::array<int32_t, 3>& reach) {
  Layout layout;
  const std::array<int32_t, 3> sides{job.layers, job.rows, job.columns};
  for (size_t axis = 0; axis < 3; ++axis) {
    const int32_t needed = sides[axis] + reach[axis];
    layout.padded[axis] = axis == 2 && needed > 1 ? smoothEvenLengthAtLeast(needed)
                                                  : smoothLengthAtLeast(needed);
  }
  layout.realCount = static_cast<size_t>(layout.padded[0]) * layout.padded[1] * layout.padded[2];
  // The transform of real data is conjugate symmetric, so FFTW stores only half of the last axis:
  // 61 values for a length of 120.
  layout.complexCount =
      static_cast<size_t>(layout.padded[0]) * layout.padded[1] * (layout.padded[2] / 2 + 1);
  return layout;
}

// Finds an offset's place in the correlation, row-major with the last axis fastest. Negative steps
// count back from the end: -3 on a side of 120 becomes 117. The second remainder is needed because
// % keeps the sign of its left operand.
size_t wrappedIndex(const Layout& layout, const std::array<int32_t, 3>& steps) {
  size_t index = 0;
  for (size_t axis = 0; axis < 3; ++axis) {
    const int32_t side = layout.padded[axis];
    const int32_t wrapped = ((steps[axis] % side) + side) % side;
    index = index * static_cast<size_t>(side) + static_cast<size_t>(wrapped);
  }
  return index;
}

// Calls task(first, last) on each worker with its share of 0..count.
void shareOut(WorkerPool& pool, size_t count,
              const std::function<void(int32_t, size_t, size_t)>& task) {
  // Each share ends where the next begins: 10 items on 4 workers split at 0, 2, 5, 7 and 10. With
  // fewer items than workers some shares are empty, yet their task is still called.
  const size_t workers = static_cast<size_t>(pool.threadCount());
  pool.run([&](int32_t worker) {
    const size_t first = count * static_cast<size_t>(worker) / workers;
    const size_t last = count * (static_cast<size_t>(worker) + 1) / workers;
    task(worker, first, last);
  });
}

}  // namespace

PairCountArrays countLayeredPairs(const LayeredCountJob& job) {
  const int32_t directionCount = static_cast<int32_t>(job.directions.size());
  PairCountArrays arrays;
  arrays.resize(job.classCount, job.lagCount, directionCount);
  CountControl control;
  runReportingProgress(job.progress, control, [&] {
    const LayeredOffsets found = layeredOffsets(job);
    const std::vector<LayeredOffset>& offsets = found.offsets;
    const Layout layout = layoutOf(job, found.reach);
    const int32_t classes = job.classCount;
    const size_t pairJobs = static_cast<size_t>(classes) * (classes + 1) / 2;
    // One spectrum per class and one for the product at 16 bytes a value, the real array at 8. The
    // 64 bytes per offset cover its list entry and its places in the three arrays ahead, behind
    // and offsetPairs.
    const size_t neededBytes = (static_cast<size_t>(classes) + 1) * layout.complexCount * 16 +
                               layout.realCount * 8 + offsets.size() * 64;
    if (job.memoryBudgetBytes > 0 && neededBytes > job.memoryBudgetBytes) {
      failBeyondBudget(neededBytes, job.memoryBudgetBytes);
    }
    // One unit per forward transform and one per class pair: 4 classes make 4 + 10 = 14.
    control.setTotalWork(static_cast<double>(static_cast<size_t>(classes) + pairJobs));
    const int32_t threads =
        std::max(1, job.threadCount > 0 ? job.threadCount : usableCoreCount());
    WorkerPool pool(threads);

    std::vector<FftwArray> spectra;
    for (int32_t k = 0; k < classes; ++k) spectra.emplace_back(2 * layout.complexCount);
    FftwArray real(layout.realCount);
    FftwArray work(2 * layout.complexCount);
    FftwPlan forward;
    FftwPlan inverse;
    {
      // FFTW's planner is not thread-safe, and its thread number is a global setting, so setting
      // it, planning and putting it back to 1 stay under one lock.
      std::lock_guard<std::mutex> lock(fftwPlannerLock());
      fftw_plan_with_nthreads(std::min(pool.threadCount(), kLargestTransformThreads));
      // Planned on the first spectrum but run on all of them, which FFTW allows only for arrays of
      // the same size and alignment. FFTW_ESTIMATE plans without running trial transforms.
      forward = FftwPlan(fftw_plan_dft_r2c_3d(layout.padded[0], layout.padded[1],
                                              layout.padded[2], real.data(),
                                              spectra[0].complexData(), FFTW_ESTIMATE));
      inverse = FftwPlan(fftw_plan_dft_c2r_3d(layout.padded[0], layout.padded[1],
                                              layout.padded[2], work.complexData(), real.data(),
                                              FFTW_ESTIMATE));
      fftw_plan_with_nthreads(1);
    }

    // The indicator of each class, placed at the origin of the padded array.
    const size_t planeCells = static_cast<size_t>(job.rows) * job.columns;
    // Class codes start at 1 and spectra at 0. A cell whose code lies outside 1..classes is 0 in
    // every indicator and so enters no pair.
    for (int32_t k = 1; k <= classes; ++k) {
      control.stopIfRequested();
      shareOut(pool, static_cast<size_t>(job.layers), [&](int32_t, size_t first, size_t last) {
        for (size_t layer = first; layer < last; ++layer) {
          double* plane = real.data() + layer * static_cast<size_t>(layout.padded[1]) *
                                            static_cast<size_t>(layout.padded[2]);
          // Clears the whole plane, padding included, since the loop below writes only the grid's
          // own cells and a leftover value in the padding would count as a cell.
          std::fill(plane, plane + static_cast<size_t>(layout.padded[1]) * layout.padded[2], 0.0);
          for (int32_t row = 0; row < job.rows; ++row) {
            const int32_t* codes =
                job.cells.data() + layer * planeCells + static_cast<size_t>(row) * job.columns;
            double* line = plane + static_cast<size_t>(row) * layout.padded[2];
            for (int32_t column = 0; column < job.columns; ++column) {
              line[column] = codes[column] == k ? 1.0 : 0.0;
            }
          }
        }
      });
      // The workers cover only the grid's layers; the padding layers behind them are cleared here.
      const size_t filled = static_cast<size_t>(job.layers) * layout.padded[1] * layout.padded[2];
      std::fill(real.data() + filled, real.data() + layout.realCount, 0.0);
      fftw_execute_dft_r2c(forward.get(), real.data(), spectra[static_cast<size_t>(k - 1)].complexData());
      control.addDoneWork(1.0);
    }

    // The places of o and -o are the same for every class pair, so they are worked out once.
    std::vector<size_t> ahead(offsets.size());
    std::vector<size_t> behind(offsets.size());
    for (size_t at = 0; at < offsets.size(); ++at) {
      const std::array<int32_t, 3>& s = offsets[at].steps;
      ahead[at] = wrappedIndex(layout, s);
      behind[at] = wrappedIndex(layout, {-s[0], -s[1], -s[2]});
    }
    // Pairs of all classes together per offset. Workers add to it without a lock because their
    // ranges of offsets do not overlap.
    std::vector<int64_t> offsetPairs(offsets.size(), 0);
    const size_t binCount = static_cast<size_t>(directionCount) * job.lagCount;
    // Per worker: the bins of i followed by j, then of j followed by i.
    std::vector<std::vector<int64_t>> workerBins(static_cast<size_t>(pool.threadCount()),
                                                 std::vector<int64_t>(2 * binCount));
    // Bytes rather than bool: vector<bool> packs its flags into shared words, which workers could
    // not set independently.
    std::vector<uint8_t> roundingFailed(static_cast<size_t>(pool.threadCount()), 0);
    // FFTW leaves the inverse unscaled, so its values come out realCount times too large.
    const double scale = 1.0 / static_cast<double>(layout.realCount);
    for (int32_t i = 1; i <= classes; ++i) {
      for (int32_t j = i; j <= classes; ++j) {
        control.stopIfRequested();
        const fftw_complex* a = spectra[static_cast<size_t>(i - 1)].complexData();
        const fftw_complex* b = spectra[static_cast<size_t>(j - 1)].complexData();
        fftw_complex* product = work.complexData();
        shareOut(pool, layout.complexCount, [&](int32_t, size_t first, size_t last) {
          for (size_t at = first; at < last; ++at) {
            // The first factor is conjugated, which makes this a correlation and not a
            // convolution. For a = 1 + 2i and b = 3 + 4i the product is 11 - 2i. Swapping a and b
            // would exchange the two directions of the pair.
            product[at][0] = a[at][0] * b[at][0] + a[at][1] * b[at][1];
            product[at][1] = a[at][0] * b[at][1] - a[at][1] * b[at][0];
          }
        });
        // A complex-to-real transform overwrites its input, so it runs on the work array, rebuilt
        // for each pair, and the spectra survive for later pairs.
        fftw_execute_dft_c2r(inverse.get(), work.complexData(), real.data());
        const double* correlation = real.data();
        shareOut(pool, offsets.size(), [&](int32_t worker, size_t first, size_t last) {
          std::vector<int64_t>& bins = workerBins[static_cast<size_t>(worker)];
          // Needed even for an empty share: the merge below reads every worker's bins, and counts
          // left from the previous class pair would be added again.
          std::fill(bins.begin(), bins.end(), 0);
          bool failed = false;
          auto rounded = [&](size_t index) {
            const double value = correlation[index] * scale;
            const double whole = std::nearbyint(value);
            // Written as a negated <= so that NaN fails too. A value of 6.1 passes as 6, 6.4 fails
            // by its gap of 0.4, and -1.0 fails as a negative count.
            failed = failed || !(std::fabs(value - whole) <= kLargestRoundingGap) || whole < 0;
            return static_cast<int64_t>(whole);
          };
          for (size_t at = first; at < last; ++at) {
            const LayeredOffset& offset = offsets[at];
            const int64_t forwardPairs = rounded(ahead[at]);
            // For a class with itself the values at o and -o are the same count, so adding both
            // would double it.
            const int64_t backwardPairs = i == j ? 0 : rounded(behind[at]);
            offsetPairs[at] += forwardPairs + backwardPairs;
            // Clearing the lowest set bit visits each direction once: bits 0110 give directions 1
            // and 2. A pair counts in full in every direction that holds its offset.
            for (uint64_t members = offset.directions; members != 0; members &= members - 1) {
              const size_t bin = static_cast<size_t>(std::countr_zero(members)) * job.lagCount +
                                 static_cast<size_t>(offset.lag - 1);
              bins[bin] += forwardPairs;
              bins[binCount + bin] += backwardPairs;
            }
          }
          if (failed) roundingFailed[static_cast<size_t>(worker)] = 1;
        });
        // Thrown on the calling thread after the workers are done, and before the pair's bins
        // reach the result.
        if (std::find(roundingFailed.begin(), roundingFailed.end(), 1) != roundingFailed.end()) {
          failVerification();
        }
        // Whole numbers add up the same in any order, so the counts do not depend on how the
        // offsets were shared out.
        for (const std::vector<int64_t>& bins : workerBins) {
          for (int32_t d = 0; d < directionCount; ++d) {
            for (int32_t lag = 1; lag <= job.lagCount; ++lag) {
              const size_t bin = static_cast<size_t>(d) * job.lagCount + (lag - 1);
              arrays.pairCount(d, i, j, lag) += bins[bin];
              if (i != j) arrays.pairCount(d, j, i, lag) += bins[binCount + bin];
            }
          }
        }
        control.addDoneWork(1.0);
      }
    }
    // Sums of doubles depend on their order, so this runs on one thread in list order and gives
    // the same result for any thread count. An offset with 12 pairs at distance 5 adds 60.
    for (size_t at = 0; at < offsets.size(); ++at) {
      const LayeredOffset& offset = offsets[at];
      if (offsetPairs[at] == 0) continue;
      for (uint64_t members = offset.directions; members != 0; members &= members - 1) {
        const size_t bin = arrays.lagIndex(std::countr_zero(members), offset.lag);
        arrays.lagPairs[bin] += offsetPairs[at];
        arrays.distanceSums[bin] += static_cast<double>(offsetPairs[at]) * offset.distance;
      }
    }
  });
  return arrays;
}

}  // namespace vesculan
